#include "Brimlark/organizer/NoteEditor.h"

#include "Brimlark/organizer/NoteEditorAccessible.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace {

// The property of a paragraph separator's character format that tells what the separator stands
// for in the note: an index into `separatorTexts`. A separator without it stands for '\n'.
constexpr int separatorProperty = QTextFormat::UserProperty + 0x4e45;

// What a separator can stand for: the first is a cut between two pieces of one line. The others
// are every character or pair that QTextCursor::insertText turns into a paragraph separator.
const std::array<QString, 7> separatorTexts = {
    QString(),
    QStringLiteral("\n"),
    QStringLiteral("\r\n"),
    QStringLiteral("\r"),
    QString(QChar(QChar::ParagraphSeparator)),
    QString(QChar(0xfdd0)),
    QString(QChar(0xfdd1)),
};
constexpr int cutIndex = 0;
constexpr int lineFeedIndex = 1;
constexpr int crLfIndex = 2;
constexpr int crIndex = 3;

// How far past a piece's longest length a cut may go to end a character the user sees.
constexpr qsizetype graphemeWindow = 256;

// The index in separatorTexts of the line end starting at `text[at]`, or -1.
int lineEndAt(QStringView text, qsizetype at) {
    switch (text.at(at).unicode()) {
    case u'\n':
        return 1;
    case u'\r':
        return at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 3;
    case QChar::ParagraphSeparator:
        return 4;
    case 0xfdd0:
        return 5;
    case 0xfdd1:
        return 6;
    default:
        return -1;
    }
}

// The index in separatorTexts of what the separator before `block` stands for.
int separatorIndex(const QTextBlock& block) {
    const QVariant index = block.charFormat().property(separatorProperty);
    if (!index.isValid())
        return lineFeedIndex;
    return std::clamp(index.toInt(), 0, int(separatorTexts.size()) - 1);
}

const QString& separatorText(const QTextBlock& block) {
    return separatorTexts[separatorIndex(block)];
}

QTextCharFormat separatorFormat(int index) {
    QTextCharFormat format;
    format.setProperty(separatorProperty, index);
    return format;
}

// Whether a line may be cut after `c`: a space ends a word; after a punctuation mark, where no
// space is near.
bool endsWord(QChar c, bool punctuation) {
    switch (c.category()) {
    case QChar::Separator_Space:
        return c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202f);
    case QChar::Punctuation_Close:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Other:
        return punctuation && c != u'\'';
    default:
        return c == u'\t';
    }
}

// Where to end the piece of `line` that starts at `from` and may reach `limit`: only between two
// characters as the user sees them (grapheme clusters: a flag's two halves, an emoji with its
// skin tone or its tag characters, a syllable written in jamo, a letter with its marks stay
// together). `from` is itself such a boundary, so the clusters are found from there on.
qsizetype cutBefore(QStringView line, qsizetype from, qsizetype limit) {
    const qsizetype end = std::min(line.size(), limit + graphemeWindow);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line.constData() + from, end - from);
    const auto startsCharacter = [&](qsizetype at) {
        if (at >= end)
            return true;
        graphemes.setPosition(at - from);
        return graphemes.isAtBoundary();
    };
    for (const bool punctuation : {false, true}) {
        for (qsizetype at = limit; at > from + 1 && at > limit - NoteEditor::wordWindow; --at) {
            if (endsWord(line.at(at - 1), punctuation) && startsCharacter(at))
                return at;
        }
    }
    if (startsCharacter(limit))
        return limit;
    graphemes.setPosition(limit - from);
    const qsizetype next = graphemes.toNextBoundary();
    return next < 0 ? end : from + next;
}

// Whether `left` followed by `right` has a boundary between characters the user sees at the join.
bool characterBoundary(QStringView left, QStringView right) {
    if (left.isEmpty() || right.isEmpty())
        return true;
    constexpr qsizetype context = 32;
    const QStringView tail = left.right(std::min(left.size(), context));
    const QString joined = tail.toString() + right.left(std::min(right.size(), context)).toString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, joined);
    graphemes.setPosition(tail.size());
    return graphemes.isAtBoundary();
}

} // namespace

