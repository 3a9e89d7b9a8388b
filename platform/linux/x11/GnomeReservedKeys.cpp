#include "platform/linux/x11/GnomeReservedKeys.h"

#include "platform/linux/dbus/PortalTriggers.h"

bool isGnome(const EnvironmentLookup& environment) {
    const QList<QByteArray> desktops = environment("XDG_CURRENT_DESKTOP").split(':');
    return desktops.contains(QByteArrayLiteral("GNOME"));
}

QStringList gnomeReservedAccelerators() {
    // The defaults of GNOME 43 to 48 (org.gnome.desktop.wm.keybindings, org.gnome.mutter.keybindings,
    // org.gnome.shell.keybindings, org.gnome.settings-daemon.plugins.media-keys).
    QStringList accelerators = {
        // mutter: tiling, maximising, monitors, workspaces
        QStringLiteral("<Super>Left"),
        QStringLiteral("<Super>Right"),
        QStringLiteral("<Super>Up"),
        QStringLiteral("<Super>Down"),
        QStringLiteral("<Super>h"),
        QStringLiteral("<Super>p"),
        QStringLiteral("<Super>Tab"),
        QStringLiteral("<Super><Shift>Tab"),
        QStringLiteral("<Alt>Tab"),
        QStringLiteral("<Alt><Shift>Tab"),
        QStringLiteral("<Control><Alt>Tab"),
        QStringLiteral("<Alt>Escape"),
        QStringLiteral("<Super>Escape"),
        QStringLiteral("<Super><Shift>Escape"),
        QStringLiteral("<Alt>space"),
        QStringLiteral("<Alt>F2"),
        QStringLiteral("<Alt>F4"),
        QStringLiteral("<Alt>F5"),
        QStringLiteral("<Alt>F7"),
        QStringLiteral("<Alt>F8"),
        QStringLiteral("<Alt>F10"),
        QStringLiteral("<Super>space"),
        QStringLiteral("<Super><Shift>space"),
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
        // GNOME Shell
        QStringLiteral("<Super>a"),
        QStringLiteral("<Super>v"),
        QStringLiteral("<Super>m"),
        QStringLiteral("<Super>n"),
        QStringLiteral("<Super>s"),
        QStringLiteral("<Super><Alt>Up"),
        QStringLiteral("<Super><Alt>Down"),
        QStringLiteral("<Control><Shift><Alt>r"),
        // the settings daemon
        QStringLiteral("<Super>l"),
        QStringLiteral("<Super>o"),
        QStringLiteral("<Control><Alt>Delete"),
        QStringLiteral("<Alt><Super>8"),
        QStringLiteral("<Alt><Super>equal"),
        QStringLiteral("<Alt><Super>minus"),
        QStringLiteral("<Alt><Super>s"),
    };
    for (int digit = 1; digit <= 9; ++digit) {
        accelerators << QStringLiteral("<Super>%1").arg(digit)
                     << QStringLiteral("<Super><Control>%1").arg(digit);
    }
    for (int function = 1; function <= 12; ++function)
        accelerators << QStringLiteral("<Control><Alt>F%1").arg(function);
    return accelerators;
}

QList<HotKeys::Combination> gnomeReservedCombinations() {
    QList<HotKeys::Combination> combinations;
    for (const QString& accelerator : gnomeReservedAccelerators()) {
        if (const std::optional<HotKeys::Combination> combination =
                PortalTriggers::fromAccelerator(accelerator))
            combinations.append(*combination);
    }
    return combinations;
}
