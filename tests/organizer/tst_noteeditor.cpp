#include "Brimlark/organizer/NoteEditor.h"
#include "Brimlark/organizer/NotesService.h"
#include "tests/support/TestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

QString longLine(qsizetype size) {
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        text.append(QChar(char16_t(u'a' + i % 26)));
    return text;
}

int longestBlock(const QTextDocument* document) {
    int longest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length() - 1);
    return longest;
}

// The editor with the clipboard's two entry points open to the test.
class Editor : public NoteEditor {
public:
    using NoteEditor::createMimeDataFromSelection;
    using NoteEditor::insertFromMimeData;
};

// What a random text is made of: plain ASCII, with the odd characters of a pasted text, with
// characters that are several code points as the user sees them, or right-to-left words.
enum class Script { Plain, Special, Clusters, RightToLeft };

// Random text holding every kind of character a note can hold, in lines ending every way a line
// can end; `longLines` of them over NoteEditor::longestLine.
QString randomText(QRandomGenerator& random, int lines, int longLines, bool windows, Script script) {
    static const std::array<QString, 14> ascii = {
        QStringLiteral("a"), QStringLiteral("ok"), QStringLiteral("item-37"), QStringLiteral("\"ok\":true"),
        QStringLiteral(" "), QStringLiteral(","),  QStringLiteral("x"),       QStringLiteral("{"),
        QStringLiteral("}"), QStringLiteral("z"),  QStringLiteral("line"),    QStringLiteral("7"),
        QStringLiteral("."), QStringLiteral("q"),
    };
    static const std::array<QString, 14> hebrew = {
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
        QStringLiteral(" "),
        QStringLiteral("\u05e2\u05d5\u05dc\u05dd"),
        QStringLiteral(","),
        QStringLiteral("\u05d0"),
        QStringLiteral(" "),
        QStringLiteral("37"),
        QStringLiteral("\u05d1\u05d9\u05ea"),
        QStringLiteral("."),
        QStringLiteral("\u05e7"),
        QStringLiteral(" "),
        QStringLiteral("\u05dc"),
        QStringLiteral("-"),
        QStringLiteral("\u05de"),
    };
    static const std::array<QString, 7> special = {
        QStringLiteral("\u00a0"), QStringLiteral("\u202f"),     QStringLiteral("\u2028"),
        QStringLiteral("\t"),     QStringLiteral("\U0001F600"), QStringLiteral("\u00e9"),
        QStringLiteral("\u20ac"),
    };
    // A flag, a thumb with its skin tone, England's flag in tag characters, a syllable in jamo, a
    // letter and its mark, a joined emoji: each one character to the user.
    static const std::array<QString, 7> clusters = {
        QStringLiteral("\U0001F1EB\U0001F1F7"),
        QStringLiteral("\U0001F44D\U0001F3FD"),
        QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"),
        QStringLiteral("\u1100\u1161\u11a8"),
        QStringLiteral("e\u0301"),
        QStringLiteral("\U0001F469\u200d\U0001F4BB"),
        QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"),
    };
    const auto& plain = script == Script::RightToLeft ? hebrew : ascii;
    const auto odd = [&]() -> const QString& {
        return script == Script::Clusters ? clusters.at(random.bounded(int(clusters.size())))
                                          : special.at(random.bounded(int(special.size())));
    };
    const bool mixed = script == Script::Special || script == Script::Clusters;
    const std::array<QString, 4> ends = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                                         QStringLiteral("\u2029")};
    QString text;
    for (int line = 0; line < lines; ++line) {
        const bool isLong = line < longLines ? random.bounded(lines - line) <= longLines - line : false;
        // Short lines may be empty, so that line ends stand side by side.
        const int length =
            isLong ? NoteEditor::longestLine + 1 + random.bounded(3000) : random.bounded(50) - 8;
        const qsizetype start = text.size();
        while (text.size() - start < length)
            text.append(mixed && random.bounded(4) == 0 ? odd()
                                                        : plain.at(random.bounded(int(plain.size()))));
        if (line + 1 < lines)
            text.append(windows ? ends.at(random.bounded(mixed ? 4 : 3)) : ends.at(0));
    }
    return text;
}

