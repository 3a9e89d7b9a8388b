/*
 * Reads calendar folders from disk and keeps what was parsed. filesOf lists a folder's ".ics"
 * names and takes each one's version through versionOf. It parses a file again only when that
 * version differs from the cached one, logging a refused or partial file once per version.
 * folderFiles hands out per-folder state kept in m_folders under m_stateLock, and readFolder runs
 * filesOf under that folder's own lock. calendarOf builds a calendar from the folder name and its
 * small text files, and folderOf maps an identifier back to a folder.
 */
#include "platform/PlatformLog.h"
#include "platform/RegularFile.h"
#include "platform/linux/calendar/FileSlices.h"
#include "platform/linux/calendar/FolderEventStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// A file that takes this long (ms) to read gets a debug line.
constexpr qint64 slowRead = 100;

// "#rrggbb" or, as sync tools write it, "#rrggbbaa"; anything else is no colour.
QColor parseColor(QString text) {
    text = text.trimmed();
    // The eight hex digits are taken as one 32-bit value: "#ff000080" gives red 255, green 0, blue
    // 0, alpha 128.
    if (text.size() == 9 && text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint value = text.mid(1).toUInt(&ok, 16);
        if (!ok)
            return {};
        return QColor(int((value >> 24) & 0xff), int((value >> 16) & 0xff), int((value >> 8) & 0xff),
                      int(value & 0xff));
    }
    if (text.size() == 7 && text.startsWith(QLatin1Char('#')))
        return QColor::fromString(text);
    return {};
}

QString readSmallText(const QString& path) {
    QFile file(path);
    if (RegularFile::open(file) != RegularFile::Opened::ok)
        return {};
    // At most 4096 bytes are read; a file that fails to open gives empty text, so callers fall
    // back.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

} // namespace

std::shared_ptr<FolderEventStore::FolderFiles> FolderEventStore::folderFiles(const QString& calendarFolder) {
    const std::lock_guard<std::mutex> lock(m_stateLock);
    // The first lookup inserts an empty pointer, filled next; callers keep the state alive through
    // their own shared_ptr.
    std::shared_ptr<FolderFiles>& state = m_folders[calendarFolder];
    if (!state)
        state = std::make_shared<FolderFiles>();
    return state;
}

bool FolderEventStore::readFolder(const QString& calendarFolder, const Reading& reading, Files& into) {
    const std::shared_ptr<FolderFiles> state = folderFiles(calendarFolder);
    const std::lock_guard<std::mutex> lock(state->lock);
    return filesOf(calendarFolder, *state, reading, into);
}

QStringList FolderEventStore::calendarFolders() const {
    QStringList folders;
    if (currentStatus() != PermissionStatus::authorized)
        return folders;
    // Sorted by name, and dot-named folders are not listed without QDir::Hidden, in line with
    // folderOf refusing identifiers that start with a dot.
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        folders.append(entry.absoluteFilePath());
    return folders;
}

bool FolderEventStore::filesOf(const QString& calendarFolder, FolderFiles& state, const Reading& reading,
                               Files& into) {
    const CalendarFile::Limits readLimits = limits();
    // Names only: the one stat per file is versionOf's. FIFOs, sockets and devices are listed too,
    // so that the page can say why such a file is not read.
    const QStringList names =
        QDir(calendarFolder).entryList({QStringLiteral("*.ics")}, QDir::Files | QDir::System, QDir::Name);
    const QString prefix = calendarFolder + QLatin1Char('/');
    QByteArray bytes;
    for (const QString& name : names) {
        const QString path = prefix + name;
        const FileVersion version = versionOf(path);
        // A new name gets an empty entry here, which the missing file pointer then sends to
        // parsing.
        Cached& cached = state.files[path];
        if (!cached.file || !(cached.version == version)) {
            // Checked only before a parse, since a cached file costs nothing to hand back.
            if (reading.stopped())
                return false;
            QElapsedTimer took;
            took.start();
            QFile file(path);
            bytes.resize(0);
            QString why;
            const RegularFile::Opened opened = RegularFile::open(file, &why, QIODevice::Unbuffered);
            if (opened == RegularFile::Opened::missing) {
                // Gone since the listing, or a link to nothing.
                state.files.remove(path);
                continue;
            }
            if (opened == RegularFile::Opened::ok)
                FileSlices::read(file, bytes);
            std::shared_ptr<CalendarFile> parsed =
                opened == RegularFile::Opened::ok ? CalendarFile::read(path, bytes, readLimits, m_quitting)
                                                  : CalendarFile::unreadable(path, why);
            if (parsed->outcome() == CalendarFile::Outcome::abandoned) {
                // Dropped from the cache so the next reading parses it again rather than keeping a
                // cut-off result.
                state.files.remove(path);
                qCDebug(lcPlatform, "calendar file %s: reading abandoned after %lld ms", qUtf8Printable(path),
                        took.elapsed());
                return false;
            }
            // Counts refused and unopened files too, as each is a fresh result.
            ++m_parsedFiles;
            if (took.elapsed() >= slowRead)
                qCDebug(lcPlatform, "calendar file %s read in %lld ms", qUtf8Printable(path), took.elapsed());
            if (parsed->outcome() == CalendarFile::Outcome::refused)
                qCWarning(lcPlatform, "calendar file %s not read: %s", qUtf8Printable(path),
                          qUtf8Printable(parsed->problem()));
            else if (parsed->outcome() == CalendarFile::Outcome::readInPart)
                qCWarning(lcPlatform, "calendar file %s read in part: %s", qUtf8Printable(path),
                          qUtf8Printable(parsed->problem()));
            cached.version = version;
            cached.file = std::move(parsed);
        }
        into.append(cached.file);
    }
    // Forget files that are gone from this folder.
    if (state.files.size() > names.size()) {
        QSet<QString> listed;
        for (const QString& name : names)
            listed.insert(prefix + name);
        state.files.removeIf(
            [&listed](QHash<QString, Cached>::iterator entry) { return !listed.contains(entry.key()); });
    }
    return true;
}

EventStore::Calendar FolderEventStore::calendarOf(const QString& calendarFolder) const {
    Calendar calendar;
    // The identifier is the subfolder's own name, which folderOf turns back into the folder.
    calendar.identifier = QFileInfo(calendarFolder).fileName();
    calendar.title = readSmallText(calendarFolder + QStringLiteral("/displayname"));
    if (calendar.title.isEmpty())
        calendar.title = calendar.identifier;
    calendar.color = parseColor(readSmallText(calendarFolder + QStringLiteral("/color")));
    return calendar;
}

QString FolderEventStore::folderOf(const QString& identifier) const {
    // Only a plain name of a direct subfolder is accepted: a slash, or a leading dot as in "..",
    // would reach outside it.
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')) ||
        identifier.startsWith(QLatin1Char('.')))
        return {};
    const QString folder = m_folder + QLatin1Char('/') + identifier;
    return QFileInfo(folder).isDir() ? folder : QString();
}
