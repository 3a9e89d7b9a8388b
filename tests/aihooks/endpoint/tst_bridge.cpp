/*
 * Tests the hook bridge script by running it under python3 as a child process and checking what it
 * posts over loopback HTTP; initTestCase writes the script once with AIHookInstaller. Each test
 * starts its own listener. The real AIHooksService endpoint is used to check the stored HookEvent,
 * and a CaptureServer records raw requests to check the posted body, its size and its members. The
 * bridge helper sets arguments and environment and feeds standard input. It also spins a local
 * event loop so the in-process listener can answer while the child runs. Only m_dir and m_script
 * are shared between tests.
 */
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/events/HookEventDecoder.h"
#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "Brimlark/aihooks/install/AIHookInstaller.h"
#include "platform/linux/kernel/LinuxLoopbackListener.h"
#include "tests/support/OtherUser.h"
#include "tests/support/StateFixture.h"
#include "tests/support/TestMain.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

using Source = HookEvent::Source;
using Status = HookEvent::Status;
// QTest::addColumn and QFETCH need these enum types registered as metatypes before rows can carry
// Source and Status values.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Status)

namespace {

// Keeps what the bridge posts, raw, on an ephemeral loopback port; closing ends each request. A
// whole request is answered, as the endpoint does: the bridge waits for the answer.
struct CaptureServer {
    // Listening on port 0 lets the system pick a free loopback port, which tests read through
    // server.serverPort().
    CaptureServer() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // The loop drains every pending connection, since one newConnection signal can stand
            // for several. Each connection gets its slot in requests before any data arrives, so
            // the index is the order of acceptance and the first bridge request is requests[0].
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                requests.append(QByteArray());
                const qsizetype index = requests.size() - 1;
                // Bytes arrive in chunks: each readyRead appends to the connection's own slot, and
                // the answer goes out only once whole() sees the full body. Using the socket as
                // context ties the slot's lifetime to the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
                    requests[index] += socket->readAll();
                    if (whole(index)) {
                        // A fixed empty 200 with Connection: close, sent only after the full body,
                        // so the bridge is never answered while it is still writing.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                    }
                });
                // Frees each socket once it is closed, rather than leaving it as a child of the
                // server until the server is destroyed.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
    }
    // Whether the request has come whole, its body as long as its Content-Length says.
    bool whole(qsizetype i = 0) const {
        // value(i) gives empty bytes for an index not yet recorded, so whole() and the body
        // helpers are false or empty before any connection; that is what lets QTRY_ loops poll
        // them safely from the start.
        const QByteArray request = requests.value(i);
        const qsizetype head = request.indexOf("\r\n\r\n");
        // The pattern searches the whole text and takes the first Content-Length it finds. The +4
        // skips the blank line's CR LF CR LF. Example: head at 100, Content-Length 20, request 124
        // bytes long gives 124 - 100 - 4 = 20, so the request is whole.
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("Content-Length: (\\d+)")).match(QString::fromLatin1(request));
        return head >= 0 && length.hasMatch() && request.size() - head - 4 >= length.captured(1).toLongLong();
    }
    // A partial or unparsable body yields an empty object, which is why tests poll
    // !body().isEmpty() until the request has fully arrived.
    QJsonObject body(qsizetype i = 0) const { return QJsonDocument::fromJson(bodyBytes(i)).object(); }
    // Everything after the first blank line; with no blank line yet, empty bytes.
    QByteArray bodyBytes(qsizetype i = 0) const {
        const QByteArray request = requests.value(i);
        const qsizetype head = request.indexOf("\r\n\r\n");
        return head < 0 ? QByteArray() : request.mid(head + 4);
    }

    QTcpServer server;
    // One raw request per accepted connection, headers and body together, in acceptance order.
    QList<QByteArray> requests;
};

struct Run {
    // Stays -1 when the bridge did not end before the helper's deadline and had to be killed.
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

} // namespace

class TestBridge : public QObject {
    Q_OBJECT
private:
    // Holds the home and data folders the installer writes into; it is removed with the test
    // object.
    QTemporaryDir m_dir;
    // Path of the bridge script written in initTestCase and run by every test.
    QString m_script;