NoteEditor::NoteEditor(QWidget* parent) : QPlainTextEdit(parent) {
    NoteEditorAccessible::install();
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (m_adjusting)
            return;
        // Undo and redo give back states that were whole: a change there would cut the redo steps,
        // or put back at once what an undo took away.
        const int undoSteps = document()->availableUndoSteps();
        if (document()->availableRedoSteps() == 0 && undoSteps >= m_undoSteps) {
            m_adjusting = true;
            joinSplitCharacters(position, added);
            keepLineEndsApart(position, added);
            m_adjusting = false;
        }
        m_undoSteps = document()->availableUndoSteps();
        noteSeparators(position, added);
    });
}

bool NoteEditor::followsLoneCr(const QTextBlock& block) {
    for (QTextBlock before = block.previous();
         before.isValid() && before.position() > 0 && before.length() == 1; before = before.previous()) {
        const int index = separatorIndex(before);
        if (index != cutIndex)
            return index == crIndex;
    }
    return false;
}

void NoteEditor::keepLineEndsApart(int position, int added) {
    // A lone CR line end followed, with nothing between, by an LF one reads back as one CRLF: an
    // empty line the user sees would be gone at the next start. An edit can bring the two together
    // (Return after the CR, BackSpace over what stood between, a paste ending in CR); the LF then
    // becomes a CRLF, which reads back as the two line ends the user sees. It is changed within
    // the edit's own undo step, so that undo and redo give back exactly what was shown.
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(position);
    const QTextBlock last = doc->findBlock(position + added);
    // The paragraph after the edit, and one more: an empty paragraph may stand between.
    QTextBlock stop = last.isValid() ? last.next() : QTextBlock();
    for (int i = 0; i < 2 && stop.isValid(); ++i)
        stop = stop.next();
    for (; block.isValid() && block != stop; block = block.next()) {
        if (block.position() == 0 || separatorIndex(block) != lineFeedIndex || !followsLoneCr(block))
            continue;
        QTextCursor cursor(block);
        cursor.joinPreviousEditBlock();
        QTextCharFormat format = block.charFormat();
        format.setProperty(separatorProperty, crLfIndex);
        cursor.setBlockCharFormat(format);
        cursor.endEditBlock();
        block.setUserState(crLfIndex);
    }
}

void NoteEditor::joinSplitCharacters(int position, int added) {
    // Typing a skin tone, a mark or a joiner right at a cut, or deleting what stood between two
    // halves of a flag, makes one character of two sides of a cut; the two pieces then become one
    // again (at most twice a piece's length, still far below what a keystroke feels), within the
    // edit's own undo step.
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(position);
    const int end = position + added;
    while (block.isValid() && block.position() <= end + 1) {
        const QTextBlock next = block.next();
        if (!isCut(next) || characterBoundary(block.text(), next.text())) {
            block = next;
            continue;
        }
        QTextCursor cursor(doc);
        cursor.setPosition(next.position() - 1);
        cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
        cursor.joinPreviousEditBlock();
        cursor.removeSelectedText();
        cursor.endEditBlock();
        block = doc->findBlock(cursor.position());
        block.setUserState(separatorIndex(block));
    }
}

bool NoteEditor::lineIsRightToLeft(const QTextBlock& block) {
    // The first strong character of the whole line decides, as it does for a paragraph.
    QTextBlock piece = block;
    while (isCut(piece))
        piece = piece.previous();
    for (; piece.isValid(); piece = piece.next()) {
        for (const QChar c : piece.text()) {
            switch (c.direction()) {
            case QChar::DirL:
                return false;
            case QChar::DirR:
            case QChar::DirAL:
                return true;
            default:
                break;
            }
        }
        if (!isCut(piece.next()))
            break;
    }
    return false;
}

bool NoteEditor::isCut(const QTextBlock& block) {
    if (block.position() == 0)
        return false;
    const QVariant index = block.charFormat().property(separatorProperty);
    return index.isValid() && index.toInt() == cutIndex;
}

