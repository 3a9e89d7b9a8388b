/*
 * Drives a LinuxLoopbackListener over real loopback sockets and checks what clients see on the
 * wire: the bound port and address, how requests split across packets are joined, which status
 * each malformed, oversized or stalled request gets, and when connections are closed or evicted.
 * Each test calls start(), which binds port 0 and wires the protocol's respond hook to
 * HookEndpoint::answer. That hook records the request count, the last raw request and the event
 * titles in the fixture's fields. QtTest runs cleanup() after every test function, destroying the
 * listener and clearing the count and the peer filter, so no two tests share a listener.
 */
#include "Brimlark/aihooks/endpoint/HookEndpoint.h"
#include "Brimlark/aihooks/endpoint/HookHttpRequest.h"
#include "platform/linux/kernel/LinuxLoopbackListener.h"
#include "tests/support/HookTestClient.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QTimeZone>

#include <atomic>
#include <memory>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

// A fixed instant passed to HookEndpoint::answer, so the replies compared below never depend on
// the clock.
const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
// Exact bytes of a successful hook answer; health below is the exact answer to GET /healthz.
const QByteArray ok = hookResponse("HTTP/1.1 200 OK", R"({"ok":true})");
const QByteArray health = hookResponse("HTTP/1.1 200 OK", R"({"ok":true,"service":"brimlark"})");

} // namespace

class TestLinuxLoopbackListener : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LinuxLoopbackListener> m_listener;
    // Counts calls to respond; tests assert it stays 0 when a peer is refused or no request ever
    // arrives.
    std::atomic<int> m_requests{0};
    // The raw bytes respond was given, used to check that split packets reached it as one request.
    QByteArray m_lastReceived;
    // Titles of the events in the last reply, with a missing title recorded as an empty string.
    QStringList m_lastTitles;
    // When set, the protocol's say over each client by its user.
    std::function<QByteArray(std::optional<quint32>)> m_refusePeer;

    // Sets only the overall deadline and the connection cap; every other option keeps its default.
    quint16 start(std::chrono::milliseconds deadline = 400ms, int maxConnections = 32) {
        LinuxLoopbackListener::Options options;
        options.deadline = deadline;
        options.maxConnections = maxConnections;
        return start(options);
    }

    quint16 start(LinuxLoopbackListener::Options options) {
        // Port 0 here means the kernel picks a free ephemeral port, which boundPort() then reports
        // to the test.
        options.port = 0;
        // Starts from HookHttpRequest's own protocol and replaces only respond and refusePeer.
        LoopbackListener::Protocol protocol = HookHttpRequest::protocol();
        protocol.respond = [this](const QByteArray& bytes, HookHttpRequest::Framing f) {
            ++m_requests;
            m_lastReceived = bytes;
            // The reply's response bytes go back to the client; its events only feed m_lastTitles.
            const HookEndpoint::Reply reply = HookEndpoint::answer(bytes, f, now);
            m_lastTitles.clear();
            for (const HookEvent& event : reply.events)
                m_lastTitles.append(event.title.value_or(QString()));
            return reply.response;
        };
        // The std::function is copied at this point, so a test must set m_refusePeer before
        // calling start().
        protocol.refusePeer = m_refusePeer;
        m_listener = std::make_unique<LinuxLoopbackListener>(options, protocol);
        QString error;
        // A failed start only warns; the returned boundPort() is then 0, as aTakenPortFailsToStart
        // shows, and the test's own checks fail.
        if (!m_listener->start(&error))
            qWarning("listener did not start: %s", qPrintable(error));
        return m_listener->boundPort();
    }

