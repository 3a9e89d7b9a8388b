/*
 * Paints an onboarding card as a button whose look, a fill, an optional rim and a corner radius,
 * can be swapped at any time with setLook. A card built as not clickable takes no focus and shows
 * no pointing hand. symbol makes a fixed-width, centred label holding a symbol image drawn for the
 * parent's pixel ratio.
 */
#include "Brimlark/settings/onboarding/OnboardingCard.h"

#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/SymbolIcon.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

OnboardingCard::OnboardingCard(const Look& look, bool clickable, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_clickable(clickable) {
    if (clickable)
        setCursor(Qt::PointingHandCursor);
    // A clickable card is reached by Tab (a click leaves the focus where it is); one that is not
    // takes no focus.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

void OnboardingCard::setLook(const Look& look) {
    m_look = look;
    update();
}

QLabel* OnboardingCard::symbol(const QString& name, const QColor& color, int size, int columnWidth,
                               QWidget* parent) {
    auto* label = new QLabel(parent);
    // The parent's device pixel ratio keeps the image sharp on high-density screens; the parent is
    // read here, so it must not be null.
    label->setPixmap(symbolPixmap(name, color, QSize(size, size), parent->devicePixelRatioF()));
    label->setFixedWidth(columnWidth);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void OnboardingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is capped at half the height so a short card becomes a pill rather than a shape
    // with crossing corners: a 30-pixel-high card asking for 20 gets 14.5.
    const qreal radius = qMin(m_look.cornerRadius, edge.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(edge, radius, radius);
    painter.fillPath(shape, m_look.fill);
    // An invalid stroke colour means the card has no rim.
    if (m_look.stroke.isValid()) {
        painter.setPen(QPen(m_look.stroke, 1.0));
        painter.drawPath(shape);
    }
    FocusRing::paint(painter, this, QRectF(rect()), m_look.cornerRadius);
}