void NoteEditor::setBody(const QString& body) {
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    setPlainText(QString());
    QTextCursor cursor(doc);
    insertBody(cursor, body);
    doc->setUndoRedoEnabled(true);
    m_undoSteps = 0;
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
}

QString NoteEditor::body() const {
    // The document's raw text holds a U+2029 for each separator, in order; each paragraph's user
    // state tells what the one before it stands for. While they stand for '\n', the raw text is
    // changed in place.
    const QTextDocument* doc = document();
    QString raw = doc->toRawText();
    const auto meaning = [](const QTextBlock& block) {
        const int index = block.userState();
        return index >= 0 && index < int(separatorTexts.size()) ? index : separatorIndex(block);
    };
    QTextBlock block = doc->begin().next();
    qsizetype at = 0;
    qsizetype separator = -1;
    QChar* chars = raw.data();
    for (; block.isValid(); block = block.next()) {
        separator = raw.indexOf(QChar(QChar::ParagraphSeparator), at);
        if (separator < 0 || meaning(block) != lineFeedIndex)
            break;
        chars[separator] = u'\n';
        at = separator + 1;
    }
    if (!block.isValid() || separator < 0)
        return raw;
    QString text;
    text.reserve(raw.size() + 16);
    text.append(QStringView(raw).left(at));
    for (; block.isValid(); block = block.next()) {
        separator = raw.indexOf(QChar(QChar::ParagraphSeparator), at);
        if (separator < 0)
            break;
        text.append(QStringView(raw).mid(at, separator - at));
        text.append(separatorTexts[meaning(block)]);
        at = separator + 1;
    }
    text.append(QStringView(raw).mid(at));
    return text;
}

bool NoteEditor::hasText() const {
    // Cuts between pieces stand for nothing: pieces emptied one by one leave the note empty.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.length() > 1 || (block.position() > 0 && !isCut(block)))
            return true;
    }
    return false;
}

void NoteEditor::noteSeparators(int position, int added) {
    // One paragraph more on either side: removing a separator keeps one of the two paragraphs'
    // records, not always the one whose separator is left.
    const QTextDocument* doc = document();
    QTextBlock block = doc->findBlock(position);
    if (block.previous().isValid())
        block = block.previous();
    const QTextBlock last = doc->findBlock(position + added);
    const QTextBlock stop = last.isValid() && last.next().isValid() ? last.next().next() : QTextBlock();
    for (; block.isValid() && block != stop; block = block.next())
        block.setUserState(separatorIndex(block));
}

QString NoteEditor::bodyBetween(int from, int to) const {
    const QTextDocument* doc = document();
    from = std::max(from, 0);
    to = std::min(to, doc->characterCount() - 1);
    QString text;
    if (from >= to)
        return text;
    text.reserve(to - from + (to - from) / pieceLength + 16);
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int position = block.position();
        if (position > from)
            text.append(separatorText(block));
        const int start = std::max(from, position) - position;
        const int end = std::min(to, position + block.length() - 1) - position;
        if (end > start)
            text.append(QStringView(block.text()).mid(start, end - start));
    }
    return text;
}

int NoteEditor::bodyOffset(int position) const {
    return int(bodyBetween(0, position).size());
}

int NoteEditor::documentPosition(int offset) const {
    int at = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0) {
            const int separator = int(separatorText(block).size());
            if (offset < at + separator)
                return block.position() - 1;
            at += separator;
        }
        const int length = block.length() - 1;
        if (offset <= at + length)
            return block.position() + std::max(offset - at, 0);
        at += length;
    }
    return document()->characterCount() - 1;
}

int NoteEditor::pieceBreaks() const {
    int cuts = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        cuts += isCut(block) ? 1 : 0;
    return cuts;
}

