/*
 * A fixed-size text button in a rounded rectangle; its colours, font, paddings and corner radius
 * all come from a Look. The two factories build the common looks from one tint. setLook can swap
 * the look later. paintEvent fills and strokes the shape, draws the title centred, cutting it with
 * an ellipsis when it does not fit, and then draws the focus ring.
 */
#include "Brimlark/kit/BrimlarkRoundedButton.h"

#include "Brimlark/kit/BrimlarkButtonStyle.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/FocusRing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

BrimlarkRoundedButton::Look BrimlarkRoundedButton::Look::filled(const QColor& tint) {
    Look look;
    // Fill and rim share the tint, so the rim blends into the fill, and the text is black on top.
    look.fill = tint;
    look.stroke = tint;
    look.text = BrimlarkTheme::black();
    return look;
}

BrimlarkRoundedButton::Look BrimlarkRoundedButton::Look::outlined(const QColor& tint) {
    Look look;
    look.fill = BrimlarkTheme::notchBlack();
    look.stroke = tint;
    // The rim takes 55 % of the tint's own alpha. An opaque tint gives 0.55; a tint at alpha 0.5
    // gives 0.275.
    look.stroke.setAlphaF(tint.alphaF() * 0.55f);
    look.text = tint;
    return look;
}

BrimlarkRoundedButton::BrimlarkRoundedButton(const QString& title, const Look& look, QWidget* parent)
    : QAbstractButton(parent), m_look(look) {
    setText(title);
    setAccessibleName(title);
    setFont(m_look.font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    BrimlarkButtonStyle(0.97, 0.92).apply(this);
}

void BrimlarkRoundedButton::setLook(const Look& look) {
    m_look = look;
    setFont(m_look.font);
    // The font and paddings decide sizeHint, so the layout must be told before the repaint.
    updateGeometry();
    update();
}

QSize BrimlarkRoundedButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Example: a title 60 wide in a 15-high font, with paddings 12 and 6, gives 84 × 27.
    return {qCeil(metrics.horizontalAdvance(text()) + 2 * m_look.horizontalPadding),
            qCeil(metrics.height() + 2 * m_look.verticalPadding)};
}

void BrimlarkRoundedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, m_look.cornerRadius, m_look.cornerRadius);
    painter.fillPath(shape, m_look.fill);
    painter.setPen(QPen(m_look.stroke, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.setFont(font());
    painter.setPen(m_look.text);
    const QRectF textRect =
        QRectF(rect()).adjusted(m_look.horizontalPadding, 0, -m_look.horizontalPadding, 0);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    FocusRing::paint(painter, this, QRectF(rect()), m_look.cornerRadius);
}
