#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Files of the kinds no reader may wait on, put where a regular file is expected.
namespace SpecialFiles {

enum class Kind { fifo, socket, folder };

// Makes a `kind` at `path` (its folder must exist). A socket stays bound while `socketFd` is open;
// false when it could not be made.
inline bool make(Kind kind, const QString& path, int* socketFd = nullptr) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Kind::folder:
        return QDir().mkdir(path);
    case Kind::socket: {
        sockaddr_un address{};
        if (size_t(name.size()) >= sizeof address.sun_path)
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 1) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        if (socketFd)
            *socketFd = fd;
        else
            ::close(fd);
        return true;
    }
    }
    return false;
}

// Whether `path` is still a `kind`.
inline bool is(Kind kind, const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    switch (kind) {
    case Kind::fifo:
        return S_ISFIFO(info.st_mode);
    case Kind::socket:
        return S_ISSOCK(info.st_mode);
    case Kind::folder:
        return S_ISDIR(info.st_mode);
    }
    return false;
}

// Keeps a test that would wait for a FIFO's writer from waiting forever: once `after` has passed
// while it lives, it opens the FIFO for writing, again and again, which lets a reader stuck in
// opening it go on (to an empty read). fired() then tells the test that something waited.
class Unblocker {
public:
    Unblocker(const QString& fifo, std::chrono::milliseconds after)
        : m_path(QFile::encodeName(fifo)), m_thread([this, after] { run(after); }) {}
    ~Unblocker() {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Unblocker(const Unblocker&) = delete;
    Unblocker& operator=(const Unblocker&) = delete;

    bool fired() const { return m_fired.load(); }

private:
    void run(std::chrono::milliseconds after) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_wake.wait_for(lock, after, [this] { return m_done; }))
            return;
        m_fired = true;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; })) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QByteArray m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// While it lives, the process checks files as the user "nobody" does (its effective uid, for every
// thread), so that a test run by the superuser still meets files it may not read. active() is
// false when the process is not the superuser's: its files are then refused to it already.
class ActingAsNobody {
public:
    ActingAsNobody() : m_active(::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {}
    ~ActingAsNobody() {
        if (m_active) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;

    bool active() const { return m_active; }

private:
    bool m_active;
};

} // namespace SpecialFiles

Q_DECLARE_METATYPE(SpecialFiles::Kind)
