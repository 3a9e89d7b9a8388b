#pragma once

#include "platform/HotKeys.h"

#include <QString>

#include <optional>

// The forms in which the desktop portal's global shortcuts write a key combination, against the
// stored form (key code and modifier bits, KeyCodes.h). Keys are named by position on a US
// keyboard, as the stored key codes are.
namespace PortalTriggers {

// The portal's notation of a combination for "preferred_trigger": the modifiers, then the key's
// keysym name, joined by "+" ("LOGO+ALT+n", "CTRL+SHIFT+Left"). Empty when the key has no name here
// or the function bit is held, which no desktop can bind.
QString preferredTrigger(int carbonKeyCode, qint64 carbonModifiers);

// A GTK accelerator ("<Alt><Super>n", "<Super>Left", "<Primary><Shift>Page_Up") in the stored form;
// none when a modifier or the key is not one known here.
std::optional<HotKeys::Combination> fromAccelerator(const QString& accelerator);

// The desktop's "trigger_description" as the shortcuts page shows combinations: GNOME's
// "Press <Alt><Super>n" becomes "Super+Alt+N"; a text that holds no readable accelerator (KDE's
// "Meta+Alt+N") is returned as it is, trimmed.
QString readableTrigger(const QString& description);

} // namespace PortalTriggers
