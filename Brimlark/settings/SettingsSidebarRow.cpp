/*
 * Draws one settings page's row in the sidebar as a button: its symbol and title, over an
 * orange-tinted rounded box whose strength follows a highlight level from 0 to 1. setSelected
 * moves that level to 1 or 0, either at once or through a quick eased animation that stores each
 * value and repaints. paintEvent reads the level to fade the box in and to blend the symbol and
 * title from the secondary colours towards orange and the primary text colour. The title's weight
 * follows the selection itself rather than the level, so it switches at once.
 */
#include "Brimlark/settings/SettingsSidebarRow.h"

#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/ColorBlend.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/SymbolIcon.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

// The symbol as large as a bold 13-point glyph, in a column 18 points wide.
constexpr qreal symbolColumn = 18;
constexpr qreal symbolSide = 14;

} // namespace

SettingsSidebarRow::SettingsSidebarRow(SettingsTab tab, QWidget* parent)
    : QAbstractButton(parent), m_tab(tab), m_animation(new QVariantAnimation(this)) {
    setAccessibleName(SettingsTabs::title(tab));
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab, so the keyboard can change the page; a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const BrimlarkAnimation& ease = BrimlarkTheme::quickEase();
    m_animation->setDuration(ease.durationMs());
    m_animation->setEasingCurve(ease.easingCurve());
    // Each animation step stores the level and repaints; paintEvent reads only the stored level,
    // so without the update the box would wait for some unrelated repaint.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_highlight = value.toReal();
        update();
    });
}

void SettingsSidebarRow::setSelected(bool selected, bool animated) {
    // A repeated call with the same state returns before touching the animation, so a fade already
    // under way is not restarted.
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_animation->stop();
    const qreal target = selected ? 1.0 : 0.0;
    // A call without animation, or one made while the row is hidden, jumps straight to the target
    // level.
    if (!animated || !isVisible()) {
        m_highlight = target;
        update();
        return;
    }
    // Starting from the current level rather than from 0 or 1 lets a choice reversed mid-fade turn
    // round smoothly: deselected at 0.6, the row fades from 0.6 to 0.
    m_animation->setStartValue(m_highlight);
    m_animation->setEndValue(target);
    m_animation->start();
}

QSize SettingsSidebarRow::sizeHint() const {
    return {196, 34};
}

QRectF SettingsSidebarRow::symbolRect() const {
    // The symbol's centre is 8 points of inset plus half the 18-point column, x = 17, and halfway
    // down; the 14-point square then spans x 10 to 24.
    const QPointF c(8 + symbolColumn / 2, height() / 2.0);
    return {c.x() - symbolSide / 2, c.y() - symbolSide / 2, symbolSide, symbolSide};
}

void SettingsSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlight > 0) {
        // The half-pixel inset keeps the 1-pixel rim, which is centred on the box's edge, wholly
        // inside the row.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The fill's factor is 0.1 times the level and the rim's 0.4 times it: halfway through a
        // fade, 0.05 and 0.2.
        painter.setBrush(ColorBlend::faded(BrimlarkTheme::warning(), 0.1 * m_highlight));
        painter.setPen(QPen(ColorBlend::faded(BrimlarkTheme::warning(), 0.4 * m_highlight), 1));
        painter.drawRoundedRect(box, 10, 10);
    }
    paintSymbol(painter, symbolRect(), SettingsTabs::systemImage(m_tab),
                ColorBlend::blend(BrimlarkTheme::textSecondary(), BrimlarkTheme::warning(), m_highlight));
    // Built once: a font made afresh is resolved afresh on every paint.
    static const QFont regular = BrimlarkTheme::monoFont(13, QFont::Normal);
    static const QFont semibold = BrimlarkTheme::monoFont(13, QFont::DemiBold);
    painter.setFont(m_selected ? semibold : regular);
    painter.setPen(
        ColorBlend::blend(BrimlarkTheme::textSecondary(), BrimlarkTheme::textPrimary(), m_highlight));
    // The title starts after the inset, the symbol column and a gap, 8 + 18 + 8 = 34, and keeps 8
    // points clear on the right.
    const qreal textLeft = 8 + symbolColumn + 8;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     SettingsTabs::title(m_tab));
    // The focus ring is drawn last, so it lies over the box, the symbol and the title.
    FocusRing::paint(painter, this, QRectF(rect()), 10);
}
