/*
 * Finds which calendar folders serve as reminder lists, picks a default among them, and turns
 * their to-dos into reminders. listsOf does the core work: for each folder it takes the folder's
 * FolderFiles lock, reads the files through filesOf, and keeps every folder that is empty or holds
 * a to-do. The fetch methods do their work inside post() and hand the result back on this object's
 * thread with a queued call. A reminder's identifier is its to-do's UID, or else a
 * list/file#position fallback, which locateReminder rebuilds by walking the files in the same
 * order remindersFrom does.
 */
#include "platform/ContextCallback.h"
#include "platform/PlatformLog.h"
#include "platform/RegularFile.h"
#include "platform/linux/calendar/FileSlices.h"
#include "platform/linux/calendar/FolderEventStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Whether a calendar folder may be a reminder list without parsing it: it has no ".ics" file, or
// one with a line "BEGIN:VTODO".
bool mayHoldTodos(const QString& calendarFolder) {
    // Only regular files matching "*.ics" are looked at, so a folder holding only other files
    // counts as empty.
    const QStringList names = QDir(calendarFolder).entryList({QStringLiteral("*.ics")}, QDir::Files);
    // An empty folder may still become a list, which agrees with listsOf keeping folders without
    // files.
    if (names.isEmpty())
        return true;
    constexpr char begin[] = "BEGIN:VTODO";
    constexpr qsizetype length = sizeof(begin) - 1;
    for (const QString& name : names) {
        QFile file(calendarFolder + QLatin1Char('/') + name);
        // A file that cannot be opened tells nothing, so it is skipped; if no file opens, the
        // answer is false.
        if (RegularFile::open(file, nullptr, QIODevice::Unbuffered) != RegularFile::Opened::ok)
            continue;
        const QByteArray bytes = FileSlices::read(file);
        const char* at = bytes.constData();
        const char* const end = at + bytes.size();
        while (at < end) {
            // Matches only at the first byte of a line, in any case, and checks the length first
            // so the compare never reads past the end; "X BEGIN:VTODO" inside a line does not
            // count.
            if (end - at >= length && qstrnicmp(at, begin, size_t(length)) == 0)
                return true;
            const void* newline = memchr(at, '\n', size_t(end - at));
            // A last line without a line feed ends the scan of this file.
            at = newline ? static_cast<const char*>(newline) + 1 : end;
        }
    }
    return false;
}

} // namespace

// Returns false only when filesOf fails, and the caller then stops. Without authorization it
// returns true and appends nothing, so an unauthorized store simply has no lists.
bool FolderEventStore::listsOf(const Reading& reading, QList<Calendar>& into) {
    if (currentStatus() != PermissionStatus::authorized)
        return true;
    for (const QString& folder : calendarFolders()) {
        // A folder being read for its events (a large or slow calendar) is waited for only when
        // it may hold to-dos: the lists do not wait behind a calendar of events.
        const std::shared_ptr<FolderFiles> state = folderFiles(folder);
        // A free lock is taken at once; a busy one is waited for only after the cheap text scan
        // says the folder may hold to-dos.
        std::unique_lock<std::mutex> lock(state->lock, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (!mayHoldTodos(folder))
                continue;
            lock.lock();
        }
        Files files;
        // The lock is held while files are read, so this read cannot interleave with the read that
        // held the lock first.
        if (!filesOf(folder, *state, reading, files))
            return false;
        // An empty folder counts as a list, so a folder that listForQuickAdd has just made appears
        // before any reminder is saved in it.
        if (files.isEmpty() || std::any_of(files.begin(), files.end(),
                                           [](const auto& file) { return !file->todos().isEmpty(); }))
            into.append(calendarOf(folder));
    }
    return true;
}

// Picks the smallest entry by case-insensitive title, breaking ties by identifier. For example
// "alpha" comes before "Beta", and two lists called "Home" are ordered by their identifiers. No
// lists gives nullopt.
std::optional<EventStore::Calendar> FolderEventStore::defaultOf(const QList<Calendar>& lists) {
    const auto first = std::min_element(lists.begin(), lists.end(), [](const Calendar& a, const Calendar& b) {
        const int byTitle = a.title.compare(b.title, Qt::CaseInsensitive);
        return byTitle != 0 ? byTitle < 0 : a.identifier < b.identifier;
    });
    if (first == lists.end())
        return std::nullopt;
    return *first;
}

QList<EventStore::Calendar> FolderEventStore::reminderLists() {
    QList<Calendar> result;
    // The success flag is dropped: on failure the caller gets whatever lists were found before it.
    listsOf(now(), result);
    return result;
}

std::optional<EventStore::Calendar> FolderEventStore::defaultListForNewReminders() {
    return defaultOf(reminderLists());
}

// Falls back to creating a "reminders" folder under m_folder only when no list exists at all.
std::optional<EventStore::Calendar> FolderEventStore::listForQuickAdd(QString* error) {
    if (std::optional<Calendar> list = defaultListForNewReminders())
        return list;
    if (currentStatus() != PermissionStatus::authorized)
        return std::nullopt;
    // Only a name nothing holds yet: a folder of events there stays a calendar of events.
    const QString folder = m_folder + QStringLiteral("/reminders");
    QString why;
    // Any existing entry of that name, file or folder, is refused, since the search above found no
    // list there.
    if (QFileInfo::exists(folder))
        why = QStringLiteral("%1 is already taken by something that is no reminder list").arg(folder);
    else if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        why = QStringLiteral("%1 (%2)").arg(qt_error_string(errno), folder);
    if (!why.isEmpty()) {
        qCWarning(lcPlatform, "no reminders list, and none could be made: %s", qUtf8Printable(why));
        *error = QStringLiteral("The reminder list could not be made: %1").arg(why);
        return std::nullopt;
    }
    qCInfo(lcPlatform, "reminders list created: %s", qUtf8Printable(folder));
    // The new folder is empty, so listsOf reports it as a list from now on.
    return calendarOf(folder);
}