private slots:
    // Resetting the listener frees its port, which aHeldPortNamesItsHolder relies on when it
    // resets m_listener to let a second listener bind.
    void cleanup() {
        m_listener.reset();
        m_requests = 0;
        m_refusePeer = nullptr;
    }

    // Whose program is at the other end decides; a refused client's request is never answered.
    void thePeersUserDecides_data() {
        // otherUser picks whether the request comes from a program running as OtherUser::uid or
        // from this process.
        QTest::addColumn<bool>("otherUser");
        QTest::newRow("this user's program") << false;
        QTest::newRow("another user's program") << true;
    }
    void thePeersUserDecides() {
        QFETCH(bool, otherUser);
        // OtherUser gives a non-empty reason when it cannot run a program as another user; only
        // that row is skipped.
        if (otherUser && !OtherUser::skippedBecause().isEmpty())
            QSKIP(qPrintable(OtherUser::skippedBecause()));
        const QByteArray refusal = hookResponse("HTTP/1.1 403 Forbidden", R"({"ok":false})");
        // -2 means refusePeer was never called; -1 means it was called without a uid.
        std::atomic<qint64> peer{-2};
        // Captures peer by reference, so it must not outlive this test; cleanup() clears it. An
        // empty QByteArray lets the request through, anything else is sent back as the refusal.
        m_refusePeer = [&peer, refusal](std::optional<quint32> uid) {
            peer = uid ? qint64(*uid) : -1;
            return uid == quint32(::getuid()) ? QByteArray() : refusal;
        };
        const quint16 port = start();
        const QByteArray request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1:43434\r\n\r\n";
        const QByteArray response =
            otherUser ? OtherUser::exchange(port, request) : HookTestClient::exchange(port, request);
        // The listener must report the connecting program's real uid, not merely refuse it.
        QCOMPARE(peer.load(), otherUser ? qint64(OtherUser::uid) : qint64(::getuid()));
        QCOMPARE(response, otherUser ? refusal : health);
        // A refused request never reaches respond, so the count stays 0.
        QCOMPARE(m_requests.load(), otherUser ? 0 : 1);
    }

    // A port that another socket holds: the failed start names the user whose socket it is.
    void aHeldPortNamesItsHolder_data() {
        QTest::addColumn<bool>("otherUser");
        QTest::newRow("held by this user") << false;
        QTest::newRow("held by another user") << true;
    }
    // A start on a held port must fail and name the holder's uid; once the port is freed, the same
    // object must start and clear portHolder().
    void aHeldPortNamesItsHolder() {
        QFETCH(bool, otherUser);
        if (otherUser && !OtherUser::skippedBecause().isEmpty())
            QSKIP(qPrintable(OtherUser::skippedBecause()));
        // In the other-user row the port is held by OtherUser's listener, otherwise by this
        // fixture's own listener.
        std::unique_ptr<OtherUser::Listener> squatter;
        quint16 port = 0;
        if (otherUser) {
            squatter = std::make_unique<OtherUser::Listener>();
            port = squatter->port();
        } else {
            port = start();
        }
        QVERIFY(port != 0);
        LinuxLoopbackListener::Options options;
        options.port = port;
        LinuxLoopbackListener second(options, HookHttpRequest::protocol());
        QVERIFY(!second.start());
        QCOMPARE(second.portHolder(), std::optional<quint32>(otherUser ? OtherUser::uid : ::getuid()));
        // Freeing the port either way lets second bind on the retry below.
        if (squatter)
            squatter->release();
        else
            m_listener.reset();
        QVERIFY(second.start());
        QCOMPARE(second.portHolder(), std::nullopt);
    }

    void bindsLoopbackOnlyOnAnEphemeralPort() {
        const quint16 port = start();
        QVERIFY(port != 0);
        // The listener must bind the IPv4 loopback address, not every interface.
        QCOMPARE(m_listener->boundAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(HookTestClient::exchange(port, "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1:43434\r\n\r\n"),
                 health);
    }

    void aTakenPortFailsToStart() {
        const quint16 port = start();
        LinuxLoopbackListener::Options options;
        options.port = port;
        LinuxLoopbackListener second(options, HookHttpRequest::protocol());
        QString error;
        // The error text must mention bind, and a failed start leaves boundPort() at 0.
        QVERIFY(!second.start(&error));
        QVERIFY2(error.contains(QStringLiteral("bind")), qPrintable(error));
        QCOMPARE(second.boundPort(), quint16(0));
    }

    void aBodyInASecondPacketIsRead() {
        const quint16 port = start();
        const QByteArray body = R"({"source":"claude","event":"Stop"})";
        const QByteArray whole = hookPost(body);
        // split is the offset just past the blank line that ends the head; if "\r\n\r\n" sits at
        // index 60, split is 64.
        const qsizetype split = whole.indexOf("\r\n\r\n") + 4;
        HookTestClient client(port);
        // Three writes 60 ms apart: the whole head, the first 5 body bytes, then the rest. The
        // listener must wait for all Content-Length bytes before answering.
        QVERIFY(client.sendInPieces({whole.left(split), whole.mid(split, 5), whole.mid(split + 5)}, 60ms));
        QCOMPARE(client.readAll(), ok);
        QVERIFY(client.closedByServer());
        // respond gets the reassembled request byte for byte as it was sent.
        QCOMPARE(m_lastReceived, whole);
    }

    void theHeadInPiecesIsRead() {
        const quint16 port = start();
        HookTestClient client(port);
        // The cuts fall inside the request line, between headers and between the final \r and \n,
        // so the end of the head must be found across reads.
        QVERIFY(client.sendInPieces({"GET /hea", "lthz HTTP/1.1\r\n", "Host: 127.0.0.1:43434\r\n\r", "\n"},
                                    40ms));
        QCOMPARE(client.readAll(), health);
    }

    void aRequestOverTheLimitGets413AndIsReadToTheEnd() {
        // A 3 s deadline keeps timeouts out of the way, so the answer must come from the size
        // check.
        const quint16 port = start(3000ms);
        const QByteArray body(70000, 'x');
        HookTestClient client(port);
        // Without the lingering close the client could read a reset instead of the answer.
        QVERIFY(client.send(hookPost(body)));
        QCOMPARE(client.readAll(), hookResponse("HTTP/1.1 413 Payload Too Large",
                                                R"({"error":"request too large","ok":false})"));
    }

    void anAnnouncedLengthOverTheLimitIsRefusedAtOnce() {
        const quint16 port = start(3000ms);
        HookTestClient client(port);
        // Only the head is sent; its announced Content-Length of 70000 alone must trigger 413,
        // with no wait for a body.
        QVERIFY(client.send("POST /event HTTP/1.1\r\nContent-Length: 70000\r\n\r\n"));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client.readAll(), hookResponse("HTTP/1.1 413 Payload Too Large",
                                                R"({"error":"request too large","ok":false})"));
        // Well under the 3 s deadline, so the refusal did not wait for a timeout.
        QVERIFY(timer.elapsed() < 2000);
    }

    void aHeadWithoutEndOverTheLimitGets413() {
        const quint16 port = start(3000ms);
        HookTestClient client(port);
        // The head never ends, so the size check must apply to an unfinished head as well.
        QVERIFY(client.send("GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a')));
        QVERIFY(client.readAll().startsWith("HTTP/1.1 413 Payload Too Large\r\n"));
    }

    void aClientWaitingToSendItsBodyIsToldToContinueOnce() {
        const quint16 port = start(3000ms);
        const QByteArray body = R"({"source":"claude","event":"Stop"})";
        // The Expect value is in mixed case, so the listener must match it without regard to case.
        const QByteArray head = "POST /event HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n";
        HookTestClient waiting(port);
        QVERIFY(waiting.send(head));
        // The interim 100 Continue arrives on its own within 300 ms, before any body is sent.
        QCOMPARE(waiting.readAll(300ms), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        QVERIFY(waiting.sendInPieces({body.left(5), body.mid(5)}, 40ms));
        QCOMPARE(waiting.readAll(), ok);
        // The interim reply is not part of what respond sees: it gets head and body as one
        // request.
        QCOMPARE(m_lastReceived, head + body);

        // One that sent its body along gets only the final answer.
        QCOMPARE(HookTestClient::exchange(port, head + body), ok);
    }

    void aBadContentLengthGets400() {
        const quint16 port = start();
        // The two Content-Length headers differ only in case and count as duplicates, rejected
        // with 400 even though their values agree.
        QCOMPARE(HookTestClient::exchange(
                     port, "POST /event HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n{}"),
                 hookResponse("HTTP/1.1 400 Bad Request", R"({"error":"malformed request","ok":false})"));
    }

    void anIdleConnectionIsClosedSilently() {
        // With a 300 ms deadline and nothing sent, the server must close without writing and
        // without calling respond.
        const quint16 port = start(300ms);
        HookTestClient client(port);
        QVERIFY(client.isConnected());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client.readAll(3000ms), QByteArray());
        QVERIFY(client.closedByServer());
        // The lower bound leaves 50 ms of timer slack below the 300 ms deadline.
        QVERIFY(timer.elapsed() >= 250);
        QCOMPARE(m_requests.load(), 0);
    }

    void aStalledRequestIsAnsweredAtTheDeadline() {
        const quint16 port = start(300ms);
        HookTestClient client(port);
        // Only 5 of the 100 announced body bytes arrive before the client stalls.
        QVERIFY(client.send("POST /event HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"a\":"));
        const QByteArray response = client.readAll(3000ms);
        // At the deadline the partial request is answered rather than dropped, with a 400 that
        // names an invalid event.
        QVERIFY2(response.startsWith("HTTP/1.1 400 Bad Request\r\n"), response.constData());
        QVERIFY(response.contains("invalid event: "));
        QVERIFY(client.closedByServer());
    }

    void aStalledHeadIsAnsweredAtTheDeadline() {
        const quint16 port = start(300ms);
        HookTestClient client(port);
        // A head without its closing blank line; at the deadline it is answered as malformed.
        QVERIFY(client.send("GET /healthz HTTP/1.1\r\n"));
        QCOMPARE(client.readAll(3000ms),
                 hookResponse("HTTP/1.1 400 Bad Request", R"({"error":"malformed request","ok":false})"));
    }

    // Neither a client that closes outright nor one that only shuts its write side sends a byte,
    // so neither may get an answer or reach respond.
    void aConnectionClosedWithoutDataGetsNoResponse() {
        const quint16 port = start();
        {
            HookTestClient client(port);
            QVERIFY(client.isConnected());
        }
        HookTestClient halfClosed(port);
        halfClosed.shutdownWrite();
        QCOMPARE(halfClosed.readAll(2000ms), QByteArray());
        QVERIFY(halfClosed.closedByServer());
        // Polls, because the server notices the closes asynchronously.
        QTRY_COMPARE(m_listener->openConnections(), 0);
        QCOMPARE(m_requests.load(), 0);
    }

    void endOfInputAnswersWhatArrived() {
        const quint16 port = start(3000ms);
        HookTestClient client(port);
        // End of input from the client ends the wait, so the unfinished head is answered as
        // malformed without waiting for the 3 s deadline.
        QVERIFY(client.send("GET /healthz HTTP/1.1\r\n"));
        client.shutdownWrite();
        QCOMPARE(client.readAll(),
                 hookResponse("HTTP/1.1 400 Bad Request", R"({"error":"malformed request","ok":false})"));
    }

    // With a cap of 3, a new connection evicts the one that has waited longest: a begun request
    // gets 408, a silent one is closed with nothing written.
    void atTheLimitTheLongestWaitingConnectionMakesRoom() {
        // Deadlines far beyond the test, so that only eviction can close a connection here.
        LinuxLoopbackListener::Options options;
        options.deadline = 5000ms;
        options.firstByteDeadline = 5000ms;
        options.maxConnections = 3;
        const quint16 port = start(options);
        // The oldest has begun a request, the two after it sent nothing.
        HookTestClient partial(port);
        QVERIFY(partial.send("POST /event HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"a\""));
        // Waiting until each connection is counted fixes the order of arrival before the next
        // connects.
        QTRY_COMPARE(m_listener->openConnections(), 1);
        HookTestClient silent(port);
        HookTestClient silentToo(port);
        QTRY_COMPARE(m_listener->openConnections(), 3);

        QElapsedTimer timer;
        timer.start();
        // This fourth connection can be served only if partial, the oldest, is evicted.
        QCOMPARE(HookTestClient::exchange(port, hookPost(R"({"title":"new"})")), ok);
        QCOMPARE(partial.readAll(1000ms),
                 hookResponse("HTTP/1.1 408 Request Timeout", R"({"error":"request timed out","ok":false})"));
        QVERIFY(partial.closedByServer());
        // The limit reached again: the next to go is the older silent one, closed without a word.
        HookTestClient silentThree(port);
        QTRY_COMPARE(m_listener->openConnections(), 3);
        QCOMPARE(HookTestClient::exchange(port, "GET / HTTP/1.1\r\n\r\n"), health);
        QCOMPARE(silent.readAll(2000ms), QByteArray());
        QVERIFY(silent.closedByServer());
        // Far below the 5 s deadlines, so eviction, not a timeout, closed both connections.
        QVERIFY(timer.elapsed() < 4000);
    }

    // Any number of connections that send nothing never keep a hook event out.
    void idleConnectionsNeverKeepARequestOut_data() {
        QTest::addColumn<int>("idle");
        QTest::newRow("32") << 32;
        QTest::newRow("100") << 100;
        QTest::newRow("1000") << 1000;
    }

    void idleConnectionsNeverKeepARequestOut() {
        QFETCH(int, idle);
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        const rlim_t needed = rlim_t(idle) + 700;
        // Raises the soft descriptor limit only when the hard limit allows it; otherwise the row
        // is skipped.
        if (files.rlim_cur < needed && files.rlim_max >= needed) {
            files.rlim_cur = needed;
            setrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur < needed)
            QSKIP("too few file descriptors allowed for this many connections");

        // Default options, so the default connection cap and deadlines apply to the idle
        // connections.
        const quint16 port = start(LinuxLoopbackListener::Options{});
        std::vector<std::unique_ptr<HookTestClient>> held;
        for (int i = 0; i < idle; ++i) {
            held.push_back(std::make_unique<HookTestClient>(port));
            QVERIFY(held.back()->isConnected());
        }
        int answered = 0;
        // Twenty probes, each counted only if answered ok in under a second; all twenty must be.
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray response = HookTestClient::exchange(
                port, hookPost(QByteArray("{\"title\":\"probe ") + QByteArray::number(i) + "\"}"));
            if (response == ok && timer.elapsed() < 1000)
                ++answered;
        }
        QCOMPARE(answered, 20);
    }

    void aConnectionThatSendsNothingClosesAfterASecond() {
        const quint16 port = start(LinuxLoopbackListener::Options{});
        HookTestClient client(port);
        QVERIFY(client.isConnected());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client.readAll(4000ms), QByteArray());
        QVERIFY(client.closedByServer());
        // With default options a silent connection closes after about a second; the 900 to 2000 ms
        // window allows for slack.
        QVERIFY2(timer.elapsed() >= 900 && timer.elapsed() < 2000, QByteArray::number(timer.elapsed()));
    }

    // Once a byte arrives, the shorter firstByteDeadline no longer applies: the answer must come
    // near the 900 ms deadline, not at 200 ms.
    void aBegunRequestKeepsTheWholeDeadline() {
        LinuxLoopbackListener::Options options;
        options.firstByteDeadline = 200ms;
        options.deadline = 900ms;
        const quint16 port = start(options);
        HookTestClient client(port);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(client.send("GET /healthz HTTP/1.1\r\n"));
        QCOMPARE(client.readAll(3000ms),
                 hookResponse("HTTP/1.1 400 Bad Request", R"({"error":"malformed request","ok":false})"));
        QVERIFY2(timer.elapsed() >= 800, QByteArray::number(timer.elapsed()));
    }

    // Requests are framed by Content-Length alone, and every answer closes its connection.
    void framingOverTheWire_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("titles");
        // Only the first request is answered and only its title is seen; the second in the same
        // write is dropped when the connection closes.
        QTest::newRow("two requests in one write")
            << hookPost(R"({"title":"first"})") + hookPost(R"({"title":"second"})") << ok
            << QStringList{QStringLiteral("first")};
        // A body without Content-Length gets 411 and yields no events.
        QTest::newRow("a body without Content-Length")
            << QByteArray("POST /event HTTP/1.1\r\nHost: 127.0.0.1:43434\r\n\r\n{\"title\":\"x\"}")
            << hookResponse("HTTP/1.1 411 Length Required",
                            R"({"error":"content-length required","ok":false})")
            << QStringList();
        // Chunked transfer encoding is not supported and gets 501.
        QTest::newRow("chunked") << QByteArray("POST /event HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "d\r\n{\"title\":\"x\"}\r\n0\r\n\r\n")
                                 << hookResponse("HTTP/1.1 501 Not Implemented",
                                                 R"({"error":"transfer-encoding not supported","ok":false})")
                                 << QStringList();
    }

    void framingOverTheWire() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, titles);
        const quint16 port = start(3000ms);
        HookTestClient client(port);
        QVERIFY(client.send(bytes));
        QElapsedTimer timer;
        timer.start();
        const QByteArray response = client.readAll();
        QCOMPARE(response, expected);
        // Every answer carries Connection: close, and the server closes right after writing it.
        QVERIFY(response.contains("\r\nConnection: close\r\n"));
        QVERIFY(client.closedByServer());
        QVERIFY(timer.elapsed() < 1000);
        // respond is called once in every row, the refusals included; for those the titles list is
        // empty.
        QCOMPARE(m_requests.load(), 1);
        QCOMPARE(m_lastTitles, titles);
    }

    void manySequentialRequests() {
        const quint16 port = start();
        // 200 connections in a row, each closed after its answer, must all be served.
        for (int i = 0; i < 200; ++i)
            QCOMPARE(HookTestClient::exchange(port, hookPost(R"({"event":"Stop"})")), ok);
        QCOMPARE(m_requests.load(), 200);
    }

    void stopClosesEverythingAndCanRepeat() {
        const quint16 port = start();
        HookTestClient waiting(port);
        QVERIFY(waiting.isConnected());
        QTRY_COMPARE(m_listener->openConnections(), 1);
        // stop() closes open connections without writing to them.
        m_listener->stop();
        QCOMPARE(waiting.readAll(1000ms), QByteArray());
        QVERIFY(waiting.closedByServer());
        // A second stop() is allowed; afterwards boundPort() is 0 and the old port refuses
        // connections.
        m_listener->stop();
        QCOMPARE(m_listener->boundPort(), quint16(0));
        HookTestClient refused(port);
        QVERIFY(!refused.isConnected());
    }
};

BRIMLARK_TEST_MAIN(TestLinuxLoopbackListener)
#include "tst_linuxloopbacklistener.moc"
