#pragma once

#include <QWidget>

// A clear window laid over the work area just below a panel a hover opened, where the desktop's
// pointer is seen only over the program's own kind of windows (XWayland): the pointer leaving the
// panel then enters a window of ours, so the panel hears its leave and the pointer keeps being
// seen, and a press anywhere else on the screen lands here and is reported as a click outside. It
// never takes the keyboard, is made an accessory of the desktop like the panel (so that both lie
// in one layer, under the desktop's bars) and covers the work area only: a borderless window the
// size of the whole screen is taken for a fullscreen one, and the desktop hides its bar for it. It
// needs a compositor: without one its clear pixels show black, and no shape can keep the pointer
// while drawing nothing.
class NotchOutsideWindow : public QWidget {
    Q_OBJECT
public:
    NotchOutsideWindow();

    // Covers `workArea`, shows the window and raises it; the panel is kept over it afterwards.
    void cover(const QRect& workArea);

signals:
    // A mouse button went down on the window: somewhere outside the panel.
    void pressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
