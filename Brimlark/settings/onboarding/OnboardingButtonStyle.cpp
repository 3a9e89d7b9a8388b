#include "Brimlark/settings/onboarding/OnboardingButtonStyle.h"

#include "Brimlark/kit/BrimlarkTheme.h"

#include <QPushButton>

namespace {

// `color` drawn at `opacity` over the window's black, as one opaque colour.
QString over(const QColor& color, qreal opacity) {
    const QColor& ground = BrimlarkTheme::notchBlack();
    const qreal alpha = color.alphaF() * opacity;
    const QColor mixed = QColor::fromRgbF(float(color.redF() * alpha + ground.redF() * (1 - alpha)),
                                          float(color.greenF() * alpha + ground.greenF() * (1 - alpha)),
                                          float(color.blueF() * alpha + ground.blueF() * (1 - alpha)));
    return mixed.name();
}

} // namespace

QString OnboardingButtonStyle::styleSheet() const {
    const QColor& fill = m_prominent ? BrimlarkTheme::warning() : BrimlarkTheme::surface();
    const QColor& rim = m_prominent ? BrimlarkTheme::warning() : BrimlarkTheme::stroke();
    const QColor& text = m_prominent ? BrimlarkTheme::black() : BrimlarkTheme::textPrimary();
    constexpr qreal pressed = 0.85;
    // A disabled button must not read as one waiting for a click, the bright orange least of all.
    constexpr qreal disabled = 0.35;
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
               " padding: 8px 15px; }"
               " QPushButton:pressed { background: %4; color: %5; border-color: %6; }"
               " QPushButton:disabled { background: %7; color: %8; border-color: %9; }")
        .arg(over(fill, 1), over(text, 1), over(rim, 1), over(fill, pressed), over(text, pressed),
             over(rim, pressed), over(fill, disabled),
             // Black text on a dimmed orange: lifted towards grey so it stays readable.
             over(m_prominent ? BrimlarkTheme::textSecondary() : text, m_prominent ? 0.6 : 0.45),
             over(rim, disabled));
}

void OnboardingButtonStyle::apply(QPushButton* button) const {
    button->setStyleSheet(styleSheet());
    button->setFont(BrimlarkTheme::monoMedium13());
    button->setCursor(Qt::PointingHandCursor);
}
