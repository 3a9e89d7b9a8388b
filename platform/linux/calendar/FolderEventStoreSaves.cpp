#include "platform/AtomicWrite.h"
#include "platform/ContextCallback.h"
#include "platform/RegularFile.h"
#include "platform/linux/calendar/CalendarText.h"
#include "platform/linux/calendar/FileSlices.h"
#include "platform/linux/calendar/FolderEventStore.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <libical/ical.h>

using CalendarText::icalText;

namespace {

// The to-dos of a parsed file in the order CalendarFile lists them.
QList<icalcomponent*> todosOf(icalcomponent* root) {
    QList<icalcomponent*> result;
    auto collect = [&](icalcomponent* calendar) {
        for (icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); todo;
             todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT))
            result.append(todo);
    };
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        collect(root);
    } else {
        for (icalcomponent* inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); inner;
             inner = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            collect(inner);
    }
    return result;
}

icaltimetype utcNow() {
    return icaltime_from_timet_with_zone(QDateTime::currentSecsSinceEpoch(), 0,
                                         icaltimezone_get_utc_timezone());
}

// Whether the content line starting at `at` is `name`, whatever its case and line ending.
bool lineIs(const QByteArray& text, qsizetype at, qsizetype end, const char* name) {
    QByteArray line = text.mid(at, end - at).trimmed();
    return line.compare(name, Qt::CaseInsensitive) == 0;
}

// Where the `index`-th VTODO of an iCalendar text lies, in document order: from its BEGIN line to
// the end of its END line.
bool todoBytes(const QByteArray& text, int index, qsizetype* from, qsizetype* to) {
    int seen = -1;
    qsizetype begin = -1;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        if (begin < 0 && lineIs(text, at, end, "BEGIN:VTODO") && ++seen == index) {
            begin = at;
        } else if (begin >= 0 && lineIs(text, at, end, "END:VTODO")) {
            *from = begin;
            *to = end;
            return true;
        }
        at = end;
    }
    return false;
}

// A content line of a to-do: its first physical line and the folded ones after it.
struct ContentLine {
    qsizetype from = 0;
    qsizetype to = 0;
    // The property's name in capitals, or the component a BEGIN or END line names ("BEGIN:VALARM").
    QByteArray name;
};

QList<ContentLine> contentLinesOf(const QByteArray& text) {
    QList<ContentLine> lines;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        if (!lines.isEmpty() && (text.at(at) == ' ' || text.at(at) == '\t')) {
            lines.last().to = end;
        } else {
            qsizetype stop = at;
            while (stop < end && text.at(stop) != ';' && text.at(stop) != ':' && text.at(stop) != '\r' &&
                   text.at(stop) != '\n')
                ++stop;
            QByteArray name = text.mid(at, stop - at).trimmed().toUpper();
            if ((name == "BEGIN" || name == "END") && stop < end && text.at(stop) == ':')
                name += ':' + text.mid(stop + 1, end - stop - 1).trimmed().toUpper();
            lines.append({at, end, name});
        }
        at = end;
    }
    return lines;
}

// The bytes of one VTODO, from its BEGIN line through its END line, with the lines completion owns
// set anew: each takes the place of the first line of its kind, and one the to-do lacks goes
// before its first inner component or its END line. Every other byte stays, and the new lines end
// as the to-do's BEGIN line does, so that a file of line feeds stays one.
QByteArray withCompletion(const QByteArray& todo, bool completed, const QByteArray& stamp) {
    const qsizetype firstFeed = todo.indexOf('\n');
    const QByteArray lineEnd =
        firstFeed > 0 && todo.at(firstFeed - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
    const QList<QByteArray> owned{"STATUS", "COMPLETED", "PERCENT-COMPLETE", "DTSTAMP", "LAST-MODIFIED"};
    QHash<QByteArray, QByteArray> wanted{
        {"STATUS", completed ? "COMPLETED" : "NEEDS-ACTION"}, {"DTSTAMP", stamp}, {"LAST-MODIFIED", stamp}};
    if (completed) {
        wanted.insert("COMPLETED", stamp);
        wanted.insert("PERCENT-COMPLETE", "100");
    }
    const QList<ContentLine> lines = contentLinesOf(todo);
    QByteArray out;
    int depth = 0;
    bool inserted = false;
    const auto insertMissing = [&] {
        for (const QByteArray& name : owned) {
            if (wanted.contains(name))
                out += name + ':' + wanted.take(name) + lineEnd;
        }
        inserted = true;
    };
    for (const ContentLine& line : lines) {
        const bool begin = line.name.startsWith("BEGIN:");
        const bool end = line.name.startsWith("END:");
        // Lines of the to-do itself, not of an alarm or other component inside it.
        const bool own = depth == 1 && !begin && !end;
        if (depth == 1 && !inserted && (begin || end))
            insertMissing();
        if (begin)
            ++depth;
        else if (end)
            --depth;
        if (own && owned.contains(line.name)) {
            if (wanted.contains(line.name))
                out += line.name + ':' + wanted.take(line.name) + lineEnd;
            continue;
        }
        out += todo.mid(line.from, line.to - line.from);
    }
    return out;
}

} // namespace

