/*
 * A frameless, translucent top-level window that the user drags by its background. A press records
 * where the pointer and the window were, and each move places the window from those two points
 * through keptOnScreen(), which clamps it into one screen's frame taken from m_screens. Showing
 * the window runs the same clamp, and Escape hides it. Without a compositor the native window is
 * cut to the card outline, and that cut is redone each time DesktopWindows reports the compositor
 * starting or stopping.
 */
#include "Brimlark/shell/SettingsOverlayWindow.h"

#include "platform/DesktopWindows.h"
#include "platform/Screens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace {

// How far `point` lies outside `rect`, along both axes together; 0 inside.
int distanceOutside(const QRect& rect, const QPoint& point) {
    // At most one of the three terms is positive. With a rect at x 0 and width 100 (right() is
    // 99), a point at x 130 gives dx = 31.
    const int dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const int dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx + dy;
}

std::optional<QRect> screenFor(const QRect& wanted, const QList<QRect>& screens,
                               std::optional<QPoint> pointer) {
    // With no screens the caller keeps wanted's own top left.
    if (screens.isEmpty())
        return std::nullopt;
    if (pointer) {
        for (const QRect& screen : screens) {
            if (screen.contains(*pointer))
                return screen;
        }
    }
    // Strictly greater keeps the first screen on ties. A frame lying off every screen overlaps
    // none, so best stays empty.
    std::optional<QRect> best;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect shared = screen.intersected(wanted);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (best)
        return best;
    const QPoint centre = wanted.center();
    // Falls back to the screen nearest wanted's centre; on a tie the first such screen wins.
    return *std::min_element(screens.begin(), screens.end(), [&centre](const QRect& a, const QRect& b) {
        return distanceOutside(a, centre) < distanceOutside(b, centre);
    });
}

} // namespace

SettingsOverlayWindow::SettingsOverlayWindow(const QRect& contentRect)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString());
    resize(contentRect.size());
}

QPoint SettingsOverlayWindow::keptOnScreen(const QRect& wanted, const QList<QRect>& screens,
                                           std::optional<QPoint> pointer) {
    const std::optional<QRect> screen = screenFor(wanted, screens, pointer);
    if (!screen)
        return wanted.topLeft();
    // The max() handles a window wider than the screen. On a 1920-wide screen at 0, a 400-wide
    // window asked at x 1700 goes to 1520, and a 2000-wide one goes to 0.
    const int x = std::clamp(wanted.x(), screen->left(),
                             std::max(screen->left(), screen->right() + 1 - wanted.width()));
    const int y = std::clamp(wanted.y(), screen->top(),
                             std::max(screen->top(), screen->bottom() + 1 - wanted.height()));
    return QPoint(x, y);
}

QList<QRect> SettingsOverlayWindow::screenFrames() const {
    QList<QRect> frames;
    if (m_screens) {
        const QList<ScreenDescription> screens = m_screens->screens();
        for (const ScreenDescription& screen : screens)
            frames.append(screen.frame);
    }
    return frames;
}

void SettingsOverlayWindow::bringOnScreen() {
    // No pointer is passed, so the screen holding most of the window is chosen.
    const QPoint kept = keptOnScreen(geometry(), screenFrames());
    if (kept != pos())
        move(kept);
}

void SettingsOverlayWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that no control took land here: the background moves the window.
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag{event->globalPosition().toPoint(), pos()};
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SettingsOverlayWindow::clipToCardWithoutCompositor(DesktopWindows* desktopWindows,
                                                        const QPainterPath& outline) {
    // Drops the old object's connection so its compositor changes no longer reshape this window.
    if (m_desktopWindows)
        disconnect(m_desktopWindows, nullptr, this, nullptr);
    m_desktopWindows = desktopWindows;
    m_cardOutline = outline;
    if (!desktopWindows)
        return;
    connect(desktopWindows, &DesktopWindows::compositorRunningChanged, this,
            &SettingsOverlayWindow::updateShape);
    // The cut is made on the native window, so that exists from here on.
    winId();
    updateShape();
}

void SettingsOverlayWindow::updateShape() {
    if (!m_desktopWindows || !windowHandle())
        return;
    if (m_desktopWindows->compositorRunning()) {
        // With a compositor the margin draws clear, so no cut to the outline is asked for.
        m_desktopWindows->setShape(windowHandle(), QRegion());
        return;
    }
    // The outline is flattened to a polygon, and winding fill keeps overlapping subpaths filled.
    m_desktopWindows->setShape(windowHandle(),
                               QRegion(m_cardOutline.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void SettingsOverlayWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves with no drag running, or with the left button already up, go to the base class.
    if (!m_drag || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // From where the drag began, not from the last step: the window manager may not have carried
    // out the last move yet when the next one comes.
    const QPoint pointer = event->globalPosition().toPoint();
    // Started at (100,100) and pressed at (500,300), a pointer at (520,290) asks for a top left of
    // (120,90).
    const QRect wanted(m_drag->startedAt + (pointer - m_drag->pressedAt), size());
    // Passing the pointer lets a drag carry the window onto whichever screen the pointer is on.
    const QPoint kept = keptOnScreen(wanted, screenFrames(), pointer);
    if (kept != pos())
        move(kept);
    event->accept();
}

void SettingsOverlayWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag && event->button() == Qt::LeftButton) {
        m_drag.reset();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsOverlayWindow::showEvent(QShowEvent* event) {
    // Hidden, not closed: the place it had may since have gone with a screen.
    bringOnScreen();
    QWidget::showEvent(event);
}

void SettingsOverlayWindow::keyPressEvent(QKeyEvent* event) {
    // A shortcut being recorded takes Escape before it gets here: it only ends the recording.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // The window is hidden rather than closed, so showing it again reuses it and runs
        // bringOnScreen().
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
