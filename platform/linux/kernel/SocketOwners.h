#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <netinet/in.h>
#include <optional>

// Who owns the TCP sockets of this network namespace, as the kernel lists them in /proc/net/tcp
// and /proc/net/tcp6 (one socket a line: its own end, the other end, the state, ..., the owner's
// user id, ..., the inode). Both ends of a loopback connection are listed, each owned by the
// process that holds it, so a server learns whose program is at the other end.
namespace SocketOwners {

// Asks the kernel's socket diagnostics (the source of the tables, looked up by a socket's two ends
// at once, however many sockets there are) over one netlink socket kept open for its life. Used by
// one thread at a time.
class Lookup {
public:
    Lookup();
    ~Lookup();
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    // The user owning the socket whose own end is `local` and whose other end is `remote` (IPv4,
    // or an IPv6 socket that reaches 127.0.0.1 as IPv4-mapped). Nothing when no socket has those
    // ends, or when the kernel no longer knows its owner: a socket its program has closed is listed
    // without an inode and as root's. Read from the tables when the diagnostics cannot answer.
    std::optional<quint32> ownerOfConnection(const sockaddr_in& local, const sockaddr_in& remote);

private:
    // What the diagnostics say of the socket whose own end is `own` and whose other end is
    // `other`: its owner (nothing when it has none left), or no answer (unset outer optional).
    std::optional<std::optional<quint32>> ask(int family, const void* own, const void* other,
                                              size_t addressSize, quint16 ownPort, quint16 otherPort);

    int m_fd = -1;
    quint32 m_sequence = 0;
};

// The same, read from the tables in `procNet` only.
std::optional<quint32> ownerInTables(const sockaddr_in& local, const sockaddr_in& remote,
                                     const QString& procNet = QStringLiteral("/proc/net"));

// The owners of the listening sockets that take connections to 127.0.0.1 on `port` (bound to
// 127.0.0.1, to every address, or to the same as IPv6), in table order.
QList<quint32> loopbackListenerOwners(quint16 port, const QString& procNet = QStringLiteral("/proc/net"));

// How the tables write an address and port ("0100007F:A9AA" on a little-endian machine): each
// 32-bit word of the address as the machine holds it, in upper-case hexadecimal, then the port.
QByteArray tableAddress(const in_addr& address, quint16 port);
QByteArray tableAddress(const in6_addr& address, quint16 port);

} // namespace SocketOwners
