/*
 * Picks and builds the session's hot-key backend: the desktop portal's global shortcuts in a
 * Wayland session whose portal answers, X11 key grabs when Qt runs on xcb, and nothing otherwise.
 * chooseHotKeys() takes the environment, platform and portal version as arguments. createHotKeys()
 * gathers these from the running process, builds the chosen backend and, in a GNOME Wayland
 * session, hands it GNOME's reserved combinations.
 */
#include "platform/linux/x11/HotKeysFactory.h"

#include "platform/PlatformLog.h"
#include "platform/linux/dbus/PortalHotKeys.h"
#include "platform/linux/x11/GnomeReservedKeys.h"
#include "platform/linux/x11/X11HotKeys.h"

#include <QDBusConnection>
#include <QGuiApplication>

bool isWaylandSession(const EnvironmentLookup& environment) {
    // Either test is enough. XDG_SESSION_TYPE must be exactly "wayland".
    return !environment("WAYLAND_DISPLAY").isEmpty() ||
           environment("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
}

HotKeysBody chooseHotKeys(const EnvironmentLookup& environment, bool onXcb,
                          std::optional<quint32> portalVersion) {
    // Both conditions are needed. A Wayland session without the portal falls through to grabs when
    // Qt runs on xcb there.
    if (isWaylandSession(environment) && portalVersion)
        return HotKeysBody::portal;
    return onXcb ? HotKeysBody::x11Grabs : HotKeysBody::none;
}

std::unique_ptr<HotKeys> createHotKeys() {
    const EnvironmentLookup environment = [](const char* name) { return qgetenv(name); };
    const bool wayland = isWaylandSession(environment);
    // Only a Wayland session asks the portal: on X11 the grabs see every key already.
    const std::optional<quint32> version = wayland ? PortalHotKeys::portalVersion() : std::nullopt;
    const bool onXcb = QGuiApplication::platformName() == QLatin1String("xcb");
    std::unique_ptr<HotKeys> hotKeys;
    switch (chooseHotKeys(environment, onXcb, version)) {
    case HotKeysBody::portal:
        // Safe to dereference, since the portal is chosen only when a version is present.
        qCInfo(lcPlatform, "hot keys: the desktop portal's global shortcuts (version %u)", *version);
        hotKeys = std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus());
        break;
    case HotKeysBody::x11Grabs:
        // Creation may fail; the backend then stays null and the message below is logged.
        if (auto grabs = X11HotKeys::create()) {
            qCInfo(lcPlatform, "hot keys: X11 key grabs%s%s",
                   grabs->hasDetectableAutoRepeat() ? "" : " (without detectable auto-repeat)",
                   wayland ? "; this Wayland session offers no global shortcuts portal, so they fire only "
                             "while an X11 window has the keyboard"
                           : "");
            hotKeys = std::move(grabs);
        }
        break;
    case HotKeysBody::none:
        break;
    }
    // Reached both for no backend and for failed grabs.
    if (!hotKeys) {
        qCInfo(lcPlatform, "hot keys: none on \"%s\"; global shortcuts need X11 or the desktop portal",
               qUtf8Printable(QGuiApplication::platformName()));
        return nullptr;
    }
    // This applies to either backend.
    if (wayland && isGnome(environment))
        hotKeys->setReservedCombinations(gnomeReservedCombinations());
    return hotKeys;
}
