// The desktop portal's global shortcuts end to end: the real xdg-desktop-portal frontend, started on
// the test's private session bus, in front of a fake backend that behaves as GNOME's does; the
// program side is the hot-key registry over PortalHotKeys, as the program builds it.
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/linux/dbus/PortalHotKeys.h"
#include "platform/linux/dbus/PortalShortcut.h"
#include "platform/linux/x11/HotKeysFactory.h"
#include "tests/support/FakeGlobalShortcutsBackend.h"
#include "tests/support/RequiredServers.h"
#include "tests/support/TestMain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace KeyboardShortcuts;

namespace {

const QString frontendProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const Shortcut superAltN(Key::n, Modifier::option | Modifier::command);
const Shortcut superCtrlY(Key::y, Modifier::control | Modifier::command);
const Shortcut superCtrlU(Key::u, Modifier::control | Modifier::command);

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// One start of the program: its hot keys over the portal, the registry and two names' actions.
struct ProgramStart {
    // Declared before registry, so the registry is destroyed first, while the hot keys it was
    // built on still exist.
    std::unique_ptr<PortalHotKeys> hotKeys;
    std::unique_ptr<CarbonKeyboardShortcuts> registry;
    // These counters are raised by the actions that startProgram attaches, one per press or
    // release the backend delivers. Only toggleBasic has an up counter.
    int basicDown = 0;
    int basicUp = 0;
    int timerDown = 0;
};

// A portal that does not know the program, as GNOME's for a copy started from the build folder
// (no installed desktop entry): Register fails, and every bind answers 2 with nothing.
class PortalWithoutTheApp : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Counts the BindShortcuts calls. Each one is answered with code 2 and empty results, so
    // nothing is ever bound here.
    int binds = 0;

    // Gives up the object path and the Desktop name, then closes its own connection. The bus is
    // left free for the later tests, which start the real frontend under that same name.
    ~PortalWithoutTheApp() override {
        QDBusConnection bus(connectionName());
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(portalPath());
        QDBusConnection::disconnectFromBus(connectionName());
    }
    // Uses a named connection of its own, apart from QDBusConnection::sessionBus(), which the
    // program's PortalHotKeys uses. Returns false if the path or the service name cannot be taken.
    bool start() {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName());
        return bus.registerVirtualObject(portalPath(), this) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // Returns an empty description, since the program calls the methods directly and never asks
    // what they are.
    QString introspect(const QString&) const override { return {}; }
    // Registry calls get the error reply. Calls on other interfaces return false and stay
    // unhandled. Each GlobalShortcuts call is answered as the portal does: a reply carrying a
    // request path, then a Response signal on that path.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == QLatin1String("org.freedesktop.host.portal.Registry")) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.Failed"),
                QStringLiteral("Could not register app ID: App info not found for 'com.brimlark.app'")));
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.GlobalShortcuts"))
            return false;
        // The options map is the last argument of these calls, and its handle_token names the
        // request.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast());
        // Drops the leading ':' of the caller's unique name and turns dots into underscores. For
        // example, ":1.42" becomes "1_42", giving .../request/1_42/<token>.
        const QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = portalPath() + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                                options.value("handle_token").toString();
        // The response code stays 0 for everything except a bind.
        quint32 code = 0;
        QVariantMap results;
        // The session path has the same shape as the request path, but ends in
        // session_handle_token.
        if (message.member() == QLatin1String("CreateSession")) {
            results.insert(QStringLiteral("session_handle"),
                           portalPath() + QStringLiteral("/session/") + sender + QLatin1Char('/') +
                               options.value(QStringLiteral("session_handle_token")).toString());
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            ++binds;
            code = 2;
        } else {
            // Any other GlobalShortcuts call succeeds with an empty shortcut list.
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(QList<PortalShortcut>()));
        }
        // The reply goes out before the signal, so the client learns the request path before the
        // Response on it arrives.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        connection.send(response);
        return true;
    }

private:
    static QString portalPath() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString connectionName() { return QStringLiteral("portal-without-the-app"); }
};

} // namespace

