#include "Brimlark/kit/FocusRing.h"

#include "Brimlark/kit/BrimlarkTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

constexpr qreal ringWidth = 2.0;

} // namespace

namespace FocusRing {

bool isShown(const QWidget* widget) {
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QWidget* holder, const QRectF& edge, qreal radius) {
    if (!isShown(holder))
        return;
    painter.save();
    // Whatever the control faded or turned, the ring is drawn whole and straight.
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path: half its width inside keeps the ring within the control.
    const QRectF ring = edge.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    const qreal inner = qMax<qreal>(0, qMin(radius, qMin(ring.width(), ring.height()) / 2));
    QPainterPath path;
    path.addRoundedRect(ring, inner, inner);
    painter.setPen(QPen(BrimlarkTheme::accent(), ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace FocusRing
