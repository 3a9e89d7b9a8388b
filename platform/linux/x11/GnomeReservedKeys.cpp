/*
 * Works out which key combinations a GNOME desktop keeps for itself. For each keybinding schema,
 * the user's settings are read through GIO. A schema that cannot be read, or every schema when GIO
 * cannot be loaded, contributes the built-in defaults instead. The accelerator strings gathered
 * from all schemas are then turned into combinations, and unparseable forms and duplicates are
 * dropped. isGnome() only tests the desktop names in the environment.
 */
#include "platform/linux/x11/GnomeReservedKeys.h"

#include "platform/PlatformLog.h"
#include "platform/linux/apps/GioModule.h"
#include "platform/linux/dbus/PortalTriggers.h"

bool isGnome(const EnvironmentLookup& environment) {
    // "ubuntu:GNOME" splits into "ubuntu" and "GNOME" and matches. The match is exact and
    // case-sensitive, so "gnome" or a name with a suffix does not count, and an unset variable
    // gives one empty element.
    const QList<QByteArray> desktops = environment("XDG_CURRENT_DESKTOP").split(':');
    return desktops.contains(QByteArrayLiteral("GNOME"));
}

QStringList gnomeDefaultAccelerators(const QByteArray& schema) {
    // The defaults of GNOME 43 to 48.
    QStringList accelerators;
    // The schema name is compared exactly. A name that is not listed here yields an empty list.
    if (schema == "org.gnome.mutter.keybindings") {
        accelerators = {QStringLiteral("<Super>Left"), QStringLiteral("<Super>Right"),
                        QStringLiteral("<Super>p"), QStringLiteral("<Super><Shift>Escape")};
    } else if (schema == "org.gnome.mutter.wayland.keybindings") {
        accelerators = {QStringLiteral("<Super>Escape")};
        // F1 to F12 join Super+Escape: 13 accelerators in all.
        for (int function = 1; function <= 12; ++function)
            accelerators << QStringLiteral("<Primary><Alt>F%1").arg(function);
    } else if (schema == "org.gnome.shell.keybindings") {
        accelerators = {QStringLiteral("<Super>a"),         QStringLiteral("<Super>v"),
                        QStringLiteral("<Super>m"),         QStringLiteral("<Super>n"),
                        QStringLiteral("<Super>s"),         QStringLiteral("<Super><Alt>Up"),
                        QStringLiteral("<Super><Alt>Down"), QStringLiteral("<Control><Shift><Alt>r")};
        // Digits 1 to 9, two bindings each, add 18 to the eight above: 26 in all.
        for (int digit = 1; digit <= 9; ++digit)
            accelerators << QStringLiteral("<Super>%1").arg(digit)
                         << QStringLiteral("<Super><Control>%1").arg(digit);
    } else if (schema == "org.gnome.settings-daemon.plugins.media-keys") {
        accelerators = {QStringLiteral("<Super>l"),
                        QStringLiteral("<Super>o"),
                        QStringLiteral("<Control><Alt>Delete"),
                        QStringLiteral("<Alt><Super>8"),
                        QStringLiteral("<Alt><Super>equal"),
                        QStringLiteral("<Alt><Super>minus"),
                        QStringLiteral("<Alt><Super>s")};
    } else if (schema == "org.gnome.desktop.wm.keybindings") {
        // The window manager's 38 bindings for moving, tiling, switching and workspaces.
        accelerators = {
            QStringLiteral("<Super>Up"),
            QStringLiteral("<Super>Down"),
            QStringLiteral("<Super>h"),
            QStringLiteral("<Super>Tab"),
            QStringLiteral("<Shift><Super>Tab"),
            QStringLiteral("<Alt>Tab"),
            QStringLiteral("<Shift><Alt>Tab"),
            QStringLiteral("<Control><Alt>Tab"),
            QStringLiteral("<Alt>Escape"),
            QStringLiteral("<Alt>space"),
            QStringLiteral("<Alt>F2"),
            QStringLiteral("<Alt>F4"),
            QStringLiteral("<Alt>F5"),
            QStringLiteral("<Alt>F7"),
            QStringLiteral("<Alt>F8"),
            QStringLiteral("<Alt>F10"),
            QStringLiteral("<Super>space"),
            QStringLiteral("<Shift><Super>space"),
            QStringLiteral("<Super>Page_Up"),
            QStringLiteral("<Super>Page_Down"),
            QStringLiteral("<Super><Alt>Left"),
            QStringLiteral("<Super><Alt>Right"),
            QStringLiteral("<Control><Alt>Left"),
            QStringLiteral("<Control><Alt>Right"),
            QStringLiteral("<Super>Home"),
            QStringLiteral("<Super>End"),
            QStringLiteral("<Super><Shift>Page_Up"),
            QStringLiteral("<Super><Shift>Page_Down"),
            QStringLiteral("<Super><Shift><Alt>Left"),
            QStringLiteral("<Super><Shift><Alt>Right"),
            QStringLiteral("<Control><Shift><Alt>Left"),
            QStringLiteral("<Control><Shift><Alt>Right"),
            QStringLiteral("<Super><Shift>Home"),
            QStringLiteral("<Super><Shift>End"),
            QStringLiteral("<Super><Shift>Left"),
            QStringLiteral("<Super><Shift>Right"),
            QStringLiteral("<Super><Shift>Up"),
            QStringLiteral("<Super><Shift>Down"),
        };
    }
    return accelerators;
}

