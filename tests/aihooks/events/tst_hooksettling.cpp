/*
 * Drives whole hook sequences end to end. Each step's recorded payload, retargeted to a session or
 * turn when the step asks, goes through the installed bridge script under python3 to get the exact
 * request bodies. Those bodies are posted one at a time over loopback HTTP to a listening
 * AIHooksService, with a live status store and a halo controller watching it. Once every event has
 * arrived, the test reads each event's final status by id and counts the notifications added. It
 * then checks that the compact headline, the tray dot and the halo colour agree on whether any
 * question is still asking. initTestCase must run first, because bridgeBodies needs the script
 * path it stores.
 */
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/install/AIHookInstaller.h"
#include "Brimlark/core/InteractionEngine.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/shell/StatusObserver.h"
#include "Brimlark/surface/CompactHiddenStatusView.h"
#include "Brimlark/surface/CompactLiveStatusStore.h"
#include "Brimlark/surface/HaloController.h"
#include "platform/linux/kernel/LinuxLoopbackListener.h"
#include "tests/support/HookTestClient.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

using Status = HookEvent::Status;

namespace {

// The payloads the tools send on their hooks' standard input, one file per event.
QJsonObject payload(const QString& name) {
    // A step name such as tool/Stop reads Stop.json in that tool's subfolder of the build-time
    // payload folder.
    QFile file(QStringLiteral(BRIMLARK_HOOK_PAYLOADS "/") + name + QStringLiteral(".json"));
    // A missing file gives an empty object; the caller turns that into a failure that names the
    // step.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // QJsonDocument::object() is empty when the file holds no JSON object, so a malformed payload
    // looks like a missing one.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The final status of each posted event, one letter per step: idle, asking, working, finished.
QString statusLetters(const QList<Status>& statuses) {
    // Builds one letter per event, in posting order, so a whole row compares as a single string
    // such as "wwwiwfff".
    QString letters;
    for (const Status status : statuses)
        letters += QLatin1Char("iawfe"[int(status)]);
    return letters;
}

} // namespace

// Questions settled by the tools themselves, end to end: the tools' payloads go through the bridge
// script into the running endpoint, and the store, the live status, the glow and the tray dot
// are read after the whole sequence.
class TestHookSettling : public QObject {
    Q_OBJECT
private:
    // Holds the home and data folders the installer writes into; it lives for the whole test case,
    // so the script stays on disk across rows.
    QTemporaryDir m_dir;
    // Path of the written bridge script: set once by initTestCase and passed to python3 as
    // sys.argv[1].
    QString m_script;

    // The bodies the bridge script posts for the given steps (tool, event name, payload), in order:
    // its own completion and size rules, run by python3 once for the whole sequence.
    QList<QByteArray> bridgeBodies(const QJsonArray& steps) {
        // The driver loads the bridge as a module from its path. For each [source, event, payload]
        // triple it reads from stdin, it prints what the bridge would post, one body per line. The
        // split on line breaks below relies on each body fitting on one line.
        static const char driver[] =
            "import importlib.util, json, sys\n"
            "spec = importlib.util.spec_from_file_location('bridge', sys.argv[1])\n"
            "bridge = importlib.util.module_from_spec(spec)\n"
            "spec.loader.exec_module(bridge)\n"
            "for source, event, payload in json.load(sys.stdin):\n"
            "    sys.stdout.buffer.write(bridge.body_of(bridge.complete(payload, source, event)) + b'\\n')\n";
        // One process serves the whole sequence, so the script's per-event logic sees the steps in
        // the order given.
        QProcess process;
        // Going through /usr/bin/env finds python3 on PATH.
        process.start(QStringLiteral("/usr/bin/env"), {QStringLiteral("python3"), QStringLiteral("-c"),
                                                       QString::fromLatin1(driver), m_script});
        // Waiting for the start before writing keeps the sequence from being written to a process
        // that has not started.
        process.waitForStarted();
        // The whole sequence goes in as one compact JSON array, the shape json.load expects.
        process.write(QJsonDocument(steps).toJson(QJsonDocument::Compact));
        // Closing stdin ends the input, so json.load returns instead of waiting.
        process.closeWriteChannel();
        // A run longer than 20 s, or a nonzero exit, yields no bodies; the caller's size
        // comparison then fails the row.
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            return {};
        // The trailing line break leaves an empty last piece, which removeAll drops along with any
        // blank line.
        QList<QByteArray> bodies = process.readAllStandardOutput().split('\n');
        // After this, the count matches steps.size() only when the bridge produced exactly one
        // body per step.
        bodies.removeAll(QByteArray());
        return bodies;
    }

