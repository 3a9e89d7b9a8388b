/*
 * Counts this process's threads that carry any of several names, reading each
 * /proc/self/task/<tid>/comm and leaving out the calling thread, and waits for that count to reach
 * zero by polling every half millisecond. waitAtExit() keeps a timeout in an atomic and registers
 * a handler with atexit(); as the process exits, that handler waits up to the stored timeout for
 * all the listed threads and writes to the standard error how many still run.
 */
#include "platform/linux/kernel/QtThreads.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace QtThreads {

namespace {

// Zero until waitAtExit() stores a timeout; a later call replaces the timeout without registering
// again.
std::atomic<qint64> exitTimeoutMs{0};

// Waits for every name, the D-Bus connection's thread included, since by now Qt's statics have
// stopped it.
void waitAsTheProcessExits() {
    // Qt's statics are gone by now: no Qt logging, only the standard error.
    if (!waitUntilGone(std::chrono::milliseconds(exitTimeoutMs.load())))
        std::fprintf(stderr, "brimlark: %d of Qt's threads still run as the program exits\n", count());
}

} // namespace

QStringList names() {
    // Every pool's thread name plus the D-Bus connection's.
    return pools() << QStringLiteral("QDBusConnection");
}

QStringList pools() {
    return {QStringLiteral("Thread (pooled)")};
}

int count(const QStringList& names) {
    // The system keeps 15 bytes of a thread's name.
    QList<QByteArray> wanted;
    for (const QString& name : names)
        wanted.append(name.toUtf8().left(15));
    const pid_t self = ::gettid();
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int found = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        const pid_t tid = pid_t(QByteArray(entry->d_name).toInt());
        if (tid <= 0 || tid == self)
            continue;
        const QByteArray path = "/proc/self/task/" + QByteArray(entry->d_name) + "/comm";
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // ended since the folder was listed
        char comm[32];
        const ssize_t got = ::read(fd, comm, sizeof comm);
        ::close(fd);
        // trimmed() removes the newline that ends the name read from comm.
        if (got > 0 && wanted.contains(QByteArray(comm, got).trimmed()))
            ++found;
    }
    ::closedir(tasks);
    return found;
}

bool waitUntilGone(std::chrono::milliseconds timeout, const QStringList& names) {
    QElapsedTimer waited;
    waited.start();
    while (count(names) > 0) {
        // Checked only after a count, so a zero timeout still looks once.
        if (waited.elapsed() >= timeout.count())
            return false;
        QThread::usleep(500);
    }
    return true;
}

void waitAtExit(std::chrono::milliseconds timeout) {
    // Registers the handler only when the stored timeout was still zero.
    if (exitTimeoutMs.exchange(timeout.count()) == 0)
        std::atexit(&waitAsTheProcessExits);
}

} // namespace QtThreads