bool FolderEventStore::setReminderCompleted(const QString& identifier, bool completed, QString* error) {
    QString path;
    int index = -1;
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Two saves of one file must not interleave their reading and writing.
    const std::lock_guard<std::mutex> lock(m_writeLock);
    if (!locateReminder(identifier, &path, &index, nullptr))
        return fail(QStringLiteral("The reminder %1 no longer exists.").arg(identifier));
    // Read afresh: the file is rewritten from what is on disk now, never from the cache.
    QFile file(path);
    if (QString why; RegularFile::open(file, &why, QIODevice::Unbuffered) != RegularFile::Opened::ok)
        return fail(QStringLiteral("The reminder file %1 cannot be read: %2")
                        .arg(path, why.isEmpty() ? QStringLiteral("it is gone") : why));
    const QByteArray bytes = FileSlices::read(file);
    file.close();
    const QString unchanged =
        QStringLiteral("The reminder file %1 is not valid iCalendar; it was left unchanged.").arg(path);
    const std::atomic<bool> never{false};
    icalcomponent* root =
        bytes.isEmpty() ? nullptr : CalendarFile::parse(bytes, CpuDeadline(), never, nullptr);
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> owner(root, icalcomponent_free);
    if (!root || icalcomponent_count_errors(root) > 0)
        return fail(unchanged);
    const QList<icalcomponent*> todos = todosOf(root);
    int position = -1;
    for (int n = 0; n < todos.size() && position < 0; ++n) {
        const char* uid = icalcomponent_get_uid(todos[n]);
        if (uid && *uid ? QString::fromUtf8(uid) == identifier : n == index)
            position = n;
    }
    if (position < 0)
        return fail(QStringLiteral("The reminder %1 no longer exists.").arg(identifier));
    // Only the lines completion changes are replaced: the other lines of the to-do, the other
    // calendars and components of the file stay byte for byte, and a file of several VCALENDARs
    // stays one.
    qsizetype from = 0;
    qsizetype to = 0;
    if (!todoBytes(bytes, position, &from, &to))
        return fail(unchanged);
    const QByteArray stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray replaced =
        bytes.left(from) + withCompletion(bytes.mid(from, to - from), completed, stamp) + bytes.mid(to);
    // What is written must read back as the same to-dos, the changed one in its place.
    icalcomponent* check = CalendarFile::parse(replaced, CpuDeadline(), never, nullptr);
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> checkOwner(check, icalcomponent_free);
    const QList<icalcomponent*> after = check ? todosOf(check) : QList<icalcomponent*>();
    if (!check || icalcomponent_count_errors(check) > 0 || after.size() != todos.size() ||
        icalcomponent_get_status(after[position]) !=
            (completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION))
        return fail(QStringLiteral("The reminder file %1 could not be changed without touching other items; "
                                   "it was left unchanged.")
                        .arg(path));
    QString writeError;
    if (!AtomicWrite::replace(path, replaced, &writeError))
        return fail(QStringLiteral("The reminder file %1 could not be saved: %2").arg(path, writeError));
    return true;
}

std::optional<QString> FolderEventStore::addReminder(const QString& title, const Calendar& list,
                                                     QString* error) {
    auto fail = [error](const QString& text) -> std::optional<QString> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (currentStatus() != PermissionStatus::authorized)
        return fail(QStringLiteral("The calendar folder %1 cannot be read.").arg(m_folder));
    const QString folder = folderOf(list.identifier);
    if (folder.isEmpty())
        return fail(QStringLiteral("The reminder list %1 no longer exists.").arg(list.identifier));
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = folder + QLatin1Char('/') + uid + QStringLiteral(".ics");

    const std::lock_guard<std::mutex> lock(m_writeLock);
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> owner(calendar, icalcomponent_free);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Brimlark//Reminders//EN"));
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    const icaltimetype now = utcNow();
    icalcomponent_add_property(todo, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(todo, icalproperty_new_created(now));
    // libical writes a line feed as "\n" but drops a carriage return, which would join the words on
    // either side of it: every line end of a pasted title becomes a line feed.
    QString lines = title;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    icalcomponent_add_property(todo, icalproperty_new_summary(lines.toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    icalcomponent_add_component(calendar, todo);

    QString writeError;
    if (!AtomicWrite::replace(path, icalText(calendar), &writeError))
        return fail(QStringLiteral("The reminder could not be saved in %1: %2").arg(folder, writeError));
    return uid;
}

void FolderEventStore::saveReminderCompleted(const QString& identifier, bool completed,
                                             const QObject* context,
                                             std::function<void(const SaveAnswer& answer)> done) {
    auto reply = ContextCallback<void(const SaveAnswer&)>(context, std::move(done));
    post(
        [this, identifier, completed, reply] {
            const SaveAnswer answer = completeNow(identifier, completed);
            QMetaObject::invokeMethod(
                this, [reply, answer] { reply(answer); }, Qt::QueuedConnection);
        },
        true);
}

void FolderEventStore::saveNewReminder(const QString& title, const std::optional<Calendar>& list,
                                       const QObject* context,
                                       std::function<void(const SaveAnswer& answer)> done) {
    auto reply = ContextCallback<void(const SaveAnswer&)>(context, std::move(done));
    post(
        [this, title, list, reply] {
            QString unmade;
            const std::optional<Calendar> target = list ? list : listForQuickAdd(&unmade);
            const SaveAnswer answer =
                unmade.isEmpty() ? addNow(title, target) : SaveAnswer{SaveAnswer::Kind::failed, unmade};
            QMetaObject::invokeMethod(
                this, [reply, answer] { reply(answer); }, Qt::QueuedConnection);
        },
        true);
}