QList<QByteArray> gnomeKeybindingSchemas() {
    // Every name here has a branch in gnomeDefaultAccelerators(), so each schema has defaults to
    // fall back on. The order is also the order of reading and of the log.
    return {QByteArrayLiteral("org.gnome.desktop.wm.keybindings"),
            QByteArrayLiteral("org.gnome.mutter.keybindings"),
            QByteArrayLiteral("org.gnome.mutter.wayland.keybindings"),
            QByteArrayLiteral("org.gnome.shell.keybindings"),
            QByteArrayLiteral("org.gnome.settings-daemon.plugins.media-keys")};
}

QList<HotKeys::Combination> combinationsOf(const QStringList& accelerators) {
    QList<HotKeys::Combination> combinations;
    for (const QString& accelerator : accelerators) {
        // A string the parser cannot read gives nothing and is skipped.
        const std::optional<HotKeys::Combination> combination = PortalTriggers::fromAccelerator(accelerator);
        // The first occurrence wins and keeps its place, so "<Super>Left" found in two schemas
        // yields one combination.
        if (combination && !combinations.contains(*combination))
            combinations.append(*combination);
    }
    return combinations;
}

QList<HotKeys::Combination> gnomeReservedCombinations() {
    // One list collects the accelerators of every schema before the conversion.
    QStringList accelerators;
    QStringList read;
    const GioModule* gio = gioModule();
    for (const QByteArray& schema : gnomeKeybindingSchemas()) {
        QString why;
        // A schema that cannot be read counts with GNOME's defaults: its keys are still taken.
        if (gio && gio->readStringArrays(schema, &accelerators, &why)) {
            read << QString::fromLatin1(schema);
        } else {
            // Defaults replace only the schema that failed; the schemas that were read keep the
            // user's settings.
            accelerators << gnomeDefaultAccelerators(schema);
            // The reason is logged only when GIO exists; without it, the fixed message is used.
            qCDebug(lcPlatform, "GNOME's key bindings: %s; its defaults count",
                    gio ? qUtf8Printable(why) : "GIO cannot be loaded");
        }
    }
    const QList<HotKeys::Combination> combinations = combinationsOf(accelerators);
    // The count is taken after duplicates are dropped. "none" means every schema fell back to
    // defaults.
    qCInfo(lcPlatform, "hot keys: %lld combinations GNOME keeps for itself (settings read: %s)",
           static_cast<long long>(combinations.size()),
           read.isEmpty() ? "none" : qUtf8Printable(read.join(QStringLiteral(", "))));
    return combinations;
}
