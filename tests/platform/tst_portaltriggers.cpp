// The key combinations as the desktop portal and GNOME write them, and the combinations GNOME keeps.
#include "platform/KeyCodes.h"
#include "platform/linux/apps/GioIncludes.h"
#include "platform/linux/dbus/PortalTriggers.h"
#include "platform/linux/x11/GnomeReservedKeys.h"
#include "tests/support/TestMain.h"

using Combination = HotKeys::Combination;

namespace {
// Carbon modifier bits, joined with | to form the modifiers the trigger functions take.
constexpr qint64 command = KeyCodes::carbonCommand;
constexpr qint64 option = KeyCodes::carbonOption;
constexpr qint64 control = KeyCodes::carbonControl;
constexpr qint64 shift = KeyCodes::carbonShift;
} // namespace

class TestPortalTriggers : public QObject {
    Q_OBJECT
private slots:
    // Set before any GSettings object exists, since GLib picks its backend at first use.
    void initTestCase() {
        // The settings this process writes stay in it.
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    void preferredTrigger_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("trigger");
        // Each row gives a key code, modifier bits and the portal string. Modifiers come out in
        // the order LOGO, CTRL, ALT, SHIFT whatever the bits, letters in lower case, and other
        // keys by names such as Page_Up, equal and KP_3.
        QTest::newRow("Super+Alt+N") << 45 << (command | option) << QStringLiteral("LOGO+ALT+n");
        QTest::newRow("all four, Left")
            << 123 << (command | control | option | shift) << QStringLiteral("LOGO+CTRL+ALT+SHIFT+Left");
        QTest::newRow("Ctrl+Shift+Page Up")
            << 116 << (control | shift) << QStringLiteral("CTRL+SHIFT+Page_Up");
        QTest::newRow("F5 alone") << 96 << qint64(0) << QStringLiteral("F5");
        QTest::newRow("digit") << 18 << command << QStringLiteral("LOGO+1");
        QTest::newRow("punctuation") << 24 << (command | option) << QStringLiteral("LOGO+ALT+equal");
        QTest::newRow("keypad") << 85 << control << QStringLiteral("CTRL+KP_3");
        // A combination with the function bit yields an empty string, meaning it cannot be offered
        // to the portal.
        QTest::newRow("function bit: no desktop binds it")
            << 45 << (command | KeyCodes::carbonFunction) << QString();
        QTest::newRow("a key without a name here (ISO section)") << 10 << command << QString();
    }
    void preferredTrigger() {
        QFETCH(int, key);
        QFETCH(qint64, modifiers);
        QFETCH(QString, trigger);
        QCOMPARE(PortalTriggers::preferredTrigger(key, modifiers), trigger);
    }

    void fromAccelerator_data() {
        QTest::addColumn<QString>("accelerator");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("modifiers");
        // GTK accelerators: modifiers in angle brackets in any case, Primary meaning Ctrl, a
        // capital letter giving the same key as its lower case, and Prior the same key as Page_Up.
        QTest::newRow("<Super>Left") << QStringLiteral("<Super>Left") << true << 123 << command;
        QTest::newRow("capital letter")
            << QStringLiteral("<Alt><Super>N") << true << 45 << (command | option);
        QTest::newRow("Primary is Ctrl")
            << QStringLiteral("<Primary><Alt>F3") << true << 99 << (control | option);
        QTest::newRow("GTK's other name")
            << QStringLiteral("<Super><Shift>Prior") << true << 116 << (command | shift);
        QTest::newRow("modifier case")
            << QStringLiteral("<control><ALT>Delete") << true << 117 << (control | option);
        // One unknown key or modifier, an unclosed bracket or an empty string makes the whole
        // result nullopt.
        QTest::newRow("unknown key") << QStringLiteral("<Super>Above_Tab") << false << 0 << qint64(0);
        QTest::newRow("unknown modifier") << QStringLiteral("<Hyper>a") << false << 0 << qint64(0);
        QTest::newRow("unclosed") << QStringLiteral("<Super") << false << 0 << qint64(0);
        QTest::newRow("empty (a cleared binding)") << QString() << false << 0 << qint64(0);
    }
    void fromAccelerator() {
        QFETCH(QString, accelerator);
        QFETCH(bool, known);
        QFETCH(int, key);
        QFETCH(qint64, modifiers);
        const std::optional<Combination> combination = PortalTriggers::fromAccelerator(accelerator);
        QCOMPARE(combination.has_value(), known);
        // The combination is compared only when one is expected, since an empty optional must not
        // be dereferenced.
        if (known)
            QCOMPARE(*combination, Combination(key, modifiers));
    }

    void readableTrigger_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        // GNOME's "Press " prefix is dropped and the accelerator shown as Super+Alt+N. KDE's form
        // passes unchanged. A description whose accelerator cannot be read comes back only
        // trimmed.
        QTest::newRow("GNOME") << QStringLiteral("Press <Alt><Super>n") << QStringLiteral("Super+Alt+N");
        QTest::newRow("GNOME, named key")
            << QStringLiteral("Press <Primary><Shift>Page_Down") << QStringLiteral("Ctrl+Shift+Page Down");
        QTest::newRow("KDE") << QStringLiteral("Meta+Alt+N") << QStringLiteral("Meta+Alt+N");
        QTest::newRow("unreadable accelerator")
            << QStringLiteral(" Press <Hyper>x ") << QStringLiteral("Press <Hyper>x");
        QTest::newRow("nothing") << QString() << QString();
    }
    void readableTrigger() {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(PortalTriggers::readableTrigger(description), shown);
    }

    // Every default is written in a form known here, so none of them is silently left out.
    void gnomesDefaultsAreAllKnown() {
        // Each schema must have at least one default, and fromAccelerator must accept every one of
        // them.
        for (const QByteArray& schema : gnomeKeybindingSchemas()) {
            const QStringList defaults = gnomeDefaultAccelerators(schema);
            QVERIFY2(!defaults.isEmpty(), schema.constData());
            for (const QString& accelerator : defaults)
                QVERIFY2(PortalTriggers::fromAccelerator(accelerator), qPrintable(accelerator));
        }
    }

    // What the user's settings hold counts; a schema that is not installed counts with its defaults.
    void gnomesBindingsAreReadFromItsSettings() {
        const Combination superLeft(123, command);
        const Combination superUp(126, command);
        // The lookup searches recursively, with TRUE. A missing schema source or schema skips the
        // test.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.wm.keybindings", TRUE)
                   : nullptr;
        if (!schema)
            QSKIP("needs gsettings-desktop-schemas (org.gnome.desktop.wm.keybindings)");
        // With the defaults, both Super+Left and Super+Up are taken.
        QList<Combination> reserved = gnomeReservedCombinations();
        QVERIFY(reserved.contains(superLeft));
        QVERIFY(reserved.contains(superUp));

        // The user gave Super+Up back (no maximise key): it is free from then on.
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        // An empty, null-terminated string array clears the binding.
        const char* none[] = {nullptr};
        QVERIFY(g_settings_set_strv(settings, "maximize", none));
        reserved = gnomeReservedCombinations();
        QVERIFY(!reserved.contains(superUp));
        QVERIFY(reserved.contains(superLeft));
        // Resets the key and drops both references, so later reads see the defaults again.
        g_settings_reset(settings, "maximize");
        g_object_unref(settings);
        g_settings_schema_unref(schema);
    }
};

BRIMLARK_TEST_MAIN(TestPortalTriggers)
#include "tst_portaltriggers.moc"
