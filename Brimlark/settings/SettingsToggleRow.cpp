/*
 * Builds a settings tile that is a checkable-looking button: a title and subtitle on the left and
 * a toggle knob on the right, painted as a rounded surface tile with the kit's focus ring. The
 * knob holds the on state that isOn reports; setOn moves the knob, optionally animated, and keeps
 * the button's checked state in step.
 */
#include "Brimlark/settings/SettingsToggleRow.h"

#include "Brimlark/kit/AccessibleCheckBox.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/SettingsRowLabel.h"
#include "Brimlark/settings/SettingsToggleKnob.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& subtitle, bool isOn,
                                     QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    // The row is exposed to assistive tools as a check box, so its checked state is set here and
    // again in setOn to read the same as the knob.
    AccessibleCheckBox::expose(this);
    setChecked(isOn);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    const SettingsRowLabel label = settingsRowLabel(title, subtitle, this);
    texts->addWidget(label.title);
    texts->addWidget(label.subtitle);
    // Stretch 1 gives the texts all spare width and pushes the knob to the right edge.
    row->addLayout(texts, 1);
    m_knob = new SettingsToggleKnob(isOn, this);
    row->addWidget(m_knob, 0, Qt::AlignVCenter);
}

bool SettingsToggleRow::isOn() const {
    return m_knob->isOn();
}

void SettingsToggleRow::setOn(bool isOn, bool animated) {
    // The knob changes first and the checked state follows, so both report the same value
    // afterwards.
    m_knob->setOn(isOn, animated);
    setChecked(isOn);
}

void SettingsToggleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(tile, BrimlarkTheme::surface());
    FocusRing::paint(painter, this, QRectF(rect()), 10);
}