void FolderEventStore::fetchReminderLists(
    const QObject* context,
    std::function<void(const QList<Calendar>& lists, const std::optional<Calendar>& defaultList)> done) {
    // Each call takes a new generation, which the worker passes to listsOf with m_quitting inside
    // the Reading.
    const quint64 generation = ++m_listsWanted;
    auto reply = ContextCallback<void(const QList<Calendar>&, const std::optional<Calendar>&)>(
        context, std::move(done));
    post([this, generation, reply] {
        QList<Calendar> lists;
        // When listsOf reports failure, the caller is never answered.
        if (!listsOf({&m_quitting, &m_listsWanted, generation}, lists))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, reply, lists] {
                // Only the latest request is answered. For example, if call A took generation 1
                // and call B then took 2, A's lists arrive when m_listsWanted is 2 and are
                // dropped.
                if (generation == m_listsWanted.load())
                    reply(lists, defaultOf(lists));
            },
            Qt::QueuedConnection);
    });
}

bool FolderEventStore::remindersIn(const QString& calendarFolder, const Reading& reading,
                                   QList<Reminder>& into) {
    Files files;
    if (!readFolder(calendarFolder, reading, files))
        return false;
    remindersFrom(calendarOf(calendarFolder), files, into);
    return true;
}

void FolderEventStore::remindersFrom(const Calendar& list, const Files& files, QList<Reminder>& into) {
    for (const auto& file : files) {
        for (int n = 0; n < file->todos().size(); ++n) {
            const CalendarFile::Todo& todo = file->todos()[n];
            Reminder reminder;
            // With no UID, the identifier is built from the position, e.g. list "L", file "a.ics",
            // third to-do (n = 2) gives "L/a.ics#2". Such an identifier changes when to-dos are
            // added before it or reordered.
            reminder.identifier = !todo.uid.isEmpty() ? todo.uid
                                                      : list.identifier + QLatin1Char('/') +
                                                            QFileInfo(file->path()).fileName() +
                                                            QLatin1Char('#') + QString::number(n);
            reminder.title = todo.title;
            reminder.isCompleted = todo.completed;
            reminder.due = todo.due;
            reminder.dueIsDate = todo.dueIsDate;
            reminder.listIdentifier = list.identifier;
            reminder.listTitle = list.title;
            reminder.listColor = list.color;
            into.append(reminder);
        }
    }
}

bool FolderEventStore::remindersOf(const std::optional<Calendar>& list, const Reading& reading,
                                   QList<Reminder>& into) {
    if (currentStatus() != PermissionStatus::authorized)
        return true;
    QList<Calendar> lists;
    // A list passed in is used as given, without checking that it is still among the reminder
    // lists.
    if (list)
        lists.append(*list);
    else if (!listsOf(reading, lists))
        return false;
    for (const Calendar& each : std::as_const(lists)) {
        const QString folder = folderOf(each.identifier);
        // A list whose folder folderOf no longer finds is skipped rather than failing the whole
        // read.
        if (!folder.isEmpty() && !remindersIn(folder, reading, into))
            return false;
    }
    return true;
}

void FolderEventStore::fetchReminders(const std::optional<Calendar>& list, const QObject* context,
                                      std::function<void(const QList<Reminder>& reminders)> done) {
    auto reply = ContextCallback<void(const QList<Reminder>&)>(context, std::move(done));
    post([this, list, reply] {
        QList<Reminder> result;
        // On failure the caller gets no reply, not an empty list.
        if (!remindersOf(list, now(), result))
            return;
        QMetaObject::invokeMethod(
            this, [reply, result] { reply(result); }, Qt::QueuedConnection);
    });
}

// Returns the file path and the to-do's position within that file, which setReminderCompleted uses
// to find the to-do again when it has no UID.
bool FolderEventStore::locateReminder(const QString& identifier, QString* path, int* index, Reminder* found) {
    if (identifier.isEmpty() || currentStatus() != PermissionStatus::authorized)
        return false;
    QList<Calendar> lists;
    // As in reminderLists, a failing listsOf just leaves fewer lists to search.
    listsOf(now(), lists);
    for (const Calendar& list : std::as_const(lists)) {
        const QString folder = folderOf(list.identifier);
        if (folder.isEmpty())
            continue;
        Files files;
        if (!readFolder(folder, now(), files))
            return false;
        QList<Reminder> reminders;
        remindersFrom(list, files, reminders);
        // The counter at walks reminders in step with files and their to-dos, which holds because
        // remindersFrom appends exactly one reminder per to-do in this same order.
        int at = 0;
        for (const auto& file : std::as_const(files)) {
            for (int n = 0; n < file->todos().size(); ++n, ++at) {
                // value() returns an empty Reminder when at is past the end, so a file that
                // changed between the two walks cannot index out of range. The first match wins
                // when identifiers repeat.
                if (reminders.value(at).identifier != identifier)
                    continue;
                if (path)
                    *path = file->path();
                if (index)
                    *index = n;
                if (found)
                    *found = reminders[at];
                return true;
            }
        }
    }
    return false;
}

std::optional<EventStore::Reminder> FolderEventStore::reminderWithIdentifier(const QString& identifier) {
    Reminder found;
    if (!locateReminder(identifier, nullptr, nullptr, &found))
        return std::nullopt;
    return found;
}
