#include "platform/linux/kernel/SocketOwners.h"

#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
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

Lookup::Lookup() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {
    if (m_fd < 0)
        return;
    // A lost answer is never waited for long.
    const timeval timeout{0, 200000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

Lookup::~Lookup() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::optional<quint32>> Lookup::ask(int family, const void* own, const void* other,
                                                  size_t addressSize, quint16 ownPort, quint16 otherPort) {
    if (m_fd < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = ++m_sequence;
    message.request.sdiag_family = quint8(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = htons(ownPort);
    message.request.id.idiag_dport = htons(otherPort);
    std::memcpy(message.request.id.idiag_src, own, addressSize);
    std::memcpy(message.request.id.idiag_dst, other, addressSize);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != ssize_t(sizeof message))
        return std::nullopt;
    // The header, aligned to four bytes, then the socket's description (the netlink macros would
    // do the same with casts of their own).
    constexpr size_t headerSize = (sizeof(nlmsghdr) + 3) & ~size_t(3);
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        const ssize_t count = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < ssize_t(sizeof(nlmsghdr)))
            return std::nullopt;
        const auto* reply = reinterpret_cast<const nlmsghdr*>(buffer);
        // An answer to an earlier question that timed out is passed over.
        if (reply->nlmsg_seq != m_sequence)
            continue;
        if (reply->nlmsg_len > size_t(count) || reply->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            reply->nlmsg_len < headerSize + sizeof(inet_diag_msg))
            return std::nullopt;
        const auto* found = reinterpret_cast<const inet_diag_msg*>(buffer + headerSize);
        return found->idiag_inode == 0 ? std::optional<quint32>() : std::optional<quint32>(found->idiag_uid);
    }
}

std::optional<quint32> Lookup::ownerOfConnection(const sockaddr_in& local, const sockaddr_in& remote) {
    // The client's socket has the two ends the other way round.
    const quint16 localPort = ntohs(local.sin_port);
    const quint16 remotePort = ntohs(remote.sin_port);
    if (const auto owner =
            ask(AF_INET, &remote.sin_addr, &local.sin_addr, sizeof(in_addr), remotePort, localPort))
        return *owner;
    const in6_addr remote6 = mapped(remote.sin_addr);
    const in6_addr local6 = mapped(local.sin_addr);
    if (const auto owner = ask(AF_INET6, &remote6, &local6, sizeof(in6_addr), remotePort, localPort))
        return *owner;
    // No answer (no diagnostics in this kernel, or a socket they do not know): the tables.
    return ownerInTables(local, remote);
}

std::optional<quint32> ownerInTables(const sockaddr_in& local, const sockaddr_in& remote,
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
        // A row's fields point into the reader's buffer: everything needed is taken out of the
        // row while it is read.
        bool found = false;
        std::optional<quint32> owner;
        forEachLine(table.table, [&](QByteArrayView line) {
            const std::optional<Row> row = rowOf(line);
            if (row && row->local == table.own && row->remote == table.other) {
                found = true;
                // A socket its program has closed is listed without an inode, as root's.
                owner = row->inode == "0" ? std::nullopt : row->uid;
            }
            return !found;
        });
        if (found)
            return owner;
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
