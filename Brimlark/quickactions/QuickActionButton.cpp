/*
 * A round, checkable button for one quick-action kind, painted in that kind's colour. setActive
 * checks it and replays a 320 ms bounce that swells the symbol. setHovered eases a 0…1 hover level
 * that paint uses to blend the fill, outline and tint. Once an alternate is present, a press held
 * for holdMs or a context-menu request emits alternateTriggered, and the mouse overrides keep that
 * held press from also clicking. The tooltip and accessible description are rebuilt from the state
 * text, the problem and the hint whenever one of them changes.
 */
#include "Brimlark/quickactions/QuickActionButton.h"

#include "Brimlark/kit/BrimlarkButtonStyle.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/ColorBlend.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/SymbolIcon.h"
#include "Brimlark/quickactions/QuickActionLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr int bounceMs = 320;
constexpr qreal bounceScale = 0.2;
// The symbol's square, matching a 16-point semibold glyph.
constexpr qreal symbolSide = 17;
constexpr qreal focusOpacity = 0.6;

} // namespace

QuickActionButton::QuickActionButton(QuickAction::Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_color(QuickActionLook::color(kind)),
      m_hoverAnimation(new QVariantAnimation(this)), m_bounceAnimation(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAccessibleName(QuickActionLook::buttonName(kind));
    setToolTip(QuickActionLook::stateText(kind, false));
    setCheckable(true);
    // Reached by Tab; a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    BrimlarkButtonStyle(0.92, 0.92).apply(this);
    // Focus is listed for completeness but is not a tap target.
    setEnabled(!isFocusButton());

    const BrimlarkAnimation& ease = BrimlarkTheme::quickEase();
    m_hoverAnimation->setDuration(ease.durationMs());
    m_hoverAnimation->setEasingCurve(ease.easingCurve());
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hover = value.toReal();
        update();
    });
    m_bounceAnimation->setDuration(bounceMs);
    m_bounceAnimation->setStartValue(0.0);
    m_bounceAnimation->setEndValue(1.0);
    connect(m_bounceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_bounce = value.toReal();
        update();
    });
    connect(m_bounceAnimation, &QVariantAnimation::finished, this, [this] {
        m_bounce = 0.0;
        update();
    });

    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(holdMs);
    // This acts only if the press is still down when the hold ends. Lifting the button and setting
    // m_heldThrough makes the release that follows get swallowed instead of clicking.
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (!isDown())
            return;
        m_heldThrough = true;
        setDown(false);
        emit alternateTriggered();
    });
    // A right click (or the menu key) asks for the alternate; the panel leaves such a click to it.
    connect(this, &QWidget::customContextMenuRequested, this, [this] {
        // The enabled check means the disabled focus button never emits it.
        if (hasAlternate() && isEnabled())
            emit alternateTriggered();
    });
}

void QuickActionButton::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    setChecked(active);
    updateToolTip();
    // Stopping before starting restarts the bounce from 0 even while one is still running.
    m_bounceAnimation->stop();
    m_bounceAnimation->start();
    update();
}

void QuickActionButton::setHovered(bool hovered, bool animated) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    if (!animated) {
        m_hover = hovered ? 1.0 : 0.0;
        update();
        return;
    }
    // The ease starts from the current level, so a reversal halfway eases back from where it is,
    // for example from 0.4 down to 0.
    m_hoverAnimation->setStartValue(m_hover);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

void QuickActionButton::setProblem(const QString& problem) {
    m_problem = problem;
    updateToolTip();
}

void QuickActionButton::setAlternate(const QString& hint) {
    m_alternateHint = hint;
    // A hint switches to the custom policy so a right click or the menu key reaches
    // customContextMenuRequested. Clearing the hint restores the default policy and cancels a
    // pending hold.
    setContextMenuPolicy(hint.isEmpty() ? Qt::DefaultContextMenu : Qt::CustomContextMenu);
    if (hint.isEmpty())
        m_holdTimer.stop();
    updateToolTip();
}

void QuickActionButton::updateToolTip() {
    const QString title = QuickActionLook::stateText(m_kind, m_active);
    // With state text T, problem P and hint H, the tooltip is "T: P" with H on a second line and
    // the description is "P; H". With neither P nor H, the tooltip is T alone and the description
    // is empty.
    QString tip = m_problem.isEmpty() ? title : title + QStringLiteral(": ") + m_problem;
    if (!m_alternateHint.isEmpty())
        tip += QLatin1Char('\n') + m_alternateHint;
    setToolTip(tip);
    QStringList description;
    if (!m_problem.isEmpty())
        description.append(m_problem);
    if (!m_alternateHint.isEmpty())
        description.append(m_alternateHint);
    setAccessibleDescription(description.join(QStringLiteral("; ")));
}

void QuickActionButton::mousePressEvent(QMouseEvent* event) {
    // This is cleared on each press, so a hold that fired earlier cannot swallow this press's
    // release.
    m_heldThrough = false;
    QAbstractButton::mousePressEvent(event);
    // The hold timer starts only for a left press that the base class took as down.
    if (hasAlternate() && event->button() == Qt::LeftButton && isDown())
        m_holdTimer.start();
}

void QuickActionButton::mouseMoveEvent(QMouseEvent* event) {
    // After a held press ran the alternate, moving back over the button does not re-arm a click.
    if (m_heldThrough) {
        event->accept();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void QuickActionButton::mouseReleaseEvent(QMouseEvent* event) {
    m_holdTimer.stop();
    // A release after the hold fired is consumed, so the base class never emits clicked for it.
    if (m_heldThrough && event->button() == Qt::LeftButton) {
        m_heldThrough = false;
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

QString QuickActionButton::symbolName() const {
    return QuickActionLook::symbol(m_kind, m_active);
}

QSize QuickActionButton::sizeHint() const {
    return {diameter, diameter};
}

bool QuickActionButton::hitButton(const QPoint& position) const {
    const QPointF d = QPointF(position) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (diameter / 2.0) * (diameter / 2.0);
}

void QuickActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isFocusButton())
        painter.setOpacity(focusOpacity);
    // The disc is inset half a pixel so the 1-pixel stroke falls wholly inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (m_active) {
        painter.setBrush(ColorBlend::faded(m_color, 0.12));
        painter.setPen(QPen(ColorBlend::faded(m_color, 0.45), 1));
        painter.drawEllipse(disc);
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(BrimlarkTheme::cardSheen()), 1));
        painter.drawEllipse(disc);
        painter.restore();
    } else if (m_hover > 0) {
        painter.setBrush(ColorBlend::faded(QColor(Qt::white), 0.05 * m_hover));
        painter.setPen(QPen(ColorBlend::faded(m_color, 0.22 * m_hover), 1));
        painter.drawEllipse(disc);
    }

    // The tint is chosen in this order: focus kind, then active, then a hover blend toward the
    // kind's colour, otherwise secondary text.
    QColor tint = BrimlarkTheme::textSecondary();
    if (isFocusButton())
        tint = BrimlarkTheme::textTertiary();
    else if (m_active)
        tint = m_color;
    else if (m_hover > 0)
        tint = ColorBlend::blend(BrimlarkTheme::textSecondary(), m_color, m_hover);
    // The side grows by sin(π·phase): 17 at phase 0 and 1, and 17 × 1.2 = 20.4 at phase 0.5, so
    // one bounce swells and shrinks back.
    const qreal side = symbolSide * (1.0 + bounceScale * std::sin(M_PI * m_bounce));
    const QPointF centre = disc.center();
    paintSymbol(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), symbolName(),
                tint);
    FocusRing::paint(painter, this, QRectF(rect()), width() / 2.0);
}
