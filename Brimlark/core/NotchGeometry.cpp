/*
 * Works out where the notch is and where panels hang from it, using only a ScreenDescription.
 * hasNotch decides by the top safe-area inset. notchSize measures the gap left between the two
 * auxiliary top areas. notchPanelFrame centres a panel on that notch, just below notchCeiling.
 * belowReservedTop and notchHoverRegion reshape rectangles that come from the same placement. No
 * function keeps state, so one screen always gets one answer.
 */
#include "Brimlark/core/NotchGeometry.h"

#include <algorithm>

namespace {

// Used when the screen has no notch, or when its auxiliary areas leave no room to measure one.
constexpr double fallbackNotchWidth = 200;
constexpr double fallbackNotchHeight = 32;

// A positive inset is the only sign of a notch; an inset of zero or less means none.
bool hasNotch(const ScreenDescription& screen) {
    return screen.topSafeAreaInset > 0;
}

} // namespace

ScreenDescription notchScreen(const Screens& screens, std::optional<ScreenDescription> preferred) {
    // A preferred screen wins only when it has a notch. Otherwise the first notched screen in list
    // order wins, even over a preferred screen that exists.
    if (preferred && hasNotch(*preferred))
        return *preferred;
    const QList<ScreenDescription> all = screens.screens();
    for (const ScreenDescription& screen : all) {
        if (hasNotch(screen))
            return screen;
    }
    if (const std::optional<ScreenDescription> main = screens.mainScreen())
        return *main;
    if (!all.isEmpty())
        return all.first();
    if (const std::optional<ScreenDescription> deepest = screens.deepestScreen())
        return *deepest;
    return {};
}

QSizeF notchSize(const ScreenDescription& screen) {
    if (!hasNotch(screen))
        return {fallbackNotchWidth, fallbackNotchHeight};
    // Example: a 1512-wide frame with auxiliary widths 662 and 662 leaves a 188-point notch.
    double width = screen.frame.width() - screen.auxiliaryTopLeftWidth - screen.auxiliaryTopRightWidth;
    // Auxiliary areas that meet or overlap say nothing about the notch's width.
    if (!(width > 0))
        width = fallbackNotchWidth;
    return {width, screen.topSafeAreaInset};
}

QRectF notchPanelFrame(const ScreenDescription& screen, const QSizeF& size) {
    const QRectF frame(screen.frame);
    const double notchWidth = notchSize(screen).width();
    // This works out to the frame's own horizontal centre, whatever the notch width. Example: left
    // 0 and width 1512 give 756.
    const double notchMidX = frame.left() + (frame.width() - notchWidth) / 2.0 + notchWidth / 2.0;
    // The left edge is clamped to at least frame.left() and at most frame.right() minus the width.
    // Because max is applied last, a panel wider than the screen sits at its left edge. Example: a
    // 600-wide panel at centre 756 gets x 456; a 2000-wide one gets x 0.
    const double x =
        std::max(frame.left(), std::min(frame.right() - size.width(), notchMidX - size.width() / 2.0));
    return QRectF(QPointF(x, notchCeiling(screen)), size);
}

double notchCeiling(const ScreenDescription& screen) {
    const int reserved = screen.topReserved;
    // Example: topReserved 25 on a 982-high frame at y 0 gives 25. A value of 0, or of 982 or
    // more, gives 0.
    if (reserved <= 0 || reserved >= screen.frame.height())
        return screen.frame.top();
    return screen.frame.top() + reserved;
}

QRectF belowReservedTop(const QRectF& region, const ScreenDescription& screen) {
    const double ceiling = notchCeiling(screen);
    // Nothing is cut when no strip is reserved or when the region already starts at or below the
    // ceiling.
    if (ceiling <= screen.frame.top() || region.top() >= ceiling)
        return region;
    QRectF cut = region;
    // Taking the min with region.bottom() stops a region that lies wholly in the strip from
    // getting a negative height. It collapses to zero height at its own bottom instead.
    cut.setTop(std::min(ceiling, region.bottom()));
    return cut;
}

QRectF notchHoverRegion(const QRectF& notchFrame) {
    // Example: a 188 × 32 notch at (662, 0) becomes a 232 × 56 region at (640, -12).
    return notchFrame.adjusted(-22, -12, 22, 12);
}
