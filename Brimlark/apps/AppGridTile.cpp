/*
 * Draws one tile of the batch grid and animates its hover state. Entering and leaving go through
 * setHovering, which starts two animations from wherever the last one stopped: a spring that moves
 * m_hoverProgress, which paintEvent reads for the scale, fill and outline, and a quick ease that
 * fades the remove button, hiding it once faded out. paintEvent reads the service's last results
 * on every paint for the result dot and lays the name out with nameLines. The remove button hands
 * its entry's id to the service through a queued connection.
 */
#include "Brimlark/apps/AppGridTile.h"

#include "Brimlark/apps/AppBatchButton.h"
#include "Brimlark/apps/AppIcon.h"
#include "Brimlark/apps/AppLauncherService.h"
#include "Brimlark/kit/BrimlarkAnimation.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/ColorBlend.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int padding = 8;
constexpr int iconSide = 36;
constexpr int spacing = 4;
constexpr qreal cornerRadius = 20;
// At full hover the card is drawn 3% larger; an 88-wide tile has an 84-wide card that grows by
// 2.52 px, 1.26 px on each side, which stays inside the 2 px inset.
constexpr qreal hoverScale = 1.03;
// The card is drawn this far inside the tile, so the hover scale stays within it.
constexpr qreal inset = 2;

} // namespace

AppGridTile::AppGridTile(AppLauncherService& service, const AppEntry& entry, QWidget* parent)
    : QWidget(parent), m_service(service), m_entry(entry) {
    setAttribute(Qt::WA_Hover);
    setAccessibleName(entry.displayName);
    setToolTip(entry.displayName);
    m_icon = appIconPixmap(service.iconName(entry), iconSide, 22, devicePixelRatioF());

    m_remove = new AppBatchButton(
        AppBatchButton::Look::symbol, QString(), QStringLiteral("xmark.circle.fill"),
        BrimlarkTheme::textTertiary(), BrimlarkTheme::monoMedium11(),
        QStringLiteral("Remove ") + entry.displayName + QStringLiteral(" from batch"), this);
    // At (6, 6) in the tile, inside the card's rounded corner.
    m_remove->move(spacing + static_cast<int>(inset), spacing + static_cast<int>(inset));
    m_remove->resize(m_remove->sizeHint());
    // Starts transparent and hidden, so the first hover fades it in from 0.
    m_remove->setContentOpacity(0.0);
    m_remove->hide();
    // The id is copied so the lambda never reaches through the tile, which the removal can take
    // away.
    const QUuid id = entry.id;
    // The tile goes with the batch's change: the removal runs once the click is over.
    connect(
        m_remove, &QAbstractButton::clicked, &service, [&service, id] { service.remove(id); },
        Qt::QueuedConnection);
}

QStringList AppGridTile::nameLines(const QString& name, const QFont& font, qreal width) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QTextLayout layout(name, font);
    // Lines break between words only: a word wider than the tile is cut with an ellipsis, never
    // split into pieces that read as two words.
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // At most two lines; the loop stops early once the layout runs out of text, so a short name
    // gives one entry.
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The second line takes the rest.
        const QString text = name.mid(line.textStart(), n == 1 ? -1 : line.textLength()).simplified();
        lines.append(metrics.elidedText(text, Qt::ElideRight, width));
    }
    layout.endLayout();
    return lines;
}

QColor AppGridTile::resultColor(const AppLaunchResult& result) {
    switch (result.kind) {
    case AppLaunchResult::Kind::launched:
        return BrimlarkTheme::success();
    case AppLaunchResult::Kind::missing:
        return BrimlarkTheme::warning();
    case AppLaunchResult::Kind::failed:
        break;
    }
    // Failed, and any kind the switch does not list, draw as danger.
    return BrimlarkTheme::danger();
}

QSize AppGridTile::sizeHint() const {
    const QFontMetricsF metrics(BrimlarkTheme::monoRegular12());
    // Two name lines are always reserved; with a line spacing of 15 this is 16 + 36 + 4 + 30 = 86,
    // above the 78 minimum, plus 4 for the inset gives a height of 90.
    const int height =
        padding * 2 + iconSide + spacing + static_cast<int>(std::ceil(metrics.lineSpacing() * 2));
    return QSize(88, std::max(minimumTileHeight, height) + static_cast<int>(inset) * 2);
}

void AppGridTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovering(true);
}

void AppGridTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovering(false);
}

void AppGridTile::setHovering(bool hovering) {
    // A repeated enter or leave leaves the running animations alone.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;

    // Stopping deletes the old animation, and the new one starts from the current progress, so
    // reversing midway has no jump.
    if (m_lookAnimation)
        m_lookAnimation->stop();
    const BrimlarkAnimation spring = BrimlarkAnimation::spring(0.28, 0.78);
    auto* look = new QVariantAnimation(this);
    look->setStartValue(m_hoverProgress);
    look->setEndValue(hovering ? 1.0 : 0.0);
    look->setDuration(spring.durationMs());
    look->setEasingCurve(spring.easingCurve());
    connect(look, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toDouble();
        update();
    });
    m_lookAnimation = look;
    look->start(QAbstractAnimation::DeleteWhenStopped);

    // The remove button fades with the look; it takes clicks only while shown.
    if (m_removeFade)
        m_removeFade->stop();
    // Shown and raised before fading in; hiding waits for the fade out to finish.
    if (hovering) {
        m_remove->show();
        m_remove->raise();
    }
    const BrimlarkAnimation& ease = BrimlarkTheme::quickEase();
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_remove->contentOpacity());
    fade->setEndValue(hovering ? 1.0 : 0.0);
    fade->setDuration(ease.durationMs());
    fade->setEasingCurve(ease.easingCurve());
    connect(fade, &QVariantAnimation::valueChanged, m_remove,
            [this](const QVariant& value) { m_remove->setContentOpacity(value.toDouble()); });
    connect(fade, &QVariantAnimation::finished, m_remove, [this] {
        // Checked again because the pointer may have come back during the fade.
        if (!m_hovering)
            m_remove->hide();
    });
    m_removeFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppGridTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal scale = 1.0 + (hoverScale - 1.0) * m_hoverProgress;
    // Scaled about the card's centre, so the card grows in place.
    painter.translate(card.center());
    painter.scale(scale, scale);
    painter.translate(-card.center());

    QPainterPath shape;
    // The half-pixel inset puts the 1 px outline on whole pixels.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(
        shape, ColorBlend::blend(BrimlarkTheme::surface(), BrimlarkTheme::cardFillRaised(), m_hoverProgress));
    painter.setPen(QPen(ColorBlend::blend(BrimlarkTheme::strokeStrong(),
                                          ColorBlend::faded(BrimlarkTheme::warning(), 0.45), m_hoverProgress),
                        1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // Icon and name, centred together in the card.
    const QFont& font = BrimlarkTheme::monoRegular12();
    const QFontMetricsF metrics(font);
    const qreal textWidth = card.width() - padding * 2;
    const QStringList lines = nameLines(m_entry.displayName, font, textWidth);
    const qreal contentHeight =
        iconSide + spacing + metrics.lineSpacing() * std::max<qsizetype>(1, lines.size());
    // Centres icon and text but never nearer than padding to the top; for a card 86 high with two
    // 15-pixel lines the content is 70 high, so it starts 8 below the card's top.
    const qreal top = card.top() + std::max<qreal>(padding, (card.height() - contentHeight) / 2);
    const QRectF icon(card.center().x() - iconSide / 2.0, top, iconSide, iconSide);
    painter.drawPixmap(icon, m_icon, QRectF(m_icon.rect()));

    const auto result = m_service.lastResults().constFind(m_entry.id);
    if (result != m_service.lastResults().constEnd()) {
        // An 8 px dot reaching 4 px past the icon's right edge and 2 px above it, over the corner.
        const QRectF dot(icon.right() - 8 + 4, icon.top() - 2, 8, 8);
        painter.setBrush(resultColor(*result));
        // A dark ring at alpha 102 of 255.
        painter.setPen(QPen(QColor(0, 0, 0, 102), 1));
        painter.drawEllipse(dot);
    }

    painter.setFont(font);
    painter.setPen(BrimlarkTheme::textPrimary());
    qreal y = icon.bottom() + spacing;
    for (const QString& line : lines) {
        painter.drawText(QRectF(card.left() + padding, y, textWidth, metrics.lineSpacing()), Qt::AlignCenter,
                         line);
        y += metrics.lineSpacing();
    }
}
