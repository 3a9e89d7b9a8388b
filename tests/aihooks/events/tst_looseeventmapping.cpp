/*
 * Checks how LooseEventMapping turns any JSON object into a HookEvent, and how HookInputPreview
 * reads the result. Values come from alias keys taken in order, plain values are coerced into
 * text, and source and status are inferred from keys, event names and folders. Titles, details,
 * timestamps and actions are derived, and the id is kept when it is a UUID or else built from a
 * hash. Every mapping runs at one fixed now, which becomes the timestamp whenever no usable time
 * is given. Recorded payloads with the bridge's added members show how today's tools read on a
 * row, in the pill and in a notification.
 */
#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "Brimlark/aihooks/events/LooseEventMapping.h"
#include "tests/support/TestMain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

using Source = HookEvent::Source;
using Status = HookEvent::Status;

// Every mapping gets this as its now; the timestamp rows compare against it for fallbacks.
const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());

// A parse error in test JSON aborts the whole run through qFatal, so a typo cannot quietly map as
// an empty object.
QJsonObject object(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json.constData());
    return document.object();
}

// Maps through the full dictionary path with the fixed now.
HookEvent map(const QByteArray& json) {
    return LooseEventMapping::eventFromDictionary(object(json), now);
}

// A null C string becomes nullopt; any other string becomes its UTF-8 text.
std::optional<QString> text(const char* value) {
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

class TestLooseEventMapping : public QObject {
    Q_OBJECT
private slots:
    // With no keys at all, the defaults hold: source other, status working, title "hook event", no
    // detail, the fixed now as timestamp, a non-null id and no actions.
    void anEmptyObject() {
        const HookEvent event = map("{}");
        QCOMPARE(event.source, Source::other);
        QCOMPARE(event.status, Status::working);
        QCOMPARE(event.title, QStringLiteral("hook event"));
        QVERIFY(!event.detail);
        QCOMPARE(event.timestamp, now);
        QVERIFY(!event.id.isNull());
        QVERIFY(!event.hasActions());
    }

    // The title is the lower-cased tool name plus " running". The detail joins the event name and
    // the last folder of cwd with a bullet: "/home/me/src/app" gives "app".
    void theBridgePayload() {
        const HookEvent event = map(R"({"source":"claude","event":"PreToolUse","tool_name":"Bash",
                                       "status":"working","cwd":"/home/me/src/app"})");
        QCOMPARE(event.source, Source::claude);
        QCOMPARE(event.status, Status::working);
        QCOMPARE(event.title, QStringLiteral("bash running"));
        QCOMPARE(event.detail, QStringLiteral("PreToolUse \u2022 app"));
        QCOMPARE(event.toolName, QStringLiteral("Bash"));
        QCOMPARE(event.rawStatus, QStringLiteral("working"));
    }

    // stringValue trims strings and treats all-space text as absent. It prints numbers plainly,
    // maps booleans to "1" and "0", and treats null, arrays and objects as absent.
    void usableTexts_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("present");
        QTest::newRow("trimmed") << QByteArray(R"({"v":"  a b \n"})") << "a b" << true;
        QTest::newRow("only spaces") << QByteArray(R"({"v":"   "})") << "" << false;
        QTest::newRow("whole number") << QByteArray(R"({"v":42})") << "42" << true;
        QTest::newRow("fraction") << QByteArray(R"({"v":1.5})") << "1.5" << true;
        QTest::newRow("true") << QByteArray(R"({"v":true})") << "1" << true;
        QTest::newRow("false") << QByteArray(R"({"v":false})") << "0" << true;
        QTest::newRow("zero") << QByteArray(R"({"v":0})") << "0" << true;
        QTest::newRow("null") << QByteArray(R"({"v":null})") << "" << false;
        QTest::newRow("array") << QByteArray(R"({"v":[1]})") << "" << false;
        QTest::newRow("object") << QByteArray(R"({"v":{}})") << "" << false;
    }

    void usableTexts() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QFETCH(bool, present);
        const std::optional<QString> value =
            LooseEventMapping::stringValue(object(json).value(QStringLiteral("v")));
        QCOMPARE(value.has_value(), present);
        if (present)
            QCOMPARE(*value, expected);
    }

    // The first present key decides even when it is null. "event": null hides "hook_event", so
    // eventName stays empty, and the bare mapping keeps the default status and title. The other
    // members show camelCase and alias keys being read.
    void aliasesTakeTheFirstPresentKey() {
        const HookEvent event = map(R"({"event":null,"hook_event":"Stop","tool_name":"Edit","toolUseId":"u1",
                                       "sessionId":"s1","workdir":"/x/y","description":"hello",
                                       "notificationType":"idle_prompt","client":"my client"})");
        QVERIFY(!event.eventName);
        QCOMPARE(event.toolName, QStringLiteral("Edit"));
        QCOMPARE(event.toolUseID, QStringLiteral("u1"));
        QCOMPARE(event.sessionID, QStringLiteral("s1"));
        QCOMPARE(event.cwd, QStringLiteral("/x/y"));
        QCOMPARE(event.message, QStringLiteral("hello"));
        QCOMPARE(event.notificationType, QStringLiteral("idle_prompt"));
        QCOMPARE(event.appName, QStringLiteral("my client"));

        const HookEvent bare = map(R"({"event":null,"hook_event":"Stop"})");
        QCOMPARE(bare.status, Status::working);
        QCOMPARE(bare.title, QStringLiteral("hook event"));
    }

    // Source inference is case-insensitive and reads source-like keys, the title, cwd and the
    // event name.
    void sources_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Source>("expected");
        QTest::newRow("openai in capitals") << QByteArray(R"({"source":"OpenAI"})") << Source::codex;
        QTest::newRow("chatgpt client") << QByteArray(R"({"client":"ChatGPT desktop"})") << Source::codex;
        QTest::newRow("title mentions claude")
            << QByteArray(R"({"source":"tool","title":"Claude wants"})") << Source::claude;
        // An unusable first key is skipped here and the next alias is read, unlike the event key
        // in the alias test.
        QTest::newRow("unusable first key skipped")
            << QByteArray(R"({"source":"  ","agent":"codex"})") << Source::codex;
        // When one text names both tools, the claude check comes first.
        QTest::newRow("claude before codex in one text")
            << QByteArray(R"({"source":"codex and claude"})") << Source::claude;
        QTest::newRow("codex folder") << QByteArray(R"({"cwd":"/home/me/.codex/x"})") << Source::codex;
        QTest::newRow("claude folder") << QByteArray(R"({"cwd":"/home/me/.claude"})") << Source::claude;
        // workdir feeds cwd in the alias test but plays no part in source inference.
        QTest::newRow("workdir is not read")
            << QByteArray(R"({"workdir":"/home/me/.codex"})") << Source::other;
        QTest::newRow("claude-only event") << QByteArray(R"({"event":"PreCompact"})") << Source::claude;
        // Only the "event" key's name is read for a tool-only event; "hook_event" alone gives
        // other.
        QTest::newRow("hook_event is not read")
            << QByteArray(R"({"hook_event":"PreCompact"})") << Source::other;
        QTest::newRow("nothing") << QByteArray(R"({"event":"Stop"})") << Source::other;
    }

    void sources() {
        QFETCH(QByteArray, json);
        QFETCH(Source, expected);
        QCOMPARE(LooseEventMapping::inferSource(object(json)), expected);
    }

    // A recognised raw status wins after trimming and lower-casing. Otherwise the event name
    // decides, first by exact names and then by substrings.
    void statuses_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("event");
        QTest::addColumn<Status>("expected");
        const QString none;
        QTest::newRow("raw trimmed and lower-cased") << " Waiting_For_Approval " << none << Status::asking;
        QTest::newRow("raw idle") << "idle" << none << Status::idle;
        QTest::newRow("raw open") << "open" << none << Status::working;
        QTest::newRow("raw succeeded") << "SUCCEEDED" << none << Status::finished;
        QTest::newRow("raw denied") << "denied" << none << Status::error;
        // The unknown raw "banana" falls through, so "PostToolUse" decides: finished.
        QTest::newRow("unknown raw, event decides") << "banana"
                                                    << "PostToolUse" << Status::finished;
        // Exact event names match case-insensitively here, though the title's exact match is
        // case-sensitive (see "lower-case name is not exact").
        QTest::newRow("permissionrequest") << none << "permissionrequest" << Status::asking;
        QTest::newRow("PostToolUseFailure") << none << "PostToolUseFailure" << Status::error;
        QTest::newRow("StopFailure") << none << "StopFailure" << Status::error;
        QTest::newRow("UserPromptSubmit") << none << "UserPromptSubmit" << Status::working;
        QTest::newRow("SubagentStop") << none << "SubagentStop" << Status::finished;
        // Substring rows: "BuildFailed" contains fail, giving error; "TaskAsked" contains ask,
        // giving asking.
        QTest::newRow("contains fail") << none << "BuildFailed" << Status::error;
        QTest::newRow("contains ask") << none << "TaskAsked" << Status::asking;
        QTest::newRow("contains complete") << none << "BuildCompleted" << Status::finished;
        QTest::newRow("contains start") << none << "RunStarted" << Status::working;
        // A name with no known word and no ToolUse stays working.
        QTest::newRow("no tooluse") << none << "Whatever" << Status::working;
        // A name with ToolUse counts as finished after Post and as working otherwise, as in
        // "XToolUseY".
        QTest::newRow("post tooluse") << none << "PostToolUseBatch" << Status::finished;
        QTest::newRow("pre tooluse") << none << "XToolUseY" << Status::working;
        QTest::newRow("nothing") << none << none << Status::working;
    }

    void statuses() {
        QFETCH(QString, raw);
        QFETCH(QString, event);
        QFETCH(Status, expected);
        // A null QString stands for an absent key, so the inference sees nullopt rather than empty
        // text.
        const auto optional = [](const QString& s) {
            return s.isNull() ? std::nullopt : std::optional<QString>(s);
        };
        QCOMPARE(LooseEventMapping::inferStatus(optional(raw), optional(event)), expected);
    }

    // An own title, trimmed, wins. Otherwise the title comes from the event, the tool name and the
    // status, mostly lower-cased.
    void titles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own title") << QByteArray(R"({"title":"  Mine ","event":"Stop"})") << "Mine";
        QTest::newRow("approve tool")
            << QByteArray(R"({"event":"PermissionRequest","tool_name":"Bash"})") << "approve bash";
        QTest::newRow("approval needed")
            << QByteArray(R"({"event":"PermissionRequest"})") << "approval needed";
        // The lower-case name still infers asking but misses the exact title rule, so it falls
        // back to the generic asking title.
        QTest::newRow("lower-case name is not exact")
            << QByteArray(R"({"event":"permissionrequest"})") << "waiting for input";
        QTest::newRow("asking with a tool")
            << QByteArray(R"({"status":"asking","tool":"Edit"})") << "edit needs attention";
        QTest::newRow("idle without name") << QByteArray(R"({"status":"idle"})") << "idle";
        QTest::newRow("idle with name") << QByteArray(R"({"status":"idle","event":"Waiting"})") << "waiting";
        QTest::newRow("codex session started")
            << QByteArray(R"({"event":"SessionStart","cwd":"/u/.codex/s"})") << "codex session started";
        // Without a codex source or cwd, the session titles use the other tool's wording.
        QTest::newRow("other session started")
            << QByteArray(R"({"event":"SessionStart"})") << "claude session started";
        QTest::newRow("notification") << QByteArray(R"({"event":"Notification"})") << "notification";
        // A working event without a special title uses its lower-cased name.
        QTest::newRow("working event") << QByteArray(R"({"event":"SubagentStart"})") << "subagentstart";
        QTest::newRow("finished tool")
            << QByteArray(R"({"event":"PostToolUse","tool":"Read"})") << "read complete";
        QTest::newRow("finished without name") << QByteArray(R"({"status":"done"})") << "finished";
        QTest::newRow("codex session ended")
            << QByteArray(R"({"event":"SessionEnd","source":"codex"})") << "codex session ended";
        QTest::newRow("session ended") << QByteArray(R"({"event":"SessionEnd"})") << "claude session ended";
        QTest::newRow("finished event") << QByteArray(R"({"event":"Stop"})") << "stop";
        QTest::newRow("permission denied")
            << QByteArray(R"({"event":"PermissionDenied","tool":"X"})") << "permission denied";
        QTest::newRow("tool failed") << QByteArray(R"({"event":"PostToolUseFailure","tool":"Bash"})")
                                     << "bash failed";
        // A failed raw status with no event name gives the generic "hook error".
        QTest::newRow("hook error") << QByteArray(R"({"status":"failed"})") << "hook error";
        QTest::newRow("failed turn") << QByteArray(R"({"event":"StopFailure"})") << "turn failed";
        QTest::newRow("error event") << QByteArray(R"({"event":"BuildFailure"})") << "buildfailure";
    }

    void titles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(map(json).title, expected);
    }

    // The detail chain is the own detail, then the message, then event, notification type and last
    // folder joined by bullets.
    void details_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own detail") << QByteArray(R"({"detail":"d","message":"m"})") << "d";
        QTest::newRow("message") << QByteArray(R"({"message":"m","event":"Stop"})") << "m";
        // A message equal to the title is skipped. The trailing slash in "/a/b/" is ignored, so
        // the folder is "b".
        QTest::newRow("message equal to title")
            << QByteArray(
                   R"({"title":"same","message":"same","event":"Notification","notification_type":"idle",
                            "cwd":"/a/b/"})")
            << "Notification \u2022 idle \u2022 b";
        // A root cwd has no last folder and stays "/"; with nothing usable, there is no detail.
        QTest::newRow("root folder") << QByteArray(R"({"cwd":"/"})") << "/";
        QTest::newRow("nothing") << QByteArray(R"({"status":"working"})") << "";
    }

    void details() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(map(json).detail.value_or(QString()), expected);
    }

    // What the tools send today, as the bridge posts it: how each reads on a row, in the pill and
    // in a notification.
    void eventsOfTodaysTools_data() {
        QTest::addColumn<QString>("payload");   // tool/file under payloads/
        QTest::addColumn<QByteArray>("bridge"); // members the bridge adds, as a JSON object
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // These members are merged over the payload, as the bridge would add them.
        const QByteArray claude = R"({"client":"claude","status":"asking"})";
        QTest::newRow("a question to the user says the question")
            << "claude/PermissionRequest-AskUserQuestion" << claude << Status::asking
            << "claude asks: Which colour should the button be?"
            << "PermissionRequest \u2022 app";
        // "attended": false turns an asking request into an error refusal, because no terminal can
        // answer it.
        QTest::newRow("a request nobody can answer is a refusal")
            << "claude/PermissionRequest-refused"
            << QByteArray(R"({"client":"claude","status":"asking","attended":false})") << Status::error
            << "bash refused: no terminal to ask in"
            << "PermissionRequest \u2022 app";
        QTest::newRow("a failed turn says its error")
            << "claude/StopFailure" << QByteArray(R"({"client":"claude","status":"error"})") << Status::error
            << "turn failed"
            << "API Error: 400 mock refuses this request";
        QTest::newRow("a request refused in the terminal")
            << "claude/Interrupt-permission_denied"
            << QByteArray(R"({"client":"claude","status":"finished"})") << Status::finished
            << "request refused"
            << "Interrupt \u2022 app";
        QTest::newRow("codex's Esc") << "codex/Interrupt"
                                     << QByteArray(R"({"source":"codex","status":"finished"})")
                                     << Status::finished << "interrupted"
                                     << "Interrupt \u2022 app";
        // The elicitation ends asking although the bridge reported working.
        QTest::newRow("an MCP server asks")
            << "claude/Elicitation" << QByteArray(R"({"client":"claude","status":"working"})")
            << Status::asking << "tickets asks for input"
            << "Which project?";
        QTest::newRow("an MCP server's dialog") << "claude/Notification-elicitation_dialog"
                                                << QByteArray(R"({"client":"claude","status":"working"})")
                                                << Status::asking << "waiting for input"
                                                << "Claude Code needs your input";
        QTest::newRow("waiting for the next prompt")
            << "claude/Notification-idle_prompt" << QByteArray(R"({"client":"claude","status":"working"})")
            << Status::asking << "claude is waiting for you"
            << "Claude is waiting for your input";
    }
    void eventsOfTodaysTools() {
        QFETCH(QString, payload);
        QFETCH(QByteArray, bridge);
        QFETCH(Status, status);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // An empty payload column leaves json empty, so only the bridge members are mapped.
        QJsonObject json;
        if (!payload.isEmpty()) {
            QFile file(QStringLiteral(BRIMLARK_HOOK_PAYLOADS "/") + payload + QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            json = object(file.readAll());
            // The mapping reads the event name from "event", so hook_event_name is copied there.
            json.insert(QStringLiteral("event"), json.value(QStringLiteral("hook_event_name")));
        }
        const QJsonObject added = object(bridge);
        // Bridge members overwrite same-named payload keys.
        for (auto it = added.begin(); it != added.end(); ++it)
            json.insert(it.key(), it.value());
        const HookEvent event = LooseEventMapping::eventFromDictionary(json, now);
        QCOMPARE(event.status, status);
        QCOMPARE(event.title.value_or(QString()), title);
        QCOMPARE(event.detail.value_or(QString()), detail);
        // The expected source follows the payload's folder.
        QCOMPARE(event.source, payload.startsWith(QLatin1String("codex")) ? Source::codex : Source::claude);
    }

    // The notification and the pill say the question in the title; the input line names the
    // choices, not the input's JSON.
    void aQuestionShowsItsChoices() {
        // For a question, the preview joins the option labels with " / ". When there are no
        // options, it falls back to the question text.
        QFile file(QStringLiteral(BRIMLARK_HOOK_PAYLOADS "/claude/PermissionRequest-AskUserQuestion.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject json = object(file.readAll());
        json.insert(QStringLiteral("event"), QStringLiteral("PermissionRequest"));
        const HookEvent event = LooseEventMapping::eventFromDictionary(json, now);
        QCOMPARE(HookInputPreview::of(event).value_or(QString()), QStringLiteral("Red / Blue"));
        json.insert(QStringLiteral("tool_input"),
                    object(R"({"questions":[{"question":"Go on?","header":"Go","options":[]}]})"));
        QCOMPARE(HookInputPreview::of(LooseEventMapping::eventFromDictionary(json, now)).value_or(QString()),
                 QStringLiteral("Go on?"));
    }

    // Accepted forms are epoch seconds, milliseconds, numeric strings, exponent strings and ISO
    // text with offset and fraction, and surrounding spaces are trimmed. Zero, negative,
    // non-numeric, NaN and out-of-range values fall back to now.
    void datesOfEveryForm() {
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        QCOMPARE(map(R"({"timestamp":1700000000})").timestamp, instant);
        // The same instant written with three more digits is read as milliseconds.
        QCOMPARE(map(R"({"timestamp":1700000000000})").timestamp, instant);
        QCOMPARE(map(R"({"timestamp":"1700000000"})").timestamp, instant);
        QCOMPARE(map(R"({"created_at":"1.7e9"})").timestamp, instant);
        QCOMPARE(map(R"({"time":"2023-11-14T22:13:20Z"})").timestamp, instant);
        QCOMPARE(map(R"({"timestamp":"2023-11-14T22:13:20.250+00:00"})").timestamp, instant.addMSecs(250));
        QCOMPARE(map(R"({"timestamp":0})").timestamp, now);
        QCOMPARE(map(R"({"timestamp":-5})").timestamp, now);
        QCOMPARE(map(R"({"timestamp":"soon"})").timestamp, now);
        QCOMPARE(map(R"({"timestamp":"nan"})").timestamp, now);
        QCOMPARE(map(R"({"timestamp":1e300})").timestamp, now);
        QCOMPARE(map(R"({"timestamp":" 1700000000 "})").timestamp, instant);
        // The first present key decides, even when it holds nothing usable.
        QCOMPARE(map(R"({"timestamp":null,"time":1700000000})").timestamp, now);
    }

    // An id that parses as a UUID is kept, whatever its letter case. Any other id gives a derived
    // id that repeats for the same fields.
    void anUuidIdIsKeptAnyOtherIsDerived() {
        QCOMPARE(map(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})").id,
                 QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
        const HookEvent derived = map(R"({"id":"abc","timestamp":1700000000})");
        QVERIFY(derived.id != QUuid::fromString(QStringLiteral("abc")));
        QCOMPARE(map(R"({"id":"abc","timestamp":1700000000})").id, derived.id);
    }

    // The id is the first 16 bytes of SHA-256 over the fields joined by '|', read as RFC 4122
    // bytes.
    void theDerivedIdIsTheHashOfTheFields() {
        const HookEvent event = map(R"({"source":"claude","status":"asking","event":"PermissionRequest",
                                       "tool_use_id":"t","session_id":"s","message":"m","timestamp":1700000000.5})");
        // In order: source, raw status, event, tool use id, session id, title, detail (here the
        // message), seconds text, message.
        const QByteArray text = "claude|asking|PermissionRequest|t|s|approval needed|m|1700000000.5|m";
        const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
        QCOMPARE(event.id, QUuid::fromRfc4122(QByteArrayView(digest).first(16)));
        // secondsText always carries a fraction digit, so whole seconds end in ".0".
        QCOMPARE(LooseEventMapping::secondsText(QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc())),
                 QStringLiteral("1700000000.0"));
    }

    // Without a time key the seconds field is empty, so the id ignores now while the timestamp
    // still follows it.
    void anObjectWithoutTimeKeepsItsIdAcrossMappings() {
        const QJsonObject json = object(R"({"source":"codex","event":"PermissionRequest","tool":"shell"})");
        const HookEvent first = LooseEventMapping::eventFromDictionary(json, now);
        const HookEvent later = LooseEventMapping::eventFromDictionary(json, now.addSecs(60));
        QCOMPARE(first.id, later.id);
        QCOMPARE(later.timestamp, now.addSecs(60));
        // Here the title comes from the tool name and the detail is the bare event name.
        const QByteArray digest = QCryptographicHash::hash(
            "codex||PermissionRequest|||approve shell|PermissionRequest||", QCryptographicHash::Sha256);
        QCOMPARE(first.id, QUuid::fromRfc4122(QByteArrayView(digest).first(16)));
    }

    // A fraction given in microseconds is cut to milliseconds (123456 µs gives 123 ms), and the id
    // still repeats across different nows.
    void fractionalBridgeTimesGiveStableIds() {
        const QByteArray json =
            R"({"source":"claude","event":"Stop","timestamp":"2025-01-31T09:30:00.123456+00:00"})";
        const HookEvent a = LooseEventMapping::eventFromDictionary(object(json), now);
        const HookEvent b = LooseEventMapping::eventFromDictionary(object(json), now.addDays(1));
        QCOMPARE(a.id, b.id);
        QCOMPARE(a.timestamp, QDateTime(QDate(2025, 1, 31), QTime(9, 30, 0, 123), QTimeZone::utc()));
    }

    // The all-space approve_command is skipped and allowCommand is used. The approve title
    // defaults to "approve", deny_label names the deny, and deny_url gives a url with no command.
    void flatActions() {
        const HookEvent event =
            map(R"({"approve_command":"   ","allowCommand":"yes | true","deny_label":"Nope",
                                       "deny_url":"https:\/\/example.com/deny"})");
        QVERIFY(event.approveAction);
        QCOMPARE(event.approveAction->kind, HookEvent::Action::Kind::approve);
        QCOMPARE(event.approveAction->title, QStringLiteral("approve"));
        QCOMPARE(event.approveAction->command, QStringLiteral("yes | true"));
        QVERIFY(event.denyAction);
        QCOMPARE(event.denyAction->title, QStringLiteral("Nope"));
        QCOMPARE(event.denyAction->url, QUrl(QStringLiteral("https://example.com/deny")));
        QVERIFY(!event.denyAction->command);
    }

    // The nested "deny" wins over "reject"; a non-object "approve" is skipped in favour of
    // "allow". The flat approve_title supplies the title.
    void nestedActions() {
        const HookEvent event = map(R"({"actions":{"deny":{"cmd":"kill 1","label":"Stop it"},
                                       "reject":{"command":"x"},"approve":"not an object",
                                       "allow":{"href":"https:\/\/example.com/ok"}},"approve_title":"Go"})");
        QCOMPARE(event.denyAction->command, QStringLiteral("kill 1"));
        QCOMPARE(event.denyAction->title, QStringLiteral("Stop it"));
        QCOMPARE(event.approveAction->url, QUrl(QStringLiteral("https://example.com/ok")));
        QCOMPARE(event.approveAction->title, QStringLiteral("Go"));
    }

    // Once a flat url is found, the nested command is not merged in.
    void aFlatUrlWinsOverActions() {
        const HookEvent event = map(R"({"deny_url":"https:\/\/a.example","actions":{"deny":{"cmd":"x"}}})");
        QCOMPARE(event.denyAction->url, QUrl(QStringLiteral("https://a.example")));
        QVERIFY(!event.denyAction->command);
    }

    void anUnparsableUrlMovesOn() {
        const HookEvent event = map(R"({"approve_url":"http:\/\/bad host","approveURL":"relative/path"})");
        QCOMPARE(event.approveAction->url, QUrl(QStringLiteral("relative/path")));
        QVERIFY(!map(R"({"actions":{"approve":{"label":"only a label"}}})").approveAction);
    }

    // A number counts as usable text, so the command becomes "7".
    void numbersAreUsableTextsForCommands() {
        const HookEvent event = map(R"({"deny_command":7})");
        QCOMPARE(event.denyAction->command, QStringLiteral("7"));
        QVERIFY(text(nullptr) == std::nullopt);
    }
};

// Expands to the test runner's main for this class.
BRIMLARK_TEST_MAIN(TestLooseEventMapping)
#include "tst_looseeventmapping.moc"