    // Runs the bridge as a hook does, the event loop running meanwhile.
    Run bridge(const QString& event, quint16 port, const QByteArray& input, bool closeInput = true,
               const QStringList& environment = {}, const QString& source = QStringLiteral("claude")) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed so that the attended-session flag comes only from a row's environment list; a
        // value inherited from the runner would change the permission request rows.
        env.remove(QStringLiteral("CLAUDE_CODE_SESSION_ATTENDED"));
        for (const QString& pair : environment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        // python3 is found on PATH through /usr/bin/env. --event is left out when event is empty,
        // which the "no input, no event" row relies on.
        QStringList arguments{QStringLiteral("python3"), m_script, QStringLiteral("--source"), source};
        if (!event.isEmpty())
            arguments << QStringLiteral("--event") << event;
        arguments << QStringLiteral("--port") << QString::number(port);
        // A local event loop is used instead of waitForFinished, so the in-process endpoint or
        // CaptureServer keeps answering while the child runs. Blocking here would leave the
        // bridge's request unserved.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // Twenty-second deadline: the loop quits on whichever comes first, the process finishing
        // or this timer.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        process.start(QStringLiteral("/usr/bin/env"), arguments);
        process.waitForStarted();
        // Closing the write channel gives the script end of file. With closeInput false it stays
        // open, to test the script's own input deadline.
        process.write(input);
        if (closeInput)
            process.closeWriteChannel();
        loop.exec();
        // If the timer ended the loop, the child is still running; it is killed and reported as
        // exit code -1, which every test rejects.
        const bool ended = process.state() == QProcess::NotRunning;
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        // Standard output and error are joined, so comparing output to empty bytes catches
        // anything the script prints on either stream.
        return {ended ? process.exitCode() : -1,
                process.readAllStandardOutput() + process.readAllStandardError()};
    }

private slots:
    void initTestCase() {
        const AIHookInstaller installer(m_dir.filePath(QStringLiteral("home")),
                                        m_dir.filePath(QStringLiteral("data")));
        QString error;
        // A failed write stops the suite with the installer's error text, since no test can run
        // without the script.
        QVERIFY2(installer.writeBridgeScript(&error), qPrintable(error));
        m_script = installer.bridgeScriptPath();
    }

