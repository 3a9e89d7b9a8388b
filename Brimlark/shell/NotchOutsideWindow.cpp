#include "Brimlark/shell/NotchOutsideWindow.h"

#include "platform/DesktopWindows.h"

#include <QMouseEvent>
#include <QWindow>

NotchOutsideWindow::NotchOutsideWindow(DesktopWindows* desktopWindows)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_desktopWindows(desktopWindows) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Brimlark outside"));
    winId();
}

void NotchOutsideWindow::cover(const QRect& workArea, const QRect& panelFrame) {
    if (geometry() != workArea)
        setGeometry(workArea);
    if (m_desktopWindows) {
        // Without a compositor the clear window would show black: what it draws is cut to one
        // pixel that the panel above it hides, while it still takes the pointer everywhere.
        QRegion drawn;
        if (!m_desktopWindows->compositorRunning())
            drawn =
                QRegion(QRect(panelFrame.center().x() - workArea.x(), panelFrame.top() - workArea.y(), 1, 1));
        m_desktopWindows->setShape(windowHandle(), drawn, DesktopWindows::ShapeParts::drawingOnly);
    }
    if (!isVisible())
        show();
    raise();
}

void NotchOutsideWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit pressed(event->button());
}

void NotchOutsideWindow::paintEvent(QPaintEvent*) {
    // Nothing: the translucent background leaves every pixel clear.
}