void NoteEditor::insertBody(QTextCursor& cursor, const QString& text) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(separatorProperty);
    const auto insertCut = [&cursor] { cursor.insertBlock(cursor.blockFormat(), separatorFormat(cutIndex)); };
    // What the paragraph holds before and after the text inserted.
    qsizetype before = cursor.positionInBlock();
    const qsizetype after = cursor.block().length() - 1 - before;
    const QStringView all(text);
    // Lines short enough, each ended by a '\n', go in together: Qt makes their separators alike.
    qsizetype pending = 0;
    const auto insertPending = [&](qsizetype end) {
        if (end > pending)
            cursor.insertText(all.mid(pending, end - pending).toString(), plain);
    };
    qsizetype lineStart = 0;
    while (true) {
        qsizetype lineEnd = lineStart;
        int separator = -1;
        while (lineEnd < all.size() && (separator = lineEndAt(all, lineEnd)) < 0)
            ++lineEnd;
        const bool last = lineEnd == all.size();
        const QStringView line = all.mid(lineStart, lineEnd - lineStart);
        const bool isLong = before + line.size() + (last ? after : 0) > longestLine;
        if (!isLong && (last || separator == lineFeedIndex)) {
            if (last)
                break;
            lineStart = lineEnd + 1;
            before = 0;
            continue;
        }
        insertPending(lineStart);
        qsizetype at = 0;
        if (isLong) {
            qsizetype room = pieceLength - before;
            if (room < wordWindow && before > 0 &&
                characterBoundary(QStringView(cursor.block().text()).left(cursor.positionInBlock()), line)) {
                insertCut();
                room = pieceLength;
            }
            while (line.size() - at > room) {
                const qsizetype cut = cutBefore(line, at, at + std::max<qsizetype>(room, 1));
                cursor.insertText(line.mid(at, cut - at).toString(), plain);
                insertCut();
                at = cut;
                room = pieceLength;
            }
        }
        if (at < line.size())
            cursor.insertText(line.mid(at).toString(), plain);
        if (last) {
            // The rest of the paragraph goes on in a piece of its own where it would be too long.
            if (after > 0 && !line.isEmpty() &&
                (at > 0 ? 0 : before) + line.size() - at + after > longestLine &&
                characterBoundary(line, QStringView(cursor.block().text()).mid(cursor.positionInBlock())))
                insertCut();
            pending = all.size();
            break;
        }
        cursor.insertBlock(cursor.blockFormat(), separatorFormat(separator));
        lineStart = lineEnd + separatorTexts[separator].size();
        pending = lineStart;
        before = 0;
    }
    insertPending(all.size());
    cursor.setCharFormat(plain);
    cursor.endEditBlock();
}