    // A request as the bridge sends it.
    static QByteArray post(const QByteArray& body, quint16 port) {
        // Content-Length counts the body's bytes, and Host carries the port the listener actually
        // bound.
        return "POST /event HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
               "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private slots:
    // Writes the bridge script once for every row; if that fails, the installer's error text
    // becomes the failure message.
    void initTestCase() {
        const AIHookInstaller installer(m_dir.filePath(QStringLiteral("home")),
                                        m_dir.filePath(QStringLiteral("data")));
        QString error;
        QVERIFY2(installer.writeBridgeScript(&error), qPrintable(error));
        m_script = installer.bridgeScriptPath();
    }

    // Each row lists its steps in posting order. It expects one status letter per step and the
    // number of notifications added over the whole run.
    void aQuestionTheToolMovedPastStopsAsking_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<int>("notified");
        // A step is "tool/payload", optionally "@X" for session "session-X" or "@-" for none, or
        // "#X" for turn "turn-X".
        const QStringList approvedInTerminal{"claude/SessionStart",
                                             "claude/UserPromptSubmit",
                                             "claude/PreToolUse",
                                             "claude/PermissionRequest",
                                             "claude/Notification-permission_prompt",
                                             "claude/PostToolUse",
                                             "claude/Stop",
                                             "claude/SessionEnd"};
        // Only the fourth step asks, and its matching tool report settles it to idle 'i'. With no
        // 'a' left, the headline and glow checks expect no question on screen.
        QTest::newRow("approved in the terminal") << approvedInTerminal << "wwwiwfff" << 1;
        // The request stays 'a', because the tool report that follows is for a different command.
        QTest::newRow("only another command ran") << QStringList{"claude/SessionStart",
                                                                 "claude/UserPromptSubmit",
                                                                 "claude/PreToolUse",
                                                                 "claude/PermissionRequest",
                                                                 "claude/Notification-permission_prompt",
                                                                 "claude/PostToolUse-other-command"}
                                                  << "wwwawf" << 1;
        QTest::newRow("another command ran, then the turn ended")
            << QStringList{"claude/PermissionRequest", "claude/PostToolUse-other-command", "claude/Stop"}
            << "iff" << 1;
        // A report and end of session in session B leave A's request asking.
        QTest::newRow("the call ran in another session")
            << QStringList{"claude/PermissionRequest@A", "claude/PostToolUse@B", "claude/Stop@B",
                           "claude/SessionEnd@B"}
            << "afff" << 1;
        // The session's end settles a request that never saw its tool report.
        QTest::newRow("no report of the call, then the session ended")
            << QStringList{"claude/SessionStart", "claude/PermissionRequest", "claude/SessionEnd"} << "wif"
            << 1;
        // Each request raised its own notification, hence 2. Only A's report arrives, so A settles
        // and B keeps asking.
        QTest::newRow("two sessions ask, one is answered")
            << QStringList{"claude/PermissionRequest@A", "claude/PermissionRequest@B", "claude/PostToolUse@A"}
            << "iaf" << 2;
        // An idle prompt notification asks 'a' until the session ends (next row) or a prompt
        // arrives in the same session.
        QTest::newRow("waiting for a prompt after the turn")
            << QStringList{"claude/UserPromptSubmit", "claude/Stop", "claude/Notification-idle_prompt"}
            << "wfa" << 1;
        QTest::newRow("waiting for a prompt, then the session ended")
            << QStringList{"claude/UserPromptSubmit", "claude/Stop", "claude/Notification-idle_prompt",
                           "claude/SessionEnd"}
            << "wfif" << 1;
        QTest::newRow("waiting for a prompt, then a prompt")
            << QStringList{"claude/Stop", "claude/Notification-idle_prompt", "claude/UserPromptSubmit"}
            << "fiw" << 1;
        // A prompt in session B does not settle session A's waiting notification.
        QTest::newRow("waiting for a prompt, another session's prompt")
            << QStringList{"claude/Stop@A", "claude/Notification-idle_prompt@A", "claude/UserPromptSubmit@B"}
            << "faw" << 1;
        QTest::newRow("codex approved in the terminal")
            << QStringList{"codex/SessionStart",      "codex/UserPromptSubmit", "codex/PreToolUse",
                           "codex/PermissionRequest", "codex/PostToolUse",      "codex/Stop"}
            << "wwwiff" << 1;
        // An end of turn from the other tool in the same session leaves this tool's request
        // asking, so settling also matches the tool.
        QTest::newRow("another tool's end of turn in the same session")
            << QStringList{"claude/PermissionRequest@A", "codex/Stop@A", "codex/SessionStart@A"} << "afw"
            << 1;
        // What the tools send today.
        QTest::newRow("claude: a question answered in the terminal")
            << QStringList{"claude/PermissionRequest-AskUserQuestion", "claude/PostToolUse-AskUserQuestion"}
            << "if" << 1;
        QTest::newRow("claude: No in the terminal")
            << QStringList{"claude/PermissionRequest-refused", "claude/Interrupt-permission_denied"} << "if"
            << 1;
        // The dialog's notification, some seconds after the Elicitation, only reminds of it.
        QTest::newRow("claude: an MCP server asks, and is answered")
            << QStringList{"claude/PermissionRequest-mcp", "claude/Elicitation",
                           "claude/Notification-elicitation_dialog", "claude/ElicitationResult"}
            << "iiwf" << 2;
        QTest::newRow("claude: only the dialog's notification")
            << QStringList{"claude/Notification-elicitation_dialog"} << "a" << 1;
        QTest::newRow("codex: Yes, the request carrying the model's reason")
            << QStringList{"codex/PermissionRequest-description", "codex/PostToolUse-after-description"}
            << "if" << 1;
        QTest::newRow("codex: a patch approved, its last line break lost on the way")
            << QStringList{"codex/PermissionRequest-apply_patch", "codex/PostToolUse-apply_patch"} << "if"
            << 1;
        QTest::newRow("codex: Esc") << QStringList{"codex/PermissionRequest-refused", "codex/Interrupt"}
                                    << "if" << 1;
        // With turn ids set, a report from another turn leaves the request asking.
        QTest::newRow("codex: the same command run in another turn")
            << QStringList{"codex/PermissionRequest-description#A", "codex/PostToolUse-after-description#B"}
            << "af" << 1;
        // Within one turn, a report for a different command does not settle the request either.
        QTest::newRow("codex: another command in the same turn")
            << QStringList{"codex/PermissionRequest-refused#A", "codex/PostToolUse-after-description#A"}
            << "af" << 1;
        // Events with no session id never settle the request; only the request stays asking.
        QTest::newRow("events without a session")
            << QStringList{"claude/PermissionRequest@-", "claude/PostToolUse@-", "claude/Stop@-"} << "aff"
            << 1;
    }

