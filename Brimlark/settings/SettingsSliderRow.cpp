/*
 * Builds a settings tile with a title and a value readout above a horizontal slider, painted as a
 * rounded surface tile. Each change the user makes to the slider is emitted as moved; the owner
 * sets the readout's text through setValueText and puts the slider back through setPosition
 * without that echoing as moved. An event filter on the slider leaves the wheel to the scrolling
 * page unless the slider holds the focus, and repaints the tile whenever that focus changes,
 * because the tile, not the slider, draws the focus ring.
 */
#include "Brimlark/settings/SettingsSliderRow.h"

#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/PlainLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Formats a colour for a Qt style sheet as rgba() with every channel, alpha included, as an
// integer from 0 to 255.
QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

SettingsSliderRow::SettingsSliderRow(const QString& title, int minimum, int maximum, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* line = new QHBoxLayout();
    line->addWidget(plainLabel(title, BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), this));
    line->addStretch(1);
    m_value = plainLabel(QString(), BrimlarkTheme::monoBold13(), BrimlarkTheme::accent(), this);
    line->addWidget(m_value);
    column->addLayout(line);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setAccessibleName(title);
    m_slider->setRange(minimum, maximum);
    // A single step and a page step of 1 make the arrow keys and Page Up/Down each move to the
    // next whole value.
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setCursor(Qt::PointingHandCursor);
    // The 4-pixel groove carries an 18-pixel handle pulled 7 pixels past it above and below, (18 −
    // 4) / 2, so the handle sits centred on it; %1 is the empty track, %2 the orange filled part
    // and the handle's rim, %3 the handle.
    m_slider->setStyleSheet(
        QStringLiteral("QSlider { min-height: 22px; }"
                       "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
                       "QSlider::add-page:horizontal { border-radius: 2px; background: %1; }"
                       "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0;"
                       " border-radius: 9px; background: %3; border: 1px solid %2; }")
            .arg(rgba(BrimlarkTheme::strokeStrong()), rgba(BrimlarkTheme::warning()),
                 rgba(BrimlarkTheme::textPrimary())));
    // Strong focus lets a click as well as Tab give the slider the focus, and the wheel rule in
    // eventFilter depends on that focus.
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->installEventFilter(this);
    // Dragging, clicking and keys all reach moved; only setPosition's changes are muted.
    connect(m_slider, &QSlider::valueChanged, this, &SettingsSliderRow::moved);
    column->addWidget(m_slider);
}

QString SettingsSliderRow::valueText() const {
    return m_value->text();
}

void SettingsSliderRow::setValueText(const QString& text) {
    m_value->setText(text);
}

void SettingsSliderRow::setPosition(int step) {
    // The blocker mutes valueChanged for this call only, so the owner putting the slider back does
    // not hear it as a move.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(step);
}

bool SettingsSliderRow::eventFilter(QObject* watched, QEvent* event) {
    // Only an unfocused slider gives up the wheel; returning true keeps the event from the slider
    // itself.
    if (watched == m_slider && event->type() == QEvent::Wheel && !m_slider->hasFocus()) {
        // Left unaccepted, the wheel goes on to the scrolling page.
        event->ignore();
        return true;
    }
    // The row draws the slider's ring round the whole tile.
    if (watched == m_slider && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SettingsSliderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(tile, BrimlarkTheme::surface());
    // The ring follows the slider's focus but is drawn round the whole tile, with the tile's
    // 10-point corners.
    FocusRing::paint(painter, m_slider, QRectF(rect()), 10);
}
