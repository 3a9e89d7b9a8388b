/*
 * Presents a folder of calendar files as an event store and tells listeners when it changes.
 * Watcher signals re-arm the watch list and restart a single-shot timer, so a burst of changes
 * leads to one snapshot comparison, and changed() is emitted only when the snapshot text differs
 * from the last one. Posted jobs run one at a time, in order, on a reader thread that the first
 * post starts. The destructor stops that thread and waits for the workers, then runs the queued
 * jobs that were posted as must-run. The limits are read and written under m_stateLock, so other
 * threads may call limits() and setLimits() at any time.
 */
#include "platform/linux/calendar/FolderEventStore.h"

#include "platform/ContextCallback.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

// Either pointer may be null, and then its test does not count; a reading stops once the store
// quits or the wanted generation has moved past its own.
bool FolderEventStore::Reading::stopped() const {
    return (quitting && quitting->load(std::memory_order_relaxed)) ||
           (wanted && wanted->load(std::memory_order_relaxed) != generation);
}

// A stat that fails, such as on a file removed since it was listed, gives a default-built version.
// The time is in nanoseconds: 5 s and 7 ns give 5000000007.
FolderEventStore::FileVersion FolderEventStore::versionOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_mode)};
}

// The mode is printed in octal, so a regular file with mode 0100644 shows as "100644".
QString FolderEventStore::versionText(const FileVersion& version) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(version.inode)
        .arg(version.size)
        .arg(version.modifiedNs)
        .arg(version.mode, 0, 8);
}

// The snapshot taken at construction is the baseline, so the first timer expiry emits only if
// something differs from the state at startup.
FolderEventStore::FolderEventStore(const QString& folder, QObject* parent)
    : EventStore(parent),
      m_folder(QDir::cleanPath(QFileInfo(folder.isEmpty() ? defaultFolder() : folder).absoluteFilePath())) {
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(coalesceMs);
    connect(&m_coalesce, &QTimer::timeout, this, &FolderEventStore::emitIfChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderEventStore::onWatchedPathChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderEventStore::onWatchedPathChanged);
    rewatch();
    m_lastSnapshot = snapshot();
}

FolderEventStore::~FolderEventStore() {
    // Setting the flag and waking the reader makes its wait return, and it exits even with jobs
    // still queued.
    m_quitting = true;
    m_jobsReady.notify_all();
    if (m_reader.joinable())
        m_reader.join();
    m_workers.clear();
    m_workers.waitForDone();
    // The reader and the workers have stopped. A save still waiting reads its file in full (the
    // flag would abandon that read and lose the save), then writes it.
    m_quitting = false;
    for (auto& [job, mustRun] : m_jobs) {
        if (mustRun)
            job();
    }
}

void FolderEventStore::setLimits(const CalendarFile::Limits& limits) {
    const std::lock_guard<std::mutex> lock(m_stateLock);
    m_limits = limits;
}

CalendarFile::Limits FolderEventStore::limits() const {
    const std::lock_guard<std::mutex> lock(m_stateLock);
    return m_limits;
}

void FolderEventStore::post(std::function<void()> job, bool mustRun) {
    {
        const std::lock_guard<std::mutex> lock(m_jobsLock);
        m_jobs.emplace_back(std::move(job), mustRun);
        // The thread is created under the lock, so two concurrent first posts cannot both start
        // one.
        if (!m_reader.joinable())
            m_reader = std::thread([this] { runReader(); });
    }
    // The notify comes after the lock is released, so the woken reader does not block on it.
    m_jobsReady.notify_one();
}

void FolderEventStore::runReader() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_jobsLock);
            m_jobsReady.wait(lock, [this] { return m_quitting.load() || !m_jobs.empty(); });
            if (m_quitting.load())
                return;
            job = std::move(m_jobs.front().first);
            m_jobs.pop_front();
        }
        // The job runs outside the lock, so post() can queue more work while it runs.
        job();
    }
}

QString FolderEventStore::defaultFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/com.brimlark.app/calendars");
}

