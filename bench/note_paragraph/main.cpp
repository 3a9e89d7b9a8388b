// What a keystroke costs in one paragraph, by its length: note_paragraph [keystrokes]
// Qt lays a paragraph out whole at every change to it, so the cost of a key grows with the
// paragraph; the notes editor holds a line in pieces only from the length where one paragraph
// would miss a frame (NoteEditor::longestLine). For 2k, 5k, 10k, 20k and 40k characters of log-like
// text (words and spaces, wrapped at the page's width), a character typed in the middle and the
// paint that follows (median and p99), in:
//  - a bare QPlainTextEdit holding the text as one paragraph: the cost the threshold is chosen by;
//  - the same editor holding the text in 80-character lines, as an anchor measured in the same run;
//  - the notes page, as the user gets it with the threshold as built.
// Prints, for each length, whether one paragraph stays within a frame (16 ms) at p99.
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/organizer/NoteEditor.h"
#include "Brimlark/organizer/NotesService.h"
#include "Brimlark/organizer/NotesView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double frameMs = 16.0;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// `size` characters of a log line: words and spaces, on one line or in lines of 80.
QString logText(qsizetype size, bool oneLine) {
    static const QString words =
        QStringLiteral("2026-12-13T08:11:12Z worker[4242] GET /api/v2/items?page=7 200 12ms user=ana "
                       "trace=9f1c2e7a cache=hit bytes=18234 ");
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        text.append(!oneLine && i % 81 == 80 ? QChar(u'\n') : words.at(i % words.size()));
    return text;
}

struct Figures {
    double medianMs = 0;
    double p99Ms = 0;
};

// Types `keystrokes` characters in the middle of `editor`'s text, each followed by a paint.
Figures typeInMiddle(QPlainTextEdit* editor, QWidget* painted, int keystrokes) {
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    painted->repaint();
    std::vector<double> keys;
    QElapsedTimer clock;
    for (int i = 0; i < keystrokes; ++i) {
        clock.start();
        QTest::keyClick(editor, Qt::Key_X);
        painted->repaint();
        keys.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return {percentile(keys, 0.5), percentile(keys, 0.99)};
}

Figures bare(const QString& text, int keystrokes) {
    QPlainTextEdit editor;
    editor.setFont(BrimlarkTheme::monoRegular13());
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.resize(544, 284);
    editor.setPlainText(text);
    editor.show();
    return typeInMiddle(&editor, editor.viewport(), keystrokes);
}

Figures page(const QString& text, int keystrokes) {
    QTemporaryDir dir;
    NotesService service(dir.filePath(QStringLiteral("notes.json")));
    service.updateCurrentNote(text);
    NotesView view(service, nullptr);
    view.resize(560, 300);
    view.show();
    return typeInMiddle(view.editor(), view.editor()->viewport(), keystrokes);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.brimlark.*.debug=false"));
    const int keystrokes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 200;

    std::printf("pieces from %d characters on, of at most %d\n\n", NoteEditor::longestLine,
                NoteEditor::pieceLength);
    std::printf("%-10s %22s %22s %22s  %s\n", "chars", "one paragraph p50/p99", "80-col anchor p50/p99",
                "notes page p50/p99", "one paragraph within a frame");
    for (const qsizetype size : {2'000, 5'000, 10'000, 20'000, 40'000}) {
        const Figures one = bare(logText(size, true), keystrokes);
        const Figures columns = bare(logText(size, false), keystrokes);
        const Figures notes = page(logText(size, true), keystrokes);
        std::printf("%-10lld %10.2f / %8.2f %10.2f / %8.2f %10.2f / %8.2f  %s\n",
                    static_cast<long long>(size), one.medianMs, one.p99Ms, columns.medianMs, columns.p99Ms,
                    notes.medianMs, notes.p99Ms, one.p99Ms <= frameMs ? "yes" : "NO");
    }
    std::printf(
        "\n(%d keystrokes each, in the middle of the text; ms from the key to the end of the paint)\n",
        keystrokes);
    return 0;
}
