#include "platform/linux/kernel/SocketOwners.h"

#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <utility>

namespace {

// The state of a listening socket in the tables.
constexpr QByteArrayView listenState = "0A";

QByteArray hexWord(quint32 word) {
    return QByteArray::number(word, 16).toUpper().rightJustified(8, '0');
}

// The whitespace-separated fields of one line, as views into it.
QList<QByteArrayView> fieldsOf(QByteArrayView line) {
    QList<QByteArrayView> fields;
    qsizetype pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        qsizetype end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > pos)
            fields.append(line.sliced(pos, end - pos));
        pos = end;
    }
    return fields;
}

// Reads `path` a line at a time until `onLine` returns false. The kernel makes the table as it is
// read, so a read that stops early spares it the rest of a long one.
void forEachLine(const QString& path, const std::function<bool(QByteArrayView)>& onLine) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    QByteArray pending;
    char buffer[16384];
    bool first = true;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, qsizetype(count));
        qsizetype start = 0;
        for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0; start = end + 1) {
            const QByteArrayView line = QByteArrayView(pending).sliced(start, end - start);
            // The first line names the columns.
            if (std::exchange(first, false))
                continue;
            if (!onLine(line)) {
                ::close(fd);
                return;
            }
        }
        pending.remove(0, start);
    }
    ::close(fd);
}

// A socket's line: its ends, state, owner and inode.
struct Row {
    QByteArrayView local;
    QByteArrayView remote;
    QByteArrayView state;
    std::optional<quint32> uid;
    QByteArrayView inode;
};

std::optional<Row> rowOf(QByteArrayView line) {
    const QList<QByteArrayView> fields = fieldsOf(line);
    // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
    if (fields.size() < 10)
        return std::nullopt;
    bool ok = false;
    const quint32 uid = QByteArray(fields[7].data(), fields[7].size()).toUInt(&ok);
    return Row{fields[1], fields[2], fields[3], ok ? std::optional<quint32>(uid) : std::nullopt, fields[9]};
}

in6_addr mapped(const in_addr& address) {
    in6_addr result{};
    result.s6_addr[10] = 0xff;
    result.s6_addr[11] = 0xff;
    std::memcpy(&result.s6_addr[12], &address.s_addr, 4);
    return result;
}

} // namespace

namespace SocketOwners {

QByteArray tableAddress(const in_addr& address, quint16 port) {
    return hexWord(address.s_addr) + ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

QByteArray tableAddress(const in6_addr& address, quint16 port) {
    QByteArray text;
    for (int word = 0; word < 4; ++word) {
        quint32 value = 0;
        std::memcpy(&value, &address.s6_addr[word * 4], 4);
        text += hexWord(value);
    }
    return text + ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

std::optional<quint32> ownerOfConnection(const sockaddr_in& local, const sockaddr_in& remote,
                                         const QString& procNet) {
    // The socket at the other end has the two ends the other way round.
    const quint16 localPort = ntohs(local.sin_port);
    const quint16 remotePort = ntohs(remote.sin_port);
    const struct {
        QString table;
        QByteArray own;
        QByteArray other;
    } tables[] = {
        {procNet + QStringLiteral("/tcp"), tableAddress(remote.sin_addr, remotePort),
         tableAddress(local.sin_addr, localPort)},
        {procNet + QStringLiteral("/tcp6"), tableAddress(mapped(remote.sin_addr), remotePort),
         tableAddress(mapped(local.sin_addr), localPort)},
    };
    for (const auto& table : tables) {
        std::optional<Row> found;
        forEachLine(table.table, [&](QByteArrayView line) {
            const std::optional<Row> row = rowOf(line);
            if (row && row->local == table.own && row->remote == table.other)
                found = row;
            return !found;
        });
        if (!found)
            continue;
        if (found->inode == "0")
            return std::nullopt;
        return found->uid;
    }
    return std::nullopt;
}

QList<quint32> loopbackListenerOwners(quint16 port, const QString& procNet) {
    in_addr loopback{};
    loopback.s_addr = htonl(INADDR_LOOPBACK);
    in_addr any{};
    const QList<QByteArray> v4 = {tableAddress(loopback, port), tableAddress(any, port)};
    const QList<QByteArray> v6 = {tableAddress(mapped(loopback), port), tableAddress(in6addr_any, port)};
    QList<quint32> owners;
    const auto collect = [&owners](const QString& path, const QList<QByteArray>& addresses) {
        forEachLine(path, [&](QByteArrayView line) {
            const std::optional<Row> row = rowOf(line);
            if (row && row->uid && row->state == listenState &&
                std::any_of(addresses.begin(), addresses.end(),
                            [&row](const QByteArray& address) { return row->local == address; }))
                owners.append(*row->uid);
            return true;
        });
    };
    collect(procNet + QStringLiteral("/tcp"), v4);
    collect(procNet + QStringLiteral("/tcp6"), v6);
    return owners;
}

} // namespace SocketOwners