PermissionStatus FolderEventStore::currentStatus() const {
    const QFileInfo info(m_folder);
    // A missing folder is not yet a refusal, since requestFullAccess can still create it.
    if (!info.exists())
        return PermissionStatus::notDetermined;
    // The folder must be searchable (executable) as well as readable to list and open its files.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return PermissionStatus::denied;
    return PermissionStatus::authorized;
}

PermissionStatus FolderEventStore::authorizationStatus(Entity) const {
    return currentStatus();
}

void FolderEventStore::requestFullAccess(Entity, const QObject* context,
                                         std::function<void(bool granted, const QString& error)> done) {
    QString error;
    if (!QFileInfo::exists(m_folder)) {
        // A new folder is made owner-only.
        if (QDir().mkpath(m_folder)) {
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qCInfo(lcPlatform, "calendar folder created: %s", qUtf8Printable(m_folder));
        } else {
            error = QStringLiteral("could not create the calendar folder %1").arg(m_folder);
        }
    }
    if (error.isEmpty() && currentStatus() != PermissionStatus::authorized)
        error = QStringLiteral("the calendar folder %1 cannot be read").arg(m_folder);
    // The watch is redone at once, moving it from the parent to the new folder, and the change is
    // reported without waiting for the timer.
    rewatch();
    emitIfChanged();
    ContextCallback<void(bool, const QString&)>(context, std::move(done))(error.isEmpty(), error);
}

// What a change must alter before changed() is emitted: the status and, for every entry of the
// folder and of its subfolders, its name and the version of its file (inode, size, modification,
// mode).
QString FolderEventStore::snapshot() const {
    const PermissionStatus status = currentStatus();
    QString result = QString::number(int(status));
    // Outside authorized, the snapshot is just the status number, so any status change still
    // alters it.
    if (status != PermissionStatus::authorized)
        return result;
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        result += QLatin1Char('\n') + entry.fileName() + QLatin1Char('\t') +
                  versionText(versionOf(entry.filePath()));
        if (!entry.isDir())
            continue;
        // Only two levels are listed: a directory inside a calendar folder shows with its own
        // version but not its contents.
        const QFileInfoList inner =
            QDir(entry.filePath())
                .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : inner) {
            result += QLatin1Char('\n') + entry.fileName() + QLatin1Char('/') + file.fileName() +
                      QLatin1Char('\t') + versionText(versionOf(file.filePath()));
        }
    }
    return result;
}

// Watches the folder and its files when it exists, else the nearest existing parent, so that
// its creation is seen.
void FolderEventStore::rewatch() {
    const QStringList old = m_watcher.files() + m_watcher.directories();
    if (!old.isEmpty())
        m_watcher.removePaths(old);
    QStringList paths;
    if (QFileInfo(m_folder).isDir()) {
        // The folder, its files, each calendar folder and the files in it. A file replaced by a
        // rename is a new file: watching again after every change picks it up.
        paths.append(m_folder);
        const QFileInfoList entries =
            QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            paths.append(entry.absoluteFilePath());
            if (!entry.isDir())
                continue;
            const QFileInfoList files =
                QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden);
            for (const QFileInfo& file : files)
                paths.append(file.absoluteFilePath());
        }
    } else {
        QString parent = m_folder;
        while (true) {
            // Walks up until an existing directory is found. For /a/b/c with only /a present, /a
            // is watched. At the root, path() returns the same string and the loop ends.
            const QString up = QFileInfo(parent).path();
            if (up == parent)
                break;
            parent = up;
            if (QFileInfo(parent).isDir()) {
                paths.append(parent);
                break;
            }
        }
    }
    if (!paths.isEmpty())
        m_watcher.addPaths(paths);
}

void FolderEventStore::onWatchedPathChanged() {
    // Rewatching on every signal picks up files added or replaced by rename. The restart pushes
    // the comparison past the last signal.
    rewatch();
    m_coalesce.start();
}

void FolderEventStore::emitIfChanged() {
    const QString now = snapshot();
    if (now == m_lastSnapshot)
        return;
    m_lastSnapshot = now;
    emit changed();
}
