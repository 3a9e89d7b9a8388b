#pragma once

#include <QPointer>
#include <QWidget>

class DesktopWindows;

// A clear window laid over the work area just below a panel a hover opened, where the desktop's
// pointer is seen only over the program's own kind of windows (XWayland): the pointer leaving the
// panel then enters a window of ours, so the panel hears its leave and the pointer keeps being
// seen, and a press anywhere else on the screen lands here and is reported as a click outside. It
// never takes the keyboard, is a utility above normal windows (under a desktop's docks and bars,
// where the panel lives) and covers the work area only: a borderless window the size of the
// whole screen is taken for a fullscreen one, and the desktop hides its bar for it.
class NotchOutsideWindow : public QWidget {
    Q_OBJECT
public:
    // `desktopWindows` may be empty (no shapes).
    explicit NotchOutsideWindow(DesktopWindows* desktopWindows);

    // Covers `workArea` and shows the window, below `panelFrame`'s window once that is raised.
    void cover(const QRect& workArea, const QRect& panelFrame);

signals:
    // A mouse button went down on the window: somewhere outside the panel.
    void pressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<DesktopWindows> m_desktopWindows;
};
