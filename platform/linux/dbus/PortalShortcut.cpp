/*
 * Converts PortalShortcut entries to and from the D-Bus structure "(sa{sv})" and registers both
 * the entry and its list with QtDBus, so that portal shortcut lists can be sent and read back.
 */
#include "platform/linux/dbus/PortalShortcut.h"

#include <QDBusMetaType>

void PortalShortcut::registerMetaTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

// A value can arrive already typed as the list, when QtDBus knew that type, or as a raw
// QDBusArgument. Any other type, or an argument with a different signature, gives an empty list
// and is never streamed.
QList<PortalShortcut> PortalShortcut::listFrom(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QList<PortalShortcut>>())
        return value.value<QList<PortalShortcut>>();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return {};
    QList<PortalShortcut> list;
    argument >> list;
    return list;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}