// Where the text shows a character between two document positions, and the note's text before a
// document position.
class Probe {
public:
    explicit Probe(Editor& editor) : m_editor(editor) {}
    // What a copy of the selection between the two gives (cut checks the copy itself).
    QString text(int from, int to) const { return m_editor.bodyBetween(from, to); }
    int offset(int position) const { return int(text(0, position).size()); }
    int end() const { return m_editor.document()->characterCount() - 1; }
    // The document positions one character before and after `position`.
    int before(int position) const {
        const QTextDocument* doc = m_editor.document();
        --position;
        if (position > 0 && doc->characterAt(position).isLowSurrogate() &&
            doc->characterAt(position - 1).isHighSurrogate())
            --position;
        return position;
    }
    int after(int position) const {
        const QTextDocument* doc = m_editor.document();
        return position + (doc->characterAt(position).isHighSurrogate() ? 2 : 1);
    }
    // A position the user could click: a paragraph's start or end, or somewhere inside it between
    // two characters as the user sees them.
    int randomPosition(QRandomGenerator& random) const {
        const QTextDocument* doc = m_editor.document();
        const QTextBlock block = doc->findBlockByNumber(random.bounded(doc->blockCount()));
        int position = block.position();
        const int choice = random.bounded(4);
        if (choice == 1) {
            position += block.length() - 1;
        } else if (choice > 1 && block.length() > 1) {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, block.text());
            graphemes.setPosition(random.bounded(block.length()));
            if (!graphemes.isAtBoundary())
                graphemes.toPreviousBoundary();
            position += int(graphemes.position());
        }
        return position;
    }

private:
    Editor& m_editor;
};

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(QChar::ParagraphSeparator) || c == QChar(0xfdd0) ||
           c == QChar(0xfdd1);
}

// The line of `text` around `offset`: [start, end), its line end not included.
std::pair<qsizetype, qsizetype> lineAround(const QString& text, qsizetype offset) {
    qsizetype start = offset;
    while (start > 0 && !isLineEnd(text.at(start - 1)))
        --start;
    qsizetype end = offset;
    while (end < text.size() && !isLineEnd(text.at(end)))
        ++end;
    return {start, end};
}

