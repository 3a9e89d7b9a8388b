#pragma once

#include "platform/Screens.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

// Which screen carries the camera notch and how large the notch is. The panel placement, the
// gesture hot zone and the closed look all ask these two questions, so they must get one answer.

// The screen the panel belongs on. A notch is recognised by its top safe-area inset alone. Falls
// back to the main screen, then the first listed, then the deepest; with no screen at all it
// returns a default description rather than failing.
ScreenDescription notchScreen(const Screens& screens, std::optional<ScreenDescription> preferred = {});

// The notch of `screen` in points. A screen without a notch is treated as having a 200 × 32 notch
// at its top centre, so the panel still has a place to sit.
QSizeF notchSize(const ScreenDescription& screen);

// Where a panel of `size` sits on `screen`: hanging from the top of the usable screen (right below a
// bar the desktop reserves along the top edge, else the top edge itself), centred under the notch,
// and moved sideways as needed to stay inside the screen. The centre stays the screen's own: a
// panel along the left or right edge shrinks the work area but moves nothing here. The panel in
// every mode, the hover region and the scroll hot zone are all placed by this one rule.
QRectF notchPanelFrame(const ScreenDescription& screen, const QSizeF& size);

// The y the notch hangs from on `screen`: its top edge, or the lower edge of the strip the desktop
// reserves there. A reservation of the screen's whole height or more (a work area that misses the
// screen) counts as none.
double notchCeiling(const ScreenDescription& screen);

// `region` with whatever lies in the strip reserved at the top of `screen` cut off: the pointer
// over the desktop's own bar belongs to the bar. Unchanged where nothing is reserved.
QRectF belowReservedTop(const QRectF& region, const ScreenDescription& screen);

// Where hovering the closed notch counts: `notchFrame`, the notch placed like the closed panel,
// grown by 22 points left and right and 12 above and below. The window manager watches it on the
// desktop, the panel inside its own window, so both must agree.
QRectF notchHoverRegion(const QRectF& notchFrame);