// QtTest runs the slots in declaration order. The first two tests need no portal on the bus; the
// later ones share one frontend, started by startPortal and stopped in cleanupTestCase.
class TestPortalHotKeys : public QObject {
    Q_OBJECT
private:
    // Holds the portal files, the frontend log and the defaults file, and is removed when the test
    // object goes.
    QTemporaryDir m_dir;
    // Backend and frontend outlive single tests, so one frontend serves every test that needs it.
    std::unique_ptr<FakeGlobalShortcutsBackend> m_backend;
    QProcess m_frontend;
    // Replaced in each init with a store on a fresh defaults file.
    std::unique_ptr<UserDefaults> m_store;
    FakeKeyboardLayout m_layout;
    // The labeller gives toggleBasic "open basic mode" and any other name "timer 15 min".
    const Name m_basic{QStringLiteral("toggleBasic")};
    const Name m_timer{QStringLiteral("timer15")};

    // The backend, then the frontend in front of it, once per run.
    bool startPortal() {
        // Later calls reuse what is running; each test calls forgetAll on the backend instead of
        // restarting it.
        if (m_frontend.state() == QProcess::Running)
            return true;
        // The backend goes onto the bus before the frontend that the .portal file points at it.
        m_backend = FakeGlobalShortcutsBackend::start();
        if (!m_backend)
            return false;
        // This folder is handed to the frontend as XDG_DESKTOP_PORTAL_DIR below.
        const QString portals = m_dir.filePath(QStringLiteral("portals"));
        QDir().mkpath(portals);
        // UseIn= for frontends before 1.18, the configuration file for those after.
        const QByteArray portalFile =
            "[portal]\nDBusName=" + FakeGlobalShortcutsBackend::busName().toUtf8() +
            "\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts;\nUseIn=brimlarktest\n";
        const QByteArray configuration =
            "[preferred]\ndefault=none\norg.freedesktop.impl.portal.GlobalShortcuts=brimlarktest\n";
        if (!writeFile(portals + QStringLiteral("/brimlarktest.portal"), portalFile) ||
            !writeFile(portals + QStringLiteral("/brimlarktest-portals.conf"), configuration))
            return false;
        // The application ID the program registers exists for the frontends that check it.
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(applications);
        writeFile(applications + QStringLiteral("/com.brimlark.app.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Brimlark\nExec=/bin/true\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_CURRENT_DESKTOP matches UseIn= and the brimlarktest-portals.conf name, so both kinds
        // of frontend choose the fake backend.
        environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), portals);
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("brimlarktest"));
        m_frontend.setProcessEnvironment(environment);
        // What the frontend says is shown only when a test fails.
        m_frontend.setStandardOutputFile(QProcess::nullDevice());
        m_frontend.setStandardErrorFile(m_dir.filePath(QStringLiteral("frontend.log")));
        // --replace lets it take the portal name if another frontend already holds it.
        m_frontend.start(frontendProgram, {QStringLiteral("--replace")});
        if (!m_frontend.waitForStarted(5000))
            return false;
        // Polls up to 100 times, each try a call of up to 500 ms plus a 100 ms wait, so it waits
        // about a minute at most for the portal to report a version.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (PortalHotKeys::portalVersion(500))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // Builds the hot keys on the session bus and the registry over them, then installs the
    // registry with the shared store and layout. The caller then waits for the bind of the two
    // combinations set in init.
    std::unique_ptr<ProgramStart> startProgram() {
        auto start = std::make_unique<ProgramStart>();
        PortalHotKeys::Options options;
        // A fixed parent window, which the first-start test expects the backend to receive
        // unchanged.
        options.parentWindow = [] { return QStringLiteral("x11:4a0001f"); };
        start->hotKeys = std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus(), options);
        start->registry = std::make_unique<CarbonKeyboardShortcuts>(start->hotKeys.get());
        start->registry->setLabeller([](const Name& name) {
            return name.rawValue() == QLatin1String("toggleBasic") ? QStringLiteral("open basic mode")
                                                                   : QStringLiteral("timer 15 min");
        });
        install(m_store.get(), &m_layout, start->registry.get());
        // The raw pointer stays valid after the unique_ptr is returned, because the ProgramStart
        // object does not move; the actions may run only while it lives.
        ProgramStart* raw = start.get();
        start->registry->onKeyDown(m_basic, [raw] { ++raw->basicDown; });
        start->registry->onKeyUp(m_basic, [raw] { ++raw->basicUp; });
        start->registry->onKeyDown(m_timer, [raw] { ++raw->timerDown; });
        return start;
    }

    // The spy starts on entry, so a bound signal sent before the call is not counted. Callers call
    // it right after the step that starts a bind, and it waits up to 10 s with the event loop
    // running.
    static bool waitForBind(const ProgramStart& start, int binds) {
        QSignalSpy bound(start.hotKeys.get(), &PortalHotKeys::bound);
        return bound.size() >= binds || QTest::qWaitFor([&] { return bound.size() >= binds; }, 10000);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() {
        // Removing the file leaves each test with only the two combinations set below.
        QFile::remove(m_dir.filePath(QStringLiteral("defaults.json")));
        m_store = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        // No registry yet, so the two setShortcut calls only fill the fresh store before any
        // program starts.
        install(m_store.get(), &m_layout, nullptr);
        setShortcut(superAltN, m_basic);
        setShortcut(superCtrlY, m_timer);
    }

    void cleanup() {
        // Passing tests print nothing; the frontend's log is shown only after a failure.
        if (!QTest::currentTestFailed())
            return;
        QFile log(m_dir.filePath(QStringLiteral("frontend.log")));
        if (log.open(QIODevice::ReadOnly))
            qWarning("the portal frontend said:\n%s", log.readAll().constData());
    }

    void cleanupTestCase() {
        // Detaches store, layout and registry before the members they point at are destroyed.
        install(nullptr, nullptr, nullptr);
        if (m_frontend.state() == QProcess::Running) {
            // Stopped only here, since startPortal keeps it running from test to test.
            m_frontend.terminate();
            m_frontend.waitForFinished(5000);
        }
    }

    // First, while no portal runs on the bus.
    void withoutThePortalTheX11GrabsAreChosen_data() {
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<int>("body");
        // The expected choice is X11 grabs unless the session is Wayland by XDG_SESSION_TYPE or
        // WAYLAND_DISPLAY and a portal version is known.
        const auto x11 = int(HotKeysBody::x11Grabs);
        QTest::newRow("Wayland session with the portal")
            << QByteArray("wayland") << QByteArray() << true << int(HotKeysBody::portal);
        QTest::newRow("Wayland display with the portal")
            << QByteArray() << QByteArray("wayland-0") << true << int(HotKeysBody::portal);
        QTest::newRow("Wayland without the portal (GNOME 43)")
            << QByteArray("wayland") << QByteArray("wayland-0") << false << x11;
        QTest::newRow("X11 session with a portal running")
            << QByteArray("x11") << QByteArray() << true << x11;
        QTest::newRow("X11 session") << QByteArray("x11") << QByteArray() << false << x11;
    }
    void withoutThePortalTheX11GrabsAreChosen() {
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(bool, portal);
        QFETCH(int, body);
        // Rows with a portal pass version 1 without asking the bus. The others ask with a 2 s
        // timeout, which finds nothing because this test runs before any portal is started.
        const std::optional<quint32> version =
            portal ? std::optional<quint32>(1) : PortalHotKeys::portalVersion(2000);
        // Nothing on this bus offers the portal yet: asking it finds none.
        QCOMPARE(version.has_value(), portal);
        // Returns the row's value for the two session variables and an empty value for every other
        // name.
        const EnvironmentLookup environment = [&](const char* name) {
            if (qstrcmp(name, "XDG_SESSION_TYPE") == 0)
                return sessionType;
            return qstrcmp(name, "WAYLAND_DISPLAY") == 0 ? waylandDisplay : QByteArray();
        };
        QCOMPARE(int(chooseHotKeys(environment, true, version)), body);
    }

    // Before the real portal starts: a portal of the test's own that does not know the program.
    void aCopyTheDesktopDoesNotKnowIsToldWhy() {
        // Lives only for this test; its destructor frees the portal name before the real frontend
        // is started.
        PortalWithoutTheApp portal;
        QVERIFY(portal.start());
        const auto start = startProgram();
        // The spies exist before the wait, so failures reported during the bind are caught.
        QSignalSpy failed(start->registry.get(), &CarbonKeyboardShortcuts::registrationFailed);
        QSignalSpy changed(start->registry.get(), &CarbonKeyboardShortcuts::assignmentsChanged);
        QVERIFY(waitForBind(*start, 1));
        QCOMPARE(portal.binds, 1);
        // One failure per name, both refusedByDesktop, since the only bind was answered with code
        // 2 and nothing bound.
        QCOMPARE(failed.size(), 2);
        for (const QList<QVariant>& failure : std::as_const(failed))
            QCOMPARE(failure.at(1).toInt(), HotKeys::refusedByDesktop);
        QVERIFY(!start->registry->isEnabled(m_basic));
        QVERIFY(!changed.isEmpty());
        const QString problem = start->registry->problem();
        // The problem text carries the Register error message together with a hint to install the
        // program.
        QVERIFY2(problem.contains(QStringLiteral("App info not found")), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("Install Brimlark")), qPrintable(problem));
    }

    void aFirstStartAsksOnceAndPressesRunTheActions() {
        BRIMLARK_REQUIRE_SERVER(QFile::exists(frontendProgram), "xdg-desktop-portal");
        QVERIFY2(startPortal(), "the portal frontend did not come up in front of the fake backend");
        // Clears what the backend remembers, so this start counts as a first one.
        m_backend->forgetAll();
        // Counts are taken before the start, because the backend keeps counting across tests.
        const int dialogs = m_backend->dialogs();
        const qsizetype binds = m_backend->binds().size();
        const auto start = startProgram();
        QVERIFY(waitForBind(*start, 1));
        // Both names in one bind, under their names and labels, with the portal's notation.
        QCOMPARE(m_backend->binds().size(), binds + 1);
        // The backend records name=trigger:label entries joined by "; ". superCtrlY is written
        // LOGO+CTRL+y in the portal's notation.
        QCOMPARE(m_backend->binds().constLast(),
                 QStringLiteral("timer15=LOGO+CTRL+y:timer 15 min; toggleBasic=LOGO+ALT+n:open basic mode"));
        QCOMPARE(m_backend->parentWindows().constLast(), QStringLiteral("x11:4a0001f"));
        QCOMPARE(m_backend->dialogs(), dialogs + 1);
        QVERIFY(start->registry->isEnabled(m_basic));
        QCOMPARE(start->registry->assignedTrigger(m_basic), QStringLiteral("Super+Alt+N"));

        // The 1 says the backend held toggleBasic bound and sent its activation; the declined test
        // below expects 0.
        QCOMPARE(m_backend->press(QStringLiteral("toggleBasic")), 1);
        QTRY_COMPARE(start->basicDown, 1);
        // The up action waits for the release.
        QCOMPARE(start->basicUp, 0);
        m_backend->release(QStringLiteral("toggleBasic"));
        QTRY_COMPARE(start->basicUp, 1);
        m_backend->press(QStringLiteral("timer15"));
        QTRY_COMPARE(start->timerDown, 1);
        // The timer press leaves toggleBasic's counter alone.
        QCOMPARE(start->basicDown, 1);
    }

    void theDesktopMayAssignAnotherCombination() {
        BRIMLARK_REQUIRE_SERVER(QFile::exists(frontendProgram), "xdg-desktop-portal");
        QVERIFY(startPortal());
        m_backend->forgetAll();
        // The user changed it in the desktop's dialog.
        m_backend->assignInDialog(QStringLiteral("toggleBasic"), QStringLiteral("Press <Control><Super>b"));
        const auto start = startProgram();
        QVERIFY(waitForBind(*start, 1));
        QCOMPARE(start->registry->assignedTrigger(m_basic), QStringLiteral("Super+Ctrl+B"));
        QCOMPARE(start->registry->assignedTrigger(m_timer), QStringLiteral("Super+Ctrl+Y"));
        // The stored combination stays what the user recorded; the desktop's key fires its action.
        QCOMPARE(getShortcut(m_basic), std::optional<Shortcut>(superAltN));
        m_backend->press(QStringLiteral("toggleBasic"));
        QTRY_COMPARE(start->basicDown, 1);
    }

    void aDeclinedDialogRefusesEveryShortcut() {
        BRIMLARK_REQUIRE_SERVER(QFile::exists(frontendProgram), "xdg-desktop-portal");
        QVERIFY(startPortal());
        m_backend->forgetAll();
        m_backend->setAnswer(FakeGlobalShortcutsBackend::Answer::cancel);
        const auto start = startProgram();
        QSignalSpy failed(start->registry.get(), &CarbonKeyboardShortcuts::registrationFailed);
        QVERIFY(waitForBind(*start, 1));
        // Code 2 as for an accepted dialog, but nothing bound: both are told, neither counts as held.
        QCOMPARE(failed.size(), 2);
        for (const QList<QVariant>& failure : std::as_const(failed))
            QCOMPARE(failure.at(1).toInt(), HotKeys::refusedByDesktop);
        // The failure is looked up by the combination, not by the name.
        QCOMPARE(start->registry->failure(superAltN), HotKeys::refusedByDesktop);
        QVERIFY(!start->registry->isEnabled(m_basic));
        QVERIFY(start->registry->registeredShortcuts().isEmpty());
        QCOMPARE(start->registry->assignedTrigger(m_basic), QString());
        QCOMPARE(m_backend->press(QStringLiteral("toggleBasic")), 0);

        // Recording it again asks the desktop again.
        m_backend->setAnswer(FakeGlobalShortcutsBackend::Answer::add);
        const int dialogs = m_backend->dialogs();
        // Recording on a running registry starts a new bind, and with it a new dialog.
        setShortcut(superCtrlU, m_basic);
        QVERIFY(waitForBind(*start, 1));
        QCOMPARE(m_backend->dialogs(), dialogs + 1);
        QVERIFY(start->registry->isEnabled(m_basic));
    }

    void aSecondStartBindsWithoutAsking() {
        BRIMLARK_REQUIRE_SERVER(QFile::exists(frontendProgram), "xdg-desktop-portal");
        QVERIFY(startPortal());
        m_backend->forgetAll();
        // The first start leaves the backend remembering the assignments, and dialogs are counted
        // after it, so the second start must add none.
        auto first = startProgram();
        QVERIFY(waitForBind(*first, 1));
        const int dialogs = m_backend->dialogs();
        // The first program's hot keys go away before the second one binds.
        first.reset();

        const auto second = startProgram();
        QVERIFY(waitForBind(*second, 1));
        QCOMPARE(m_backend->dialogs(), dialogs);
        QCOMPARE(second->registry->assignedTrigger(m_basic), QStringLiteral("Super+Alt+N"));
        m_backend->press(QStringLiteral("toggleBasic"));
        QTRY_COMPARE(second->basicDown, 1);
    }

    void recordingAnotherCombinationAsksAgain() {
        BRIMLARK_REQUIRE_SERVER(QFile::exists(frontendProgram), "xdg-desktop-portal");
        QVERIFY(startPortal());
        m_backend->forgetAll();
        const auto start = startProgram();
        QVERIFY(waitForBind(*start, 1));
        const int dialogs = m_backend->dialogs();
        // bindCalls counts the program's own bind requests, one after the start.
        QCOMPARE(start->hotKeys->bindCalls(), 1);

        // A recorder lets go of the grabs and takes them back: the desktop is not asked for that.
        start->registry->setRecorderActive(this, true);
        setShortcut(superCtrlU, m_basic);
        // Leaving the recorder gives a single bind for the combination recorded meanwhile, not one
        // for the release and one for the retake.
        start->registry->setRecorderActive(this, false);
        QVERIFY(waitForBind(*start, 1));
        QCOMPARE(start->hotKeys->bindCalls(), 2);
        QCOMPARE(m_backend->dialogs(), dialogs + 1);
        QVERIFY(m_backend->binds().constLast().contains(QStringLiteral("toggleBasic=LOGO+CTRL+u")));
        QCOMPARE(start->registry->assignedTrigger(m_basic), QStringLiteral("Super+Ctrl+U"));
        m_backend->press(QStringLiteral("toggleBasic"));
        QTRY_COMPARE(start->basicDown, 1);

        // The switch off and on again asks nothing.
        start->registry->setEnabled(false);
        start->registry->setEnabled(true);
        // Leaves 200 ms for any bind to begin; a count still at 2 shows the switch reused the
        // existing binding.
        QTest::qWait(200);
        QCOMPARE(start->hotKeys->bindCalls(), 2);
    }
};

BRIMLARK_TEST_MAIN(TestPortalHotKeys)
#include "tst_portalhotkeys.moc"
