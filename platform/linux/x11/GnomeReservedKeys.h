#pragma once

#include "platform/HotKeys.h"
#include "platform/linux/x11/PlatformSelection.h"

#include <QList>
#include <QStringList>

// Whether the environment's desktop is GNOME (XDG_CURRENT_DESKTOP names it, as in "ubuntu:GNOME").
bool isGnome(const EnvironmentLookup& environment);

// The combinations GNOME keeps for itself by default: mutter's window and workspace bindings
// (Super+Left tiles, Super+Up maximises), GNOME Shell's (Super+A, Super+V, Super+1…9) and the
// settings daemon's (Super+L). Under XWayland an X11 grab of one "holds" and never fires, and the
// portal accepts one and never reports it, so the program must know them itself.
QList<HotKeys::Combination> gnomeReservedCombinations();

// The accelerators behind gnomeReservedCombinations(), in GTK's notation ("<Super>Left").
QStringList gnomeReservedAccelerators();
