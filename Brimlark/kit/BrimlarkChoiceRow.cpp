/*
 * A card-shaped button for one choice of a list. The constructor lays out a radio-mark label
 * beside a title and a wrapping description, and exposes the row as an accessible radio button.
 * The selection lives in m_selected and changes only through setSelected, which also sets the
 * checked state, swaps the mark's pixmap and repaints. paintEvent draws the card with a
 * warning-coloured rim while selected, plus a tint when the look asks for one.
 */
#include "Brimlark/kit/BrimlarkChoiceRow.h"

#include "Brimlark/kit/AccessibleRadioButton.h"
#include "Brimlark/kit/BrimlarkButtonStyle.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/kit/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BrimlarkChoiceRow::BrimlarkChoiceRow(const QString& title, const QString& subtitle, const Look& look,
                                     QWidget* parent)
    : QAbstractButton(parent), m_look(look) {
    setText(title);
    setAccessibleName(title);
    // expose makes the row checkable. setSelected's setChecked depends on this, because Qt ignores
    // setChecked on a button that is not checkable.
    AccessibleRadioButton::expose(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_radio = new QLabel(this);
    m_radio->setContentsMargins(0, look.markTopInset, 0, 0);
    row->addWidget(m_radio, 0, look.markAlignment);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(look.textSpacing);
    QLabel* heading = plainLabel(title, BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), this);
    heading->setWordWrap(look.wrapTitle);
    QLabel* description =
        plainLabel(subtitle, BrimlarkTheme::monoRegular12(), BrimlarkTheme::textSecondary(), this);
    description->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    // Draws the unselected mark, since m_selected starts false.
    showRadio();
    BrimlarkButtonStyle(0.98, 0.92).apply(this);
}

void BrimlarkChoiceRow::setSelected(bool selected) {
    // Repeating the current state returns early, so no pixmap is rebuilt and no repaint is
    // requested.
    if (m_selected == selected)
        return;
    m_selected = selected;
    setChecked(selected);
    showRadio();
    update();
}

void BrimlarkChoiceRow::showRadio() {
    // The mark is one line of monoSemibold11 square. It is drawn at the widget's device pixel
    // ratio so it is not blurred on dense screens.
    const int size = QFontMetrics(BrimlarkTheme::monoSemibold11()).height();
    m_radio->setPixmap(
        symbolPixmap(m_selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                     m_selected ? BrimlarkTheme::warning() : BrimlarkTheme::textTertiary(), QSize(size, size),
                     devicePixelRatioF()));
}

void BrimlarkChoiceRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the 1-pixel rim wholly inside the widget rather than half outside
    // its edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor tint = BrimlarkTheme::warning();
    tint.setAlphaF(0.1f);
    QColor rim = BrimlarkTheme::warning();
    rim.setAlphaF(0.5f);
    // A selected row without tintWhenSelected keeps the plain surface fill, and only the rim shows
    // the choice.
    painter.fillPath(card, m_selected && m_look.tintWhenSelected ? tint : BrimlarkTheme::surface());
    painter.setPen(QPen(m_selected ? rim : BrimlarkTheme::stroke(), 1.0));
    painter.drawPath(card);
    // A ring radius of 10 matches the card's corners.
    FocusRing::paint(painter, this, QRectF(rect()), 10);
}