    // Posts the row's sequence to a fresh service, then checks statuses, notifications, the
    // headline, the tray dot and the glow.
    void aQuestionTheToolMovedPastStopsAsking() {
        QFETCH(QStringList, steps);
        QFETCH(QString, statuses);
        QFETCH(int, notified);

        ServiceFixture f;
        // A persistent halo that follows hooks gives HaloController a current glow to inspect at
        // the end.
        f.appState.setHaloMode(HaloMode::persistent);
        f.appState.setHaloOnHooks(true);
        // The store file sits in the fixture's own folder, so rows never share events.
        AIHooksService hooks(f.appState, f.dir.filePath(QStringLiteral("live")), &f.notifications,
                             &f.workspace, nullptr, &f.clock, LinuxLoopbackListener::factory());
        // Port 0 lets the system choose a free port; boundPort() reports the one in use.
        hooks.setPort(0);
        hooks.startListener();
        QVERIFY(hooks.isListening());
        // The status store and the halo are built and started before any post, so they observe
        // every arrival.
        CalendarService calendar(f.permissionsCoordinator);
        CompactLiveStatusStore liveStatus(hooks, f.timer, calendar, f.media, &f.clock);
        liveStatus.start();
        InteractionEngine engine(f.appState, &f.clock);
        HaloController halo(f.appState, f.media, hooks, engine, &f.clock);
        halo.observeHookEvents();

        QJsonArray sequence;
        for (const QString& step : steps) {
            // Drops the "@" and "#" suffixes to get the payload name; for example
            // "tool/PermissionRequest-description#A" gives "tool/PermissionRequest-description".
            const QString name = step.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('#'), 0, 0);
            QJsonObject object = payload(name);
            // "#A" becomes turn_id "turn-A", written into the payload the tool would send.
            if (step.contains(QLatin1Char('#')))
                object.insert(QStringLiteral("turn_id"),
                              QStringLiteral("turn-") + step.section(QLatin1Char('#'), 1));
            QVERIFY2(!object.isEmpty(), qPrintable(name));
            // "@-" removes session_id entirely rather than setting it empty; any other suffix X
            // sets "session-X".
            if (step.contains(QLatin1Char('@'))) {
                const QString session = step.section(QLatin1Char('@'), 1);
                if (session == QLatin1String("-"))
                    object.remove(QStringLiteral("session_id"));
                else
                    object.insert(QStringLiteral("session_id"), QStringLiteral("session-") + session);
            }
            // The tool's hook command names the tool and the event; the payload is as the tool wrote it.
            sequence.append(QJsonArray{name.section(QLatin1Char('/'), 0, 0),
                                       object.value(QStringLiteral("hook_event_name")), object});
        }
        // A single python3 run turns the whole sequence into bodies.
        const QList<QByteArray> bodies = bridgeBodies(sequence);
        QCOMPARE(bodies.size(), steps.size());

