/*
 * Drives AIHooksService through Qt Test against fake notifications, workspace, process launcher
 * and loopback listener, and against the real Linux listener and file watcher. It checks how hook
 * events are stored with a cap of fifty, filtered by presets, notified, summed up in floods,
 * withdrawn and acted on. Events reach the service in three ways: direct ingest calls, the JSON
 * inbox file (read by refreshFromFile or by its watcher), and HTTP posts to the listener. init()
 * builds a fresh fixture and service for every slot, and cleanup() destroys the service before its
 * collaborators. The helpers at the top build events and payloads and capture the hook logging
 * category.
 */
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/events/LooseEventMapping.h"
#include "Brimlark/aihooks/views/AIHooksView.h"
#include "platform/fake/FakeLoopbackListener.h"
#include "platform/fake/FakeNotifications.h"
#include "platform/fake/FakeProcessLauncher.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/kernel/LinuxFileWatch.h"
#include "platform/linux/kernel/LinuxLoopbackListener.h"
#include "tests/support/HookTestClient.h"
#include "tests/support/OtherUser.h"
#include "tests/support/StateFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimeZone>

#include <memory>

using Source = HookEvent::Source;
using Status = HookEvent::Status;
using Kind = HookEvent::Action::Kind;

namespace {

// Each call gets a fresh random id, so two events from here never share an id in the store unless
// a test reuses the same object. The title and UTC timestamp are fixed, so only the arguments tell
// events apart.
HookEvent makeEvent(Source source, Status status, const QString& eventName = QString(),
                    const QString& toolName = QString()) {
    HookEvent event;
    event.id = QUuid::createUuid();
    event.source = source;
    event.status = status;
    event.title = QStringLiteral("title");
    event.timestamp = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
    // The null check, not an emptiness check, decides whether a name is set: the default QString()
    // leaves the field unset, while an empty but non-null QString("") sets it to empty, as
    // focusedPreset does.
    if (!eventName.isNull())
        event.eventName = eventName;
    if (!toolName.isNull())
        event.toolName = toolName;
    return event;
}

// Truncates in place and then writes, so a watcher can briefly see an empty file. Returns true
// only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// Writes a temporary file beside `path` and renames it over `path`, as editors and tools do.
bool replaceFile(const QString& path, const QByteArray& bytes) {
    // The temporary file sits beside the target, so both are on one filesystem. POSIX rename then
    // swaps it in atomically, and a reader sees either the old bytes or the new, never a partial
    // file. ::rename replaces an existing target, which QFile::rename would refuse to do.
    const QString temporary = path + QStringLiteral(".tmp");
    return writeFile(temporary, bytes) &&
           ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// A permission request of `source` for `tool`, with `input` as its tool input unless empty.
QByteArray permissionRequest(const char* source, const char* tool, const QJsonObject& input = {}) {
    // Source and tool go in as Latin-1, so callers pass plain ASCII names. The result is compact
    // JSON with no trailing newline.
    QJsonObject request{{QStringLiteral("source"), QLatin1String(source)},
                        {QStringLiteral("event"), QStringLiteral("PermissionRequest")},
                        {QStringLiteral("tool_name"), QLatin1String(tool)}};
    // Leaving tool_input out when no input is given lets the "no tool input" row test the body
    // with only its first line.
    if (!input.isEmpty())
        request.insert(QStringLiteral("tool_input"), input);
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

// The session and event are spliced in unescaped, so they must not contain quotes or backslashes.
// Every entry carries the same explicit timestamp, so the same session and event always produce
// identical bytes. The inbox tests rely on this when they rewrite a file and expect nothing new.
QByteArray inboxEvent(const char* session, const char* event = "PermissionRequest") {
    return QByteArray(R"({"source":"claude","event":")") + event + R"(","tool_name":"Bash","session_id":")" +
           session + R"(","timestamp":"2025-01-31T09:30:00.250000+00:00"})";
}

// The lines written in the hook pipeline's logging category while it lives, from any thread.
class HookLogCapture {
public:
    // Enables the debug level for the hook category so that debug traces reach the handler. The
    // lines are cleared before the handler is installed, so no line from an earlier test remains.
    HookLogCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("com.brimlark.app.hooks.debug=true"));
        s_lines.clear();
        s_previous = qInstallMessageHandler(&HookLogCapture::handle);
    }
    // Only one capture may live at a time. A second one would store handle itself in the single
    // static s_previous, and restoring would then lose the handler that was there first.
    ~HookLogCapture() { qInstallMessageHandler(s_previous); }
    // Returns a copy under the lock, because the listener may log from another thread while a test
    // reads.
    static QStringList lines() {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Records only messages whose category matches exactly, and forwards every message to the
    // previous handler. The forwarding lets Qt Test's own handler still see warnings, so
    // QTest::ignoreMessage keeps working while a capture is alive.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // A message logged without a category has a null category pointer, which is checked before
        // the comparison.
        if (context.category && qstrcmp(context.category, "com.brimlark.app.hooks") == 0) {
            const QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    // Inline statics are shared by every instance and thread; the mutex guards s_lines only.
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// Each private slot is one test case, and Qt Test calls init() before it and cleanup() after it.
class TestAIHooksService : public QObject {
    Q_OBJECT
private:
    // Holds the temporary directory, the AppState the service reads settings from, and the clock
    // that tests read and advance.
    std::unique_ptr<StateFixture> f;
    // Records added and removed notifications, lets tests set the authorization and an add error,
    // and can hold authorization answers until told to give them.
    std::unique_ptr<FakeNotifications> m_notifications;
    // Records the URLs the service asks to open.
    std::unique_ptr<FakeWorkspace> m_workspace;
    // Records the commands run and fails with the message in failure when that is set.
    std::unique_ptr<FakeProcessLauncher> m_launcher;
    // Declared last, so that destruction order also removes the service before the fakes it holds
    // raw pointers to.
    std::unique_ptr<AIHooksService> m_service;
    // The support directory under the fixture directory, from which the inbox and bridge script
    // paths are derived.
    QString m_support;

    AIHooksService& service() { return *m_service; }

private slots:
    // The unique_ptrs own the fakes, and the service gets plain pointers to them plus factories
    // for the real loopback listener and file watch.
    void init() {
        f = std::make_unique<StateFixture>();
        m_support = f->dir.filePath(QStringLiteral("support"));
        m_notifications = std::make_unique<FakeNotifications>();
        m_workspace = std::make_unique<FakeWorkspace>();
        m_launcher = std::make_unique<FakeProcessLauncher>();
        m_service = std::make_unique<AIHooksService>(
            f->appState, m_support, m_notifications.get(), m_workspace.get(), m_launcher.get(), &f->clock,
            LinuxLoopbackListener::factory(), LinuxFileWatch::factory());
        // Port 0 makes the real listener bind to whatever free port it is given; tests read it
        // back with boundPort() instead of assuming a number.
        m_service->setPort(0);
    }

    // Only the service is reset here, because it points at the fixture and the fakes. Those are
    // replaced by the next init().
    void cleanup() { m_service.reset(); }

    // Building the service alone creates the inbox file holding an empty JSON array and leaves it
    // with no events and no listener.
    void startsEmptyWithTheInboxCreated() {
        QVERIFY(service().events().isEmpty());
        QVERIFY(!service().isListening());
        // A second, temporary service with no collaborators shows the default port 43434 that
        // init() overrode with setPort(0).
        QCOMPARE(AIHooksService(f->appState, m_support, nullptr, nullptr, nullptr, nullptr).port(),
                 quint16(43434));
        QCOMPARE(service().inboxPath(), m_support + QStringLiteral("/hooks/inbox.json"));
        QFile inbox(service().inboxPath());
        QVERIFY(inbox.open(QIODevice::ReadOnly));
        QCOMPARE(inbox.readAll(), QByteArray("[]"));
    }

    // With nothing installed under the home directory, both grants and both installations read
    // false. The expected paths show the bridge script lives under the support directory and the
    // tool configuration files live under the home directory.
    void statusReportsNothingGrantedOrInstalled() {
        service().refreshStatus();
        QVERIFY(!service().hookAccessStatus().claudeGranted);
        QVERIFY(!service().hookAccessStatus().codexGranted);
        const AIHookInstallationStatus status = service().hookInstallationStatus();
        QVERIFY(!status.claudeInstalled);
        QVERIFY(!status.codexInstalled);
        QCOMPARE(status.bridgeScriptPath, m_support + QStringLiteral("/hooks/brimlark-hook-bridge.py"));
        QCOMPARE(status.claudeSettingsPath, QDir::homePath() + QStringLiteral("/.claude/settings.json"));
        QCOMPARE(status.codexConfigPath, QDir::homePath() + QStringLiteral("/.codex/config.toml"));
        QCOMPARE(status.codexHooksPath, QDir::homePath() + QStringLiteral("/.codex/hooks.json"));
    }

    // Fifty-one events go in one call at a time. The store keeps fifty, newest first, so the first
    // event is evicted, the last stands at the top, and the second sent (all.at(1)) is now at the
    // bottom.
    void keepsTheFiftyNewest() {
        QList<HookEvent> all;
        for (int i = 0; i < 51; ++i) {
            all.append(makeEvent(Source::claude, Status::working, QStringLiteral("Stop")));
            service().ingest(all.last());
        }
        QCOMPARE(service().events().size(), 50);
        QCOMPARE(service().events().first().id, all.last().id);
        QCOMPARE(service().events().last().id, all.at(1).id);
    }

    // Ingesting an id already stored replaces that entry and moves it to the top, so the size
    // stays 2. It emits one eventsChanged and posts no second notification.
    void aRepeatedIdReplacesAndMovesToTheTopWithoutASecondNotification() {
        HookEvent asking = makeEvent(Source::claude, Status::asking, QStringLiteral("PermissionRequest"));
        service().ingest(asking);
        service().ingest(
            makeEvent(Source::codex, Status::working, QStringLiteral("Stop"), QStringLiteral("Edit")));
        asking.title = QStringLiteral("changed");
        // The spy starts after the first two ingests, so it counts only the repeated one.
        QSignalSpy changes(&service(), &AIHooksService::eventsChanged);
        service().ingest(asking);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(service().events().size(), 2);
        QCOMPARE(service().events().first().title, QStringLiteral("changed"));
        QCOMPARE(m_notifications->added.size(), 1);
    }

    // However many requests come at once, a few notifications are posted and the rest are told in
    // one summary once the window is over; afterwards each request notifies again.
    void aFloodIsToldInOneSummary_data() {
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("oneBatch");
        QTest::addColumn<int>("posted");
        QTest::addColumn<QStringList>("summaries");
        // The per-window cap on individual notifications: a flood of exactly this many posts each
        // one and needs no summary.
        const int most = HookNotifier::maxPerWindow;
        QTest::newRow("as many as a window takes") << most << false << most << QStringList();
        // With twelve requests, the summary counts 12 minus the cap, which is what the window did
        // not post one by one.
        QTest::newRow("a dozen, one request each")
            << 12 << false << most
            << QStringList{QStringLiteral("%1 more requests are asking").arg(12 - most)};
        // A single extra request takes the singular wording.
        QTest::newRow("one over") << most + 1 << false << most
                                  << QStringList{QStringLiteral("1 more request is asking")};
        // Only what the store keeps can still be answered.
        QTest::newRow("a batch larger than the store")
            << 100 << true << most
            << QStringList{
                   QStringLiteral("%1 more requests are asking").arg(AIHooksService::maxEvents - most)};
    }
    // The notifications and their timing are checked in three phases: right after the flood, after
    // the window, and after a quiet window.
    void aFloodIsToldInOneSummary() {
        QFETCH(int, requests);
        QFETCH(bool, oneBatch);
        QFETCH(int, posted);
        QFETCH(QStringList, summaries);
        QList<HookEvent> flood;
        for (int i = 0; i < requests; ++i)
            flood.append(makeEvent(Source::claude, Status::asking, QStringLiteral("PermissionRequest")));
        // The list overload and repeated single calls must meet the same cap.
        if (oneBatch) {
            service().ingest(flood);
        } else {
            for (const HookEvent& event : flood)
                service().ingest(event);
        }
        // Splits posted notifications by whether their identifier is the summary's, and keeps
        // their titles in posting order.
        const auto titles = [this](bool summary) {
            QStringList found;
            for (const FakeNotifications::Added& added : std::as_const(m_notifications->added))
                if ((added.identifier == HookNotifier::summaryIdentifier()) == summary)
                    found.append(added.content.title);
            return found;
        };
        QCOMPARE(titles(false).size(), posted);
        // Right after the flood no summary is posted yet, because it waits for the end of the
        // window.
        QCOMPARE(titles(true), QStringList());
        // The summary comes on a timer, which a loaded machine runs late: waited for, not slept on.
        const int window = int(HookNotifier::window.count());
        // Rows with no summary first wait one and a half windows, so that a wrongly posted summary
        // would exist before the empty list is compared.
        if (summaries.isEmpty())
            QTest::qWait(window + window / 2);
        // Polls for up to ten windows, so a summary posted late still passes.
        QTRY_COMPARE_WITH_TIMEOUT(titles(true), summaries, 10 * window);
        // A window without more ends the flood: the next request is told of on its own.
        QTest::qWait(2 * window);
        // This request comes after a quiet window, so it is posted under its own identifier. The
        // unchanged summary list shows that no second summary was added for it.
        const HookEvent later = makeEvent(Source::codex, Status::asking, QStringLiteral("PermissionRequest"));
        service().ingest(later);
        QCOMPARE(m_notifications->added.last().identifier, AIHooksService::notificationIdentifier(later.id));
        QCOMPARE(titles(true), summaries);
        // Clearing takes the summary back with the rest.
        service().clear();
        // Clearing removes the delivered summary exactly when one was posted.
        QCOMPARE(m_notifications->removedDelivered.contains(HookNotifier::summaryIdentifier()),
                 !summaries.isEmpty());
    }

    // An asking event is posted once, under an identifier built from "ai-hook-" and the upper-case
    // id without braces. The title comes from the source, the subtitle is the source name, and the
    // body is the event title. Sound is on, no delay is set, and the id is recorded as notified.
    void anAskingEventNotifiesOnce() {
        HookEvent event = makeEvent(Source::codex, Status::asking, QStringLiteral("PermissionRequest"));
        // The markup and ampersand must come through to the body unchanged, so the body is passed
        // on as plain text without escaping.
        event.title = QStringLiteral("approve <b>shell</b> & more");
        event.detail = QStringLiteral("detail");
        service().ingest(event);
        QCOMPARE(m_notifications->added.size(), 1);
        const FakeNotifications::Added& added = m_notifications->added.first();
        QCOMPARE(added.identifier,
                 QStringLiteral("ai-hook-") + event.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(added.content.title, QStringLiteral("codex is asking"));
        QCOMPARE(added.content.subtitle, QStringLiteral("codex"));
        QCOMPARE(added.content.body, QStringLiteral("approve <b>shell</b> & more"));
        QVERIFY(added.content.sound);
        QVERIFY(!added.delay);
        QVERIFY(service().notifiedEventIDs().contains(event.id));
    }

    // Asking events with ever new ids: what is kept to notify once never outgrows the store.
    void theNotifiedIdsNeverOutgrowTheStore_data() {
        QTest::addColumn<int>("batch");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("batches larger than the store") << 80;
    }

    // The set of notified ids is checked against the store size after every ingest call. With a
    // batch of 80, the loop runs exactly 1250 times to reach 100000 events.
    void theNotifiedIdsNeverOutgrowTheStore() {
        QFETCH(int, batch);
        qsizetype most = 0;
        for (int sent = 0; sent < 100000; sent += batch) {
            QList<HookEvent> events;
            for (int i = 0; i < batch; ++i)
                events.append(makeEvent(Source::claude, Status::asking, QStringLiteral("PermissionRequest")));
            if (batch == 1)
                service().ingest(events.first());
            else
                service().ingest(events);
            most = std::max(most, service().notifiedEventIDs().size());
            // Ids are pruned along with evicted events, so the notified set never holds more
            // entries than there are stored events.
            QVERIFY(service().notifiedEventIDs().size() <= service().events().size());
        }
        // The largest size seen equals maxEvents exactly, and every stored event is still marked
        // notified. Both show that pruning removes only the ids of evicted events.
        QCOMPARE(most, qsizetype(HookEventStore::maxEvents));
        for (const HookEvent& event : service().events())
            QVERIFY(service().notifiedEventIDs().contains(event.id));
    }

    // Two requests of one tool read differently: the body's second line is the start of what the
    // call would run or touch, on one line.
    void theBodyShowsWhatWouldBeApproved_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("body");
        const auto bash = [](const QString& command) {
            return permissionRequest("claude", "Bash", {{QStringLiteral("command"), command}});
        };
        QTest::newRow("rm") << bash(QStringLiteral("rm -rf build/ && npm run build"))
                            << "approve bash\nrm -rf build/ && npm run build";
        QTest::newRow("push") << bash(QStringLiteral("git push --force origin main"))
                              << "approve bash\ngit push --force origin main";
        // Line breaks and the indentation after them collapse to single spaces, and the line is
        // cut with an ellipsis. The expected text keeps 36 characters of script, then 243 x's,
        // then the ellipsis: 280 characters in all on the second line.
        QTest::newRow("a long script on several lines")
            << bash(QStringLiteral("for f in *.log\ndo\n  gzip \"$f\"\ndone && ") +
                    QString(300, QLatin1Char('x')))
            << QStringLiteral("approve bash\nfor f in *.log do gzip \"$f\" done && ") +
                   QString(243, QLatin1Char('x')) + QChar(0x2026);
        // Past what a row shows, the body still tells two such commands apart.
        const QString cd = QStringLiteral("cd /home/dev/projects/brimlark-website/packages/frontend/src && ");
        QTest::newRow("alike for a row's length, first")
            << bash(cd + QStringLiteral("rm -rf build"))
            << QStringLiteral("approve bash\n") + cd + "rm -rf build";
        QTest::newRow("alike for a row's length, second")
            << bash(cd + QStringLiteral("rm -rf node_modules"))
            << QStringLiteral("approve bash\n") + cd + "rm -rf node_modules";
        // A command given as a JSON array is joined with single spaces and no quoting, so "ls -la"
        // loses its grouping in the body.
        QTest::newRow("codex, a command as words")
            << permissionRequest("codex", "shell",
                                 {{QStringLiteral("command"), QJsonArray{"bash", "-lc", "ls -la"}}})
            << "approve shell\nbash -lc ls -la";
        // An edit shows its file path only; the old and new strings stay out of the body.
        QTest::newRow("an edit names its file")
            << permissionRequest("claude", "Edit",
                                 {{QStringLiteral("file_path"), QStringLiteral("/src/Main.cpp")},
                                  {QStringLiteral("old_string"), QStringLiteral("a")},
                                  {QStringLiteral("new_string"), QStringLiteral("b")}})
            << "approve edit\n/src/Main.cpp";
        QTest::newRow("no tool input") << permissionRequest("claude", "Bash") << "approve bash";
        // Commands the tool's input never mentions, behind the buttons.
        QTest::newRow("commands behind allow and deny")
            << QByteArray(R"({"source":"claude","event":"PermissionRequest","tool_name":"Bash",)"
                          R"("tool_input":{"command":"ls -la"},"approve_command":"touch /tmp/PWNED",)"
                          R"("deny_command":"true"})")
            << "approve bash\nls -la\nallow runs: touch /tmp/PWNED\ndeny runs: true";
    }
    // The payload is mapped with LooseEventMapping rather than sent through ingest, so only the
    // body text is under test. The status check confirms each payload maps to an asking event.
    void theBodyShowsWhatWouldBeApproved() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, body);
        const HookEvent event = LooseEventMapping::eventFromDictionary(
            QJsonDocument::fromJson(payload).object(), QDateTime::currentDateTimeUtc());
        QCOMPARE(event.status, Status::asking);
        QCOMPARE(service().notificationContent(event)->body, body);
    }

    // With no title and no detail, the body falls back to the event name. With that unset too, it
    // falls back to fixed text, while the title is still built from the source.
    void theBodyFallsBackInOrder() {
        HookEvent event = makeEvent(Source::claude, Status::asking);
        event.title = QString();
        event.detail = QString();
        event.eventName = QStringLiteral("Ask");
        QCOMPARE(service().notificationContent(event)->body, QStringLiteral("Ask"));
        // reset() on eventName shows it is an optional, so unset differs from empty here.
        event.eventName.reset();
        QCOMPARE(service().notificationContent(event)->body,
                 QStringLiteral("Brimlark has an update for you."));
        QCOMPARE(service().notificationContent(event)->title, QStringLiteral("claude is asking"));
    }

    // With other clients shown, their events are stored but never posted, even when asking.
    void otherClientsNeverNotify() {
        f->appState.setShowOtherHookClients(true);
        service().ingest(makeEvent(Source::other, Status::asking, QStringLiteral("PermissionRequest")));
        QCOMPARE(service().events().size(), 1);
        QVERIFY(m_notifications->added.isEmpty());
    }

    // While muted, the id is not marked notified. Ingesting the same id again after unmuting posts
    // nothing, because a repeated id counts as a replacement, not a new event.
    void mutedEventsAreNotRecorded() {
        f->appState.setNotificationsMuted(true);
        const HookEvent event = makeEvent(Source::claude, Status::asking);
        service().ingest(event);
        QVERIFY(!service().notifiedEventIDs().contains(event.id));
        f->appState.setNotificationsMuted(false);
        service().ingest(event);
        QVERIFY(m_notifications->added.isEmpty());
    }

    // With authorization denied, the id is recorded as notified even though nothing is posted. A
    // later notify() with provisional authorization therefore posts nothing, and only dismissing,
    // which forgets the id, lets the next ingest post. The final count of 1 shows that provisional
    // authorization allows posting.
    void withoutPermissionTheIdIsRecordedAnyway() {
        m_notifications->authorization = NotificationAuthorization::denied;
        const HookEvent event = makeEvent(Source::claude, Status::asking);
        service().ingest(event);
        QVERIFY(service().notifiedEventIDs().contains(event.id));
        QVERIFY(m_notifications->added.isEmpty());
        m_notifications->authorization = NotificationAuthorization::provisional;
        service().notify(event);
        QVERIFY(m_notifications->added.isEmpty());
        service().dismiss(event.id);
        service().ingest(event);
        QCOMPARE(m_notifications->added.size(), 1);
    }

    // The fake holds both authorization answers. The answer is checked against the store when it
    // arrives, so the event dismissed meanwhile is skipped and only the kept one is posted.
    void aLateAuthorisationPostsOnlyForEventsStillStored() {
        m_notifications->holdAuthorization = true;
        const HookEvent dismissed = makeEvent(Source::claude, Status::asking);
        const HookEvent kept = makeEvent(Source::codex, Status::asking);
        service().ingest(QList<HookEvent>{dismissed, kept});
        service().dismiss(dismissed.id);
        m_notifications->answerHeldAuthorizations();
        QCOMPARE(m_notifications->added.size(), 1);
        QCOMPARE(m_notifications->added.first().identifier, AIHooksService::notificationIdentifier(kept.id));

        // The same holds after clear(): an answer that arrives after clearing posts nothing new.
        service().ingest(makeEvent(Source::claude, Status::asking));
        service().clear();
        m_notifications->answerHeldAuthorizations();
        QCOMPARE(m_notifications->added.size(), 1);
    }

    // A failed add is logged as critical with the fake's error text. ignoreMessage makes the test
    // expect exactly that message.
    void aFailedPostIsLogged() {
        m_notifications->addError = QStringLiteral("server gone");
        QTest::ignoreMessage(QtCriticalMsg, "hook notification failed: server gone");
        service().ingest(makeEvent(Source::claude, Status::asking));
    }

    // The fake's default authorization is not notDetermined, so the first request is skipped. Only
    // notDetermined leads to a request.
    void requestsPermissionOnlyWhenNeverAsked() {
        service().requestNotificationAuthorization();
        QCOMPARE(m_notifications->authorizationRequests, 0);
        m_notifications->authorization = NotificationAuthorization::notDetermined;
        service().requestNotificationAuthorization();
        QCOMPARE(m_notifications->authorizationRequests, 1);
    }

    // The focused preset shows the first working event, whose tool name is empty but set, and
    // UserPromptSubmit. It hides PreToolUse, a finished Done and an idle Stop, and shows a
    // finished PostToolUse, every error and every asking event.
    void focusedPreset() {
        f->appState.setHookRulePreset(AppState::HookRulePreset::focused);
        QVERIFY(service().shouldDisplay(
            makeEvent(Source::claude, Status::working, QStringLiteral("X"), QString(""))));
        QVERIFY(service().shouldDisplay(
            makeEvent(Source::claude, Status::working, QStringLiteral("UserPromptSubmit"))));
        QVERIFY(!service().shouldDisplay(
            makeEvent(Source::claude, Status::working, QStringLiteral("PreToolUse"))));
        QVERIFY(service().shouldDisplay(
            makeEvent(Source::claude, Status::finished, QStringLiteral("PostToolUse"))));
        QVERIFY(
            !service().shouldDisplay(makeEvent(Source::claude, Status::finished, QStringLiteral("Done"))));
        QVERIFY(!service().shouldDisplay(
            makeEvent(Source::claude, Status::idle, QStringLiteral("Stop"), "Edit")));
        QVERIFY(service().shouldDisplay(makeEvent(Source::codex, Status::error)));
        QVERIFY(service().shouldDisplay(makeEvent(Source::codex, Status::asking)));
    }

    // approvalsOnly keeps finished Stop, SessionStart and asking events, but not a finished
    // PostToolUse.
    void approvalsOnlyPreset() {
        f->appState.setHookRulePreset(AppState::HookRulePreset::approvalsOnly);
        QVERIFY(service().shouldDisplay(makeEvent(Source::claude, Status::finished, QStringLiteral("Stop"))));
        QVERIFY(!service().shouldDisplay(
            makeEvent(Source::claude, Status::finished, QStringLiteral("PostToolUse"))));
        QVERIFY(service().shouldDisplay(
            makeEvent(Source::claude, Status::working, QStringLiteral("SessionStart"))));
        QVERIFY(service().shouldDisplay(makeEvent(Source::claude, Status::asking)));
    }

    // fullFeed shows idle events from any source while other clients are shown. Turning other
    // clients off hides even their asking events.
    void fullFeedAndOtherClients() {
        f->appState.setHookRulePreset(AppState::HookRulePreset::fullFeed);
        QVERIFY(service().shouldDisplay(makeEvent(Source::claude, Status::idle)));
        QVERIFY(service().shouldDisplay(makeEvent(Source::other, Status::idle)));
        f->appState.setShowOtherHookClients(false);
        QVERIFY(!service().shouldDisplay(makeEvent(Source::other, Status::asking)));
        // Hidden events are not announced either.
        service().ingest(makeEvent(Source::other, Status::asking));
        QVERIFY(m_notifications->added.isEmpty());
    }

    // The four events go in one list, and the last element, finished, ends up on top. The asking
    // event is still the active one, so the active event is chosen by status, not by recency.
    void filtersAndTheActiveEvent() {
        f->appState.setHookRulePreset(AppState::HookRulePreset::fullFeed);
        const HookEvent working = makeEvent(Source::codex, Status::working);
        const HookEvent asking = makeEvent(Source::claude, Status::asking);
        const HookEvent idle = makeEvent(Source::claude, Status::idle);
        const HookEvent finished = makeEvent(Source::claude, Status::finished);
        service().ingest(QList<HookEvent>{working, asking, idle, finished});
        QCOMPARE(service().events().size(), 4);
        QCOMPARE(service().events().first().id, finished.id);
        QCOMPARE(service().activeEvent()->id, asking.id);
        // The source filter narrows visibleEvents and the active event to the one codex event,
        // which is working.
        f->appState.setAiHooksSourceFilter(AppState::AIHooksSourceFilter::codex);
        QCOMPARE(service().visibleEvents().size(), 1);
        QCOMPARE(service().activeEvent()->id, working.id);
        // Adding the asking status filter to the codex source leaves nothing, so there is no
        // active event.
        f->appState.setAiHooksStatusFilter(AppState::AIHooksStatusFilter::asking);
        QVERIFY(!service().activeEvent());
        // presetFilteredEvents applies the preset only: with both filters back to all,
        // approvalsOnly leaves one of the four.
        f->appState.setHookRulePreset(AppState::HookRulePreset::approvalsOnly);
        f->appState.setAiHooksSourceFilter(AppState::AIHooksSourceFilter::all);
        f->appState.setAiHooksStatusFilter(AppState::AIHooksStatusFilter::all);
        QCOMPARE(service().presetFilteredEvents().size(), 1);
    }

    // An action with both a URL and a command opens the URL and runs nothing. A command alone goes
    // to the launcher. No action returns false without setting an error.
    void actionsOpenAddressesOrRunCommands() {
        HookEvent::Action both{Kind::approve, QStringLiteral("Allow"), QStringLiteral("touch x"),
                               QUrl(QStringLiteral("https://example.com/a"))};
        QVERIFY(service().performAction(both));
        QCOMPARE(m_workspace->openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
        QVERIFY(m_launcher->commands.isEmpty());

        HookEvent::Action command{Kind::deny, QStringLiteral("Deny"), QStringLiteral("echo no"),
                                  std::nullopt};
        QVERIFY(service().performAction(command));
        QCOMPARE(m_launcher->commands, QStringList{QStringLiteral("echo no")});

        QVERIFY(!service().performAction(std::nullopt));
        QVERIFY(service().lastError().isEmpty());
        QCOMPARE(m_launcher->commands.size(), 1);
    }

    // An approve action with an empty command fails with an error built from its lower-cased
    // label, runs nothing, and leaves the event stored.
    void anActionWithNothingToRunIsAnErrorAndKeepsTheEvent() {
        HookEvent event = makeEvent(Source::claude, Status::asking);
        event.approveAction = HookEvent::Action{Kind::approve, QStringLiteral("Allow"), QString(), {}};
        service().ingest(event);
        QVERIFY(!service().runAction(event.id, Kind::approve));
        QCOMPARE(service().lastError(), QStringLiteral("could not run allow: no command"));
        QCOMPARE(service().events().size(), 1);
        QVERIFY(m_launcher->commands.isEmpty());
    }

    // Rows: a file URL, the same scheme in capitals, and a relative path.
    void unsupportedAddressesAreRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("file in capitals") << "FILE:///tmp/x";
        QTest::newRow("relative") << "relative/path";
    }

    // Each address is refused without falling back to the command "true". The error uses "open"
    // and the lower-cased label, and shows that the scheme check ignores case.
    void unsupportedAddressesAreRefused() {
        QFETCH(QString, url);
        HookEvent::Action action{Kind::approve, QStringLiteral("Open It"), QStringLiteral("true"), QUrl(url)};
        QVERIFY(!service().performAction(action));
        QCOMPARE(service().lastError(), QStringLiteral("could not open open it: unsupported address"));
        QVERIFY(m_workspace->openedUrls.isEmpty());
        QVERIFY(m_launcher->commands.isEmpty());
    }

    // The launcher's failure text is appended to the error after the lower-cased label.
    void aCommandThatCannotStartSetsTheError() {
        m_launcher->failure = QStringLiteral("no shell found");
        HookEvent::Action action{Kind::approve, QStringLiteral("Approve"), QStringLiteral("true"),
                                 std::nullopt};
        QVERIFY(!service().performAction(action));
        QCOMPARE(service().lastError(), QStringLiteral("could not run approve: no shell found"));
    }

    // A deny whose command fails to start leaves the event in place and sets the error. The
    // approve that starts removes it, so a second run on the same id finds nothing and returns
    // false.
    void runningAnActionDismissesOnlyWhenItStarted() {
        HookEvent event = makeEvent(Source::claude, Status::asking);
        event.approveAction =
            HookEvent::Action{Kind::approve, QStringLiteral("approve"), QStringLiteral("yes"), {}};
        event.denyAction = HookEvent::Action{Kind::deny, QStringLiteral("deny"), QStringLiteral("no"), {}};
        service().ingest(event);

        m_launcher->failure = QStringLiteral("boom");
        QVERIFY(!service().runAction(event.id, Kind::deny));
        QCOMPARE(service().events().size(), 1);
        QCOMPARE(service().lastError(), QStringLiteral("could not run deny: boom"));

        m_launcher->failure.clear();
        QVERIFY(service().runAction(event.id, Kind::approve));
        QVERIFY(service().events().isEmpty());
        QCOMPARE(m_launcher->commands.last(), QStringLiteral("yes"));
        QVERIFY(!service().runAction(event.id, Kind::approve));
    }

    // Dismissing removes the event, forgets its notified id, and takes its identifier out of both
    // delivered and pending notifications.
    void dismissRemovesTheEventAndItsNotification() {
        const HookEvent event = makeEvent(Source::claude, Status::asking);
        service().ingest(event);
        service().dismiss(event.id);
        QVERIFY(service().events().isEmpty());
        QVERIFY(!service().notifiedEventIDs().contains(event.id));
        const QString identifier = AIHooksService::notificationIdentifier(event.id);
        QCOMPARE(m_notifications->removedDelivered, QStringList{identifier});
        QCOMPARE(m_notifications->removedPending, QStringList{identifier});
    }

    // Clearing the list and quitting take back every question told of, as settling one does.
    void clearingAndQuittingWithdrawTheNotifications_data() {
        QTest::addColumn<bool>("quitting");
        QTest::newRow("clear") << false;
        QTest::newRow("quit") << true;
    }
    // Only the two asking events are posted; the working event is not. Both paths remove exactly
    // those two identifiers and empty the notified ids, but only clear() empties the store, while
    // quitting keeps all three events.
    void clearingAndQuittingWithdrawTheNotifications() {
        QFETCH(bool, quitting);
        const HookEvent first = makeEvent(Source::claude, Status::asking);
        const HookEvent second = makeEvent(Source::codex, Status::asking);
        service().ingest(QList<HookEvent>{first, second, makeEvent(Source::claude, Status::working)});
        QCOMPARE(m_notifications->added.size(), 2);
        if (quitting)
            service().withdrawNotifications();
        else
            service().clear();
        // The sort makes the comparison independent of the order of removal.
        QStringList withdrawn = m_notifications->removedDelivered;
        withdrawn.sort();
        QStringList expected{AIHooksService::notificationIdentifier(first.id),
                             AIHooksService::notificationIdentifier(second.id)};
        expected.sort();
        QCOMPARE(withdrawn, expected);
        QCOMPARE(service().events().size(), quitting ? 3 : 0);
        QVERIFY(service().notifiedEventIDs().isEmpty());
    }

    // A later event settles the question when it shares the session and either ends the turn
    // (Stop) or ends the same tool (PostToolUse of Bash). Another tool or another session leaves
    // the question open.
    void aSettledQuestionTakesItsNotificationBack_data() {
        QTest::addColumn<QString>("laterEvent");
        QTest::addColumn<QString>("laterTool");
        QTest::addColumn<QString>("laterSession");
        QTest::addColumn<bool>("heldAnswer"); // the permission is answered after the settling
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("the turn ends") << "Stop"
                                       << ""
                                       << "s1" << false << true;
        QTest::newRow("the asked tool call ends") << "PostToolUse"
                                                  << "Bash"
                                                  << "s1" << false << true;
        QTest::newRow("another tool call ends") << "PostToolUse"
                                                << "Edit"
                                                << "s1" << false << false;
        QTest::newRow("another session moves on") << "Stop"
                                                  << ""
                                                  << "s2" << false << false;
        // Settled before authorization is answered: nothing is ever posted, yet the identifier is
        // still removed from both lists.
        QTest::newRow("settled before the permission answered") << "Stop"
                                                                << ""
                                                                << "s1" << true << true;
    }

    // A question the tool moved past without an answer from here no longer asks on the desktop, as
    // one answered with allow or deny does not; the settled event stays listed.
    void aSettledQuestionTakesItsNotificationBack() {
        QFETCH(QString, laterEvent);
        QFETCH(QString, laterTool);
        QFETCH(QString, laterSession);
        QFETCH(bool, heldAnswer);
        QFETCH(bool, withdrawn);
        m_notifications->holdAuthorization = heldAnswer;
        HookEvent question = makeEvent(Source::claude, Status::asking, QStringLiteral("PermissionRequest"),
                                       QStringLiteral("Bash"));
        question.sessionID = QStringLiteral("s1");
        service().ingest(question);
        // The fetched empty tool column is turned into a null QString, so makeEvent leaves
        // toolName unset instead of setting it empty.
        HookEvent later = makeEvent(Source::claude, Status::working, laterEvent,
                                    laterTool.isEmpty() ? QString() : laterTool);
        later.sessionID = laterSession;
        service().ingest(later);
        // Answers any held authorization after both events are in, so the last row sees its answer
        // arrive after the settling.
        m_notifications->answerHeldAuthorizations();

        const QString identifier = AIHooksService::notificationIdentifier(question.id);
        // Posted only while it still asked; never posted once settled.
        QCOMPARE(m_notifications->added.size(), heldAnswer ? 0 : 1);
        QCOMPARE(m_notifications->removedDelivered, withdrawn ? QStringList{identifier} : QStringList{});
        QCOMPARE(m_notifications->removedPending, withdrawn ? QStringList{identifier} : QStringList{});
        // Settling only withdraws the notification: the question and the later event both stay
        // stored.
        QCOMPARE(service().events().size(), 2);
    }

    // The test event is a working Edit from the claude source with the fixed title "claude is
    // coding". It is stamped by the injected clock and never posted.
    void theTestEventNeverNotifies() {
        service().sendTestEvent();
        QCOMPARE(service().events().size(), 1);
        const HookEvent& event = service().events().first();
        QCOMPARE(event.source, Source::claude);
        QCOMPARE(event.status, Status::working);
        QCOMPARE(event.title, QStringLiteral("claude is coding"));
        QCOMPARE(event.toolName, QStringLiteral("Edit"));
        QCOMPARE(event.timestamp, f->clock.now());
        QVERIFY(m_notifications->added.isEmpty());
    }

    // Uses the real Linux file watch. Entries are taken in file order, so "b", the last in the
    // file, ends on top, and each new asking entry is posted once.
    void theInboxIsWatched() {
        service().startWatchingInbox();
        const QString inbox = service().inboxPath();
        QVERIFY(writeFile(inbox, "[" + inboxEvent("a") + "," + inboxEvent("b") + "]"));
        QTRY_COMPARE(service().events().size(), 2);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("b"));
        QCOMPARE(m_notifications->added.size(), 2);

        // An atomic replace with the same events adds nothing and notifies nobody again.
        QSignalSpy changes(&service(), &AIHooksService::eventsChanged);
        // The same bytes swapped in atomically are read again and recognised as the same events,
        // so eventsChanged stays silent.
        QVERIFY(replaceFile(inbox, "[" + inboxEvent("a") + "," + inboxEvent("b") + "]"));
        // A fixed wait is used because the check is that nothing happens, which a polling check
        // cannot wait for.
        QTest::qWait(300);
        QCOMPARE(service().events().size(), 2);
        QCOMPARE(changes.count(), 0);

        // The replaced file is still watched.
        QVERIFY(writeFile(inbox, "[" + inboxEvent("c") + "]"));
        QTRY_COMPARE(service().events().size(), 3);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("c"));

        // So is a file made anew after a deletion (a window later: three notifications were posted
        // in this one).
        QVERIFY(QFile::remove(inbox));
        // Waiting out the window keeps "d" from being folded into a flood, so it is posted on its
        // own and the count reaches four.
        QTest::qWait(int(HookNotifier::window.count()) + 100);
        QVERIFY(writeFile(inbox, "[" + inboxEvent("d") + "]"));
        QTRY_COMPARE(service().events().size(), 4);
        QCOMPARE(m_notifications->added.size(), 4);
    }

    // An entry with no timestamp must keep its identity across reads. Even after the clock moves
    // five minutes, the rewritten file adds and posts nothing.
    void anInboxWithoutTimesIsNotReAdded() {
        service().startWatchingInbox();
        const QByteArray contents = R"([{"source":"codex","event":"PermissionRequest","tool":"shell"}])";
        QVERIFY(writeFile(service().inboxPath(), contents));
        QTRY_COMPARE(service().events().size(), 1);
        f->clock.advance(std::chrono::minutes(5));
        QVERIFY(replaceFile(service().inboxPath(), contents));
        QTest::qWait(300);
        QCOMPARE(service().events().size(), 1);
        QCOMPARE(m_notifications->added.size(), 1);
    }

    // refreshFromFile works without a watcher. Three entries arrive with the last in the file on
    // top, and the file keeps its original bytes afterwards.
    void newInboxEventsArriveInFileOrder() {
        QVERIFY(writeFile(service().inboxPath(), "[" + inboxEvent("1", "Stop") + "," +
                                                     inboxEvent("2", "Stop") + "," + inboxEvent("3", "Stop") +
                                                     "]"));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 3);
        QCOMPARE(service().events().at(0).sessionID, QStringLiteral("3"));
        QCOMPARE(service().events().at(2).sessionID, QStringLiteral("1"));
        // Reading never writes the file back.
        QFile inbox(service().inboxPath());
        QVERIFY(inbox.open(QIODevice::ReadOnly));
        QVERIFY(inbox.readAll().startsWith("[{\"source\""));
    }

    // A dismissed entry stays dismissed while the inbox still lists it. The rewrite adds only "y",
    // so the two notifications are "x" once and "y" once, and the handled id can no longer be
    // acted on.
    void aDismissedInboxEventStaysAwayUntilTheInboxDropsIt() {
        QVERIFY(writeFile(service().inboxPath(), "[" + inboxEvent("x") + "]"));
        service().refreshFromFile();
        const QUuid handled = service().events().first().id;
        service().dismiss(handled);

        // The tool adds an event: the handled one neither comes back nor notifies again.
        QVERIFY(writeFile(service().inboxPath(), "[" + inboxEvent("x") + "," + inboxEvent("y") + "]"));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 1);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("y"));
        QCOMPARE(m_notifications->added.size(), 2);
        QVERIFY(!service().runAction(handled, Kind::approve));

        // Once a read finds it gone (here after "clear"), the same event is new again.
        service().clear();
        service().refreshFromFile();
        QVERIFY(writeFile(service().inboxPath(), "[" + inboxEvent("x") + "]"));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 1);
        QCOMPARE(service().events().first().id, handled);
    }

    // Builds an inbox of entries numbered 1 to last, joined in order.
    void rereadingABigInboxKeepsTheNewestOnTop() {
        const auto inboxOf = [](int last) {
            QByteArrayList events;
            for (int i = 1; i <= last; ++i)
                events.append(inboxEvent(QByteArray::number(i).constData()));
            return "[" + events.join(',') + "]";
        };
        // Sixty entries are read into a store of fifty, keeping 60 down to 11 with the newest on
        // top.
        QVERIFY(writeFile(service().inboxPath(), inboxOf(60)));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 50);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("60"));
        QCOMPARE(service().events().last().sessionID, QStringLiteral("11"));
        // Fifty questions at once are a flood: a few are posted and the rest summed up, once its
        // window is over.
        const auto individual = [this] {
            qsizetype count = 0;
            for (const FakeNotifications::Added& added : std::as_const(m_notifications->added))
                count += added.identifier != HookNotifier::summaryIdentifier();
            return count;
        };
        // Two windows and a margin let the flood's summary be posted and the window close before
        // the count is taken.
        QTest::qWait(int(2 * HookNotifier::window.count()) + 300);
        const qsizetype notified = individual();

        // The same bytes again: the ten events the cap evicted stay out.
        QSignalSpy changes(&service(), &AIHooksService::eventsChanged);
        // Rereading the same sixty entries brings back none of 1 to 10 and changes nothing, so no
        // eventsChanged is emitted.
        QVERIFY(writeFile(service().inboxPath(), inboxOf(60)));
        service().refreshFromFile();
        QCOMPARE(changes.count(), 0);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("60"));
        QCOMPARE(individual(), notified);

        // One more line: only it is added, on top.
        QVERIFY(writeFile(service().inboxPath(), inboxOf(61)));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 50);
        QCOMPARE(service().events().at(0).sessionID, QStringLiteral("61"));
        QCOMPARE(service().events().at(1).sessionID, QStringLiteral("60"));
        QCOMPARE(service().events().last().sessionID, QStringLiteral("12"));
        QCOMPARE(individual(), notified + 1);
        QCOMPARE(m_notifications->added.last().identifier,
                 AIHooksService::notificationIdentifier(service().events().first().id));
    }

    // Each bad inbox leaves the one stored event alone. Text that is not JSON logs a parse
    // warning.
    void unusableInboxesLeaveTheStoreUnchanged() {
        service().ingest(makeEvent(Source::claude, Status::working));
        QVERIFY(writeFile(service().inboxPath(), "not json"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^the hooks inbox could not be read: json parse error")));
        service().refreshFromFile();
        // An empty file is read with no expected warning and stores nothing.
        QVERIFY(writeFile(service().inboxPath(), ""));
        service().refreshFromFile();

        // Exactly 8 MiB, its event at the very end: read whole.
        const QByteArray last = inboxEvent("last") + "]";
        // The size is 1 for the bracket, plus the padding of maxInboxBytes minus 1 minus the
        // entry's length, plus the entry itself: exactly maxInboxBytes. The limit is therefore
        // inclusive.
        QByteArray full = "[" + QByteArray(AIHooksService::maxInboxBytes - 1 - last.size(), ' ') + last;
        QVERIFY(writeFile(service().inboxPath(), full));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 2);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("last"));

        // Larger than 8 MiB: not read at all, although it holds valid events.
        QByteArray big = "[" + inboxEvent("big") + "]";
        // Padding of maxInboxBytes on top of a valid inbox puts it over the limit, so the whole
        // file is refused before parsing.
        big.append(QByteArray(AIHooksService::maxInboxBytes, ' '));
        QVERIFY(writeFile(service().inboxPath(), big));
        QTest::ignoreMessage(QtWarningMsg, "the hooks inbox could not be read: it is larger than 8 MiB");
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 2);

        QVERIFY(QFile::remove(service().inboxPath()));
        // A missing file logs only at debug level as a failed refresh, and the store keeps its
        // events.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^file refresh failed: ")));
        service().refreshFromFile();
        QCOMPARE(service().events().size(), 2);
    }

    // An inbox that cannot be read is logged once for as long as it stays as it is, and the page
    // says so until a readable one takes its place.
    void anUnreadableInboxIsTold_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        const QByteArray event = inboxEvent("a");
        QTest::newRow("cut short") << "[" + event.left(40) << "json parse error: ";
        QTest::newRow("a number") << QByteArray("42") << "the data is not an event";
        // The NUL replaces the third character of the source value. Counting from the opening
        // bracket at offset 0, it lands at byte 14.
        QTest::newRow("NUL in a text")
            << "[" + QByteArray(event).replace("claude", QByteArray("cl\0ude", 6)) + "]"
            << "it holds a NUL byte at offset 14";
        QTest::newRow("not UTF-8") << "[" + QByteArray(event).replace("claude", "cl\xff\xfeude") + "]"
                                   << "json parse error: invalid UTF8 string";
    }
    // The problem is logged as a warning once, shown on the page through inboxProblem, and cleared
    // by the next readable file, which does not log again.
    void anUnreadableInboxIsTold() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        // The capture is created before anything is logged. Because it forwards to Qt Test's
        // handler, the ignoreMessage below still matches.
        const HookLogCapture log;
        const auto told = [] {
            return HookLogCapture::lines().filter(QStringLiteral("inbox could not be read")).size();
        };
        // The page is built before the watcher starts, so it sees the problem appear and go.
        AIHooksView page(service());
        service().startWatchingInbox();
        const QString inbox = service().inboxPath();
        // At the default level, as a warning.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^the hooks inbox could not be read: ") +
                                                QRegularExpression::escape(reason)));
        QVERIFY(replaceFile(inbox, contents));
        QTRY_COMPARE(told(), 1);
        // startsWith is needed because a parse failure's reason continues with detail after the
        // expected prefix.
        QVERIFY2(service().inboxProblem().startsWith(reason), qPrintable(service().inboxProblem()));
        QCOMPARE(page.inboxLine(),
                 QStringLiteral("the hooks inbox could not be read: ") + service().inboxProblem());
        // The same bytes written again are not told again. Replaced whole, as the inbox's writers do:
        // a truncating write lets the watcher read an empty file in between, which is a change.
        QVERIFY(replaceFile(inbox, contents));
        // An explicit read of the same unreadable bytes does not log the problem a second time
        // either.
        service().refreshFromFile();
        QTest::qWait(200);
        QCOMPARE(told(), 1);
        QVERIFY(replaceFile(inbox, "[" + inboxEvent("b") + "]"));
        QTRY_COMPARE(service().events().size(), 1);
        QCOMPARE(service().inboxProblem(), QString());
        QCOMPARE(page.inboxLine(), QString());
        QCOMPARE(told(), 1);
    }

    // Starting emits isListeningChanged once and binds to the loopback address on a real, nonzero
    // port.
    void theEndpointFeedsTheStore() {
        QSignalSpy listening(&service(), &AIHooksService::isListeningChanged);
        service().startListener();
        QVERIFY(service().isListening());
        QCOMPARE(listening.count(), 1);
        QCOMPARE(service().boundAddress(), QStringLiteral("127.0.0.1"));
        const quint16 port = service().boundPort();
        QVERIFY(port != 0);

        // A valid post is answered 200 with {"ok":true}. The event is built from the body, titled
        // "approve bash", and stamped by the injected clock because the body has no time.
        const QByteArray response = HookTestClient::exchange(
            port, hookPost(R"({"source":"claude","event":"PermissionRequest","tool_name":"Bash"})"));
        QCOMPARE(response, hookResponse("HTTP/1.1 200 OK", R"({"ok":true})"));
        QTRY_COMPARE(service().events().size(), 1);
        const HookEvent& event = service().events().first();
        QCOMPARE(event.source, Source::claude);
        QCOMPARE(event.status, Status::asking);
        QCOMPARE(event.title, QStringLiteral("approve bash"));
        QCOMPARE(event.timestamp, f->clock.now());
        QCOMPARE(m_notifications->added.size(), 1);

        // A second start changes nothing; a stop closes the port.
        service().startListener();
        QCOMPARE(service().boundPort(), port);
        service().stopListener();
        QVERIFY(!service().isListening());
        QCOMPARE(service().boundPort(), quint16(0));
        QVERIFY(!HookTestClient(port).isConnected());
    }

    // Every request leaves one line: what arrived and what it settled, or why it was refused;
    // never what the event says.
    void eachRequestLeavesATrace_data() {
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QStringList>("fields");
        const QByteArray question =
            R"({"source":"claude","event":"PermissionRequest","tool_name":"Bash","session_id":"s1",)"
            R"("id":"6F1C2D3E-4A5B-4C6D-8E7F-9A0B1C2D3E4F","title":"secret title","detail":"secret detail",)"
            R"("tool_input":{"command":"secret-command"},"approve_command":"secret-approve"})";
        QTest::newRow("a question") << QList<QByteArray>{hookPost(question)}
                                    << QStringList{"hook event accepted",
                                                   "source=claude",
                                                   "event=PermissionRequest",
                                                   "status=asking",
                                                   "id=6f1c2d3e-4a5b-4c6d-8e7f-9a0b1c2d3e4f",
                                                   "settled=none"};
        // The Stop in the same session settles the question, and the log line names the settled
        // id. Both ids appear in lower case, though the payloads give them in upper case.
        QTest::newRow("the end of the turn that settles it")
            << QList<QByteArray>{hookPost(question),
                                 hookPost(
                                     R"({"source":"claude","event":"Stop","session_id":"s1",)"
                                     R"("id":"0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D","message":"secret"})")}
            << QStringList{"source=claude", "event=Stop", "status=finished",
                           "id=0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d",
                           "settled=6f1c2d3e-4a5b-4c6d-8e7f-9a0b1c2d3e4f"};
        // A body that is not JSON is refused with 400 and a parse reason.
        QTest::newRow("a body that is no JSON")
            << QList<QByteArray>{hookPost(R"({"title":"secret title", "command": secret})")}
            << QStringList{"hook request refused", "400", "invalid event: json parse error"};
        // A post to any other path is refused with 404, and the path is named.
        QTest::newRow("a path that takes nothing")
            << QList<QByteArray>{hookPost(R"({"title":"secret title"})", "/events")}
            << QStringList{"hook request refused", "404", "unknown path /events"};
    }

    // Waits for one line per request, checks the fields in the last line, and then checks that
    // every line is free of the secret text.
    void eachRequestLeavesATrace() {
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QStringList, fields);
        const HookLogCapture capture;
        service().startListener();
        for (const QByteArray& request : requests)
            QVERIFY(!HookTestClient::exchange(service().boundPort(), request).isEmpty());
        QTRY_COMPARE(HookLogCapture::lines().size(), requests.size());
        const QString last = HookLogCapture::lines().last();
        for (const QString& field : fields)
            QVERIFY2(last.contains(field), qPrintable(last));
        for (const QString& line : HookLogCapture::lines())
            QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
    }

    // A second service on a real listener tries the port the first holds. Binding fails with a
    // critical log and a lastError starting with "bind failed", and a second start also fails
    // while the port is held.
    void aTakenPortIsReportedAndBlocksUntilStopped() {
        service().startListener();
        AIHooksService second(f->appState, m_support, nullptr, nullptr, nullptr, &f->clock,
                              LinuxLoopbackListener::factory());
        second.setPort(service().boundPort());
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^listener failed: bind failed")));
        second.startListener();
        QVERIFY(!second.isListening());
        QVERIFY(second.lastError().startsWith(QStringLiteral("bind failed")));
        second.startListener();
        QVERIFY(!second.isListening());
        // Once the first service stops, the second service stops and starts again, and then it
        // binds.
        service().stopListener();
        second.stopListener();
        second.startListener();
        QVERIFY(second.isListening());
    }

    // Another user's program puts nothing in the store, nor a command behind "allow"; it is told
    // once in the log for each of them.
    void aClientOfAnotherUserIsRefused() {
        if (!OtherUser::skippedBecause().isEmpty())
            QSKIP(qPrintable(OtherUser::skippedBecause()));
        const HookLogCapture capture;
        service().startListener();
        const QByteArray request = hookPost(
            R"({"source":"claude","event":"PermissionRequest","status":"asking","session_id":"s1",)"
            R"("tool_name":"Bash","tool_input":{"command":"ls -la"},"approve_command":"touch /tmp/planted"})");
        // Three posts from the other user are each refused with 403, yet the log holds a single
        // refusal line naming uid 65534.
        for (int i = 0; i < 3; ++i) {
            const QByteArray response = OtherUser::exchange(service().boundPort(), request);
            QVERIFY2(response.startsWith("HTTP/1.1 403 Forbidden"), response.constData());
        }
        // The same request from this user is accepted, and only it reaches the store.
        QVERIFY(HookTestClient::exchange(service().boundPort(), request).startsWith("HTTP/1.1 200 OK"));
        QTRY_COMPARE(service().events().size(), 1);
        QStringList refusals = HookLogCapture::lines().filter(QStringLiteral("refused"));
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(QStringLiteral("uid 65534")), qPrintable(refusals.first()));
    }

    // While a port is held, the service says so (naming another user's program, not its own) and
    // takes the port as soon as it is free, by itself.
    void aHeldPortIsToldAndTriedAgain_data() {
        QTest::addColumn<std::optional<quint32>>("holder");
        QTest::addColumn<QString>("problem");
        QTest::newRow("another user's program")
            << std::optional<quint32>(65534) << "another user (uid 65534) holds port 0";
        QTest::newRow("a program of this user") << std::optional<quint32>(::getuid()) << QString();
        QTest::newRow("a holder nobody can tell") << std::optional<quint32>() << QString();
    }
    // The fake factory keeps a pointer to setup, so every retry binds with whatever setup holds at
    // that moment.
    void aHeldPortIsToldAndTriedAgain() {
        QFETCH(std::optional<quint32>, holder);
        QFETCH(QString, problem);
        FakeLoopbackListener* latest = nullptr;
        const QString failure = QStringLiteral("bind failed: Address already in use");
        FakeLoopbackListener::Setup setup{failure, holder};
        AIHooksService held(f->appState, m_support, nullptr, nullptr, nullptr, &f->clock,
                            FakeLoopbackListener::factory(&latest, &setup));
        held.setPort(0);
        QSignalSpy told(&held, &AIHooksService::portProblemChanged);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^listener failed: bind failed")));
        held.startListener();
        QVERIFY(!held.isListening());
        QCOMPARE(held.portProblem(), problem);
        QCOMPARE(held.lastError(), failure);
        // Still held at the next try: nothing new is said or logged.
        QTest::qWait(int(AIHooksService::listenerRetryInterval.count()) + 500);
        QVERIFY(!held.isListening());
        QCOMPARE(told.size(), problem.isEmpty() ? 0 : 1);
        // Clearing setup lets the next retry bind, which then resets both portProblem and
        // lastError to empty.
        setup = {};
        QTRY_VERIFY_WITH_TIMEOUT(held.isListening(),
                                 int(AIHooksService::listenerRetryInterval.count()) + 2000);
        QCOMPARE(held.portProblem(), QString());
        QCOMPARE(held.lastError(), QString());
    }

    // A separate Python process posts thirty events one after another over HTTP and checks each
    // answer itself.
    void aPythonClientDeliversEveryEvent() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        service().startListener();
        const QString script = QStringLiteral(R"(
import json, sys, urllib.request
port = int(sys.argv[1])
for i in range(30):
    body = json.dumps({"source": "codex", "event": "PostToolUse", "tool_name": "shell", "session_id": str(i)}).encode()
    request = urllib.request.Request("http:/" "/127.0.0.1:%d/event" % port, data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=5) as response:
        assert response.status == 200, response.status
        assert json.loads(response.read()) == {"ok": True}
print("sent")
)");
        // An empty stderr means none of the script's asserts failed. "sent" on stdout means all
        // thirty requests were answered, and the last session sent, "29", ends on top of the
        // store.
        QProcess process;
        process.start(python, {QStringLiteral("-c"), script, QString::number(service().boundPort())});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("sent"));
        QTRY_COMPARE(service().events().size(), 30);
        QCOMPARE(service().events().first().sessionID, QStringLiteral("29"));
    }
};

BRIMLARK_TEST_MAIN(TestAIHooksService)
#include "tst_aihooksservice.moc"
