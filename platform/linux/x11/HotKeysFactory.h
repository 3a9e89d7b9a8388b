#pragma once

#include "platform/HotKeys.h"
#include "platform/linux/x11/PlatformSelection.h"

#include <memory>
#include <optional>

// Which body carries the hot keys of a session.
enum class HotKeysBody { none, x11Grabs, portal };

// The choice for an environment: the desktop portal's global shortcuts in a Wayland session
// (WAYLAND_DISPLAY set or XDG_SESSION_TYPE "wayland") whose portal offers them (`portalVersion`
// present), where X11 grabs see only keys pressed in X11 windows; X11 key grabs otherwise when Qt
// runs on xcb (`onXcb`); none elsewhere.
HotKeysBody chooseHotKeys(const EnvironmentLookup& environment, bool onXcb,
                          std::optional<quint32> portalVersion);

// Whether the environment is a Wayland session.
bool isWaylandSession(const EnvironmentLookup& environment);

// The hot keys of this session, as chooseHotKeys() picks them (the portal is asked only in a
// Wayland session); null when there are none, and every registration then fails as unavailable.
// In a GNOME Wayland session the combinations GNOME keeps for itself are set as reserved. The
// choice is logged at info level. The caller owns it (give it no QObject parent).
std::unique_ptr<HotKeys> createHotKeys();
