#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs small pieces of network work as another user ("nobody", 65534) in a forked child that drops
// its user and groups first, so that a test can play a local program of someone else. Only root can
// drop to another user: skippedBecause() says why a test cannot run otherwise.
namespace OtherUser {

constexpr uid_t uid = 65534;

inline QString skippedBecause() {
    if (::geteuid() != 0)
        return QStringLiteral("only root can run a program as another user");
    return QString();
}

namespace detail {

// In the child: drops to the other user; false when it could not.
inline bool becomeOther() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0 && ::getuid() == uid;
}

inline void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size);
        if (count <= 0 && errno != EINTR)
            return;
        if (count > 0) {
            data += count;
            size -= size_t(count);
        }
    }
}

inline QByteArray readAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return bytes;
        bytes.append(buffer, qsizetype(count));
    }
}

} // namespace detail

// Sends `request` to 127.0.0.1:`port` as the other user and returns what came back until the
// server closed (at most 5 s); empty when the child could not connect.
inline QByteArray exchange(quint16 port, const QByteArray& request) {
    int out[2];
    if (::pipe(out) != 0)
        return QByteArray();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (!detail::becomeOther())
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        detail::writeAll(fd, request.constData(), size_t(request.size()));
        char buffer[4096];
        for (;;) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 5000) <= 0)
                break;
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            detail::writeAll(out[1], buffer, size_t(count));
        }
        ::_exit(0);
    }
    ::close(out[1]);
    const QByteArray response = child > 0 ? detail::readAll(out[0]) : QByteArray();
    ::close(out[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return response;
}

// A socket of the other user listening on 127.0.0.1 (a port of its own choosing when 0), held
// until the object goes; it counts the bytes its connections bring.
class Listener {
public:
    explicit Listener(quint16 port = 0) {
        int portPipe[2];
        int stopPipe[2];
        if (::pipe(portPipe) != 0)
            return;
        if (::pipe(stopPipe) != 0) {
            ::close(portPipe[0]);
            ::close(portPipe[1]);
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(portPipe[0]);
            ::close(stopPipe[1]);
            serve(port, portPipe[1], stopPipe[0]);
        }
        ::close(portPipe[1]);
        ::close(stopPipe[0]);
        m_stop = stopPipe[1];
        m_report = portPipe[0];
        quint16 bound = 0;
        if (m_child > 0 && ::read(m_report, &bound, sizeof bound) == sizeof bound)
            m_port = bound;
    }
    ~Listener() { release(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The port it listens on; 0 when it could not.
    quint16 port() const { return m_port; }

    // Closes the socket and returns how many bytes its connections brought; -1 when unknown.
    qint64 release() {
        if (m_child <= 0)
            return -1;
        ::close(m_stop);
        qint64 received = -1;
        if (::read(m_report, &received, sizeof received) != sizeof received)
            received = -1;
        ::close(m_report);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
        return received;
    }

private:
    [[noreturn]] static void serve(quint16 port, int report, int stop) {
        if (!detail::becomeOther())
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ::_exit(3);
        const quint16 bound = ntohs(address.sin_port);
        detail::writeAll(report, reinterpret_cast<const char*>(&bound), sizeof bound);
        qint64 received = 0;
        for (;;) {
            pollfd entries[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
            if (::poll(entries, 2, -1) < 0 && errno != EINTR)
                break;
            if (entries[1].revents)
                break;
            if (!(entries[0].revents & POLLIN))
                continue;
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                continue;
            char buffer[4096];
            for (;;) {
                pollfd entry{client, POLLIN, 0};
                if (::poll(&entry, 1, 500) <= 0)
                    break;
                const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
                if (count <= 0)
                    break;
                received += count;
            }
            ::close(client);
        }
        ::close(fd);
        detail::writeAll(report, reinterpret_cast<const char*>(&received), sizeof received);
        ::_exit(0);
    }

    pid_t m_child = -1;
    int m_stop = -1;
    int m_report = -1;
    quint16 m_port = 0;
};

} // namespace OtherUser
