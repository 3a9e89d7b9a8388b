/*
 * Checks SocketOwners against hand-written copies of the kernel's TCP tables. The copies are files
 * named tcp and tcp6 in a temporary folder, which is passed to the lookups in place of the
 * kernel's. Addresses in each row come from tableAddress, so finding a connection's owner and
 * listing the users who listen on a loopback port are both tested on exact table lines. The uid
 * column of the rows a lookup picks is what it returns.
 */
#include "platform/linux/kernel/SocketOwners.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>

namespace {

// The column header of the kernel's /proc/net/tcp table, put before the rows of each written
// table.
const QByteArray header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

// The port is stored in network order by htons, as in a real socket address.
sockaddr_in endOf(const char* address, quint16 port) {
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &end.sin_addr);
    return end;
}

// Only the address bytes come from endOf; the port is passed to tableAddress in host order.
QByteArray v4(const char* address, quint16 port) {
    return SocketOwners::tableAddress(endOf(address, port).sin_addr, port);
}

QByteArray v6(const char* address, quint16 port) {
    in6_addr value{};
    ::inet_pton(AF_INET6, address, &value);
    return SocketOwners::tableAddress(value, port);
}

// Fills the columns in the header's order: local address, remote address and state, then queue and
// timer fields left at zero, then the uid, a timeout of 0, the inode, and fixed trailing fields.
QByteArray row(const QByteArray& local, const QByteArray& remote, const char* state, quint32 uid,
               const char* inode) {
    return "   0: " + local + ' ' + remote + ' ' + state + " 00000000:00000000 00:00000000 00000000 " +
           QByteArray::number(uid) + "        0 " + inode + " 1 0000000000000000 20 4 30 10 -1\n";
}

} // namespace

class TestSocketOwners : public QObject {
    Q_OBJECT
private:
    // Shared by every test function and row of the class, which is why writeTables truncates each
    // table before writing it.
    QTemporaryDir m_dir;

    // Writes both tables even when a row gives no lines for one of them, so a table left over from
    // an earlier row is cut back to its header.
    void writeTables(const QByteArray& tcp, const QByteArray& tcp6) {
        for (const auto& [name, rows] : {std::pair{"tcp", tcp}, std::pair{"tcp6", tcp6}}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(header + rows);
        }
    }

private slots:
    void theTablesWriteAddressesAsTheKernelDoes() {
        // The kernel prints each 32-bit word as the machine holds it.
        const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        QCOMPARE(v4("127.0.0.1", 43434), little ? QByteArray("0100007F:A9AA") : QByteArray("7F000001:A9AA"));
        // The IPv6 address is four 32-bit words, each printed as held, so on little-endian both
        // the ffff word and the IPv4 word come out reversed, while port 80 is 0050 either way.
        QCOMPARE(v6("::ffff:127.0.0.1", 80), little ? QByteArray("0000000000000000FFFF00000100007F:0050")
                                                    : QByteArray("00000000000000000000FFFF7F000001:0050"));
    }

    // The client's end of a connection: its own address first, the server's second.
    void theClientsOwnerIsFound_data() {
        QTest::addColumn<QByteArray>("tcp");
        QTest::addColumn<QByteArray>("tcp6");
        QTest::addColumn<std::optional<quint32>>("owner");
        const QByteArray server = v4("127.0.0.1", 43434);
        const QByteArray client = v4("127.0.0.1", 51000);
        // The listener and the server's side of the connection both carry uid 1000; only the row
        // with the client as local address and the server as remote gives the owner, 65534.
        QTest::newRow("an IPv4 client")
            << (row(server, v4("0.0.0.0", 0), "0A", 1000, "11") + row(server, client, "01", 1000, "12") +
                row(client, server, "01", 65534, "13"))
            << QByteArray() << std::optional<quint32>(65534);
        // The IPv4 table holds only the server's side, so the owner has to come from tcp6, where
        // the client uses the IPv4-mapped form of 127.0.0.1.
        QTest::newRow("an IPv6 socket reaching 127.0.0.1")
            << row(server, client, "01", 1000, "12")
            << row(v6("::ffff:127.0.0.1", 51000), v6("::ffff:127.0.0.1", 43434), "01", 4242, "14")
            << std::optional<quint32>(4242);
        // The client's row here has uid 0 and inode 0, and no owner is reported.
        QTest::newRow("a client that closed its end")
            << (row(server, client, "07", 1000, "12") + row(client, server, "05", 0, "0")) << QByteArray()
            << std::optional<quint32>();
        // A client at port 51001 is a different connection and must not be taken for 51000.
        QTest::newRow("another connection only") << row(v4("127.0.0.1", 51001), server, "01", 1000, "13")
                                                 << QByteArray() << std::optional<quint32>();
    }
    void theClientsOwnerIsFound() {
        QFETCH(QByteArray, tcp);
        QFETCH(QByteArray, tcp6);
        QFETCH(std::optional<quint32>, owner);
        writeTables(tcp, tcp6);
        QCOMPARE(
            SocketOwners::ownerInTables(endOf("127.0.0.1", 43434), endOf("127.0.0.1", 51000), m_dir.path()),
            owner);
    }

    // Every listening socket that would take a connection to 127.0.0.1 at the port.
    void theListenersForLoopbackAreFound() {
        // Only the rows in state 0A are listeners; the last row has the same local address and
        // port but is a connection.
        const QByteArray tcp = row(v4("127.0.0.1", 43434), v4("0.0.0.0", 0), "0A", 1, "1") +
                               row(v4("127.0.0.2", 43434), v4("0.0.0.0", 0), "0A", 2, "2") +
                               row(v4("0.0.0.0", 43434), v4("0.0.0.0", 0), "0A", 3, "3") +
                               row(v4("127.0.0.1", 43435), v4("0.0.0.0", 0), "0A", 4, "4") +
                               row(v4("127.0.0.1", 43434), v4("127.0.0.1", 5000), "01", 5, "5");
        const QByteArray tcp6 = row(v6("::", 43434), v6("::", 0), "0A", 6, "6") +
                                row(v6("::1", 43434), v6("::", 0), "0A", 7, "7") +
                                row(v6("::ffff:127.0.0.1", 43434), v6("::", 0), "0A", 8, "8");
        writeTables(tcp, tcp6);
        QCOMPARE(SocketOwners::loopbackListenerOwners(43434, m_dir.path()), QList<quint32>({1, 3, 6, 8}));
        // No row uses port 1, so the answer is an empty list.
        QCOMPARE(SocketOwners::loopbackListenerOwners(1, m_dir.path()), QList<quint32>());
    }
};

BRIMLARK_TEST_MAIN(TestSocketOwners)
#include "tst_socketowners.moc"
