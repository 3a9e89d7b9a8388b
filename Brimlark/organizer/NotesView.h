#pragma once

#include "Brimlark/organizer/NoteEditor.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

class NotesService;
class QAbstractButton;
class QLabel;
class Workspace;

// The advanced panel's notes page: "notes" with a copy and a delete button (shown only while the
// current note has text) above an editor of the current note. Every change typed is announced to
// the store at once, which takes the note's text from the editor when it needs it; loading a note
// into the editor (when the page opens, or when another note becomes current) is never sent back
// as an edit. While saving fails, one line under the editor says so, and the text stays in the
// editor. When the notes file could not be read, a line says where the store kept it.
//
// Deleting asks nothing, so it can be taken back: for a few seconds the header offers "note
// deleted · undo", and Ctrl+Z in the editor, once the editor has nothing of its own left to undo,
// puts the note back as long as the store can.
class NotesView : public QWidget {
    Q_OBJECT
public:
    // How long the header offers to undo a deletion.
    static constexpr std::chrono::milliseconds undoOffer{6000};

    // `workspace` holds the clipboard (null: copying does nothing); `clock` times the undo offer.
    NotesView(NotesService& service, Workspace* workspace, QWidget* parent = nullptr,
              Clock* clock = Clock::system());
    // Hands what was typed and not yet taken to the store.
    ~NotesView() override;

    // The editor's text.
    QString draft() const;
    NoteEditor* editor() const { return m_editor; }
    QAbstractButton* copyButton() const { return m_copy; }
    QAbstractButton* deleteButton() const { return m_delete; }
    // The header's "undo" of "note deleted · undo"; hidden while no deletion is offered.
    QAbstractButton* undoDeleteButton() const { return m_undoDelete; }
    bool isOfferingUndo() const;
    // "notes could not be saved: <reason>" while the last save failed, else empty (and hidden).
    QString saveLine() const;
    // Where the unreadable notes file was kept, while the store kept one; else empty (and hidden).
    QString setAsideLine() const;

    // Puts the current note's text on the clipboard.
    void copyNote();
    // Deletes the current note at once.
    void deleteCurrentNote();
    // Puts the deleted note back, when the store still can.
    void undoDelete();

private:
    void loadCurrentNote();
    void updateButtons();
    void showSaveError(const QString& error);
    void showSetAside(const QString& path);
    void showUndoOffer(bool shown);

    NotesService& m_service;
    // The page can be deleted later than the store when both go at quit.
    QPointer<NotesService> m_serviceAlive;
    Workspace* m_workspace;
    NoteEditor* m_editor;
    QAbstractButton* m_copy;
    QAbstractButton* m_delete;
    QWidget* m_undoOffer;
    QAbstractButton* m_undoDelete;
    ClockTimer* m_undoTimer;
    QLabel* m_saveLine;
    QLabel* m_setAsideLine;
    // While false, changes of the editor's text are not sent to the store.
    bool m_didLoadDraft = false;
};
