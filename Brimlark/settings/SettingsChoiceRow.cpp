/*
 * Shows a titled row of equal-width option buttons, one of which is marked selected. A click never
 * selects by itself: it resets the clicked button's checked state to match m_selected and emits
 * chosen with the button's index. Only setSelected, called once the holder has stored the choice,
 * moves the filled look and the check. Every option starts with the unselected look.
 */
#include "Brimlark/settings/SettingsChoiceRow.h"

#include "Brimlark/kit/AccessibleRadioButton.h"
#include "Brimlark/kit/BrimlarkRoundedButton.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The selected option uses the filled warning look. Unselected options get a dark fill, stroke and
// primary text. Both use the same paddings, so selecting an option never changes its size.
BrimlarkRoundedButton::Look optionLook(bool selected) {
    BrimlarkRoundedButton::Look look = BrimlarkRoundedButton::Look::filled(BrimlarkTheme::warning());
    if (!selected) {
        look.fill = BrimlarkTheme::notchBlack();
        look.stroke = BrimlarkTheme::stroke();
        look.text = BrimlarkTheme::textPrimary();
    }
    look.verticalPadding = 10;
    look.horizontalPadding = 4;
    return look;
}

} // namespace

SettingsChoiceRow::SettingsChoiceRow(const QString& title, const QStringList& options, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(plainLabel(title, BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), this));
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new BrimlarkRoundedButton(options.at(i), optionLook(false), this);
        // The options share the row's width equally.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        AccessibleRadioButton::expose(button);
        connect(button, &QAbstractButton::clicked, this, [this, button, i] {
            // The click toggled the button; the checked one stays the selected one until the
            // holder stores the choice.
            button->setChecked(i == m_selected);
            emit chosen(i);
        });
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
    column->addLayout(row);
}

void SettingsChoiceRow::setSelected(int index) {
    // An index outside the buttons' range, such as -1, leaves every button unselected.
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons.at(i)->setLook(optionLook(i == index));
        m_buttons.at(i)->setChecked(i == index);
    }
}

void SettingsChoiceRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // Unlike the permission tile, the surface here has no stroke.
    tile.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(tile, BrimlarkTheme::surface());
}
