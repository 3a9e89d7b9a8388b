#pragma once

#include "platform/HotKeys.h"
#include "platform/linux/x11/PlatformSelection.h"

#include <QList>
#include <QStringList>

// Whether the environment's desktop is GNOME (XDG_CURRENT_DESKTOP names it, as in "ubuntu:GNOME").
bool isGnome(const EnvironmentLookup& environment);

// The combinations GNOME keeps for itself: mutter's window and workspace bindings (Super+Left
// tiles, Super+Up maximises), GNOME Shell's (Super+A, Super+V, Super+1…9) and the settings
// daemon's (Super+L), as the user's settings have them (read through GIO), with GNOME's defaults
// for a schema that cannot be read. Under XWayland an X11 grab of one "holds" and never fires, and
// the portal accepts one and never reports it, so the program must know them itself.
QList<HotKeys::Combination> gnomeReservedCombinations();

// The schemas that hold GNOME's key bindings.
QList<QByteArray> gnomeKeybindingSchemas();

// GNOME's default key bindings in one of those schemas, in GTK's notation ("<Super>Left"); none for
// another schema.
QStringList gnomeDefaultAccelerators(const QByteArray& schema);

// The combinations of the accelerators that are written in a form known here; the others (a
// key the stored form cannot name, an empty value) are left out.
QList<HotKeys::Combination> combinationsOf(const QStringList& accelerators);
