/*
 * Keeps named key combinations in a settings store, decodes each one at most once per store
 * change, and keeps the hot-key registry and the change notifier in step with every write.
 * install() puts the store, layout and registry into one function-local static and hooks the
 * store's change signal to drop cached entries. getShortcut() fills that cache; setShortcut(),
 * reset() and resetAll() write through the store, then unregister or register combinations and
 * announce the name. A store must be installed first, or reads give none and writes only warn.
 */
#include "KeyboardShortcuts/KeyboardShortcuts.h"

#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/Notifier.h"
#include "platform/KeyboardLayout.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace KeyboardShortcuts {

namespace {

// The pointers are QPointer, so a store, layout or registry destroyed after install() reads as
// nullptr instead of dangling.
struct Installed {
    QPointer<UserDefaults> defaults;
    QPointer<KeyboardLayout> layout;
    QPointer<CarbonKeyboardShortcuts> registry;
    // What the store holds for each name read since, decoded: a hot-key press compares every
    // name's combination, and decoding the JSON each time costs more than the rest of the press.
    // A name's entry goes when the store reports a change of its key. Only values the store itself
    // holds are kept, as a registered default may come later without a report.
    QHash<QString, std::optional<Shortcut>> decoded;
    // The link to the current store's valueChanged; it is cut on every install() so that an
    // earlier store no longer edits the cache.
    QMetaObject::Connection watch;
};

Installed& installed() {
    static Installed parts;
    return parts;
}

void announce(const Name& name) {
    emit Notifier::shared().shortcutByNameDidChange(name);
}

UserDefaults* storeOrComplain() {
    UserDefaults* store = defaults();
    if (!store)
        qCWarning(log, "no settings store installed; shortcuts are not stored");
    return store;
}

} // namespace

const QLoggingCategory& log() {
    static const QLoggingCategory category("com.brimlark.app.keyboardshortcuts");
    return category;
}

void install(UserDefaults* store, KeyboardLayout* layout, CarbonKeyboardShortcuts* hotKeys) {
    Installed& parts = installed();
    QObject::disconnect(parts.watch);
    parts.defaults = store;
    parts.layout = layout;
    parts.registry = hotKeys;
    // Cleared so that combinations decoded from an earlier store never answer for the new one.
    parts.decoded.clear();
    if (store) {
        // The store is also the context object, so the link ends with the store; a change of
        // "KeyboardShortcuts_open" drops the cached entry "open", and keys without the prefix are
        // ignored.
        parts.watch = QObject::connect(store, &UserDefaults::valueChanged, store, [](const QString& key) {
            if (key.startsWith(storagePrefix()))
                installed().decoded.remove(key.mid(storagePrefix().size()));
        });
    }
}

UserDefaults* defaults() {
    return installed().defaults;
}

KeyboardLayout* keyboardLayout() {
    return installed().layout;
}

CarbonKeyboardShortcuts* registry() {
    return installed().registry;
}

QString storagePrefix() {
    return QStringLiteral("KeyboardShortcuts_");
}

std::optional<Shortcut> getShortcut(const Name& name) {
    UserDefaults* store = defaults();
    if (!store)
        return std::nullopt;
    QHash<QString, std::optional<Shortcut>>& decoded = installed().decoded;
    // A hit returns what was cached, including none, without touching the store.
    if (const auto known = decoded.constFind(name.rawValue()); known != decoded.cend())
        return *known;
    const QString key = name.storageKey();
    const QVariant value = store->value(key);
    std::optional<Shortcut> shortcut;
    if (value.typeId() == QMetaType::QString) {
        shortcut = Shortcut::fromJson(value.toString().toUtf8());
        if (!shortcut)
            qCDebug(log, "the value stored for %s is no combination; it is left as it is",
                    qUtf8Printable(name.rawValue()));
    }
    // A stored value that is not text, such as a cleared name's false, is cached as none as well.
    if (store->contains(key))
        decoded.insert(name.rawValue(), shortcut);
    return shortcut;
}

QString unreadableKey(const Name& name) {
    return name.storageKey() + QStringLiteral(".unreadable");
}

bool keepAsideUnreadable(const Name& name) {
    UserDefaults* store = defaults();
    // A name whose value decodes has nothing unreadable to move.
    if (!store || getShortcut(name))
        return false;
    const QString key = name.storageKey();
    const QVariant value = store->value(key);
    const bool cleared = value.typeId() == QMetaType::Bool && !value.toBool();
    // No value or a cleared false: nothing is moved, and only an aside left from before is
    // reported.
    if (!store->contains(key) || cleared)
        return store->contains(unreadableKey(name));
    // An older value kept aside stays; this one then goes beside it with its own suffix.
    QString aside = unreadableKey(name);
    // The first free key wins: ".unreadable", then ".unreadable2", ".unreadable3", and so on.
    for (int n = 2; store->contains(aside); ++n)
        aside = unreadableKey(name) + QString::number(n);
    if (!store->setValue(aside, value)) {
        qCWarning(
            log, "the value stored for %s is no combination and could not be kept aside; it is left as it is",
            qUtf8Printable(name.rawValue()));
        return true;
    }
    if (name.defaultShortcut())
        store->setBool(key, false);
    else
        store->remove(key);
    qCWarning(log, "the value stored for %s is no combination; it is kept as %s",
              qUtf8Printable(name.rawValue()), qUtf8Printable(aside));
    return true;
}

void setShortcut(const std::optional<Shortcut>& shortcut, const Name& name) {
    UserDefaults* store = storeOrComplain();
    if (!store)
        return;
    const std::optional<Shortcut> old = getShortcut(name);
    CarbonKeyboardShortcuts* hotKeys = registry();
    if (shortcut) {
        // Stored first, so that the registry sees which names still need the old combination.
        store->setString(name.storageKey(), QString::fromUtf8(shortcut->toJson()));
        // The old combination is left registered when it equals the new one, and the new one is
        // registered only when the registry lacks it.
        if (hotKeys && old && *old != *shortcut)
            hotKeys->unregisterShortcut(*old);
        if (hotKeys && !hotKeys->isRegistered(*shortcut))
            hotKeys->registerShortcut(*shortcut);
        announce(name);
        return;
    }
    // Clearing a name that has no combination writes nothing and announces nothing.
    if (!old)
        return;
    if (name.defaultShortcut())
        store->setBool(name.storageKey(), false);
    else
        store->remove(name.storageKey());
    if (hotKeys)
        hotKeys->unregisterShortcut(*old);
    announce(name);
}

void reset(const QList<Name>& names) {
    // A name without a default passes none here, so its combination is cleared.
    for (const Name& name : names)
        setShortcut(name.defaultShortcut(), name);
}

void resetAll() {
    UserDefaults* store = storeOrComplain();
    if (!store)
        return;
    const QString prefix = storagePrefix();
    for (const QString& key : store->keys(prefix)) {
        const Name name(key.mid(prefix.size()));
        // Read before the key is removed, so the combination to unregister is still known.
        const std::optional<Shortcut> old = getShortcut(name);
        store->remove(key);
        if (old) {
            if (CarbonKeyboardShortcuts* hotKeys = registry())
                hotKeys->unregisterShortcut(*old);
            announce(name);
        }
    }
}

bool isSandboxed() {
    // Function-local static: the environment is checked once per process, and later changes to it
    // are not seen.
    static const bool sandboxed = qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
    return sandboxed;
}

} // namespace KeyboardShortcuts
