#pragma once

#include <QPlainTextEdit>
#include <QString>

class QTextBlock;
class QTextCursor;

// The notes page's editor. It gives back the note exactly as written (body()): whatever line ends
// the text has (LF, CRLF, a lone CR, U+2029), no-break spaces, U+2028, tabs and every other
// character stay as they are unless the user changes them.
//
// Every paragraph of the document is a line of the note, or a piece of one: Qt lays a paragraph
// out whole, and again at every change to it, so one line of megabytes (a pasted log line,
// minified JSON, a base64 blob) would take seconds per keystroke. A line longer than longestLine is
// therefore held in pieces of at most pieceLength characters, cut after a space or a punctuation
// mark where one lies within wordWindow characters of the mark, never inside a character.
//
// What stands between two paragraphs is recorded on the paragraph separator itself, as a property
// of its character format: the line end it stands for, or nothing for a cut between two pieces.
// The format belongs to that one character, so it moves with the text, goes when the separator is
// deleted and comes back with it on undo; a separator without the property (one Qt made) is a
// '\n'. A line end typed or pasted is inserted with its property, and copies join the paragraphs'
// raw text with what their separators stand for. So that body() need not look up every
// separator's format at every key, each paragraph also holds a copy of its separator's meaning in
// its user state, made again for the paragraphs of every change to the document (undo and redo
// included).
//
// BackSpace and Delete step over a cut between pieces to the character the user sees, and so do
// the arrow and word keys (Left and Right in the paragraph's direction); Ctrl+K deletes to the end
// of the whole line. Cuts fall only between characters as the user sees them (grapheme clusters).
// Assistive technology reads body() (NoteEditorAccessible).
//
// A line end is kept as it was typed or loaded, with one exception that keeps what the user sees:
// an LF that comes right after a lone CR (an empty line between the two) is written as a CRLF,
// since "\r\n" would read back as one line end.
class NoteEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    // A keystroke in one paragraph costs about 0.1-0.2 ms per thousand characters (layout and
    // paint, measured by bench/note_paragraph): 20,000 characters stay within a few ms, a fraction
    // of a frame, while twice that came near a frame or past it, pinned to one CPU. Lines up to
    // that length, as people paste from logs, are never cut; a longer one shows its cuts where
    // its wrapped rows would not have broken.
    static constexpr int longestLine = 20000;
    static constexpr int pieceLength = 10000;
    static constexpr int wordWindow = 100;

    explicit NoteEditor(QWidget* parent = nullptr);

    // Shows `body`, long lines in pieces; the undo history starts anew.
    void setBody(const QString& body);
    // The note as the user wrote it. Built anew at each call, at the cost of the whole note.
    QString body() const;
    // Whether body() would not be empty, known from the first paragraphs.
    bool hasText() const;
    // The note's text between two positions of the document.
    QString bodyBetween(int from, int to) const;
    // The offset in body() of a document position, and the document position of an offset.
    int bodyOffset(int position) const;
    int documentPosition(int offset) const;
    // How many cuts between pieces the editor holds.
    int pieceBreaks() const;

signals:
    // Undo was asked for (Ctrl+Z) with nothing left to undo in the editor, whose history starts
    // anew with each note it shows: the page may undo what came before, a deletion.
    void nothingToUndo();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Replaces the cursor's selection by `text`, its line ends as they are, long lines in pieces.
    void insertBody(QTextCursor& cursor, const QString& text);
    // Copies what the separators of the paragraphs from `position` to `position + added` stand for
    // into the paragraphs' user state, where body() reads it at once.
    void noteSeparators(int position, int added);
    // Whether the separator before `block` is only a cut between two pieces.
    static bool isCut(const QTextBlock& block);
    // Whether the note's text before the separator that starts `block` ends in a lone CR line end,
    // with nothing but empty pieces between.
    static bool followsLoneCr(const QTextBlock& block);
    // Turns an LF line end that an edit put right after a lone CR one into a CRLF (see the .cpp).
    void keepLineEndsApart(int position, int added);
    // Removes the cuts, beside an edit, that it left inside a character as the user sees it.
    void joinSplitCharacters(int position, int added);
    // Whether the line (all its pieces) that `block` belongs to runs right to left.
    static bool lineIsRightToLeft(const QTextBlock& block);
    // Moves `cursor` (no selection) over the cuts beside it in the direction given.
    static void skipCuts(QTextCursor& cursor, bool backward, bool keepAnchor);

    // Set while the two above change the document from within its change signal.
    bool m_adjusting = false;
    // The document's undo steps after the last change: fewer now means the change was an undo.
    int m_undoSteps = 0;
};
