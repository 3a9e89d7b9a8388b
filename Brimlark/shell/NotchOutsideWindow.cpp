/*
 * A clear, borderless window that never takes focus: each cover call sizes it to the given area,
 * shows it and raises it, and each mouse press on it is reported as a pressed signal with the
 * button.
 */
#include "Brimlark/shell/NotchOutsideWindow.h"

#include <QMouseEvent>

NotchOutsideWindow::NotchOutsideWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Brimlark outside"));
    winId();
}

void NotchOutsideWindow::cover(const QRect& workArea) {
    if (geometry() != workArea)
        setGeometry(workArea);
    if (!isVisible())
        show();
    // Raised on every call, even when already shown and in place, so that windows mapped since
    // then do not lie over it.
    raise();
}

void NotchOutsideWindow::mousePressEvent(QMouseEvent* event) {
    // Accepted so that the press stays with this window.
    event->accept();
    emit pressed(event->button());
}

void NotchOutsideWindow::paintEvent(QPaintEvent*) {
    // Nothing: the translucent background leaves every pixel clear.
}
