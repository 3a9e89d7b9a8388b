/*
 * Checks CodexConfig, which edits a Codex TOML config as plain text: updated turns the hook
 * feature flag on and drops bridge hook tables and old marked blocks, keeping every other byte;
 * removingBridgeHookTables does only the dropping; decode turns file bytes into text. Most checks
 * are data-driven: each _data slot lists rows, and its matching slot runs updated, compares the
 * result, then runs it again on its own output to show a second pass changes nothing. Other rows
 * pin down which inputs are refused and the error text given.
 */
#include "Brimlark/aihooks/install/CodexConfig.h"
#include "tests/support/TestMain.h"

#include <QDirIterator>

namespace {
// The file name updated and removingBridgeHookTables look for in hook commands.
const QString script = QStringLiteral("brimlark-hook-bridge.py");
// A command that runs the script through env and python3, used in rows that must count as ours.
const QString bridgeCommand = QStringLiteral(
    "command = \"/usr/bin/env python3 '/data/com.brimlark.app/hooks/brimlark-hook-bridge.py'\"\n");
} // namespace

class TestCodexConfig : public QObject {
    Q_OBJECT
private slots:
    void updatedConfigHasTheFlagAndKeepsTheRest_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The whole result for empty input: a features table holding only the flag.
        const QString flag = QStringLiteral("[features]\ncodex_hooks = true\n");
        QTest::newRow("empty") << QString() << flag;
        QTest::newRow("only white space") << QStringLiteral(" \n\t\n") << flag;
        // The flag goes first in an existing features table, and the missing final line break is
        // added.
        QTest::newRow("features table gains the flag first")
            << QStringLiteral("[features]\nweb_search = true")
            << QStringLiteral("[features]\ncodex_hooks = true\nweb_search = true\n");
        // With no features table, a new one goes ahead of the other tables, set apart from them by
        // a blank line.
        QTest::newRow("other tables only")
            << QStringLiteral("[tui]\nx = 1\n") << flag + QStringLiteral("\n[tui]\nx = 1\n");
        // With the flag already on, the text comes back unchanged, blank lines included.
        QTest::newRow("already on: the user's blank lines stay")
            << QStringLiteral("\n\n[features]\ncodex_hooks = true\n\n\n")
            << QStringLiteral("\n\n[features]\ncodex_hooks = true\n\n\n");
        QTest::newRow("flag written with other spacing and a comment stays")
            << QStringLiteral("[features]\ncodex_hooks=true # mine\n")
            << QStringLiteral("[features]\ncodex_hooks=true # mine\n");
        // Top-level keys must stay ahead of every table header, so here the new table is appended
        // after them, following a blank line.
        QTest::newRow("top-level keys stay top-level")
            << QStringLiteral("model = \"x\"\n") << QStringLiteral("model = \"x\"\n\n") + flag;
        // The flag counts only inside features; under tui it is left alone and a features table is
        // added.
        QTest::newRow("flag in another table does not count")
            << QStringLiteral("[tui]\ncodex_hooks = true\n")
            << flag + QStringLiteral("\n[tui]\ncodex_hooks = true\n");
        // A value spanning several lines is replaced whole, closing bracket included, by true.
        QTest::newRow("value over several lines is replaced whole")
            << QStringLiteral("[features]\ncodex_hooks = [\n  \"a\",\n]\nx = 1\n")
            << QStringLiteral("[features]\ncodex_hooks = true\nx = 1\n");
        // Quoted names still mean the features table and the flag key; the key is written back
        // unquoted, turned on.
        QTest::newRow("quoted key") << QStringLiteral("[\"features\"]\n'codex_hooks' = false\n")
                                    << QStringLiteral("[\"features\"]\ncodex_hooks = true\n");
        QTest::newRow("header with a comment")
            << QStringLiteral("[ features ] # on\nx = 1\n")
            << QStringLiteral("[ features ] # on\ncodex_hooks = true\nx = 1\n");
        QTest::newRow("dotted top-level flag counts")
            << QStringLiteral("features.codex_hooks = true\n[tui]\n")
            << QStringLiteral("features.codex_hooks = true\n[tui]\n");
        QTest::newRow("dotted top-level flag off is turned on")
            << QStringLiteral("features.codex_hooks = false\n")
            << QStringLiteral("features.codex_hooks = true\n");
        // With only dotted features keys, the flag is added as a dotted key right after the
        // existing one, not as a new table.
        QTest::newRow("dotted features table gains a dotted flag")
            << QStringLiteral("features.web_search = true\nmodel = \"x\"\n[tui]\n")
            << QStringLiteral(
                   "features.web_search = true\nfeatures.codex_hooks = true\nmodel = \"x\"\n[tui]\n");
        // The block from begin marker to end marker goes, and the features table takes its place
        // before [b], with a blank line on each side.
        QTest::newRow("old marked block goes, the break after it stays")
            << QStringLiteral(
                   "a = 1\n# BEGIN Brimlark AI hooks\n[[hooks]]\nx = 2\n# END Brimlark AI hooks\n[b]\n")
            << QStringLiteral("a = 1\n\n") + flag + QStringLiteral("\n[b]\n");
        // Markers bound a block only in begin-then-end order; here both stay and the flag table
        // goes first.
        QTest::newRow("end marker before begin marker: nothing removed")
            << QStringLiteral("# END Brimlark AI hooks\n[b]\n# BEGIN Brimlark AI hooks\n")
            << flag + QStringLiteral("\n# END Brimlark AI hooks\n[b]\n# BEGIN Brimlark AI hooks\n");
        // Leading indentation and trailing spaces on marker lines don't stop them from bounding
        // the block.
        QTest::newRow("indented marker lines still bound the old block")
            << QStringLiteral("a = 1\n  # BEGIN Brimlark AI hooks\n[[hooks]]\nx = 2\n\t# END Brimlark AI "
                              "hooks  \n[b]\n")
            << QStringLiteral("a = 1\n\n") + flag + QStringLiteral("\n[b]\n");
        // A marker counts only as a whole comment line outside any string, as this row and the
        // next two show.
        QTest::newRow("marker text in strings bounds nothing")
            << QStringLiteral("a = \"# BEGIN Brimlark AI hooks\"\nb = 1\nc = \"# END Brimlark AI hooks\"\n"
                              "[features]\n")
            << QStringLiteral("a = \"# BEGIN Brimlark AI hooks\"\nb = 1\nc = \"# END Brimlark AI hooks\"\n"
                              "[features]\ncodex_hooks = true\n");
        QTest::newRow("a marker line inside a multi-line string bounds nothing")
            << QStringLiteral(
                   "n = \"\"\"\n# BEGIN Brimlark AI hooks\n\"\"\"\nb = 1\n# END Brimlark AI hooks\n")
            << QStringLiteral(
                   "n = \"\"\"\n# BEGIN Brimlark AI hooks\n\"\"\"\nb = 1\n# END Brimlark AI hooks\n\n") +
                   flag;
        QTest::newRow("a marker after a value bounds nothing")
            << QStringLiteral("a = 1 # BEGIN Brimlark AI hooks\nb = 2\n# END Brimlark AI hooks\n")
            << QStringLiteral("a = 1 # BEGIN Brimlark AI hooks\nb = 2\n# END Brimlark AI hooks\n\n") + flag;
        // Both tables whose command runs the script go; the user's hooks table between them stays.
        QTest::newRow("our hook tables go, the user's stay")
            << QStringLiteral("[[hooks]]\n") + bridgeCommand +
                   QStringLiteral("\n[[hooks]]\ncommand = \"mine\"\n[[hooks]]\n") + bridgeCommand +
                   QStringLiteral("[x]\ny = 1\n")
            << flag + QStringLiteral("\n[[hooks]]\ncommand = \"mine\"\n[x]\ny = 1\n");
        QTest::newRow("brackets and a features header inside multi-line strings")
            << QStringLiteral("a = \"\"\"[{\n[features]\n\"\"\"\nb = '''\n]]} '''\n")
            << QStringLiteral("a = \"\"\"[{\n[features]\n\"\"\"\nb = '''\n]]} '''\n\n") + flag;
        // Each string closes only after a tricky ending: a line-ending backslash, an escaped
        // backslash before the closing quotes, an escaped quote, and extra quotes just before a
        // closing delimiter. Each must be seen to end where it really does, so [tui] is still read
        // as a header.
        const QString closed =
            QStringLiteral("a = \"\"\"one \\\n two \\\\\"\"\"\nb = \"\"\"x\\\"\"\"\"\"\nc = '''it's'''''\n");
        QTest::newRow("multi-line strings closed after escapes and extra quotes")
            << closed + QStringLiteral("[tui]\n") << closed + flag + QStringLiteral("\n[tui]\n");
        // Brackets and braces inside comments and strings must not change the nesting count of
        // these arrays and inline tables.
        QTest::newRow("arrays and inline tables over several lines")
            << QStringLiteral(
                   "[tui]\nargs = [\n  [1, 2], # ]\n  { a = \"]\", b = '}' },\n]\nenv = {\n  A = \"1\",\n}\n")
            << flag + QStringLiteral("\n[tui]\nargs = [\n  [1, 2], # ]\n  { a = \"]\", b = '}' },\n]\nenv = "
                                     "{\n  A = \"1\",\n}\n");
        // Only the value changes; the spacing and the comment after it stay.
        QTest::newRow("the user's comment stays on the flag turned on")
            << QStringLiteral("[features]\ncodex_hooks = false  # for the bridge\n")
            << QStringLiteral("[features]\ncodex_hooks = true  # for the bridge\n");
        // Leading blank lines, trailing spaces and the closing blank lines all stay where they
        // were.
        QTest::newRow("blank lines at both ends and the last lines' spaces stay")
            << QStringLiteral("\n\n[tui]\nx = 1  \n  \n\n")
            << QStringLiteral("\n\n") + flag + QStringLiteral("\n[tui]\nx = 1  \n  \n\n");
        // The byte-order mark stays in front of everything, the new table included.
        QTest::newRow("byte-order mark kept")
            << QStringLiteral("\uFEFF[tui]\n")
            << QStringLiteral("\uFEFF") + flag + QStringLiteral("\n[tui]\n");
    }
    // Codex 0.129.0 and later read "hooks"; a "codex_hooks" line there is ours from an earlier
    // install and becomes "hooks" where it stands.
    void theNewerFlagTakesTheOldLinesPlace_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << "hooks"
                               << "[features]\nhooks = true\n";
        // The old line is renamed in place, keeping its indent and its comment.
        QTest::newRow("the old line becomes the new one in its place")
            << "[features]\nweb_search = true\n  codex_hooks = true # ours\nx = 1\n"
            << "hooks"
            << "[features]\nweb_search = true\n  hooks = true # ours\nx = 1\n";
        // With the newer flag already there, the old line is dropped.
        QTest::newRow("the old line beside the new one goes")
            << "[features]\nhooks = true\ncodex_hooks = true\nx = 1\n"
            << "hooks"
            << "[features]\nhooks = true\nx = 1\n";
        // The old line is on and the newer one off; the newer one ends up on and the old line
        // goes.
        QTest::newRow("the new one switched off, the old one on")
            << "[features]\nhooks = false\ncodex_hooks = true\n"
            << "hooks"
            << "[features]\nhooks = true\n";
        QTest::newRow("dotted keys") << "features.codex_hooks = true\n[tui]\n"
                                     << "hooks"
                                     << "features.hooks = true\n[tui]\n";
        // Asked for codex_hooks, the existing hooks line is left and codex_hooks is added first in
        // the table.
        QTest::newRow("an older codex keeps its flag beside a newer one's")
            << "[features]\nhooks = true\n"
            << "codex_hooks"
            << "[features]\ncodex_hooks = true\nhooks = true\n";
        // The last line gains a line break once renamed.
        QTest::newRow("a last line without a line break") << "[features]\ncodex_hooks = true"
                                                          << "hooks"
                                                          << "[features]\nhooks = true\n";
        // Tables Codex writes under hooks.state are not bridge hook tables and stay with their
        // blank lines.
        QTest::newRow("Codex's own trust tables and blank lines stay")
            << "[features]\ncodex_hooks = true\n\n[hooks.state.\"/h/.codex/hooks.json:stop:0:0\"]\n"
               "trusted_hash = \"sha256:ab\"\n\n\n"
            << "hooks"
            << "[features]\nhooks = true\n\n[hooks.state.\"/h/.codex/hooks.json:stop:0:0\"]\n"
               "trusted_hash = \"sha256:ab\"\n\n\n";
    }
    void theNewerFlagTakesTheOldLinesPlace() {
        QFETCH(QString, input);
        QFETCH(QString, flag);
        QFETCH(QString, expected);
        const QString script = QStringLiteral("brimlark-hook-bridge.py");
        QString error;
        // error gets the reason when updated returns nothing, and QVERIFY2 prints it.
        const std::optional<QString> once = CodexConfig::updated(input, script, flag, &error);
        QVERIFY2(once, qPrintable(error));
        QCOMPARE(*once, expected);
        // A refusal on the second pass compares as empty text and so fails the check.
        QCOMPARE(CodexConfig::updated(*once, script, flag).value_or(QString()), *once);
    }

    void updatedConfigHasTheFlagAndKeepsTheRest() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString error;
        // The three-argument form writes codex_hooks, which is what every row of its table
        // expects.
        const std::optional<QString> once = CodexConfig::updated(input, script, &error);
        QVERIFY2(once, qPrintable(error));
        QCOMPARE(*once, expected);
        QCOMPARE(CodexConfig::updated(*once, script).value_or(QString()), *once);
    }

    // A dropped table of ours takes its own lines; the comments heading the next table stay.
    void bridgeTablesGoButTheNextTablesHeadingStays_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString ours = QStringLiteral("[[hooks]]\n") + bridgeCommand;
        // Of the blank lines around our table, one stays before the comment heading the next
        // table.
        QTest::newRow("the blank line before the heading stays when it is the only one")
            << QStringLiteral("a = 1\n") + ours + QStringLiteral("\n# next\n[x]\n")
            << QStringLiteral("a = 1\n\n# next\n[x]\n");
        // A comment right above the user's own hooks table heads that table, so it stays.
        QTest::newRow("heading of the user's own hook table right below ours")
            << ours + QStringLiteral("# my own hook\n[[hooks]]\ncommand = \"mine\"\n")
            << QStringLiteral("# my own hook\n[[hooks]]\ncommand = \"mine\"\n");
        // The comment heads [x], not the user's table above it, so naming the script there removes
        // nothing.
        QTest::newRow("a heading naming the script does not condemn the table above it")
            << QStringLiteral("[[hooks]]\ncommand = \"mine\"\n# was brimlark-hook-bridge.py\n[x]\n")
            << QStringLiteral("[[hooks]]\ncommand = \"mine\"\n# was brimlark-hook-bridge.py\n[x]\n");
        // A comment followed by a blank line heads nothing, so it goes with our table, and the
        // blank line goes too.
        QTest::newRow("a comment set apart from the next header goes with our table")
            << ours + QStringLiteral("# old wiring\n\n[x]\n") << QStringLiteral("[x]\n");
        // Lines inside a multi-line string that start with # are string content, not a heading, so
        // they go with our table.
        QTest::newRow("string lines that look like comments go with our table")
            << ours + QStringLiteral("note = \"\"\"\n# not a comment\"\"\"\n[x]\n")
            << QStringLiteral("[x]\n");
    }
    void bridgeTablesGoButTheNextTablesHeadingStays() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(CodexConfig::removingBridgeHookTables(input, script), expected);
    }

    // A table is ours when its command runs the script, whatever else it says; one that only names
    // it is the user's and stays.
    void onlyTablesRunningTheScriptAreOurs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ours");
        QTest::newRow("env and python") << bridgeCommand << true;
        QTest::newRow("the script itself") << "command = \"/d/brimlark-hook-bridge.py --event x\"\n" << true;
        // Python options before the script, and a single-quoted TOML string, still count as
        // running it.
        QTest::newRow("python with an option, literal string")
            << "command = 'python3 -u \"/d/brimlark-hook-bridge.py\"'\n"
            << true;
        // A command given as an array of words counts when the script is one of the words python
        // runs.
        QTest::newRow("an array of words") << "command = [\"python3\", \"/d/brimlark-hook-bridge.py\"]\n"
                                           << true;
        // An env variable assignment ahead of the script still counts.
        QTest::newRow("a variable first") << "command = \"env A=1 /d/brimlark-hook-bridge.py\"\n" << true;
        // echo only prints the name, so the table is the user's.
        QTest::newRow("echo names it") << "command = \"echo brimlark-hook-bridge.py >> ~/log\"\n" << false;
        // grep reads the script as a file rather than running it, so the table stays.
        QTest::newRow("grep reads it") << "command = [\"grep\", \"x\", \"/d/brimlark-hook-bridge.py\"]\n"
                                       << false;
        // The file name must match whole; a longer name that ends in it does not count.
        QTest::newRow("another script of a longer name")
            << "command = \"python3 /d/my-brimlark-hook-bridge.py\"\n"
            << false;
        // Only the command key decides; a comment or another key naming the script makes no table
        // ours.
        QTest::newRow("a comment and another key name it")
            << "# after brimlark-hook-bridge.py\nname = \"brimlark-hook-bridge.py\"\ncommand = \"notify-send "
               "x\"\n"
            << false;
    }
    void onlyTablesRunningTheScriptAreOurs() {
        QFETCH(QString, command);
        QFETCH(bool, ours);
        // Our table sits between a top-level key and another table, so both neighbours must
        // survive when it is dropped, header and all.
        const QString input = QStringLiteral("a = 1\n[[hooks]]\n") + command + QStringLiteral("[x]\n");
        QCOMPARE(CodexConfig::removingBridgeHookTables(input, script),
                 ours ? QStringLiteral("a = 1\n[x]\n") : input);
    }

    // Layouts where the flag's place is unclear are refused instead of edited; the error must
    // contain the row's reason words.
    void ambiguousConfigsAreRefused_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("reason");
        // A features table written inline on one line can't take the flag as a line of its own.
        QTest::newRow("inline table")
            << QStringLiteral("features = { web_search = true }\n") << QStringLiteral("one line");
        QTest::newRow("array of tables")
            << QStringLiteral("[[features]]\nx = 1\n") << QStringLiteral("array of tables");
        // Two lines setting the flag leave it unclear which one to change.
        QTest::newRow("flag twice") << QStringLiteral("[features]\ncodex_hooks = true\ncodex_hooks = false\n")
                                    << QStringLiteral("more than once");
    }
    void ambiguousConfigsAreRefused() {
        QFETCH(QString, input);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!CodexConfig::updated(input, script, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // Text that ends inside a value is broken for certain: it is refused, not edited around.
    void unfinishedValuesAreRefused_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("reason");
        // The line number counts from 1 and marks where the unfinished value opens; in every row
        // it opens on the second line.
        const QString string = QStringLiteral("(an unterminated multi-line string from line 2)");
        const QString brackets = QStringLiteral("(an unclosed array or inline table from line 2)");
        QTest::newRow("basic string") << QStringLiteral("[tui]\na = \"\"\"abc\n") << string;
        QTest::newRow("literal string") << QStringLiteral("[tui]\na = '''abc\n[features]\n") << string;
        // The escaped quote leaves only two quotes after it, so the string never closes.
        QTest::newRow("escaped closing quotes") << QStringLiteral("\na = \"\"\"abc\\\"\"\"\n") << string;
        QTest::newRow("array") << QStringLiteral("[tui]\nargs = [\"a\",\n  \"b\"\n") << brackets;
        QTest::newRow("inline table") << QStringLiteral("\nenv = { A = \"1\"\n[features]\n") << brackets;
        // Brackets and braces inside strings close nothing, so the array is still open at the end.
        QTest::newRow("bracket inside a string closes nothing")
            << QStringLiteral("# x\nargs = [\"]\", '}'\n") << brackets;
    }
    void unfinishedValuesAreRefused() {
        QFETCH(QString, input);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!CodexConfig::updated(input, script, &error));
        QCOMPARE(error, QStringLiteral("the file is not valid TOML ") + reason);
    }

    void decodingRefusesInvalidUtf8() {
        QString error;
        // A lone byte of this value is not a valid UTF-8 sequence, so decode refuses it and gives
        // a reason.
        QVERIFY(!CodexConfig::decode(QByteArray("a = \"caf\xe9\"\n"), &error));
        QVERIFY(!error.isEmpty());
        // A leading UTF-8 byte-order mark survives decoding, so encoding the text again gives back
        // the same bytes.
        QCOMPARE(CodexConfig::decode(QByteArray("\xef\xbb\xbf"
                                                "a = 1"))
                     .value_or(QString())
                     .toUtf8(),
                 QByteArray("\xef\xbb\xbf"
                            "a = 1"));
    }

    // Every corpus config with an expected twin becomes exactly that twin, byte for byte.
    void corpusVariantsKeepTheUsersBytes() {
        // QFINDTESTDATA gives an empty path when the folder can't be found, which the next check
        // turns into a failure.
        const QString corpus = QFINDTESTDATA("corpus");
        QVERIFY(!corpus.isEmpty());
        int checked = 0;
        QDirIterator it(corpus, {QStringLiteral("*.expected.toml")});
        while (it.hasNext()) {
            const QString expectedPath = it.next();
            QString inputPath = expectedPath;
            // Each expected file has an input twin with the same stem and a plain .toml ending.
            inputPath.replace(QLatin1String(".expected.toml"), QLatin1String(".toml"));
            QFile input(inputPath);
            QFile expected(expectedPath);
            QVERIFY(input.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
            // Input is decoded as bytes from disk, so a byte-order mark or other exact bytes reach
            // updated as they are.
            const std::optional<QString> text = CodexConfig::decode(input.readAll());
            QVERIFY(text);
            const std::optional<QString> result = CodexConfig::updated(*text, script);
            QVERIFY2(result, qPrintable(inputPath));
            // Comparing encoded bytes rather than text also checks line endings and the byte-order
            // mark.
            QCOMPARE(result->toUtf8(), expected.readAll());
            ++checked;
        }
        // At least four pairs must be checked, so a missing or emptied corpus can't pass by
        // checking nothing.
        QVERIFY(checked >= 4);
    }
};

BRIMLARK_TEST_MAIN(TestCodexConfig)
#include "tst_codexconfig.moc"
