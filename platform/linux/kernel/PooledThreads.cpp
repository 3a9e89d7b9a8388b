/*
 * Counts this process's threads with a given name by reading each /proc/self/task/<tid>/comm,
 * leaving out the calling thread; waitUntilGone() repeats that count every half millisecond until
 * none is left or the timeout has passed.
 */
#include "platform/linux/kernel/PooledThreads.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace PooledThreads {

int count(const QString& name) {
    // The system keeps only 15 bytes of a thread's name, so the wanted name is cut the same way.
    const QByteArray wanted = name.toUtf8().left(15);
    const pid_t self = ::gettid();
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int found = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        // Entries that are not numbers, such as "." and "..", give 0 and are skipped.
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
        // The name in comm ends with a newline, which trimmed() removes.
        if (got > 0 && QByteArray(comm, got).trimmed() == wanted)
            ++found;
    }
    ::closedir(tasks);
    return found;
}

bool waitUntilGone(std::chrono::milliseconds timeout, const QString& name) {
    QElapsedTimer waited;
    waited.start();
    while (count(name) > 0) {
        // Checked only after a count, so a zero timeout still looks once.
        if (waited.elapsed() >= timeout.count())
            return false;
        QThread::usleep(500);
    }
    return true;
}

} // namespace PooledThreads
