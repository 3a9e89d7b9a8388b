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

// The user owning the socket whose own end is `local` and whose other end is `remote`, looked up
// as IPv4 and as IPv4-mapped IPv6 (a client's IPv6 socket reaches 127.0.0.1 that way). Nothing
// when no socket has those ends, or when the kernel no longer knows its owner: a socket its program
// has closed is listed without an inode and as root's. `procNet` is where the tables are read.
std::optional<quint32> ownerOfConnection(const sockaddr_in& local, const sockaddr_in& remote,
                                         const QString& procNet = QStringLiteral("/proc/net"));

// The owners of the listening sockets that take connections to 127.0.0.1 on `port` (bound to
// 127.0.0.1, to every address, or to the same as IPv6), in table order.
QList<quint32> loopbackListenerOwners(quint16 port, const QString& procNet = QStringLiteral("/proc/net"));

// How the tables write an address and port ("0100007F:A9AA" on a little-endian machine): each
// 32-bit word of the address as the machine holds it, in upper-case hexadecimal, then the port.
QByteArray tableAddress(const in_addr& address, quint16 port);
QByteArray tableAddress(const in6_addr& address, quint16 port);

} // namespace SocketOwners
