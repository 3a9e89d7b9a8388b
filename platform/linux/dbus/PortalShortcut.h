#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One entry of the desktop portal's shortcut lists, D-Bus "(sa{sv})": the shortcut's id and its
// options ("description", "preferred_trigger" going out; "description", "trigger_description"
// coming back).
struct PortalShortcut {
    QString id;
    QVariantMap options;

    // Registers the type and its list with QtDBus; safe to call more than once.
    static void registerMetaTypes();
    // The list a portal answer holds under "shortcuts" (or a signal's argument); empty when the
    // value is of another type.
    static QList<PortalShortcut> listFrom(const QVariant& value);
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

Q_DECLARE_METATYPE(PortalShortcut)
