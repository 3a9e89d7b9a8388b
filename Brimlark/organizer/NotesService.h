#pragma once

#include "Brimlark/organizer/Note.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

class Debouncer;

// The user's notes, kept in one JSON file: an array of {"body", "id", "updatedAt"} objects, in the
// order of `notes`; any other key of an object is kept and written back as it was. There is always at least
// one note, and one of them is current. Edits and deletions are saved through the program's one debouncer,
// half a second after the last of a burst; flush() writes a pending save at once (the coordinator calls it at
// quit).
//
// The reader is strict: the file is used only when it is a JSON array whose every element has a
// string "body", a UUID "id" and an "updatedAt" in UTC with whole seconds and "Z". A file that
// exists but is not that (or cannot be read) is shown as one new empty note and renamed aside at
// once to "<file>.unreadable-<UTC time>" (setAsidePath()), so what was in it is never overwritten;
// while it cannot be moved, every save tries again, and is refused and logged when it still
// cannot. A FIFO, socket, device or folder in the file's place is no damaged file: it is left where
// it is, and saveError() says from the first use on that nothing is saved while it is there. A save
// that fails is logged and told through saveError(); nothing typed is dropped from memory.
//
// The notes page edits the current note in place (currentNoteEdited()): a keystroke stamps the
// note and schedules the save, and the note's text is taken from the editor only when the store
// needs it, since building it costs as much as the note is long. Every member that reads, saves,
// deletes or changes the current note takes it first; notesChanged() is emitted when it is taken.
class NotesService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Note> notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(QUuid currentID READ currentID NOTIFY currentIDChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
    Q_PROPERTY(QString setAsidePath READ setAsidePath NOTIFY setAsidePathChanged)
    Q_PROPERTY(bool canUndoDelete READ canUndoDelete NOTIFY canUndoDeleteChanged)
public:
    // `storePath`: the notes file, normally "notes.json" in the data folder. It is read at the first
    // use of the notes (the notes page's), not here: the start does not wait for a large file.
    explicit NotesService(QString storePath, Clock* clock = Clock::system(), QObject* parent = nullptr);

    // The process-wide service, created on first use.
    static NotesService& shared();
    static QString fileName() { return QStringLiteral("notes.json"); }

    const QList<Note>& notes() const {
        ensureLoaded();
        takePendingEdit();
        return m_notes;
    }
    QUuid currentID() const {
        ensureLoaded();
        return m_currentID;
    }
    // The note whose id is currentID(), else the first note.
    Note currentNote() const;

    // Sets the current note's text (also when unchanged), stamps it and schedules a save.
    void updateCurrentNote(const QString& body);
    // The current note was edited where its text is held (`holder`, the page's editor): it is
    // stamped and a save scheduled as by updateCurrentNote(), but `text` is called for its text
    // only when the store needs it, once for a whole burst of edits. A holder calls takeEdit()
    // before it goes; an edit whose holder is gone unannounced is lost, and logged.
    void currentNoteEdited(const QObject* holder, std::function<QString()> text);
    // Takes the text of an edit `holder` announced now, if one is waiting.
    void takeEdit(const QObject* holder);
    // Removes every note with `id` and schedules a save (also when none had it). The first note
    // left becomes current if the current one went; a new empty note is made when none is left.
    void deleteNote(const QUuid& id);
    // Puts back what the last deleteNote() removed, where it was, with the note that was current
    // then current again; the empty note made in its place goes unless something was typed in it.
    // False when there is nothing to put back: no deletion since the last undo.
    bool undoDelete();
    bool canUndoDelete() const { return m_lastDeletion.has_value(); }
    // Writes a pending save now, or retries the last save when it failed; nothing otherwise.
    void flush();
    // Why the last save failed, or empty when it succeeded (or none was tried). The notes stay in
    // memory meanwhile, and every later edit, and flush(), tries again.
    QString saveError() const {
        ensureLoaded();
        return m_saveError;
    }
    // Where the notes file that could not be read was moved, or empty when none was.
    QString setAsidePath() const {
        ensureLoaded();
        return m_setAsidePath;
    }

    Debouncer& debouncer() { return *m_debouncer; }

    // The file's text for `notes`: indented, keys sorted, ids upper case, dates whole seconds in UTC.
    static QByteArray encode(const QList<Note>& notes);
    // The notes of a file's text, or none (with `error` set) when it is not exactly that form.
    static std::optional<QList<Note>> decode(const QByteArray& bytes, QString* error = nullptr);

signals:
    void notesChanged(const QList<Note>& notes);
    void currentIDChanged(const QUuid& currentID);
    void saveErrorChanged(const QString& error);
    void setAsidePathChanged(const QString& path);
    void canUndoDeleteChanged(bool canUndo);

private:
    void load();
    // Reads the file once, at the first use; every public member that reads the notes calls it.
    void ensureLoaded() const;
    // Writes the text of the edit waiting in its holder into its note.
    void takePendingEdit() const;
    Note newNote() const;
    void scheduleSave();
    void save();
    void setSaveError(const QString& error);
    QString leftAloneText() const;
    // Moves the unreadable file aside; false (logged) when it is still in the way.
    bool setUnreadableAside();

    QString m_storePath;
    Clock* m_clock;
    Debouncer* m_debouncer;
    bool m_loaded = false;
    QList<Note> m_notes;
    QUuid m_currentID;
    // The file on disk could not be used: it must be moved aside before anything replaces it.
    bool m_mustSetAside = false;
    QString m_setAsideReason;
    QString m_setAsideError;
    // Why the file is left where it is and nothing is saved over it (it is not a regular file), or
    // empty.
    QString m_leftAlone;
    QString m_saveError;
    QString m_setAsidePath;
    // What the last deletion removed (each note with its index in the list before), which note was
    // current before it, and the empty note made because none was left (null when none was).
    struct Deletion {
        QList<std::pair<qsizetype, Note>> removed;
        QUuid currentID;
        QUuid madeInstead;
    };
    std::optional<Deletion> m_lastDeletion;
    // An edit of the note `id` whose text is still only in its holder.
    struct PendingEdit {
        QPointer<const QObject> holder;
        QUuid id;
        std::function<QString()> text;
    };
    std::optional<PendingEdit> m_pendingEdit;
};
