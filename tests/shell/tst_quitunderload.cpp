#include "tests/support/HookTestClient.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace {

constexpr quint16 hookPort = 43434;
constexpr int clientCount = 8;

bool writeFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Moves this process, and every program it starts after, into a network of its own with only a
// loopback interface, so that the program's fixed hook port meets no other program's. Must run
// before any thread is started. False when the kernel allows no such network here.
bool enterPrivateNetwork() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNET) != 0) {
        // Without the right to make one, a user namespace of one's own gives it.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map",
                       QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

bool privateNetwork = false;

// A PreToolUse body as the bridge posts it for Claude Code.
QByteArray preToolUse() {
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return hookPost(
        R"({"session_id": ")" + id +
        R"(", "transcript_path": "/home/dev/.claude/projects/app/transcript.jsonl", )"
        R"("cwd": "/home/dev/app", "permission_mode": "default", "hook_event_name": "PreToolUse", )"
        R"("tool_name": "Bash", "tool_input": {"command": "npm test -- --watch=false", )"
        R"("description": "Run the tests"}, "tool_use_id": "toolu_)" +
        id.left(8) +
        R"(", "source": "claude", "event": "PreToolUse", "status": "working", )"
        R"("timestamp": "2026-01-31T09:30:00.123456Z"})");
}

bool answered(const QByteArray& response) {
    return response.startsWith("HTTP/1.1 200");
}

// Clients that post PreToolUse bodies from threads of their own, each pausing `pauseMs` between
// its requests, until stopped.
struct Posting {
    std::atomic<bool> stopping{false};
    std::atomic<int> answers{0};
    std::vector<std::thread> threads;

    explicit Posting(int pauseMs) {
        for (int i = 0; i < clientCount; ++i) {
            threads.emplace_back([this, pauseMs] {
                while (!stopping.load()) {
                    if (answered(HookTestClient::exchange(hookPort, preToolUse())))
                        ++answers;
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                }
            });
        }
    }
    ~Posting() { stop(); }

    void stop() {
        stopping = true;
        for (std::thread& thread : threads) {
            if (thread.joinable())
                thread.join();
        }
    }
};

} // namespace

// The real program, headless, ended by a signal while hook clients post to it: it stops its
// endpoint and joins every thread of its own before anything of the process is torn down, and
// leaves with status 0 every time.
class TestQuitUnderLoad : public QObject {
    Q_OBJECT

    static QProcessEnvironment isolated(const TemporaryHome& home) {
        QProcessEnvironment env = home.environment(QStringLiteral("offscreen"));
        // At the default level, as a user runs it: a debug line per event would slow the endpoint.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        // The leak check stays on for the program under test: a thread of Qt's (a pool's, the D-Bus
        // connection's) still ending as the process ends leaves its thread data (152 bytes)
        // unfreed, which the check turns into status 1. The program ends only once they have.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=1")
                                                                  : asan + QStringLiteral(":detect_leaks=1"));
        return env;
    }

private slots:
    void initTestCase() {
        if (privateNetwork) {
            qInfo("in a network of its own");
            return;
        }
        // Without a network of its own the test shares the port with the machine (ctest keeps the
        // tests that start the program apart); a port someone else holds would answer for it.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(hookPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool portFree = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!portFree)
            QSKIP("no private network can be made here and port 43434 is taken");
    }

    void quitWhilePosting_data() {
        QTest::addColumn<int>("signalNumber");
        // The pause each client takes between its requests; with none it posts as fast as it can.
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("rounds");
        QTest::newRow("SIGTERM, as fast as they can") << int(SIGTERM) << 0 << 12;
        QTest::newRow("SIGINT, as fast as they can") << int(SIGINT) << 0 << 6;
        // About a hundred events a second among the clients, as a busy tool's bridge posts them.
        QTest::newRow("SIGTERM, a hundred a second") << int(SIGTERM) << 50 << 12;
    }

    void quitWhilePosting() {
        QFETCH(int, signalNumber);
        QFETCH(int, pauseMs);
        QFETCH(int, rounds);
        for (int round = 0; round < rounds; ++round) {
            TemporaryHome home;
            QProcess app;
            app.setProcessEnvironment(isolated(home));
            app.setProcessChannelMode(QProcess::MergedChannels);
            app.start(QStringLiteral(BRIMLARK_EXECUTABLE), {});
            QVERIFY(app.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(answered(HookTestClient::exchange(hookPort, preToolUse())), 30000);

            Posting clients(pauseMs);
            // Requests are under way when the signal comes, and keep coming while the program ends.
            QTRY_VERIFY_WITH_TIMEOUT(clients.answers.load() >= clientCount, 10000);
            QTest::qWait(300);
            QCOMPARE(::kill(pid_t(app.processId()), signalNumber), 0);
            const bool finished = app.waitForFinished(20000);
            clients.stop();
            const QByteArray output = app.readAll();
            const QByteArray ending = !finished ? QByteArray("still running")
                                      : app.exitStatus() == QProcess::CrashExit
                                          ? "killed by signal " + QByteArray::number(app.exitCode())
                                          : "exit status " + QByteArray::number(app.exitCode());
            const QByteArray context =
                "round " + QByteArray::number(round) + ": " + ending + "\n" + output.right(6000);
            QVERIFY2(finished && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0,
                     context.constData());
            QVERIFY2(output.contains("Brimlark stopped"), context.constData());
        }
    }
};

int main(int argc, char** argv) {
    // Before Qt starts any thread: a new user namespace takes only a process of one thread.
    privateNetwork = enterPrivateNetwork();
    brimlark::test::isolateHome();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestQuitUnderLoad test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitunderload.moc"