    // Today's Claude Code payloads, through real python3 into the program's running endpoint.
    void theStoreGetsTheToolsEvents_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("title");
        // Shared members appended to several payloads: those rows open an object without closing
        // it, then add session and "}".
        const QByteArray session = R"("session_id":"s1","transcript_path":"/tmp/s1.jsonl","cwd":"/tmp/app")";
        QTest::newRow("tool call")
            << "PreToolUse"
            << QByteArray(
                   R"({"hook_event_name":"PreToolUse","tool_name":"Bash","session_id":"s1","cwd":"/tmp/app"})")
            << QStringList() << Status::working << "bash running";
        QTest::newRow("session start from startup")
            << "SessionStart"
            << QByteArray(R"({"hook_event_name":"SessionStart","source":"startup",)" + session + "}")
            << QStringList() << Status::working << "claude session started";
        QTest::newRow("prompt") << "UserPromptSubmit"
                                << QByteArray(R"({"hook_event_name":"UserPromptSubmit","prompt":"fix it",)" +
                                              session + "}")
                                << QStringList() << Status::working << "userpromptsubmit";
        QTest::newRow("session end") << "SessionEnd"
                                     << QByteArray(R"({"hook_event_name":"SessionEnd","reason":"other",)" +
                                                   session + "}")
                                     << QStringList() << Status::finished << "claude session ended";
        // This payload has no hook_event_name, so only the --event argument names it; the stored
        // eventName must still equal it.
        QTest::newRow("permission request") << "PermissionRequest" << QByteArray(R"({"tool_name":"Bash"})")
                                            << QStringList() << Status::asking << "approve bash";
        // Claude Code tells only its hooks' environment whether anyone attends the session ("-p"
        // runs nobody does): there a request is refused by the tool at once and asks nobody.
        QTest::newRow("permission request nobody attends")
            << "PermissionRequest" << QByteArray(R"({"tool_name":"Bash"})")
            << QStringList{"CLAUDE_CODE_SESSION_ATTENDED=0"} << Status::error
            << "bash refused: no terminal to ask in";
        QTest::newRow("permission request of an attended session")
            << "PermissionRequest" << QByteArray(R"({"tool_name":"Bash"})")
            << QStringList{"CLAUDE_CODE_SESSION_ATTENDED=1"} << Status::asking << "approve bash";
        QTest::newRow("refused in the terminal")
            << "Interrupt"
            << QByteArray(R"({"hook_event_name":"Interrupt","source":"user","reason":"permission_denied",)" +
                          session + "}")
            << QStringList() << Status::finished << "request refused";
        QTest::newRow("an MCP server asks")
            << "Elicitation" << QByteArray(R"({"hook_event_name":"Elicitation","mcp_server_name":"tickets"})")
            << QStringList() << Status::asking << "tickets asks for input";
        QTest::newRow("failure") << "PostToolUseFailure" << QByteArray(R"({"tool_name":"Bash"})")
                                 << QStringList() << Status::error << "bash failed";
        // Every proxy variable points at an unused loopback port. The event being stored shows the
        // request went straight to the endpoint.
        QTest::newRow("proxy variables are not followed")
            << "PreToolUse" << QByteArray(R"({"tool_name":"Read"})")
            << QStringList{"http_proxy=http://127.0.0.1:9", "HTTP_PROXY=http://127.0.0.1:9",
                           "all_proxy=http://127.0.0.1:9", "no_proxy="}
            << Status::working << "read running";
        // 200000 characters in tool_response, far beyond the 60000-byte body the other tests
        // bound, must still arrive as one stored event.
        QTest::newRow("200 KB payload")
            << "PostToolUse"
            << QByteArray("{\"tool_name\":\"Bash\",\"tool_response\":{\"stdout\":\"") +
                   QByteArray(200000, 'o') + QByteArray("\"}}")
            << QStringList() << Status::finished << "bash complete";
    }
    void theStoreGetsTheToolsEvents() {
        QFETCH(QString, event);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, environment);
        QFETCH(Status, status);
        QFETCH(QString, title);
        StateFixture f;
        AIHooksService service(f.appState, f.dir.path(), nullptr, nullptr, nullptr, &f.clock,
                               LinuxLoopbackListener::factory());
        // Port 0 asks for any free port; boundPort() then gives the bound one to the bridge.
        service.setPort(0);
        service.startListener();
        // Polled until listening, so the port passed to the bridge is live.
        QTRY_VERIFY(service.isListening());

        const Run run = bridge(event, service.boundPort(), input, true, environment);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray());
        // Polled because the event is stored as the endpoint handles the request inside later
        // event-loop turns; exactly one event per run.
        QTRY_COMPARE(service.events().size(), 1);
        const HookEvent stored = service.events().first();
        QCOMPARE(stored.source, Source::claude);
        QCOMPARE(stored.status, status);
        QCOMPARE(stored.title.value_or(QString()), title);
        QCOMPARE(stored.eventName.value_or(QString()), event);
    }

    // What the bridge adds to a payload, and what it keeps.
    void completesOnlyWhatIsMissing_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("own source kept, tool as client")
            << "SessionStart" << QByteArray(R"({"source":"startup"})")
            << QJsonObject{{"source", "startup"}, {"client", "claude"}, {"event", "SessionStart"}}
            << QStringList();
        QTest::newRow("a source naming a tool needs no client")
            << "Stop" << QByteArray(R"({"source":"Codex-CLI"})") << QJsonObject{{"source", "Codex-CLI"}}
            << QStringList{"client"};
        QTest::newRow("own client kept") << "Stop" << QByteArray(R"({"source":"resume","client":"mine"})")
                                         << QJsonObject{{"client", "mine"}} << QStringList();
        QTest::newRow("no source: --source")
            << "Stop" << QByteArray("{}") << QJsonObject{{"source", "claude"}, {"status", "finished"}}
            << QStringList{"client"};
        QTest::newRow("not JSON") << "Stop" << QByteArray("  hello there \n")
                                  << QJsonObject{{"message", "hello there"}, {"event", "Stop"}}
                                  << QStringList();
        QTest::newRow("not an object")
            << "Stop" << QByteArray("[1, 2]") << QJsonObject{{"message", "[1, 2]"}} << QStringList();
        QTest::newRow("no input, no event")
            << "" << QByteArray(" \n ") << QJsonObject{{"source", "claude"}, {"status", "working"}}
            << QStringList{"event", "message"};
        QTest::newRow("status kept, even empty") << "Notification" << QByteArray(R"({"status":""})")
                                                 << QJsonObject{{"status", ""}} << QStringList();
    }
    void completesOnlyWhatIsMissing() {
        QFETCH(QString, event);
        QFETCH(QByteArray, input);
        QFETCH(QJsonObject, expected);
        QFETCH(QStringList, absent);
        CaptureServer capture;
        const Run run = bridge(event, capture.server.serverPort(), input);
        QCOMPARE(run.exitCode, 0);
        // Polled because the body parses only once all of it has arrived.
        QTRY_VERIFY(!capture.body().isEmpty()); // parses once complete
        QVERIFY(capture.requests.first().startsWith("POST /event HTTP/1.1\r\n"));
        const QJsonObject posted = capture.body();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(posted.value(it.key()), it.value());
        for (const QString& key : absent)
            QVERIFY2(!posted.contains(key), qPrintable(key));
        // UTC seconds with an optional six-digit fraction and a trailing Z; the bridge adds this
        // timestamp to every row's post.
        static const QRegularExpression iso(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?Z$"));
        QVERIFY(iso.match(posted.value(QStringLiteral("timestamp")).toString()).hasMatch());
    }

    // The message (150000 characters) and tool_response (60000) together far exceed the body
    // bound. The post must stay within 60000 bytes, keep the short members whole and keep the
    // start of the message, and tool_response must be dropped.
    void aLargePayloadKeepsWhatIsRead() {
        const QJsonObject payload{{"tool_name", "Bash"},
                                  {"session_id", "s1"},
                                  {"approve_command", "echo yes"},
                                  {"message", QString(150000, QLatin1Char('m'))},
                                  {"tool_response", QString(60000, QLatin1Char('o'))}};
        CaptureServer capture;
        QCOMPARE(bridge(QStringLiteral("PostToolUse"), capture.server.serverPort(),
                        QJsonDocument(payload).toJson())
                     .exitCode,
                 0);
        QTRY_VERIFY(!capture.body().isEmpty());
        QVERIFY(capture.bodyBytes().size() <= 60000);
        const QJsonObject posted = capture.body();
        for (const char* key : {"tool_name", "session_id", "approve_command"})
            QCOMPARE(posted.value(QLatin1String(key)), payload.value(QLatin1String(key)));
        QVERIFY(posted.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("mmmm")));
        QVERIFY(!posted.contains(QStringLiteral("tool_response")));
    }

    // A request too large to post whole still names what it asks (the file, the command) as the
    // same request would were it small, in the row, the pill and the notification.
    void aLargeRequestNamesWhatItAsks_data() {
        QTest::addColumn<QJsonObject>("payload");
        // 120000 characters in one member is twice the 60000-byte body bound, so the preview must
        // come from what the bridge keeps.
        const QString large(120000, QLatin1Char('c'));
        const QJsonObject write{
            {"tool_name", "Write"},
            {"tool_input", QJsonObject{{"file_path", "/home/u/gen/schema.ts"}, {"content", large}}}};
        QTest::newRow("write") << write;
        QTest::newRow("long command")
            << QJsonObject{{"tool_name", "Bash"},
                           {"tool_input", QJsonObject{{"command", "python3 - <<'EOF'\n" + large + "\nEOF"}}}};
        QTest::newRow("command as words") << QJsonObject{
            {"tool_name", "Bash"},
            {"tool_input", QJsonObject{{"command", QJsonArray{"bash", "-c", "cat <<EOF\n" + large}}}}};
        QTest::newRow("notebook") << QJsonObject{
            {"tool_name", "NotebookEdit"},
            {"tool_input", QJsonObject{{"notebook_path", "/home/u/a.ipynb"}, {"new_source", large}}}};
        // The session, the folder and every action long beyond the BMP too: only the last cut fits.
        QJsonObject longMembers = write;
        // 5000 characters beyond the BMP take 12 bytes each when escaped, 60000 bytes per member,
        // so each one alone fills the body bound.
        const QString emoji = QString::fromUtf8("\U0001F600").repeated(5000);
        longMembers.insert(QStringLiteral("session_id"), emoji);
        longMembers.insert(QStringLiteral("cwd"), emoji);
        // Four verbs times six suffixes give 24 action members, each as long as session_id and
        // cwd.
        for (const char* verb : {"approve", "allow", "deny", "reject"})
            for (const char* suffix : {"_label", "_title", "_command", "Command", "_url", "URL"})
                longMembers.insert(QLatin1String(verb) + QLatin1String(suffix), emoji);
        QTest::newRow("every other member long") << longMembers;
    }
    void aLargeRequestNamesWhatItAsks() {
        QFETCH(QJsonObject, payload);
        const QByteArray whole = QJsonDocument(payload).toJson(QJsonDocument::Compact);
        CaptureServer capture;
        QCOMPARE(bridge(QStringLiteral("PermissionRequest"), capture.server.serverPort(), whole).exitCode, 0);
        QTRY_VERIFY(!capture.body().isEmpty());
        QVERIFY(capture.bodyBytes().size() <= 60000);
        // Decodes a body into events and takes its preview at the wrapped length, or nullopt when
        // the body does not decode to exactly one event.
        const auto shown = [](const QByteArray& body) {
            const QList<HookEvent> events =
                HookEventDecoder::decode(body, QDateTime::currentDateTimeUtc()).events;
            return events.size() == 1
                       ? HookInputPreview::of(events.first(), HookInputPreview::maxWrappedLength)
                       : std::nullopt;
        };
        // The whole payload must yield a preview, otherwise the comparison below could pass with
        // two nullopts.
        QVERIFY(shown(whole));
        QCOMPARE(shown(capture.bodyBytes()), shown(whole));
    }

    // However large or odd the input, what is posted fits the endpoint's limit of 65,536 bytes
    // a request, and the members that say whose event it is stay.
    void whatIsPostedFitsTheEndpoint_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("absent");
        // Every read member a long run of a character beyond the BMP: each takes twelve bytes
        // escaped, so clipping every member still leaves too much.
        const QStringList readKeys =
            QStringLiteral(
                "message description title detail cwd workdir working_directory notification_type "
                "notificationType app_name app agent origin provider tool tool_name tool_use_id "
                "toolUseId session_id sessionId event_name hook_event created_at time approve_label "
                "approve_title allow_label allow_title deny_label deny_title")
                .split(QLatin1Char(' '));
        QJsonObject emoji;
        for (const QString& key : readKeys)
            emoji.insert(key, QString::fromUtf8("\U0001F600").repeated(5000));
        QTest::newRow("long strings beyond the BMP")
            << QJsonDocument(emoji).toJson(QJsonDocument::Compact)
            << QStringList{"source",      "event",      "status",        "timestamp",     "session_id",
                           "tool_name",   "cwd",        "approve_label", "approve_title", "allow_label",
                           "allow_title", "deny_label", "deny_title"}
            << QStringList();
        // Only members the last cut keeps, and still too much: they are shortened further.
        QJsonObject essential;
        // Each member again 60000 escaped bytes, so even keeping only these members the bridge
        // must shorten them further.
        for (const QString& key :
             QStringLiteral("session_id tool_name cwd approve_label approve_title allow_label "
                            "allow_title approve_command approveCommand allow_command "
                            "allowCommand approve_url approveURL allow_url allowURL "
                            "deny_label deny_title reject_label reject_title deny_command "
                            "denyCommand reject_command rejectCommand deny_url denyURL "
                            "reject_url rejectURL")
                 .split(QLatin1Char(' ')))
            essential.insert(key, QString::fromUtf8("\U0001F600").repeated(5000));
        QTest::newRow("only essential members, long")
            << QJsonDocument(essential).toJson(QJsonDocument::Compact)
            << QStringList{"source",     "event", "status",          "timestamp",
                           "session_id", "cwd",   "approve_command", "reject_url"}
            << QStringList();
        // Reading stops at 8 MiB: the JSON is cut short, so its text is posted as the message and
        // the member after it is never seen.
        QTest::newRow("20 MiB on standard input")
            << QByteArray("{\"message\": \"") + QByteArray(20 << 20, 'x') +
                   QByteArray("\", \"tool_name\": \"Bash\"}")
            << QStringList{"message", "source", "event", "status", "timestamp"} << QStringList{"tool_name"};
    }
    void whatIsPostedFitsTheEndpoint() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, absent);
        CaptureServer capture;
        const Run run = bridge(QStringLiteral("PermissionRequest"), capture.server.serverPort(), input);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray());
        QTRY_VERIFY(!capture.body().isEmpty());
        // The whole request, request line and headers included, must fit 65536 bytes; the body
        // bound of 60000 leaves the rest for the headers.
        QVERIFY2(capture.requests.first().size() <= 65536,
                 QByteArray::number(capture.requests.first().size()));
        QVERIFY(capture.bodyBytes().size() <= 60000);
        const QJsonObject posted = capture.body();
        for (const QString& key : kept)
            QVERIFY2(!posted.value(key).toString().isEmpty(), qPrintable(key));
        for (const QString& key : absent)
            QVERIFY2(!posted.contains(key), qPrintable(key));
    }

    void nothingListeningIsSilent() {
        quint16 port = 0;
        {
            // The probe binds a free port and closes when this scope ends, leaving a port with
            // nothing listening. The bridge must then exit 0 and print nothing.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const Run run = bridge(QStringLiteral("Stop"), port, "{}");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray());
    }

    // Another user's program listening on the port gets nothing, and the tool sees no difference.
    void aListenerOfAnotherUserGetsNothing() {
        // Skipped with OtherUser's reason whenever it reports one, since the test needs a listener
        // run as another user.
        if (!OtherUser::skippedBecause().isEmpty())
            QSKIP(qPrintable(OtherUser::skippedBecause()));
        OtherUser::Listener squatter;
        QVERIFY(squatter.port() != 0);
        const Run run = bridge(QStringLiteral("UserPromptSubmit"), squatter.port(),
                               R"({"hook_event_name":"UserPromptSubmit","prompt":"the secret plan"})");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray());
        QCOMPARE(squatter.release(), qint64(0));
        // The same run to a listener of this user's is delivered.
        CaptureServer capture;
        QCOMPARE(bridge(QStringLiteral("UserPromptSubmit"), capture.server.serverPort(),
                        R"({"hook_event_name":"UserPromptSubmit","prompt":"the secret plan"})")
                     .exitCode,
                 0);
        QTRY_COMPARE(capture.body().value(QStringLiteral("prompt")),
                     QJsonValue(QStringLiteral("the secret plan")));
    }

    // What the bridge posted for each of these inputs when they were recorded, byte for byte, its
    // own time aside.
    void postsWhatItPostedBefore_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("recorded");
        // The file is read as one JSON array of recorded entries, each naming its source, event,
        // environment, input and the body posted.
        QFile file(QStringLiteral(BRIMLARK_BRIDGE_POSTS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        // Requiring more than 50 entries keeps an unreadable or empty file from yielding a run
        // with no rows.
        QVERIFY(entries.size() > 50);
        for (const QJsonValue& value : entries) {
            const QJsonObject entry = value.toObject();
            QStringList environment;
            for (const QJsonValue& pair : entry.value(QStringLiteral("environment")).toArray())
                environment.append(pair.toString());
            // input_base64 lets an entry carry input bytes that are not valid UTF-8; otherwise the
            // input is the text encoded as UTF-8.
            const QByteArray input =
                entry.contains(QStringLiteral("input_base64"))
                    ? QByteArray::fromBase64(
                          entry.value(QStringLiteral("input_base64")).toString().toLatin1())
                    : entry.value(QStringLiteral("input")).toString().toUtf8();
            QTest::newRow(qPrintable(entry.value(QStringLiteral("name")).toString()))
                << entry.value(QStringLiteral("source")).toString()
                << entry.value(QStringLiteral("event")).toString() << environment << input
                << entry.value(QStringLiteral("posted")).toString().toUtf8();
        }
    }
    void postsWhatItPostedBefore() {
        QFETCH(QString, source);
        QFETCH(QString, event);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, recorded);
        CaptureServer capture;
        const Run run = bridge(event, capture.server.serverPort(), input, true, environment, source);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray());
        // Waits on whole() rather than a parsed body, since the comparison is byte for byte and
        // needs every byte that Content-Length promises.
        QTRY_VERIFY(capture.whole());
        const QByteArray posted = capture.bodyBytes();
        QVERIFY(posted.size() <= 60000);
        // The bridge's own time, where it added one, is the time of this run.
        if (recorded.contains("\"@NOW@\"")) {
            static const QRegularExpression time(QStringLiteral(
                "\"timestamp\": ?\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?Z)\""));
            const QRegularExpressionMatch match = time.match(QString::fromUtf8(posted));
            QVERIFY2(match.hasMatch(), posted.left(300).constData());
            // Only the marker is replaced, the quotes around it stay, so the recorded text gets
            // the same quoted value that was posted.
            recorded.replace("@NOW@", match.captured(1).toLatin1());
        }
        QCOMPARE(posted, recorded);
    }

    // A tool that never closes standard input holds the bridge for the input deadline only.
    void inputLeftOpenIsBoundedInTime() {
        CaptureServer capture;
        // closeInput false: the script never sees end of file and must post on its own input
        // deadline, well inside the helper's twenty seconds, or the run reports -1.
        QCOMPARE(bridge(QStringLiteral("Stop"), capture.server.serverPort(), R"({"tool_name":"Bash"})", false)
                     .exitCode,
                 0);
        QTRY_COMPARE(capture.body().value(QStringLiteral("tool_name")), QJsonValue(QStringLiteral("Bash")));
    }
};

BRIMLARK_TEST_MAIN(TestBridge)
#include "tst_bridge.moc"
