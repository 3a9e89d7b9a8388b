/*
 * Keeps the notes in memory, loads them lazily from the JSON file at m_storePath and writes them
 * back through a debounced atomic replace. Edits reach m_notes either at once (updateCurrentNote)
 * or as a pending edit whose text is fetched only when takePendingEdit runs, which every read,
 * delete, undo and save does first. scheduleSave hands save() to the Debouncer, and save() encodes
 * m_notes and replaces the file. A file that does not decode is moved aside before anything
 * overwrites it, and a path that is not a regular file blocks every save. deleteNote records one
 * Deletion that undoDelete can restore once.
 */
#include "Brimlark/organizer/NotesService.h"

#include "Brimlark/core/Debouncer.h"
#include "Brimlark/core/Logging.h"
#include "platform/AtomicWrite.h"
#include "platform/RegularFile.h"
#include "platform/SetAside.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

namespace {

const QString kBody = QStringLiteral("body");
const QString kId = QStringLiteral("id");
const QString kUpdatedAt = QStringLiteral("updatedAt");
// Writes dates like "2026-01-05T09:00:00Z", the only shape parseDate accepts back.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

// The canonical 36-character form, in either case.
bool isCanonicalUuid(const QString& text) {
    // Compiled once and shared by every call.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(text).hasMatch();
}

// The number written in text[from, from + length), all of it ASCII digits; -1 otherwise.
int digits(QStringView text, qsizetype from, qsizetype length) {
    // parseDate reads at most four digits per field, so value cannot overflow; "09" gives 9, and
    // "-9" gives -1 because '-' is not a digit.
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "2026-01-05T09:00:00Z" and nothing looser: no fraction, no offset. Read field by field and built
// in UTC: parsing the whole text with QDateTime::fromString makes a local time first, which looks
// the system's time zone up once per call, and a file of ten thousand notes made the start wait
// for ten thousand of those.
QDateTime parseDate(QStringView text) {
    // Fixed layout of 20 characters: the year in 0-3, separators at 4, 7, 10, 13 and 16, and 'Z'
    // at 19.
    if (text.size() != 20 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' ||
        text.at(13) != u':' || text.at(16) != u':' || text.at(19) != u'Z')
        return {};
    const int fields[] = {digits(text, 0, 4),  digits(text, 5, 2),  digits(text, 8, 2),
                          digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)};
    if (std::any_of(std::begin(fields), std::end(fields), [](int field) { return field < 0; }))
        return {};
    // QDate and QTime turn out-of-range fields, such as month 13, February 30 or hour 24, into
    // invalid values, which are rejected below.
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

// A null clock falls back to Clock::system(); the Debouncer and newNote both read time from
// m_clock.
NotesService::NotesService(QString storePath, Clock* clock, QObject* parent)
    : QObject(parent), m_storePath(std::move(storePath)), m_clock(clock ? clock : Clock::system()),
      m_debouncer(new Debouncer(0.5, m_clock, this)) {
    // Here rather than at the first read, which may never come in a run: what a save killed
    // midway left goes at every start.
    AtomicWrite::removeStaleCopies(m_storePath);
}

void NotesService::ensureLoaded() const {
    // The service is never made const; the notes only look loaded from the start.
    if (!m_loaded)
        const_cast<NotesService*>(this)->load();
}

// Starts from the note's unknown keys, so they survive a round trip; the three known keys are
// inserted afterwards and replace any key of the same name. The id is written in upper case
// without braces, and the date in UTC to whole seconds, so milliseconds are dropped.
QByteArray NotesService::encode(const QList<Note>& notes) {
    QJsonArray array;
    for (const Note& note : notes) {
        QJsonObject object = note.otherKeys;
        object.insert(kBody, note.body);
        object.insert(kId, note.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert(kUpdatedAt, note.updatedAt.toUTC().toString(kDateFormat));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// All or nothing: the first malformed note fails the whole file, and the error names its index in
// the array.
std::optional<QList<Note>> NotesService::decode(const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& text) -> std::optional<QList<Note>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(parse.errorString());
    if (!document.isArray())
        return fail(QStringLiteral("not a JSON array"));
    QList<Note> notes;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        // A non-object gives an empty object here, so its three values are undefined; the check
        // below rejects it either way.
        const QJsonObject object = value.toObject();
        const QJsonValue body = object.value(kBody);
        const QJsonValue id = object.value(kId);
        const QJsonValue updatedAt = object.value(kUpdatedAt);
        if (!value.isObject() || !body.isString() || !id.isString() || !updatedAt.isString())
            return fail(QStringLiteral("note %1 lacks a text \"body\", \"id\" or \"updatedAt\"").arg(i));
        if (!isCanonicalUuid(id.toString()))
            return fail(QStringLiteral("note %1 has an id that is not a UUID").arg(i));
        const QDateTime date = parseDate(updatedAt.toString());
        if (!date.isValid())
            return fail(QStringLiteral("note %1 has an \"updatedAt\" that is not a UTC date in whole seconds")
                            .arg(i));
        QJsonObject otherKeys = object;
        for (const QString& key : {kBody, kId, kUpdatedAt})
            otherKeys.remove(key);
        notes.append(Note{QUuid::fromString(id.toString()), body.toString(), date, otherKeys});
    }
    return notes;
}

Note NotesService::newNote() const {
    return Note{QUuid::createUuid(), QString(), m_clock->now().toUTC(), QJsonObject()};
}

// Marked loaded before anything below emits a signal, so a slot that reads the notes does not
// start a second load.
void NotesService::load() {
    m_loaded = true;
    std::optional<QList<Note>> loaded;
    QByteArray bytes;
    // A missing file yields one fresh note. A path that is not a regular file is left alone, and
    // m_leftAlone then blocks every save. A file that reads but does not decode, or is refused, is
    // moved aside.
    switch (RegularFile::read(m_storePath, &bytes, &m_setAsideReason)) {
    case RegularFile::Opened::missing:
        break;
    case RegularFile::Opened::notRegular:
        m_leftAlone = m_setAsideReason;
        qCCritical(lcServices, "notes file %s could not be read (%s); it is left as it is",
                   qUtf8Printable(m_storePath), qUtf8Printable(m_leftAlone));
        setSaveError(leftAloneText());
        break;
    case RegularFile::Opened::ok:
        // On failure decode writes its message into m_setAsideReason, which the logs of
        // setUnreadableAside report.
        loaded = decode(bytes, &m_setAsideReason);
        [[fallthrough]];
    case RegularFile::Opened::refused:
        m_mustSetAside = !loaded.has_value();
        // Out of the way at once, so the user is told where it went before typing anything; when it
        // cannot move now, the first save tries again.
        if (m_mustSetAside)
            setUnreadableAside();
        break;
    }
    // An empty array, a failure or a missing file all give one new empty note, so m_notes is never
    // empty after loading and the first note becomes current.
    if (loaded && !loaded->isEmpty()) {
        m_notes = *loaded;
    } else {
        m_notes = {newNote()};
    }
    m_currentID = m_notes.first().id;
}

// Falls back to the first note if the current id matches none.
Note NotesService::currentNote() const {
    ensureLoaded();
    takePendingEdit();
    for (const Note& note : m_notes) {
        if (note.id == m_currentID)
            return note;
    }
    if (!m_notes.isEmpty())
        return m_notes.first();
    return newNote();
}

// The pending edit is folded in first, so its older text cannot later overwrite this body. Nothing
// changes if no note has the current id.
void NotesService::updateCurrentNote(const QString& body) {
    ensureLoaded();
    takePendingEdit();
    for (Note& note : m_notes) {
        if (note.id != m_currentID)
            continue;
        note.body = body;
        emit notesChanged(m_notes);
        note.updatedAt = m_clock->now().toUTC();
        emit notesChanged(m_notes);
        scheduleSave();
        return;
    }
}

// The text is not read now: the callback is kept and called later by takePendingEdit. A pending
// edit from another holder, or for a note that is no longer current, is folded in first so it
// lands on its own note.
void NotesService::currentNoteEdited(const QObject* holder, std::function<QString()> text) {
    ensureLoaded();
    if (m_pendingEdit && (m_pendingEdit->holder != holder || m_pendingEdit->id != m_currentID))
        takePendingEdit();
    for (Note& note : m_notes) {
        if (note.id != m_currentID)
            continue;
        note.updatedAt = m_clock->now().toUTC();
        // While the same holder edits the same note, the first callback is kept; updatedAt still
        // moves forward at every call.
        if (!m_pendingEdit)
            m_pendingEdit = PendingEdit{holder, m_currentID, std::move(text)};
        scheduleSave();
        return;
    }
}

// Only the holder's own pending edit is taken, so one editor cannot fold in another's.
void NotesService::takeEdit(const QObject* holder) {
    if (m_pendingEdit && m_pendingEdit->holder == holder)
        takePendingEdit();
}

void NotesService::takePendingEdit() const {
    if (!m_pendingEdit)
        return;
    // As in ensureLoaded(): the notes only look as if they held the edit all along. Cleared first,
    // since a slot of notesChanged may read the notes again.
    auto* self = const_cast<NotesService*>(this);
    const PendingEdit edit = *std::exchange(self->m_pendingEdit, std::nullopt);
    // Without a holder the callback is not called; the edit is dropped and only logged.
    if (!edit.holder) {
        qCCritical(lcServices,
                   "an edit of the current note was lost: its editor closed without handing it over");
        return;
    }
    for (Note& note : self->m_notes) {
        if (note.id != edit.id)
            continue;
        // The callback runs here, once per pending edit.
        note.body = edit.text();
        emit self->notesChanged(self->m_notes);
        return;
    }
}

void NotesService::deleteNote(const QUuid& idToDelete) {
    ensureLoaded();
    takePendingEdit();
    // A copy: the caller's id may be a note's own, which the removal below frees.
    const QUuid id = idToDelete;
    Deletion deletion{{}, m_currentID, QUuid()};
    // Records each removed note with its old index, in ascending order, before the removal changes
    // the indices.
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id)
            deletion.removed.append({i, m_notes.at(i)});
    }
    m_notes.removeIf([&](const Note& note) { return note.id == id; });
    // The list is never left empty: a fresh note replaces the last one, and madeInstead lets undo
    // take it back out.
    if (m_notes.isEmpty()) {
        m_notes = {newNote()};
        deletion.madeInstead = m_notes.first().id;
        emit notesChanged(m_notes);
        m_currentID = m_notes.first().id;
        emit currentIDChanged(m_currentID);
    } else {
        emit notesChanged(m_notes);
        if (m_currentID == id) {
            m_currentID = m_notes.first().id;
            emit currentIDChanged(m_currentID);
        }
    }
    // An id no note had leaves the last real deletion to be undone.
    if (!deletion.removed.isEmpty()) {
        m_lastDeletion = deletion;
        emit canUndoDeleteChanged(true);
    }
    scheduleSave();
}

// Only the last deletion can be undone, and only once; the Deletion is cleared as it is used.
bool NotesService::undoDelete() {
    if (!m_lastDeletion)
        return false;
    takePendingEdit();
    const Deletion deletion = *std::exchange(m_lastDeletion, std::nullopt);
    // The placeholder goes only if still empty, so a note the user has typed into survives the
    // undo.
    if (!deletion.madeInstead.isNull()) {
        m_notes.removeIf(
            [&](const Note& note) { return note.id == deletion.madeInstead && note.body.isEmpty(); });
    }
    // In the order of their old places, so that each goes back where it was.
    for (const auto& [index, note] : deletion.removed)
        m_notes.insert(std::min(index, m_notes.size()), note);
    emit notesChanged(m_notes);
    const bool stillThere = std::any_of(m_notes.cbegin(), m_notes.cend(),
                                        [&](const Note& note) { return note.id == deletion.currentID; });
    // The note that was current before the deletion becomes current again if it exists; otherwise
    // the first note does.
    const QUuid current = stillThere ? deletion.currentID : m_notes.first().id;
    if (current != m_currentID) {
        m_currentID = current;
        emit currentIDChanged(m_currentID);
    }
    emit canUndoDeleteChanged(false);
    scheduleSave();
    return true;
}

// The queued callback checks that the service still exists before saving.
void NotesService::scheduleSave() {
    QPointer<NotesService> self(this);
    m_debouncer->schedule([self] {
        if (self)
            self->save();
    });
}

// A waiting save runs now; with none waiting, a save that failed last time is tried again.
void NotesService::flush() {
    if (m_debouncer->isPending())
        m_debouncer->flush();
    else if (!m_saveError.isEmpty())
        save();
}

// Emits only on a real change, so repeated identical failures do not re-signal.
void NotesService::setSaveError(const QString& error) {
    if (m_saveError == error)
        return;
    m_saveError = error;
    emit saveErrorChanged(error);
}

// Returns false only when the move failed and the file is still there; a file that has vanished
// counts as handled, with no aside path to report.
bool NotesService::setUnreadableAside() {
    QString error;
    const QString aside = SetAside::moveUnreadable(m_storePath, m_clock->now(), &error);
    if (aside.isEmpty() && QFileInfo::exists(m_storePath)) {
        m_setAsideError = error;
        qCCritical(lcServices,
                   "notes file %s could not be read (%s) nor moved aside (%s); it is left as it is",
                   qUtf8Printable(m_storePath), qUtf8Printable(m_setAsideReason), qUtf8Printable(error));
        return false;
    }
    m_mustSetAside = false;
    if (!aside.isEmpty()) {
        qCCritical(lcServices, "notes file %s could not be read (%s); kept as %s",
                   qUtf8Printable(m_storePath), qUtf8Printable(m_setAsideReason), qUtf8Printable(aside));
        m_setAsidePath = aside;
        emit setAsidePathChanged(aside);
    }
    return true;
}

QString NotesService::leftAloneText() const {
    return QStringLiteral(
               "the notes file could not be read (%1); it is left as it is and nothing is saved while "
               "it is there")
        .arg(m_leftAlone);
}

// Order matters: fold in the pending edit, refuse to touch a non-regular path, move an unreadable
// file aside before it could be overwritten, then write.
void NotesService::save() {
    takePendingEdit();
    if (!m_leftAlone.isEmpty()) {
        qCCritical(lcServices, "notes save failed: %s is not a regular file and is left as it is",
                   qUtf8Printable(m_storePath));
        setSaveError(leftAloneText());
        return;
    }
    if (m_mustSetAside && !setUnreadableAside()) {
        qCCritical(lcServices, "notes save failed: %s",
                   qUtf8Printable(
                       QStringLiteral("%1 could not be moved aside; it is left as it is").arg(m_storePath)));
        setSaveError(
            QStringLiteral("the unreadable notes file could not be moved aside (%1)").arg(m_setAsideError));
        return;
    }
    // The result is not checked; a directory that cannot be made surfaces as the replace error
    // below.
    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    QString error;
    if (!AtomicWrite::replace(m_storePath, encode(m_notes), &error)) {
        qCCritical(lcServices, "notes save failed: %s", qUtf8Printable(error));
        setSaveError(error.isEmpty() ? QStringLiteral("the notes file could not be written") : error);
        return;
    }
    // An empty error clears any earlier save failure.
    setSaveError(QString());
}