// The offset one character as the user sees it after or before `offset` in `text`, a line end
// (CRLF too) counting as one: where an arrow key along the text ends.
qsizetype characterAfter(const QString& text, qsizetype offset) {
    const auto [start, end] = lineAround(text, offset);
    if (offset == end)
        return end == text.size() ? end : end + (text.mid(end, 2) == QLatin1String("\r\n") ? 2 : 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
    graphemes.setPosition(offset - start);
    return start + graphemes.toNextBoundary();
}
qsizetype characterBefore(const QString& text, qsizetype offset) {
    const auto [start, end] = lineAround(text, offset);
    if (offset == start)
        return start == 0 ? 0
                          : start - (start >= 2 && text.mid(start - 2, 2) == QLatin1String("\r\n") ? 2 : 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
    graphemes.setPosition(offset - start);
    return start + graphemes.toPreviousBoundary();
}

// Replaces text[from, from + length) by `inserted` as the editor does: a lone CR and an LF that
// the edit brings together stay two line ends, the LF becoming a CRLF.
void replaceInModel(QString& model, qsizetype from, qsizetype length, const QString& inserted) {
    model.replace(from, length, inserted);
    for (const qsizetype join : {from + inserted.size(), from}) {
        if (join > 0 && join < model.size() && model.at(join - 1) == u'\r' && model.at(join) == u'\n')
            model.insert(join, u'\r');
    }
}

QString shown(const QString& text, qsizetype at) {
    QString out;
    for (const QChar c : text.mid(std::max<qsizetype>(0, at - 12), 24))
        out += c.unicode() < 0x20 || c.unicode() > 0x7e ? QStringLiteral("<%1>").arg(c.unicode(), 0, 16)
                                                        : QString(c);
    return out;
}

// Why `body` is not `expected`, for a failure message.
QString difference(const QString& body, const QString& expected) {
    qsizetype at = 0;
    while (at < body.size() && at < expected.size() && body.at(at) == expected.at(at))
        ++at;
    return QStringLiteral("%1 characters, %2 expected; first difference at %3: \"%4\", expected \"%5\"")
        .arg(body.size())
        .arg(expected.size())
        .arg(at)
        .arg(shown(body, at), shown(expected, at));
}

} // namespace

// The notes editor holds a very long line in pieces: what it shows is laid out piece by piece, and
// what it gives back (the note's text, a copied selection) is what the user wrote.
class TestNoteEditor : public QObject {
    Q_OBJECT
private slots:
    void aNoteComesBackAsItWasWritten_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("breaks");
        constexpr int piece = NoteEditor::pieceLength;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("lines as people type them") << QStringLiteral("milk\n\neggs\n") << 0;
        QTest::newRow("one line just short enough") << longLine(NoteEditor::longestLine) << 0;
        QTest::newRow("a pasted blob of 5 MB") << longLine(5'000'000) << 5'000'000 / piece - 1;
        QTest::newRow("a long line between short ones")
            << QStringLiteral("head\n") + longLine(2 * piece + 500) + QStringLiteral("\ntail") << 2;
        QTest::newRow("windows line ends around a long line")
            << QStringLiteral("from a windows log\r\nline two\r\n") + longLine(3 * piece) +
                   QStringLiteral("\r\nlast line")
            << 2;
        QTest::newRow("no-break spaces, separators, a lone CR")
            << QStringLiteral("prix\u00a0: 10\u00a0\u20ac\ttab\u2028after LS\u2029para\rold mac\u202fend")
            << 0;
        // What is one character to the user stays whole at a cut.
        const auto at = [&](const QString& character) {
            return longLine(piece - 1) + character + longLine(3 * piece);
        };
        QTest::newRow("an emoji at the cut") << at(QStringLiteral("\U0001F600")) << 3;
        QTest::newRow("a flag at the cut") << at(QStringLiteral("\U0001F1EB\U0001F1F7")) << 3;
        QTest::newRow("a skin tone at the cut") << at(QStringLiteral("\U0001F44D\U0001F3FD")) << 3;
        QTest::newRow("a tag sequence at the cut")
            << at(QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"))
            << 3;
        QTest::newRow("jamo at the cut") << at(QStringLiteral("\u1100\u1161\u11a8")) << 3;
        QTest::newRow("flags all along")
            << QString(QStringLiteral("\U0001F1EB\U0001F1F7")).repeated(piece) << 3;
    }
    void aNoteComesBackAsItWasWritten() {
        QFETCH(QString, body);
        NoteEditor editor;
        editor.setBody(body);
        QTEST(editor.pieceBreaks(), "breaks");
        QCOMPARE(editor.body(), body);
        QVERIFY(longestBlock(editor.document()) <= NoteEditor::longestLine);
        // Every piece starts where a character the user sees starts.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, body);
        for (QTextBlock block = editor.document()->begin(); block.isValid() && !body.isEmpty();
             block = block.next()) {
            graphemes.setPosition(editor.bodyOffset(block.position()));
            QVERIFY2(graphemes.isAtBoundary(), qPrintable(QString::number(graphemes.position())));
        }
        // Assistive technology reads the note, a long line as one line.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->text(QAccessible::Value), body);
        QCOMPARE(accessible->textInterface()->characterCount(), int(body.size()));
        QCOMPARE(accessible->textInterface()->text(1, int(body.size()) - 1), body.mid(1, body.size() - 2));
    }

    void editsAcrossPiecesKeepTheText_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        constexpr int piece = NoteEditor::pieceLength;
        const QString line = longLine(3 * piece);
        const int middle = piece + piece / 2;
        QTest::newRow("typed inside the second piece")
            << "type" << line.left(middle) + QStringLiteral("xy") + line.mid(middle);
        QTest::newRow("a line break typed inside a piece")
            << "enter" << line.left(middle) + QStringLiteral("\n") + line.mid(middle);
        // The cut between two pieces is no character: BackSpace takes the one before it.
        QTest::newRow("BackSpace at the start of a piece")
            << "join" << line.left(piece - 1) + line.mid(piece);
        QTest::newRow("Ctrl+BackSpace at the start of a piece") << "word" << line.mid(piece);
        QTest::newRow("a CRLF committed by an input method")
            << "commit" << line.left(middle) + QStringLiteral("a\r\nb") + line.mid(middle);
        QTest::newRow("a selection over a break cut")
            << "cut" << line.left(piece - 10) + line.mid(piece + 10);
        QTest::newRow("a long line pasted in the middle")
            << "paste" << line.left(10) + longLine(4 * piece) + line.mid(10);
        // Ctrl+K takes the rest of the line, over every cut; at its end, nothing.
        QTest::newRow("Ctrl+K in the first piece") << "kill" << line.left(10) + QStringLiteral("\nnext");
        QTest::newRow("Ctrl+K again at the end of the line")
            << "kill twice" << line.left(10) + QStringLiteral("\nnext");
    }
    void editsAcrossPiecesKeepTheText() {
        QFETCH(QString, edit);
        constexpr int piece = NoteEditor::pieceLength;
        const QString line = longLine(3 * piece);
        const int middle = piece + piece / 2;
        Editor editor;
        editor.setBody(edit.startsWith(QLatin1String("kill")) ? line + QStringLiteral("\nnext") : line);
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
        QTextCursor cursor = editor.textCursor();
        if (edit == QLatin1String("type") || edit == QLatin1String("enter")) {
            // One break lies before the middle of the second piece.
            cursor.setPosition(middle + 1);
            editor.setTextCursor(cursor);
            if (edit == QLatin1String("type"))
                QTest::keyClicks(&editor, QStringLiteral("xy"));
            else
                QTest::keyClick(&editor, Qt::Key_Return);
        } else if (edit == QLatin1String("join")) {
            cursor.setPosition(piece + 1); // the start of the second piece
            editor.setTextCursor(cursor);
            QTest::keyClick(&editor, Qt::Key_Backspace);
            QCOMPARE(editor.pieceBreaks(), 2);
            editor.undo();
            QCOMPARE(editor.body(), line);
            editor.redo();
        } else if (edit == QLatin1String("word")) {
            cursor.setPosition(piece + 1);
            editor.setTextCursor(cursor);
            QTest::keyClick(&editor, Qt::Key_Backspace, Qt::ControlModifier);
        } else if (edit == QLatin1String("commit")) {
            cursor.setPosition(middle + 1);
            editor.setTextCursor(cursor);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("a\r\nb"));
            QApplication::sendEvent(&editor, &commit);
        } else if (edit == QLatin1String("cut")) {
            cursor.setPosition(piece - 10);
            cursor.setPosition(piece + 11, QTextCursor::KeepAnchor);
            editor.setTextCursor(cursor);
            const std::unique_ptr<QMimeData> copied(editor.createMimeDataFromSelection());
            QCOMPARE(copied->text(), line.mid(piece - 10, 20));
            editor.cut();
            QCOMPARE(QApplication::clipboard()->text(), line.mid(piece - 10, 20));
        } else if (edit == QLatin1String("paste")) {
            cursor.setPosition(10);
            editor.setTextCursor(cursor);
            QMimeData pasted;
            pasted.setText(longLine(4 * piece));
            editor.insertFromMimeData(&pasted);
            QVERIFY(longestBlock(editor.document()) <= NoteEditor::longestLine);
        } else if (edit.startsWith(QLatin1String("kill"))) {
            cursor.setPosition(10);
            editor.setTextCursor(cursor);
            QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
            if (edit == QLatin1String("kill twice")) {
                QCOMPARE(editor.body(), line.left(10) + QStringLiteral("\nnext"));
                QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
            }
        }
        QVERIFY(changed.count() > 0);
        QTEST(editor.body(), "expected");
    }

    // In a right-to-left line Left goes on in the text and Right back, over the cuts too.
    void arrowsFollowARightToLeftLine_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("moved");
        QTest::newRow("Left") << int(Qt::Key_Left) << 20;
        QTest::newRow("Right") << int(Qt::Key_Right) << -20;
    }
    void arrowsFollowARightToLeftLine() {
        QFETCH(int, key);
        QFETCH(int, moved);
        constexpr int piece = NoteEditor::pieceLength;
        QString line;
        while (line.size() < 3 * piece)
            line += QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ");
        Editor editor;
        editor.setBody(QStringLiteral("a\n") + line);
        QVERIFY(editor.pieceBreaks() > 0);
        const int start = 2 + piece - 10 + (moved < 0 ? 20 : 0);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(editor.documentPosition(start));
        editor.setTextCursor(cursor);
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(&editor, Qt::Key(key));
        QCOMPARE(editor.bodyOffset(editor.textCursor().position()), start + moved);
    }

    // An empty line beside a lone CR line end reads back as it was shown: saved, loaded again,
    // the editor shows the same lines.
    void linesBesideALoneCrSurviveARestart_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("lines");
        QTest::newRow("Return at the start of the line after a CR")
            << QStringLiteral("first\rsecond\r\nthird") << 6 << "Return" << 4;
        QTest::newRow("BackSpace over what stood between a CR and an LF")
            << QStringLiteral("c\rX\nd") << 3 << "BackSpace" << 3;
        QTest::newRow("a paste ending in CR before an LF") << QStringLiteral("a\nb") << 1 << "paste" << 3;
        QTest::newRow("Return after a CR in a long line")
            << QStringLiteral("x\r") + longLine(3 * NoteEditor::pieceLength) << 2 << "Return" << 3;
    }
    void linesBesideALoneCrSurviveARestart() {
        QFETCH(QString, body);
        QFETCH(int, at);
        QFETCH(QString, edit);
        QFETCH(int, lines);
        Editor editor;
        editor.setBody(body);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(editor.documentPosition(at));
        editor.setTextCursor(cursor);
        if (edit == QLatin1String("Return")) {
            QTest::keyClick(&editor, Qt::Key_Return);
        } else if (edit == QLatin1String("BackSpace")) {
            QTest::keyClick(&editor, Qt::Key_Backspace);
        } else {
            QMimeData pasted;
            pasted.setText(QStringLiteral("x\r"));
            editor.insertFromMimeData(&pasted);
        }
        const auto shownLines = [](const NoteEditor& shown) {
            QStringList texts;
            for (QTextBlock block = shown.document()->begin(); block.isValid(); block = block.next())
                texts.append(block.text());
            return texts;
        };
        const QStringList before = shownLines(editor);
        // The body holds a line end (a CRLF counted once) between every two lines shown.
        QCOMPARE(editor.body().count(QChar(u'\r')) + editor.body().count(QChar(u'\n')) -
                     editor.body().count(QStringLiteral("\r\n")),
                 lines - 1);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.json"));
        {
            NotesService saved(path);
            saved.updateCurrentNote(editor.body());
            saved.flush();
        }
        NotesService loaded(path);
        QCOMPARE(loaded.currentNote().body, editor.body());
        NoteEditor again;
        again.setBody(loaded.currentNote().body);
        QCOMPARE(shownLines(again), before);
        QCOMPARE(again.body(), editor.body());
        // Undo gives back the text as it was, line ends and all.
        editor.undo();
        QCOMPARE(editor.body(), body);
    }

    // Seeded random edits as a user makes them, at every kind of place (either side of a cut between
    // pieces or of a CRLF, inside a surrogate pair's neighbours), checked after every step against
    // the same edits made to a plain string. NOTE_EDITOR_SEED=<seed> replays a run.
    void randomEditsKeepEveryOtherCharacter_data() {
        QTest::addColumn<int>("salt");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<int>("script");
        QTest::newRow("long lines of plain text") << 1 << false << int(Script::Plain);
        QTest::newRow("windows and old mac line ends") << 2 << true << int(Script::Plain);
        QTest::newRow("no-break spaces, separators, tabs, emoji") << 3 << true << int(Script::Special);
        QTest::newRow("flags, skin tones, tag sequences, jamo, marks") << 4 << true << int(Script::Clusters);
        QTest::newRow("right-to-left lines") << 5 << true << int(Script::RightToLeft);
    }
    void randomEditsKeepEveryOtherCharacter() {
        QFETCH(int, salt);
        QFETCH(bool, windows);
        QFETCH(int, script);
        const Script writing = Script(script);
        const bool special = writing != Script::Plain;
        const quint32 seed = qEnvironmentVariableIsSet("NOTE_EDITOR_SEED")
                                 ? qEnvironmentVariable("NOTE_EDITOR_SEED").toUInt()
                                 : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed * 7919u + quint32(salt));
        const QString loaded = randomText(random, 12, 3, windows, writing);
        Editor editor;
        const Probe probe(editor);
        editor.setBody(loaded);
        QString model = loaded;
        // What the model held after each edit; undo and redo move in it.
        std::vector<QString> states{model};
        size_t current = 0;
        QString step = QStringLiteral("load");
        // A QByteArray, kept alive by the caller's full expression: a pointer into a temporary
        // QString's bytes would be read after they were freed.
        const auto fail = [&](const QString& why) {
            return QStringLiteral("seed %1 (NOTE_EDITOR_SEED=%1), after %2: %3")
                .arg(seed)
                .arg(step, why)
                .toLocal8Bit();
        };
        const auto edited = [&] {
            if (model == states[current])
                return;
            states.resize(current + 1);
            states.push_back(model);
            ++current;
        };
        const auto typed = [&](const QString& text) {
            QTest::sendKeyEvent(QTest::Click, &editor,
                                text == QLatin1String("\t") ? Qt::Key_Tab : Qt::Key_unknown, text,
                                Qt::NoModifier);
        };
        std::vector<QString> keys = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("!")};
        if (writing == Script::Special) {
            keys.insert(keys.end(),
                        {QStringLiteral("\u00a0"), QStringLiteral("\t"), QStringLiteral("\U0001F600"),
                         QStringLiteral("\u2028"), QStringLiteral(":"), QStringLiteral("\u2029")});
        } else if (writing == Script::Clusters) {
            // Halves of what the text holds, as a keyboard or an emoji picker types them: typed
            // beside their other halves they make one.
            keys.insert(keys.end(),
                        {QStringLiteral("\U0001F1EB"), QStringLiteral("\U0001F1F7"),
                         QStringLiteral("\U0001F3FD"), QStringLiteral("\U0001F44D"), QStringLiteral("\u1161"),
                         QStringLiteral("\u11a8"), QStringLiteral("\u0301")});
        } else if (writing == Script::RightToLeft) {
            keys.insert(keys.end(),
                        {QStringLiteral("\u05d0"), QStringLiteral("\u05e9"), QStringLiteral("5")});
        }
        // Pastes that end or start with a line end, beside the line ends already there.
        const std::array<QString, 4> edges = {QStringLiteral("x\r"), QStringLiteral("\n"),
                                              QStringLiteral("\r"), QStringLiteral("\ny")};
        QVERIFY2(editor.body() == model, fail(difference(editor.body(), model)).constData());
        // Fewer than a short-line test could afford: each edit in a piece of 10,000 characters
        // lays that piece out again.
        const int steps = 1500;
        for (int i = 0; i < steps; ++i) {
            const int kind = random.bounded(100);
            int position = probe.randomPosition(random);
            QTextCursor cursor(editor.document());
            cursor.setPosition(position);
            const int offset = probe.offset(position);
            if (kind < 60) {
                editor.setTextCursor(cursor);
            } else if (kind < 80) {
                // A selection, replaced by a key, Return or a paste, or cut.
                const int other = probe.randomPosition(random);
                cursor.setPosition(other, QTextCursor::KeepAnchor);
                editor.setTextCursor(cursor);
                position = std::min(position, other);
            }
            int from = probe.offset(editor.textCursor().selectionStart());
            int to = probe.offset(editor.textCursor().selectionEnd());
            QString inserted;
            if (kind < 8) {
                // An arrow key first: it moves over one character the user sees, Left on in the
                // text where the line runs right to left.
                const bool left = random.bounded(2) == 0;
                const auto [start, end] = lineAround(model, offset);
                const bool onward = left == QStringView(model).mid(start, end - start).isRightToLeft();
                from = to = int(onward ? characterAfter(model, offset) : characterBefore(model, offset));
                QTest::keyClick(&editor, left ? Qt::Key_Left : Qt::Key_Right);
                step = QStringLiteral("%1 at %2").arg(left ? "Left" : "Right").arg(offset);
                const int moved = probe.offset(editor.textCursor().position());
                if (moved != from)
                    QFAIL(
                        fail(QStringLiteral("the cursor is at %1, not %2").arg(moved).arg(from)).constData());
            }
            if (kind < 25 || (kind >= 60 && kind < 66)) {
                inserted = keys.at(random.bounded(int(keys.size())));
                step = QStringLiteral("typing %1 at %2-%3").arg(shown(inserted, 0)).arg(from).arg(to);
                typed(inserted);
            } else if (kind < 29 || (kind >= 66 && kind < 69)) {
                inserted = QStringLiteral("\n");
                step = QStringLiteral("Return at %1-%2").arg(from).arg(to);
                QTest::keyClick(&editor, Qt::Key_Return);
            } else if (kind < 31 && special) {
                inserted = QStringLiteral("\u2028");
                step = QStringLiteral("Shift+Return at %1").arg(from);
                QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
            } else if (kind < 43) {
                // BackSpace takes the code point the user sees before the cursor.
                int start = position;
                while (start > 0 && (start = probe.before(start), probe.offset(start) == offset)) {
                }
                if (probe.offset(start) == offset)
                    start = position;
                step = QStringLiteral("BackSpace at %1").arg(offset);
                replaceInModel(model, probe.offset(start), offset - probe.offset(start), QString());
                QTest::keyClick(&editor, Qt::Key_Backspace);
            } else if (kind < 47) {
                // Ctrl+K: to the end of the line, however it is held; nothing at its end.
                step = QStringLiteral("Ctrl+K at %1").arg(offset);
                replaceInModel(model, offset, lineAround(model, offset).second - offset, QString());
                QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
            } else if (kind < 57) {
                // Delete takes the whole character the user sees after the cursor.
                step = QStringLiteral("Delete at %1").arg(offset);
                replaceInModel(model, offset, characterAfter(model, offset) - offset, QString());
                QTest::keyClick(&editor, Qt::Key_Delete);
            } else if (kind < 60 || (kind >= 69 && kind < 76)) {
                const int choice = random.bounded(4);
                inserted = choice == 0   ? edges.at(random.bounded(int(edges.size())))
                           : choice == 1 ? QStringLiteral("one\r\ntwo\r\n") +
                                               QString(NoteEditor::longestLine + 500, QChar(u'w'))
                                         : randomText(random, 3, choice == 2 ? 1 : 0, true, writing);
                step =
                    QStringLiteral("paste of %1 characters at %2-%3").arg(inserted.size()).arg(from).arg(to);
                QApplication::clipboard()->setText(inserted);
                editor.paste();
            } else if (kind < 80) {
                step = QStringLiteral("cut of %1-%2").arg(from).arg(to);
                QApplication::clipboard()->clear();
                editor.cut();
                if (QApplication::clipboard()->text() != model.mid(from, to - from))
                    QFAIL(fail(difference(QApplication::clipboard()->text(), model.mid(from, to - from)))
                              .constData());
            }
            if (kind < 80) {
                if (inserted.size() > 0 || step.startsWith(QLatin1String("cut")) ||
                    step.startsWith(QLatin1String("typing")) || step.startsWith(QLatin1String("paste")))
                    replaceInModel(model, from, to - from, inserted);
                edited();
                // The message only on a failure: built at every step, it costs more than the edit.
                if (const QString body = editor.body(); body != model)
                    QFAIL(fail(difference(body, model)).constData());
                continue;
            }
            // Undo and redo walk back and forth through what the model held.
            const bool undo = kind < 93;
            step = undo ? QStringLiteral("undo") : QStringLiteral("redo");
            undo ? editor.undo() : editor.redo();
            const QString body = editor.body();
            bool found = false;
            if (undo) {
                for (size_t j = current + 1; j-- > 0 && !found;)
                    found = states[j] == body ? (current = j, true) : false;
            } else {
                for (size_t j = current; j < states.size() && !found; ++j)
                    found = states[j] == body ? (current = j, true) : false;
            }
            if (!found)
                QFAIL(fail(QStringLiteral("the text is none the model held: ") +
                           difference(body, states[current]))
                          .constData());
            model = body;
        }
        step = QStringLiteral("undoing everything");
        // Bounded by the document's own count, not the steps made: Qt may hold more undo steps
        // than edits (a typed character after a deletion, say, is a step of its own).
        for (int i = editor.document()->availableUndoSteps(); i > 0 && editor.document()->isUndoAvailable();
             --i)
            editor.undo();
        QVERIFY2(editor.body() == loaded, fail(difference(editor.body(), loaded)).constData());
    }
};

BRIMLARK_TEST_MAIN(TestNoteEditor)
#include "tst_noteeditor.moc"