        QList<QUuid> posted;
        for (const QByteArray& body : bodies) {
            // Each exchange finishes before the next post, and the wait below holds until the
            // store counts one more event.
            const QByteArray response =
                HookTestClient::exchange(hooks.boundPort(), post(body, hooks.boundPort()));
            // On failure, the raw response text becomes the message.
            QVERIFY2(response.startsWith("HTTP/1.1 200 OK"), response.constData());
            // One arrival at a time, as the tool runs its hooks one after another.
            QTRY_COMPARE(hooks.events().size(), posted.size() + 1);
            // Takes the front of the store as the event just posted, so this relies on the store
            // keeping the newest first.
            posted.append(hooks.events().first().id);
        }
        // Delivers queued signals to the status store and the halo before the headline is
        // recomputed.
        QCoreApplication::processEvents();
        liveStatus.recompute();

        QList<Status> finalStatuses;
        // Looks each event up by id, because later arrivals may have changed earlier events in the
        // store.
        for (const QUuid& id : std::as_const(posted)) {
            const auto it = std::find_if(hooks.events().cbegin(), hooks.events().cend(),
                                         [&](const HookEvent& e) { return e.id == id; });
            QVERIFY(it != hooks.events().cend());
            finalStatuses.append(it->status);
            // A settled question must have lost its approve and deny actions while keeping a
            // non-empty title.
            if (it->status == Status::idle) {
                QVERIFY(!it->hasActions());
                QVERIFY(it->title && !it->title->isEmpty());
            }
        }
        QCOMPARE(statusLetters(finalStatuses), statuses);
        QCOMPARE(f.notifications.added.size(), notified);

        // Any 'a' left in the expected letters means one of the two asking headlines must still
        // show; otherwise neither may.
        const bool stillAsks = statuses.contains(QLatin1Char('a'));
        const std::optional<CompactLiveStatus> shown = liveStatus.current();
        const QString headline =
            shown ? CompactHiddenStatusView::contentFor(*shown, f.clock.now()).headline : QString();
        QCOMPARE(headline.contains(QLatin1String("needs approval")) ||
                     headline.contains(QLatin1String("is waiting for you")),
                 stillAsks);
        const std::optional<QColor> dot = StatusObserver::dotColorFor(hooks.activeEvent(), false);
        // These checks run only when nothing is still asking: the dot must not be the accent
        // colour while pulsing, and the glow must exist and not be the accent.
        if (!stillAsks) {
            // The tray dot no longer pulses cyan, and the glow holds no question's colour.
            QVERIFY(!(dot == BrimlarkTheme::accent() && StatusObserver::isPulsingFor(hooks.activeEvent())));
            QVERIFY(halo.current());
            QVERIFY(halo.current()->color != BrimlarkTheme::accent());
        }
    }
};

// Expands to the test runner's main for this class.
BRIMLARK_TEST_MAIN(TestHookSettling)
#include "tst_hooksettling.moc"
