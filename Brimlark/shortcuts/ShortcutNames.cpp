/*
 * Maps the manager's shortcut enum onto stored names with their defaults, gives each name the
 * words the user sees, and wraps a registry into the manager's key-down registrar, which also
 * hands the registry shortcutLabel so both speak alike.
 */
#include "Brimlark/shortcuts/ShortcutNames.h"

#include "Brimlark/core/EnumText.h"
#include "Brimlark/shortcuts/ShortcutsTab.h"
#include "KeyboardShortcuts/NameRegistry.h"

#include <QPointer>

using namespace KeyboardShortcuts;

KeyboardShortcuts::Name shortcutName(KeyboardShortcutManager::Name name) {
    using ManagerName = KeyboardShortcutManager::Name;
    // Names not given a case below get no default and stay empty until recorded.
    std::optional<Shortcut> fallback;
    switch (name) {
    case ManagerName::toggleBasic:
        fallback = Shortcut(Key::n, Modifier::option | Modifier::command);
        break;
    case ManagerName::toggleAdvanced:
        fallback = Shortcut(Key::n, Modifier::shift | Modifier::command);
        break;
    case ManagerName::nextPage:
        fallback = Shortcut(Key::rightArrow, Modifier::command);
        break;
    case ManagerName::prevPage:
        fallback = Shortcut(Key::leftArrow, Modifier::command);
        break;
    default:
        break;
    }
    // The enum's raw value is the stored key, so renaming an enum case changes where its shortcut
    // is stored.
    return NameRegistry::shared().name(rawValue(name), fallback);
}

QString shortcutLabel(const KeyboardShortcuts::Name& name) {
    // Labels come from the page's own rows, so a row and the registry always use the same words;
    // cycleFocus, having no row, gets its own, and any other name falls back to its raw value.
    const QList<ShortcutsTab::Row> rows = ShortcutsTab::defaultRows();
    for (const ShortcutsTab::Row& row : rows) {
        if (rawValue(row.name) == name.rawValue())
            return row.label;
    }
    if (name.rawValue() == rawValue(KeyboardShortcutManager::Name::cycleFocus))
        return QStringLiteral("cycle focus");
    return name.rawValue();
}

KeyboardShortcutManager::KeyDownRegistrar shortcutRegistrar(CarbonKeyboardShortcuts* registry) {
    if (!registry)
        return {};
    registry->setLabeller(shortcutLabel);
    // The registry is held through a QPointer, so a registrar that outlives it does nothing
    // instead of reaching a destroyed object.
    return [target = QPointer<CarbonKeyboardShortcuts>(registry)](KeyboardShortcutManager::Name name,
                                                                  std::function<void()> action) {
        if (target)
            target->onKeyDown(shortcutName(name), std::move(action));
    };
}