void NoteEditor::skipCuts(QTextCursor& cursor, bool backward, bool keepAnchor) {
    const auto mode = keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (backward) {
        while (cursor.atBlockStart() && isCut(cursor.block()))
            cursor.setPosition(cursor.position() - 1, mode);
    } else {
        while (cursor.atBlockEnd() && isCut(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1, mode);
    }
}

void NoteEditor::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::Undo && !document()->isUndoAvailable()) {
        emit nothingToUndo();
        event->accept();
        return;
    }
    QTextCursor cursor = textCursor();
    const bool plainBackspace =
        event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if (event == QKeySequence::InsertParagraphSeparator ||
        event->text().contains(QChar(QChar::ParagraphSeparator))) {
        // Qt would give the new separator the format of the text before it.
        insertBody(cursor, event == QKeySequence::InsertParagraphSeparator ? separatorTexts[lineFeedIndex]
                                                                           : event->text());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // Deleting and typing that may bring two line ends or two halves of a character together are
    // made here, each in an edit block of its own: what keepLineEndsApart and joinSplitCharacters
    // then change is joined to that block and undone with it (Qt's own single deletions and typed
    // characters are undo steps nothing can be joined to).
    if ((plainBackspace || event == QKeySequence::Delete) && !cursor.hasSelection()) {
        // A cut between pieces is no character: the key takes the one the user sees beyond it.
        const bool backward = plainBackspace;
        QTextCursor beyond = cursor;
        skipCuts(beyond, backward, false);
        beyond.beginEditBlock();
        if (backward)
            beyond.deletePreviousChar();
        else
            beyond.deleteChar();
        beyond.endEditBlock();
        setTextCursor(beyond);
        ensureCursorVisible();
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && event->modifiers() != Qt::ControlModifier &&
                       event->modifiers() != (Qt::ControlModifier | Qt::ShiftModifier) &&
                       (text.at(0).isPrint() || text.at(0).category() == QChar::Other_Format ||
                        text.at(0).isHighSurrogate() || text.at(0) == u'\t');
    const bool besideCut = (cursor.atBlockStart() && isCut(cursor.block())) ||
                           (cursor.atBlockEnd() && isCut(cursor.block().next()));
    if (typed && (cursor.hasSelection() || besideCut)) {
        QTextCharFormat plain = cursor.charFormat();
        plain.clearProperty(separatorProperty);
        cursor.beginEditBlock();
        cursor.insertText(text, plain);
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // Ctrl+K deletes to the end of the line on every Linux desktop, whatever key scheme Qt uses.
    const bool deleteEndOfLine = event == QKeySequence::DeleteEndOfLine ||
                                 (event->key() == Qt::Key_K && event->modifiers() == Qt::ControlModifier);
    if (deleteEndOfLine && !cursor.hasSelection()) {
        // To the end of the line the user sees, which may go on in further pieces.
        QTextBlock lastPiece = cursor.block();
        while (isCut(lastPiece.next()))
            lastPiece = lastPiece.next();
        const int lineEnd = lastPiece.position() + lastPiece.length() - 1;
        if (lineEnd > cursor.position()) {
            cursor.setPosition(lineEnd, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    // Keys that move or delete from the cursor start beyond the cuts beside it, so that none of
    // them is spent on a cut. With a selection, moving by a character only collapses it. Left
    // and Right go the way the paragraph runs: in right-to-left text Left goes on in the text.
    const bool single = !cursor.hasSelection();
    const bool left = (single && event == QKeySequence::MoveToPreviousChar) ||
                      event == QKeySequence::SelectPreviousChar ||
                      event == QKeySequence::MoveToPreviousWord || event == QKeySequence::SelectPreviousWord;
    const bool right = (single && event == QKeySequence::MoveToNextChar) ||
                       event == QKeySequence::SelectNextChar || event == QKeySequence::MoveToNextWord ||
                       event == QKeySequence::SelectNextWord;
    // Only for the arrows: a line without a strong character is read to its end.
    const bool rightToLeft = (left || right) && lineIsRightToLeft(cursor.block());
    const bool backward =
        (rightToLeft ? right : left) || (single && event == QKeySequence::DeleteStartOfWord);
    const bool forward = (rightToLeft ? left : right) || (single && event == QKeySequence::DeleteEndOfWord);
    if (backward || forward) {
        const bool select =
            event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectNextChar ||
            event == QKeySequence::SelectPreviousWord || event == QKeySequence::SelectNextWord;
        const int position = cursor.position();
        skipCuts(cursor, backward, select);
        const bool character =
            event == QKeySequence::MoveToPreviousChar || event == QKeySequence::MoveToNextChar ||
            event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectNextChar;
        if (character) {
            // Along the text by a character as the user sees it: a piece alone may run the other
            // way than its line (it may start with a word of another script).
            cursor.movePosition(backward ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                                select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
        if (cursor.position() != position)
            setTextCursor(cursor);
    } else if (!event->text().isEmpty() && !cursor.hasSelection() &&
               cursor.charFormat().hasProperty(separatorProperty)) {
        // Typed at the start of an empty paragraph, text would take its separator's format.
        QTextCharFormat plain = cursor.charFormat();
        plain.clearProperty(separatorProperty);
        cursor.setCharFormat(plain);
        setTextCursor(cursor);
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoteEditor::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const bool hasLineEnd = std::any_of(commit.cbegin(), commit.cend(), [&commit](const QChar& c) {
        return lineEndAt(commit, &c - commit.constData()) >= 0;
    });
    if (isReadOnly() || !hasLineEnd || !event->preeditString().isEmpty() || event->replacementLength() != 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // Line ends committed by an input method keep what they are, as when typed or pasted.
    QTextCursor cursor = textCursor();
    insertBody(cursor, commit);
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
}

QMimeData* NoteEditor::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData();
    mime->setText(bodyBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void NoteEditor::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertBody(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}
