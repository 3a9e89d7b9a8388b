/*
 * Translates between the stored combination (carbon key code plus modifier bits) and the portal's
 * text forms, all through one table of keys searched linearly. preferredTrigger turns the stored
 * form into the portal's notation, and fromAccelerator parses GTK accelerators back into it.
 * readableTrigger parses with fromAccelerator, then writes the result with the table's display
 * names.
 */
#include "platform/linux/dbus/PortalTriggers.h"

#include "platform/KeyCodes.h"

#include <QHash>
#include <QStringList>

namespace PortalTriggers {

namespace {

// One row per key; its keysym is used in both directions, by preferredTrigger going out and by
// byKeysym coming back.
struct Key {
    int carbonKeyCode;
    const char* keysym;
    // How the shortcuts page writes it; null: the keysym, a letter in capitals.
    const char* shown;
};

// By position on a US keyboard, the layout the stored key codes are named after.
constexpr Key keys[] = {
    {0, "a", nullptr},
    {1, "s", nullptr},
    {2, "d", nullptr},
    {3, "f", nullptr},
    {4, "h", nullptr},
    {5, "g", nullptr},
    {6, "z", nullptr},
    {7, "x", nullptr},
    {8, "c", nullptr},
    {9, "v", nullptr},
    {11, "b", nullptr},
    {12, "q", nullptr},
    {13, "w", nullptr},
    {14, "e", nullptr},
    {15, "r", nullptr},
    {16, "y", nullptr},
    {17, "t", nullptr},
    {18, "1", nullptr},
    {19, "2", nullptr},
    {20, "3", nullptr},
    {21, "4", nullptr},
    {22, "6", nullptr},
    {23, "5", nullptr},
    {24, "equal", "="},
    {25, "9", nullptr},
    {26, "7", nullptr},
    {27, "minus", "-"},
    {28, "8", nullptr},
    {29, "0", nullptr},
    {30, "bracketright", "]"},
    {31, "o", nullptr},
    {32, "u", nullptr},
    {33, "bracketleft", "["},
    {34, "i", nullptr},
    {35, "p", nullptr},
    {36, "Return", "Return"},
    {37, "l", nullptr},
    {38, "j", nullptr},
    {39, "apostrophe", "'"},
    {40, "k", nullptr},
    {41, "semicolon", ";"},
    {42, "backslash", "\\"},
    {43, "comma", ","},
    {44, "slash", "/"},
    {45, "n", nullptr},
    {46, "m", nullptr},
    {47, "period", "."},
    {48, "Tab", "Tab"},
    {49, "space", "Space"},
    {50, "grave", "`"},
    {51, "BackSpace", "Backspace"},
    {53, "Escape", "Esc"},
    {64, "F17", nullptr},
    {65, "KP_Decimal", "KP ."},
    {67, "KP_Multiply", "KP *"},
    {69, "KP_Add", "KP +"},
    {71, "Clear", "KP Clear"},
    {72, "XF86AudioRaiseVolume", "Volume Up"},
    {73, "XF86AudioLowerVolume", "Volume Down"},
    {74, "XF86AudioMute", "Mute"},
    {75, "KP_Divide", "KP /"},
    {76, "KP_Enter", "KP Enter"},
    {78, "KP_Subtract", "KP -"},
    {79, "F18", nullptr},
    {80, "F19", nullptr},
    {81, "KP_Equal", "KP ="},
    {82, "KP_0", "KP 0"},
    {83, "KP_1", "KP 1"},
    {84, "KP_2", "KP 2"},
    {85, "KP_3", "KP 3"},
    {86, "KP_4", "KP 4"},
    {87, "KP_5", "KP 5"},
    {88, "KP_6", "KP 6"},
    {89, "KP_7", "KP 7"},
    {90, "F20", nullptr},
    {91, "KP_8", "KP 8"},
    {92, "KP_9", "KP 9"},
    {96, "F5", nullptr},
    {97, "F6", nullptr},
    {98, "F7", nullptr},
    {99, "F3", nullptr},
    {100, "F8", nullptr},
    {101, "F9", nullptr},
    {103, "F11", nullptr},
    {105, "F13", nullptr},
    {106, "F16", nullptr},
    {107, "F14", nullptr},
    {109, "F10", nullptr},
    {111, "F12", nullptr},
    {113, "F15", nullptr},
    {114, "Insert", "Insert"},
    {115, "Home", "Home"},
    {116, "Page_Up", "Page Up"},
    {117, "Delete", "Delete"},
    {118, "F4", nullptr},
    {119, "End", "End"},
    {120, "F2", nullptr},
    {121, "Page_Down", "Page Down"},
    {122, "F1", nullptr},
    {123, "Left", "Left"},
    {124, "Right", "Right"},
    {125, "Down", "Down"},
    {126, "Up", "Up"},
};

// Returns the first row whose code matches, or null for codes the table lacks. Code 10, for
// example, has no row, so preferredTrigger(10, …) returns empty.
const Key* byCode(int carbonKeyCode) {
    for (const Key& key : keys) {
        if (key.carbonKeyCode == carbonKeyCode)
            return &key;
    }
    return nullptr;
}

const Key* byKeysym(const QString& keysym) {
    // GTK writes some keys under other names of the same keysym.
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("Prior"), QStringLiteral("Page_Up")},
        {QStringLiteral("Next"), QStringLiteral("Page_Down")},
        {QStringLiteral("KP_Plus"), QStringLiteral("KP_Add")},
    };
    // Aliases are resolved before the scan, so "Prior" is looked up as "Page_Up" and finds code
    // 116. A name with no alias passes through unchanged.
    const QString name = aliases.value(keysym, keysym);
    // Only single-character names are compared without regard to case: "N" finds code 45, but
    // "return" does not match "Return". An empty name matches no row and gives null.
    for (const Key& key : keys) {
        // Letters come in either case ("<Super>N" and "<Super>n" are the same key).
        if (name.compare(QLatin1String(key.keysym),
                         name.size() == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return &key;
    }
    return nullptr;
}

// A row with a shown name uses it ("space" shows as "Space"). Otherwise the keysym is upper-cased:
// "n" becomes "N" and "F5" stays "F5".
QString shown(const Key& key) {
    return key.shown ? QString::fromLatin1(key.shown) : QString::fromLatin1(key.keysym).toUpper();
}

} // namespace

QString preferredTrigger(int carbonKeyCode, qint64 carbonModifiers) {
    const Key* key = byCode(carbonKeyCode);
    // The function bit empties the result even when the key is known.
    if (!key || (carbonModifiers & KeyCodes::carbonFunction))
        return {};
    // Modifiers are always written in the order LOGO, CTRL, ALT, SHIFT, whatever bits are set. For
    // example, command plus option on code 45 gives "LOGO+ALT+n".
    QStringList parts;
    if (carbonModifiers & KeyCodes::carbonCommand)
        parts << QStringLiteral("LOGO");
    if (carbonModifiers & KeyCodes::carbonControl)
        parts << QStringLiteral("CTRL");
    if (carbonModifiers & KeyCodes::carbonOption)
        parts << QStringLiteral("ALT");
    if (carbonModifiers & KeyCodes::carbonShift)
        parts << QStringLiteral("SHIFT");
    parts << QString::fromLatin1(key->keysym);
    return parts.join(QLatin1Char('+'));
}

std::optional<HotKeys::Combination> fromAccelerator(const QString& accelerator) {
    static const QHash<QString, qint64> modifiers = {
        {QStringLiteral("super"), KeyCodes::carbonCommand},
        {QStringLiteral("control"), KeyCodes::carbonControl},
        {QStringLiteral("ctrl"), KeyCodes::carbonControl},
        {QStringLiteral("primary"), KeyCodes::carbonControl},
        {QStringLiteral("alt"), KeyCodes::carbonOption},
        {QStringLiteral("shift"), KeyCodes::carbonShift},
    };
    // Leading "<name>" groups are consumed one at a time and lower-cased, so "<Primary>" and
    // "<ctrl>" both set the control bit. A repeated modifier sets the same bit again.
    QString rest = accelerator.trimmed();
    qint64 held = 0;
    while (rest.startsWith(QLatin1Char('<'))) {
        const qsizetype end = rest.indexOf(QLatin1Char('>'));
        // An unclosed group or an unknown modifier rejects the whole accelerator.
        if (end < 0)
            return std::nullopt;
        const auto found = modifiers.constFind(rest.mid(1, end - 1).toLower());
        if (found == modifiers.constEnd())
            return std::nullopt;
        held |= found.value();
        rest = rest.mid(end + 1);
    }
    // What remains must be exactly one known keysym. "<Alt><Super>n" gives option|command with
    // code 45, while "<Super>" alone leaves an empty name and returns none.
    const Key* key = byKeysym(rest);
    if (!key)
        return std::nullopt;
    return HotKeys::Combination{key->carbonKeyCode, held};
}

QString readableTrigger(const QString& description) {
    const QString text = description.trimmed();
    // GNOME puts a word before the accelerator ("Press <Alt><Super>n").
    const qsizetype start = text.indexOf(QLatin1Char('<'));
    if (start < 0)
        return text;
    const std::optional<HotKeys::Combination> combination = fromAccelerator(text.mid(start));
    if (!combination)
        return text;
    QString shownText;
    const qint64 held = combination->second;
    if (held & KeyCodes::carbonCommand)
        shownText += QStringLiteral("Super+");
    if (held & KeyCodes::carbonControl)
        shownText += QStringLiteral("Ctrl+");
    if (held & KeyCodes::carbonOption)
        shownText += QStringLiteral("Alt+");
    if (held & KeyCodes::carbonShift)
        shownText += QStringLiteral("Shift+");
    // The code came from a table row through fromAccelerator, so byCode finds it here. "Press
    // <Alt><Super>n" becomes "Super+Alt+N".
    return shownText + shown(*byCode(combination->first));
}

} // namespace PortalTriggers
