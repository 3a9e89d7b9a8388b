/*
 * A round transport button: a fixed 30-pixel square that draws one named symbol, 18 pixels across,
 * at its centre in the primary text colour, with a focus ring over it. setSymbol changes the
 * symbol, the accessible name and the tooltip in one call, so they stay in step, and then
 * repaints.
 */
#include "Brimlark/pages/BasicTransportButton.h"

#include "Brimlark/kit/BrimlarkButtonStyle.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/SymbolIcon.h"

#include <QPainter>

namespace {
constexpr int frame = 30;
constexpr int symbolSize = 18;
} // namespace

BasicTransportButton::BasicTransportButton(const QString& symbol, const QString& accessibleName,
                                           QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(frame, frame);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setSymbol(symbol, accessibleName);
    BrimlarkButtonStyle(0.9, 0.92).apply(this);
}

void BasicTransportButton::setSymbol(const QString& symbol, const QString& accessibleName) {
    m_symbol = symbol;
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    update();
}

QSize BasicTransportButton::sizeHint() const {
    return {frame, frame};
}

bool BasicTransportButton::hitButton(const QPoint& position) const {
    const QPointF d = QPointF(position) - QRectF(rect()).center();
    // A press counts only inside the circle of radius 15 about the centre. A press at (0, 0) is
    // offset (-15, -15), and 450 > 225, so a press in a corner misses.
    return d.x() * d.x() + d.y() * d.y() <= (frame / 2.0) * (frame / 2.0);
}

void BasicTransportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(symbolSize, symbolSize));
    paintSymbol(painter, box.translated(QRectF(rect()).center() - box.center()), m_symbol,
                BrimlarkTheme::textPrimary());
    FocusRing::paint(painter, this, QRectF(rect()), width() / 2.0);
}
