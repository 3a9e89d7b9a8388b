#pragma once

#include "Brimlark/shortcuts/KeyboardShortcutManager.h"
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/Name.h"

// The stored slot of each of the manager's shortcuts: its raw value is the case name, and four have
// a default (Super+Alt+N toggleBasic, Super+Shift+N toggleAdvanced, Super+Right nextPage,
// Super+Left prevPage), stored and registered the first time the name is asked for.
KeyboardShortcuts::Name shortcutName(KeyboardShortcutManager::Name name);

// What the shortcuts page calls the name ("open basic mode"); a name without a row on the page
// ("cycleFocus") gets words of the same kind. A desktop that lists the program's shortcuts shows
// these too.
QString shortcutLabel(const KeyboardShortcuts::Name& name);

// The manager's registrar over a registry: each name's key-down action goes to the registry's
// onKeyDown. Empty without a registry. The registry is given shortcutLabel() as its labeller.
KeyboardShortcutManager::KeyDownRegistrar
shortcutRegistrar(KeyboardShortcuts::CarbonKeyboardShortcuts* registry);
