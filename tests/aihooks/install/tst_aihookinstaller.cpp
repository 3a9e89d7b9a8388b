/*
 * Exercises AIHookInstaller, which writes hook entries that run a bridge script into Claude Code's
 * settings.json and Codex's config.toml and hooks.json, together with AIHookAccessManager, which
 * grants access to the home folder through a file picker. Each test builds files under a fresh
 * temporary folder, runs an install, and compares the bytes or parsed JSON written back. The tests
 * check that the user's own content survives, that version lookups pick which events or flag names
 * are written, and that file modes and symlinks are kept. They also check that a failed install
 * leaves every file as it was. init() wipes the temporary folder before each test, so no test sees
 * another's files.
 */
#include "Brimlark/aihooks/install/AIHookAccessManager.h"
#include "Brimlark/aihooks/install/AIHookInstaller.h"
#include "Brimlark/core/AppSupportDirectory.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFilePicker.h"
#include "platform/linux/desktop/LinuxBookmarks.h"
#include "tests/support/TestMain.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file is missing or unreadable, so a missing file and an empty
// file compare equal.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, because tests write into home subfolders such as .claude
    // or .codex that init() does not create.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A QVERIFY failure here records the failure and returns from this helper only; the calling
    // test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QJsonObject jsonOf(const QString& path) {
    // Missing or non-object content gives an empty QJsonObject, since fromJson yields a null
    // document and object() of that is empty.
    return QJsonDocument::fromJson(readAll(path)).object();
}

QByteArray corpus(const QString& name) {
    // QFINDTESTDATA locates the file relative to the test's source or build folder, so corpus
    // files are found whichever folder the test is run from.
    return readAll(QFINDTESTDATA(QStringLiteral("corpus/") + name));
}

// The object without the hooks whose command runs the bridge script: what is left is the user's.
QJsonObject usersPart(QJsonObject root) {
    // The name passed here must match the script name in hookCommand's output, or nothing would be
    // taken away and the comparison would also cover our own hooks.
    root.insert(QStringLiteral("hooks"),
                AIHookInstaller::removingBridgeHooks(root.value(QStringLiteral("hooks")).toObject(),
                                                     QStringLiteral("brimlark-hook-bridge.py")));
    return root;
}

} // namespace

// Each test slot runs against the paths set up by init(); data-driven slots run once per row of
// their matching _data slot.
class TestAIHookInstaller : public QObject {
    Q_OBJECT
private:
    // The root for every file the tests create. init() clears it, and it is removed when the
    // object goes away.
    QTemporaryDir m_dir;
    // Stands in for the user's home folder, and is passed to the installer in place of the real
    // one.
    QString m_home;
    // Where fakeClaude writes a shell script. It is the first Claude candidate the installer()
    // helper hands over.
    QString m_claude;
    // The only Codex candidate, filled only by tests that write a fake program there.
    QString m_codex;

    // Builds an installer rooted at m_home with a data folder inside the temporary folder. The
    // Claude candidates are the fake program and a path that never exists. The timeout bounds the
    // version lookup: theVersionDecidesTheEvents passes 300 ms, so its "sleep 30" row runs out of
    // time and gets no version.
    AIHookInstaller installer(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
        AIHookInstaller::Locations locations;
        // The second path is never created, so it counts as not installed.
        locations.claudeCandidates = {m_claude, m_dir.filePath(QStringLiteral("bin/nothing"))};
        locations.codexCandidates = {m_codex};
        locations.claudeVersionTimeout = timeout;
        // The installer is returned by value, so each call gives a separate object with the same
        // paths.
        return AIHookInstaller(m_home, m_dir.filePath(QStringLiteral("data/com.brimlark.app")), locations);
    }

    void fakeClaude(const QByteArray& body) const {
        // Wraps the body in a /bin/sh script. For example, the body "echo 2.0.42" gives a program
        // that prints 2.0.42 and exits 0.
        writeAll(m_claude, "#!/bin/sh\n" + body + "\n");
        // Owner-only read, write and execute, which is enough for the installer to run the script
        // as this user.
        QFile::setPermissions(m_claude, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Waits for the lookup while the event loop runs: the caller is never blocked.
    void lookUp(const AIHookInstaller& wiring, std::optional<ClaudeVersion>* version) {
        // The lookup runs asynchronously. QTRY_VERIFY_WITH_TIMEOUT spins the event loop for up to
        // 10 s until the future finishes, and fails the test if it does not.
        const QFuture<std::optional<ClaudeVersion>> future = wiring.lookUpClaudeVersion();
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 10000);
        *version = future.result();
    }

private slots:
    void init() {
        // removeRecursively deletes the folder itself too. The mkpath below recreates it along
        // with the home folder, and writeAll recreates any other parents as needed.
        QDir(m_dir.path()).removeRecursively();
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_claude = m_dir.filePath(QStringLiteral("bin/claude"));
        m_codex = m_dir.filePath(QStringLiteral("bin/codex"));
        QVERIFY(QDir().mkpath(m_home));
    }

    // The real home and data folders (isolated by the test main), a grant through the picker, then
    // Claude Code connected inside that grant.
    void connectingClaudeCodeAfterAGrant() {
        // Uses the real home and the real app support folder instead of m_home, so the access
        // manager and the default installer paths are tested together.
        const QString home = AIHookAccessManager::realHomeDirectory();
        const QString support = appSupportDirectory();
        UserDefaults defaults(m_dir.filePath(QStringLiteral("defaults.json")));
        LinuxBookmarks bookmarks;
        FakeFilePicker picker;
        // The picker returns the home folder as the one folder the user chooses, so requestAccess
        // receives a grant that covers every path written below.
        picker.answers = {home};
        const AIHookAccessManager access(home, &defaults, &bookmarks, &picker);
        const AIHookInstaller wiring(home, support);
        // Must succeed before withAccess, which runs the install only while the claude grant is
        // held.
        QVERIFY(access.requestAccess(AIHookTool::claude));

        // Has the signature that withAccess calls back with: the port it was given, a config
        // string and the error out-parameter. std::nullopt means no Claude version is known.
        const auto install = [&](quint16 port, const QString& config, QString* error) {
            return wiring.installClaudeHooks(port, config, std::nullopt, error);
        };
        QString error;
        // 43434 reaches the lambda as its port and ends up in every hook command checked below.
        QVERIFY2(access.withAccess(AIHookTool::claude, 43434, install, &error), qPrintable(error));
        const QString settings = home + QStringLiteral("/.claude/settings.json");
        const QByteArray first = readAll(settings);
        const QJsonObject hooks = jsonOf(settings).value(QStringLiteral("hooks")).toObject();
        // With no version known, exactly these ten events are written. keys() returns them in
        // sorted order, so the list is alphabetical.
        QCOMPARE(hooks.keys(),
                 (QStringList{"Notification", "PermissionRequest", "PostToolUse", "PreCompact", "PreToolUse",
                              "SessionEnd", "SessionStart", "Stop", "SubagentStop", "UserPromptSubmit"}));
        const QJsonObject preToolUse = hooks.value(QStringLiteral("PreToolUse")).toArray().first().toObject();
        // "*" makes the PreToolUse entry match every tool.
        QCOMPARE(preToolUse.value(QStringLiteral("matcher")).toString(), QStringLiteral("*"));
        // The expected command has the form /usr/bin/env python3 'script' --source claude --event
        // 'EVENT' --port PORT. The script path and the event name are single-quoted, and the port
        // is bare.
        QCOMPARE(
            preToolUse.value(QStringLiteral("hooks"))
                .toArray()
                .first()
                .toObject()
                .value(QStringLiteral("command")),
            QStringLiteral("/usr/bin/env python3 '") + support +
                QStringLiteral(
                    "/hooks/brimlark-hook-bridge.py' --source claude --event 'PreToolUse' --port 43434"));
        // The script lives under the granted home, so the access grant covers both the script and
        // settings.json.
        QVERIFY(support.startsWith(home) && support.endsWith(QLatin1String("/com.brimlark.app")));
        const QJsonObject permission =
            hooks.value(QStringLiteral("PermissionRequest")).toArray().first().toObject();
        // Only PermissionRequest's hook is checked for a timeout here, and it must carry the value
        // 86400.
        QCOMPARE(permission.value(QStringLiteral("hooks"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("timeout")),
                 QJsonValue(86400));
        // PreCompact gets two entries, unlike the single entry checked for PreToolUse and
        // PermissionRequest.
        QCOMPARE(hooks.value(QStringLiteral("PreCompact")).toArray().size(), 2);

        const QString script = wiring.bridgeScriptPath();
        QVERIFY(readAll(script).startsWith("#!/usr/bin/env python3\n"));
        // In Qt's permission flags each hex digit holds read, write and execute bits, so 0x7755
        // means the owner has all three while group and others have read and execute: mode 0755.
        QCOMPARE(int(QFileInfo(script).permissions() & 0x7777), 0x7755);
        // The last two fields say Claude Code is connected and Codex is not. The Codex paths are
        // reported even though no Codex file was written.
        QCOMPARE(wiring.installationStatus(),
                 (AIHookInstallationStatus{script, settings, home + "/.codex/config.toml",
                                           home + "/.codex/hooks.json", true, false}));
        QCOMPARE(access.accessStatus(), (AIHookAccessStatus{true, false}));

        // A second install with the same port must leave settings.json byte for byte as it was
        // after the first.
        QVERIFY(access.withAccess(AIHookTool::claude, 43434, install, &error));
        QCOMPARE(readAll(settings), first);
    }

    // Each row gives the fake claude's script body and the number of top-level hook events the
    // install must write. Every row where no version comes back gives 10, the same count as an
    // install with no version at all.
    void theVersionDecidesTheEvents_data() {
        QTest::addColumn<QByteArray>("claude"); // the fake program's body; empty: no program
        QTest::addColumn<int>("events");
        QTest::newRow("2.1.77 and words") << QByteArray("echo '2.1.77 (Claude Code)'") << 13;
        QTest::newRow("2.0.42") << QByteArray("echo 2.0.42") << 11;
        QTest::newRow("1.0.0") << QByteArray("echo 1.0.0") << 10;
        // The leading "v" is accepted, and the version still parses.
        QTest::newRow("3.0.0: all") << QByteArray("echo v3.0.0") << 18;
        // The last version that rejects "Interrupt" (and stops every start at a warning for it),
        // and the first that takes it.
        QTest::newRow("2.1.332: no Interrupt") << QByteArray("echo '2.1.332 (Claude Code)'") << 17;
        QTest::newRow("2.1.337: Interrupt") << QByteArray("echo '2.1.337 (Claude Code)'") << 18;
        QTest::newRow("2.1.196: no Elicitation") << QByteArray("echo 2.1.196") << 15;
        QTest::newRow("no version printed") << QByteArray("echo unknown") << 10;
        // Prints a valid version but exits with 3, which must count as no version.
        QTest::newRow("failing") << QByteArray("echo 2.1.77; exit 3") << 10;
        // Sleeps far past the 300 ms timeout the test uses, so the lookup must give up and report
        // no version.
        QTest::newRow("hanging") << QByteArray("sleep 30; echo 3.0.0") << 10;
        QTest::newRow("not installed") << QByteArray() << 10;
    }
    void theVersionDecidesTheEvents() {
        QFETCH(QByteArray, claude);
        QFETCH(int, events);
        // The "not installed" row writes no program, so both candidate paths are absent.
        if (!claude.isEmpty())
            fakeClaude(claude);
        const AIHookInstaller wiring = installer(std::chrono::milliseconds(300));
        std::optional<ClaudeVersion> version;
        lookUp(wiring, &version);
        QString error;
        // The version found, or nullopt, is what the install uses to choose the events.
        QVERIFY2(wiring.installClaudeHooks(43434, QString(), version, &error), qPrintable(error));
        // Only the number of event keys is checked, not which events they are.
        QCOMPARE(jsonOf(wiring.claudeSettingsPath()).value(QStringLiteral("hooks")).toObject().size(),
                 events);
    }

    // The usual places in order, then the search path: the first program found answers.
    void claudeIsLookedForInTheUsualPlacesThenOnThePath_data() {
        // Each row's list says which places get a claude. The order inside the list does not
        // matter, because the program's position in places fixes its version.
        QTest::addColumn<QStringList>("installed"); // under the home folder; "PATH": on the search path
        QTest::addColumn<QString>("answering");     // empty: none
        QTest::newRow("~/.local/bin first")
            << QStringList{"PATH", ".npm-global/bin", ".claude/local", ".local/bin"} << ".local/bin";
        QTest::newRow("~/.claude/local next")
            << QStringList{"PATH", ".npm-global/bin", ".claude/local"} << ".claude/local";
        QTest::newRow("~/.npm-global/bin before the search path")
            << QStringList{"PATH", ".npm-global/bin"} << ".npm-global/bin";
        QTest::newRow("the search path last") << QStringList{"PATH"} << "PATH";
        QTest::newRow("nowhere") << QStringList() << QString();
    }
    void claudeIsLookedForInTheUsualPlacesThenOnThePath() {
        QFETCH(QStringList, installed);
        QFETCH(QString, answering);
        // A claude in either of these system folders would answer before the planted ones, so the
        // expected results could not hold on that machine.
        for (const char* place : {"/usr/local/bin/claude", "/usr/bin/claude"}) {
            if (QFileInfo::exists(QString::fromLatin1(place)))
                QSKIP("this machine has a claude of its own, which comes first");
        }
        // Each place's program prints a version of its own.
        const QStringList places{".local/bin", ".claude/local", ".npm-global/bin", "PATH"};
        const auto folderOf = [&](const QString& place) {
            // "PATH" maps to a folder outside the home folder, and that folder becomes the whole
            // search path below.
            return place == QLatin1String("PATH") ? m_dir.filePath(QStringLiteral("search-path"))
                                                  : m_home + QLatin1Char('/') + place;
        };
        for (const QString& place : installed) {
            const QString program = folderOf(place) + QStringLiteral("/claude");
            // The patch number is the place's position in places, which identifies which program
            // answered. For example, the one in .npm-global/bin prints 2.0.2.
            writeAll(program, "#!/bin/sh\necho 2.0." + QByteArray::number(places.indexOf(place)) + "\n");
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // The destructor restores PATH when the test returns, including an early return from a
        // failed check.
        struct RestorePath {
            QByteArray saved = qgetenv("PATH");
            ~RestorePath() { qputenv("PATH", saved); }
        } restorePath;
        // The search path holds only this folder, so a claude elsewhere on the machine's PATH
        // cannot answer.
        qputenv("PATH", QFile::encodeName(folderOf(QStringLiteral("PATH"))));

        // Built without Locations, so the installer uses its own default candidates instead of the
        // fake bin/claude.
        const AIHookInstaller wiring(m_home, m_dir.filePath(QStringLiteral("data/com.brimlark.app")));
        std::optional<ClaudeVersion> version;
        lookUp(wiring, &version);
        if (answering.isEmpty())
            QVERIFY(!version.has_value());
        else
            QCOMPARE(version, std::make_optional(ClaudeVersion{2, 0, int(places.indexOf(answering))}));
    }

    void theUsersSettingsSurvive() {
        const AIHookInstaller wiring = installer();
        const QByteArray original = corpus(QStringLiteral("claude-settings-user.json"));
        // The corpus file stands for settings the user already has.
        writeAll(wiring.claudeSettingsPath(), original);
        QString error;
        QVERIFY2(wiring.installClaudeHooks(43434, QString(), std::nullopt, &error), qPrintable(error));

        QJsonObject before = QJsonDocument::fromJson(original).object();
        const QJsonObject after = jsonOf(wiring.claudeSettingsPath());
        // Everything but our hooks is as the user wrote it; the entry shared with the user's guard
        // keeps the guard, and the entry that held only an older hook of ours is gone.
        QCOMPARE(usersPart(after), usersPart(before));
        const QJsonArray preToolUse =
            after.value(QStringLiteral("hooks")).toObject().value(QStringLiteral("PreToolUse")).toArray();
        // One entry is the user's, now holding only their guard, and the other is ours. The entry
        // that held only an older hook of ours is gone and not duplicated.
        QCOMPARE(preToolUse.size(), 2);
        QCOMPARE(preToolUse.at(0).toObject().value(QStringLiteral("hooks")).toArray().size(), 1);
        QCOMPARE(preToolUse.at(1)
                     .toObject()
                     .value(QStringLiteral("hooks"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("command"))
                     .toString(),
                 AIHookInstaller::hookCommand(AIHookTool::claude, QStringLiteral("PreToolUse"), 43434,
                                              wiring.bridgeScriptPath()));
        // An event the installer does not know, with a non-array value, is copied through
        // unchanged.
        QCOMPARE(after.value(QStringLiteral("hooks")).toObject().value(QStringLiteral("MyFutureEvent")),
                 QJsonValue(QStringLiteral("left alone")));
        // Integers within 64 bits keep their digits, and so do digits in a string.
        const QByteArray written = readAll(wiring.claudeSettingsPath());
        // These are the 64-bit signed limits, 2^53+1 (which a double cannot hold exactly) and the
        // 64-bit unsigned maximum held in a string. They must appear in the written file with the
        // same digits.
        for (const char* literal :
             {"9223372036854775807", "-9223372036854775808", "9007199254740993", "\"18446744073709551615\""})
            QVERIFY2(written.contains(literal), literal);
    }

    // Only what removing our hooks empties goes; what the user left empty is theirs.
    void removingOurHooksKeepsWhatTheUserLeftEmpty_data() {
        QTest::addColumn<QByteArray>("hooks");
        QTest::addColumn<QByteArray>("expected");
        // Any hook whose command contains the script name counts as ours. The python3 path in
        // front of it does not matter.
        const QByteArray ours = R"({"type":"command","command":"python3 /x/brimlark-hook-bridge.py"})";
        QTest::newRow("the user's entry without hooks")
            << QByteArray(R"({"Stop":[{"matcher":"","hooks":[],"note":"placeholder"}]})")
            << QByteArray(R"({"Stop":[{"hooks":[],"matcher":"","note":"placeholder"}]})");
        QTest::newRow("an entry emptied of ours, beside the user's empty one")
            << QByteArray(R"({"Stop":[{"hooks":[)" + ours + R"(]},{"hooks":[]}]})")
            << QByteArray(R"({"Stop":[{"hooks":[]}]})");
        QTest::newRow("an entry shared with the user's hook")
            << QByteArray(R"({"Stop":[{"hooks":[{"command":"say"},)" + ours + R"(],"x":1}]})")
            << QByteArray(R"({"Stop":[{"hooks":[{"command":"say"}],"x":1}]})");
        QTest::newRow("an event emptied of ours; the user's empty event")
            << QByteArray(R"({"Stop":[{"hooks":[)" + ours + R"(]}],"SubagentStop":[]})")
            << QByteArray(R"({"SubagentStop":[]})");
    }
    void removingOurHooksKeepsWhatTheUserLeftEmpty() {
        QFETCH(QByteArray, hooks);
        QFETCH(QByteArray, expected);
        const QJsonObject result = AIHookInstaller::removingBridgeHooks(
            QJsonDocument::fromJson(hooks).object(), QStringLiteral("brimlark-hook-bridge.py"));
        // Compact output fixes the exact bytes, so the test checks what is kept and the key order
        // as well.
        QCOMPARE(QJsonDocument(result).toJson(QJsonDocument::Compact), expected);
    }

    void shapesThatCannotBeMergedLeaveTheFileAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("hooks is a list")
            << QByteArray("{\"hooks\": []}") << QStringLiteral("hooks has an unexpected shape");
        QTest::newRow("event holds text") << QByteArray("{\"hooks\": {\"PreToolUse\": \"x\"}}")
                                          << QStringLiteral("hooks.PreToolUse has an unexpected shape");
        QTest::newRow("event list holds text") << QByteArray("{\"hooks\": {\"Stop\": [{}, \"x\"]}}")
                                               << QStringLiteral("hooks.Stop has an unexpected shape");
        QTest::newRow("top level is a list") << QByteArray("[1]") << QStringLiteral("not a JSON object");
        QTest::newRow("not JSON") << QByteArray("{\"model\": \"opus\",}") << QStringLiteral("not valid JSON");
        // QJsonDocument would write these back as doubles: 18446744073709552000, 1.2345678901234568e+22.
        QTest::newRow("integer above 64 bits")
            << QByteArray("{\"a\": 18446744073709551615}")
            << QStringLiteral("the integer 18446744073709551615 is outside the 64-bit range");
        QTest::newRow("integer below 64 bits, deep in a list")
            << QByteArray("{\"k\": [1, {\"n\": -9223372036854775809}]}")
            << QStringLiteral("the integer -9223372036854775809 is outside");
        // Escaped quotes and digits inside a string come before the large integer, so the range
        // check must read the string as a string and still find the integer after it.
        QTest::newRow("integer after a string with quotes and digits")
            << QByteArray("{\"s\": \"\\\"1\\\" 2\", \"c\": 12345678901234567890123}")
            << QStringLiteral("the integer 12345678901234567890123 is outside");
    }
    void shapesThatCannotBeMergedLeaveTheFileAlone() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const AIHookInstaller wiring = installer();
        writeAll(wiring.claudeSettingsPath(), content);
        QString error;
        // Every row must fail and leave settings.json as it was, with the error starting
        // "settings.json: " and ending "nothing was changed".
        QVERIFY(!wiring.installClaudeHooks(43434, QString(), std::nullopt, &error));
        QVERIFY2(error.startsWith(QLatin1String("settings.json: ")) && error.contains(reason) &&
                     error.endsWith(QLatin1String("nothing was changed")),
                 qPrintable(error));
        // The file must keep the exact bytes it had, so it must not even have been rewritten with
        // the same content.
        QCOMPARE(readAll(wiring.claudeSettingsPath()), content);
    }

    void aSymlinkedPrivateFileStaysSo() {
        const AIHookInstaller wiring = installer();
        const QString target = m_dir.filePath(QStringLiteral("dotfiles/claude-settings.json"));
        writeAll(target, "{\"model\": \"opus\"}");
        // Mode 0600 is set on the target the link points to, not on the link.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QDir().mkpath(QFileInfo(wiring.claudeSettingsPath()).absolutePath()));
        // settings.json becomes a symlink to the file in a separate dotfiles folder.
        QVERIFY(QFile::link(target, wiring.claudeSettingsPath()));

        QString error;
        QVERIFY2(wiring.installClaudeHooks(43434, QString(), std::nullopt, &error), qPrintable(error));
        // The install writes through the link and does not replace the link with a regular file.
        QVERIFY(QFileInfo(wiring.claudeSettingsPath()).isSymLink());
        // 0x6600 is read and write for the owner only, which is mode 0600 kept on the target.
        QCOMPARE(int(QFileInfo(target).permissions() & 0x7777), 0x6600);
        QVERIFY(jsonOf(target).contains(QStringLiteral("hooks")));
        QCOMPARE(jsonOf(target).value(QStringLiteral("model")).toString(), QStringLiteral("opus"));
    }

    // The new content takes the old file's exact mode. The superuser may write a file its mode
    // calls read-only; anyone else is refused and the file stays as it was.
    void theFileKeepsItsMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("throughLink");
        // Each row is a mode set on the real file, and says whether settings.json is a link to
        // that file.
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0444") << 0444 << false;
        QTest::newRow("0444 behind a link") << 0444 << true;
    }
    void theFileKeepsItsMode() {
        QFETCH(int, mode);
        QFETCH(bool, throughLink);
        const AIHookInstaller wiring = installer();
        const QString settings = wiring.claudeSettingsPath();
        const QString target =
            throughLink ? m_dir.filePath(QStringLiteral("dotfiles/settings.json")) : settings;
        const QByteArray original("{\"model\": \"opus\"}");
        writeAll(target, original);
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        if (throughLink)
            QVERIFY(QFile::link(target, settings));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode), 0);
        // This is measured after chmod. For the superuser a 0444 file still counts as writable, so
        // that row then expects success.
        const bool writable = QFileInfo(target).isWritable();

        QString error;
        // The install must succeed exactly when the file is writable, and fail otherwise.
        QCOMPARE(wiring.installClaudeHooks(43434, QString(), std::nullopt, &error), writable);
        QCOMPARE(QFileInfo(settings).isSymLink(), throughLink);
        if (writable)
            QVERIFY(jsonOf(target).contains(QStringLiteral("hooks")));
        else
            QCOMPARE(readAll(target), original);
        // stat is used because QFileInfo's permissions leave out the setuid, setgid and sticky
        // bits that the 07777 mask includes.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        // Success or failure, the file keeps the exact mode it was given.
        QCOMPARE(int(info.st_mode & 07777), mode);
    }

    // The file as the user laid it out is kept once, before the first change, and never replaced:
    // not by a later install that changes the file again, nor over a copy already there.
    void theFileAsTheUserHadItIsKeptOnce_data() {
        // Each row chooses which file is installed into, the user's content beforehand (empty
        // means no file), and an older backup already present (empty means none).
        QTest::addColumn<bool>("codex");
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("earlierCopy");
        const QByteArray layout("{\n    \"model\" : \"opus\",\n\t\"alpha\": [1,2]\n}");
        QTest::newRow("claude settings") << false << layout << QByteArray();
        QTest::newRow("codex hooks") << true << layout << QByteArray();
        QTest::newRow("claude, a copy already there") << false << layout << QByteArray("{\"earlier\": 1}\n");
        QTest::newRow("codex, a copy already there") << true << layout << QByteArray("{\"earlier\": 1}\n");
        QTest::newRow("claude, no file before") << false << QByteArray() << QByteArray();
    }
    void theFileAsTheUserHadItIsKeptOnce() {
        QFETCH(bool, codex);
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, earlierCopy);
        const AIHookInstaller wiring = installer();
        const QString file = codex ? wiring.codexHooksPath() : wiring.claudeSettingsPath();
        // The backup sits next to the file, under the file's name with ".before-brimlark" added.
        const QString copy = file + QStringLiteral(".before-brimlark");
        if (!original.isEmpty()) {
            writeAll(file, original);
            // Mode 0600 on the original lets the test check below that a new backup takes the
            // original's mode.
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0600), 0);
        }
        if (!earlierCopy.isEmpty())
            writeAll(copy, earlierCopy);
        const auto install = [&](quint16 port) {
            QString error;
            const bool done = codex ? wiring.installCodexHooks(port, QString(), &error)
                                    : wiring.installClaudeHooks(port, QString(), std::nullopt, &error);
            QVERIFY2(done, qPrintable(error));
        };

        install(43434);
        // The first install must change the file. Otherwise keeping a copy would prove nothing.
        QVERIFY(readAll(file) != original);
        // An older backup wins over the current file, since an existing copy is never replaced.
        // With neither present, no backup is expected.
        const QByteArray kept = earlierCopy.isEmpty() ? original : earlierCopy;
        QCOMPARE(QFileInfo::exists(copy), !kept.isEmpty());
        if (kept.isEmpty())
            return;
        QCOMPARE(readAll(copy), kept);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
        // The mode is checked only when the installer made the copy itself. An earlier copy keeps
        // whatever mode writeAll gave it.
        if (earlierCopy.isEmpty())
            QCOMPARE(int(info.st_mode & 07777), 0600);

        // Another port changes the file again; the copy stays the first one.
        install(43500);
        // A different port puts 43500 into the commands, so the file truly changes again while the
        // copy must not.
        QVERIFY(readAll(file).contains("43500"));
        QCOMPARE(readAll(copy), kept);
    }

    void theShellReadsAQuotedPathAsOneWord() {
        // The path holds a single quote, double quotes, spaces and $HOME, each of which an
        // unquoted or badly quoted shell word would split or expand.
        const QString path = QStringLiteral("/tmp/it's a \"folder\"/$HOME/brimlark-hook-bridge.py");
        QProcess shell;
        shell.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf '%s|' ") + AIHookInstaller::shellQuoted(path)});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), path + QLatin1Char('|'));
    }

    // Codex reads "[features].hooks" from 0.129.0 on and warns at every start of "codex_hooks";
    // before, it knows only "codex_hooks".
    void theInstalledCodexNamesTheFlag_data() {
        // Each row gives what the fake codex prints, and the whole config.toml expected after
        // install. There is no config.toml beforehand.
        QTest::addColumn<QByteArray>("codex"); // the fake program's output; empty: no program
        QTest::addColumn<QByteArray>("config");
        QTest::newRow("0.171.0") << QByteArray("codex-cli 0.171.0")
                                 << QByteArray("[features]\nhooks = true\n");
        QTest::newRow("0.129.0") << QByteArray("codex-cli 0.129.0")
                                 << QByteArray("[features]\nhooks = true\n");
        QTest::newRow("0.128.0") << QByteArray("codex-cli 0.128.0")
                                 << QByteArray("[features]\ncodex_hooks = true\n");
        QTest::newRow("not installed") << QByteArray() << QByteArray("[features]\ncodex_hooks = true\n");
    }
    void theInstalledCodexNamesTheFlag() {
        QFETCH(QByteArray, codex);
        QFETCH(QByteArray, config);
        if (!codex.isEmpty()) {
            // The fake program echoes the version line in single quotes, so its output is exactly
            // the row's text.
            writeAll(m_codex, "#!/bin/sh\necho '" + codex + "'\n");
            QFile::setPermissions(m_codex, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const AIHookInstaller wiring = installer();
        // The Codex lookup returns the same version type used for Claude.
        const QFuture<std::optional<ClaudeVersion>> future = wiring.lookUpCodexVersion();
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 10000);
        QString error;
        // This overload takes the version found. A lookup with no program yields nullopt, which
        // the "not installed" row expects to give codex_hooks.
        QVERIFY2(wiring.installCodexHooks(43434, QString(), future.result(), &error), qPrintable(error));
        QCOMPARE(readAll(wiring.codexConfigPath()), config);
    }

    // Codex trusts a hook by its place (event, entry, hook index) in config.toml: a reconnect
    // moves no hook, and config.toml changes only in the program's own line.
    void aReconnectKeepsEveryHookInPlace() {
        const AIHookInstaller wiring = installer();
        // The corpus pairs a config.toml that uses the older flag name with a hooks.json holding
        // earlier hooks of ours beside the user's.
        const QByteArray config = corpus(QStringLiteral("codex-reconnect.toml"));
        writeAll(wiring.codexConfigPath(), config);
        writeAll(wiring.codexHooksPath(), corpus(QStringLiteral("codex-reconnect-hooks.json")));
        QString error;
        // Version 0.171.0 is at or above 0.129.0, so the flag becomes "hooks".
        QVERIFY2(wiring.installCodexHooks(43435, QString(), ClaudeVersion{0, 171, 0}, &error),
                 qPrintable(error));

        QByteArray expected = config;
        // Renaming the flag line is the only difference allowed in config.toml. Every other byte
        // must match the corpus.
        expected.replace("[features]\ncodex_hooks = true\n", "[features]\nhooks = true\n");
        QCOMPARE(readAll(wiring.codexConfigPath()), expected);
        const QJsonObject hooks = jsonOf(wiring.codexHooksPath()).value(QStringLiteral("hooks")).toObject();
        const QJsonArray preToolUse = hooks.value(QStringLiteral("PreToolUse")).toArray();
        // PreToolUse keeps two entries: ours, now carrying port 43435, first, and the user's guard
        // second. Neither moves.
        QCOMPARE(preToolUse.size(), 2);
        const auto commandOf = [](const QJsonValue& entry) {
            return entry.toObject()
                .value(QStringLiteral("hooks"))
                .toArray()
                .first()
                .toObject()
                .value(QStringLiteral("command"))
                .toString();
        };
        QCOMPARE(commandOf(preToolUse.at(0)),
                 AIHookInstaller::hookCommand(AIHookTool::codex, QStringLiteral("PreToolUse"), 43435,
                                              wiring.bridgeScriptPath()));
        QCOMPARE(commandOf(preToolUse.at(1)), QStringLiteral("~/bin/guard.sh"));
        QCOMPARE(preToolUse.at(1).toObject().value(QStringLiteral("matcher")).toString(),
                 QStringLiteral("Bash"));
        // SessionStart and Interrupt keep one entry each after the reconnect.
        QCOMPARE(hooks.value(QStringLiteral("SessionStart")).toArray().size(), 1);
        QCOMPARE(hooks.value(QStringLiteral("Interrupt")).toArray().size(), 1);

        // Again, unchanged: both files stay byte for byte.
        const QByteArray hooksFile = readAll(wiring.codexHooksPath());
        // A second install with the same port and version must leave both files byte for byte as
        // they were.
        QVERIFY(wiring.installCodexHooks(43435, QString(), ClaudeVersion{0, 171, 0}, &error));
        QCOMPARE(readAll(wiring.codexConfigPath()), expected);
        QCOMPARE(readAll(wiring.codexHooksPath()), hooksFile);
    }

    void connectingCodexCli() {
        const AIHookInstaller wiring = installer();
        // The config has no [features] table yet.
        writeAll(wiring.codexConfigPath(), "model = \"x\"\n");
        writeAll(wiring.codexHooksPath(), corpus(QStringLiteral("codex-hooks-user.json")));
        QString error;
        // This three-argument overload is given no version, so the flag written is codex_hooks.
        QVERIFY2(wiring.installCodexHooks(43434, QString(), &error), qPrintable(error));
        // The table is appended after a blank line, and the user's line stays first and unchanged.
        QCOMPARE(readAll(wiring.codexConfigPath()),
                 QByteArray("model = \"x\"\n\n[features]\ncodex_hooks = true\n"));

        const QJsonObject root = jsonOf(wiring.codexHooksPath());
        const QJsonObject hooks = root.value(QStringLiteral("hooks")).toObject();
        // Codex gets eight events, fewer than the ten written for Claude with no version.
        QCOMPARE(hooks.size(), 8);
        // The version field must be 1 after install.
        QCOMPARE(root.value(QStringLiteral("version")), QJsonValue(1));
        QCOMPARE(hooks.value(QStringLiteral("SessionStart")).toArray().size(), 1); // the older one replaced
        const QJsonObject start = hooks.value(QStringLiteral("SessionStart")).toArray().first().toObject();
        // Every way a session starts (startup, resume, clear, compact, fork) runs it.
        QVERIFY(!start.contains(QStringLiteral("matcher")));
        QVERIFY(start.value(QStringLiteral("hooks"))
                    .toArray()
                    .first()
                    .toObject()
                    .value(QStringLiteral("command"))
                    .toString()
                    .contains(QLatin1String("--source codex --event 'SessionStart' --port 43434")));
        const QJsonObject permission =
            hooks.value(QStringLiteral("PermissionRequest")).toArray().first().toObject();
        // Codex's PermissionRequest hook carries no timeout, unlike Claude's, which carries 86400.
        QVERIFY(!permission.value(QStringLiteral("hooks"))
                     .toArray()
                     .first()
                     .toObject()
                     .contains(QStringLiteral("timeout")));
        const QJsonArray stop = hooks.value(QStringLiteral("Stop")).toArray();
        // The user's notify-send entry stays first in Stop, and ours follows it.
        QCOMPARE(stop.size(), 2);
        QCOMPARE(stop.first()
                     .toObject()
                     .value(QStringLiteral("hooks"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("command"))
                     .toString(),
                 QStringLiteral("notify-send codex-stopped"));
        // The hooks are reported as installed once hooks.json holds them.
        QVERIFY(wiring.codexHooksInstalled());

        // Same port, same script: the hooks Codex was told to trust stay byte for byte the same.
        const QByteArray config = readAll(wiring.codexConfigPath());
        const QByteArray hooksFile = readAll(wiring.codexHooksPath());
        // Repeating the install with the same port must not rewrite either file, so hooks Codex
        // already trusts keep their bytes.
        QVERIFY(wiring.installCodexHooks(43434, QString(), &error));
        QCOMPARE(readAll(wiring.codexConfigPath()), config);
        QCOMPARE(readAll(wiring.codexHooksPath()), hooksFile);

        // The first argument is checked for Claude and the second for Codex. Only Codex adds
        // codexTrustNote, and a Claude-only install gives the one exact sentence below.
        QVERIFY(AIHookInstaller::installMessage(false, true)
                    .startsWith(QLatin1String("Codex hooks are connected. ")));
        QVERIFY(AIHookInstaller::installMessage(true, true).contains(AIHookInstaller::codexTrustNote()));
        QVERIFY(AIHookInstaller::codexTrustNote().contains(QLatin1String("/hooks")));
        QCOMPARE(AIHookInstaller::installMessage(true, false),
                 QStringLiteral("Claude Code hooks are connected."));
    }

    // Each row is a config.toml and a hooks.json, one of them broken, with the start of the
    // expected error. Both files must come through unchanged.
    void aCodexFailureChangesNeitherFile_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("hooks");
        QTest::addColumn<QString>("reason");
        QTest::newRow("config not UTF-8")
            << corpus(QStringLiteral("codex-invalid-utf8.toml")) << QByteArray("{}")
            << QStringLiteral("config.toml: the file is not valid UTF-8 text");
        QTest::newRow("config not valid TOML")
            << QByteArray("[tui]\na = \"\"\"abc\n") << QByteArray("{}")
            << QStringLiteral("config.toml: the file is not valid TOML (an unterminated multi-line string "
                              "from line 2); nothing was changed");
        // An inline table for features cannot take a new flag line, so the install refuses it.
        QTest::newRow("features inline") << QByteArray("features = { a = true }\n") << QByteArray("{}")
                                         << QStringLiteral("config.toml: features is written on one line");
        QTest::newRow("hooks.json broken")
            << QByteArray("[tui]\n") << QByteArray("{\"hooks\": {\"Stop\": 1}}")
            << QStringLiteral("hooks.json: hooks.Stop has an unexpected shape");
    }
    void aCodexFailureChangesNeitherFile() {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, hooks);
        QFETCH(QString, reason);
        const AIHookInstaller wiring = installer();
        writeAll(wiring.codexConfigPath(), config);
        writeAll(wiring.codexHooksPath(), hooks);
        QString error;
        QVERIFY(!wiring.installCodexHooks(43434, QString(), &error));
        // The error only has to start with the row's reason, so a trailing "nothing was changed"
        // or other text is allowed.
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(readAll(wiring.codexConfigPath()), config);
        QCOMPARE(readAll(wiring.codexHooksPath()), hooks);
    }

    // A file that cannot be written changes neither. Everyone is stopped by a link to a file whose
    // name leaves no room for the temporary copy beside it (the name limit binds the superuser
    // too; the copy is only named when it is put in place); everyone but the superuser by a
    // read-only file, found before either file is replaced.
    void aCodexWriteFailureChangesNeitherFile_data() {
        QTest::addColumn<QString>("blocked");
        // Each row names the file to block. readOnly makes it read-only, otherwise it becomes a
        // link to a file with a 250-byte name. otherExists says whether the other Codex file is
        // written first.
        QTest::addColumn<bool>("readOnly"); // else behind a link to a 250-byte file name
        QTest::addColumn<bool>("otherExists");
        QTest::newRow("hooks.json: name too long for a copy")
            << QStringLiteral("hooks.json") << false << true;
        QTest::newRow("hooks.json: name too long, no config.toml yet")
            << QStringLiteral("hooks.json") << false << false;
        QTest::newRow("config.toml: name too long for a copy")
            << QStringLiteral("config.toml") << false << true;
        QTest::newRow("hooks.json read-only") << QStringLiteral("hooks.json") << true << true;
    }
    void aCodexWriteFailureChangesNeitherFile() {
        QFETCH(QString, blocked);
        QFETCH(bool, readOnly);
        QFETCH(bool, otherExists);
        const AIHookInstaller wiring = installer();
        const bool hooksBlocked = blocked == QLatin1String("hooks.json");
        const QString folder = QFileInfo(wiring.codexConfigPath()).absolutePath();
        const QString blockedPath = folder + QLatin1Char('/') + blocked;
        const QString otherPath = hooksBlocked ? wiring.codexConfigPath() : wiring.codexHooksPath();
        // The blocked and the other file get different content, so a swap between them would show.
        const QByteArray blockedContent = hooksBlocked ? QByteArray("{}\n") : QByteArray("model = \"o3\"\n");
        const QByteArray otherContent = hooksBlocked ? QByteArray("model = \"o3\"\n") : QByteArray("{}\n");
        if (otherExists)
            writeAll(otherPath, otherContent);
        const QString target =
            readOnly ? blockedPath
                     : m_dir.filePath(QStringLiteral("dotfiles/") + QString(250, QLatin1Char('n')));
        writeAll(target, blockedContent);
        if (readOnly) {
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            // The superuser can write a read-only file, so the failure this row expects would not
            // happen.
            if (QFileInfo(target).isWritable())
                QSKIP("the superuser may write a read-only file");
        } else {
            QVERIFY(QDir().mkpath(folder));
            // settings.json-style redirect: the Codex file named by blocked becomes a link to the
            // long-named target.
            QVERIFY(QFile::link(target, blockedPath));
        }
        const auto entries = [](const QString& path) {
            return QDir(QFileInfo(path).absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        };
        // The listings of both folders before the install, compared afterwards to prove no stray
        // file is left.
        const QStringList before = entries(otherPath) + entries(target);

        QString error;
        QVERIFY(!wiring.installCodexHooks(43434, QString(), &error));
        // The error must name the blocked file, say it could not be written, and end with ";
        // nothing was changed".
        QVERIFY2(error.startsWith(blocked + QStringLiteral(": it could not be written")) &&
                     error.endsWith(QLatin1String("; nothing was changed")),
                 qPrintable(error));
        // A missing other file must still be missing, so the install did not create it before
        // failing.
        QCOMPARE(QFileInfo::exists(otherPath), otherExists);
        QCOMPARE(readAll(otherPath), otherExists ? otherContent : QByteArray());
        QCOMPARE(readAll(target), blockedContent);
        // A link must stay a link, and a read-only file must stay a plain file.
        QCOMPARE(QFileInfo(blockedPath).isSymLink(), !readOnly);
        QCOMPARE(entries(otherPath) + entries(target), before); // no temporary copy left behind
    }
};

// Runs every test slot above. The first test relies on it to isolate the real home and data
// folders.
BRIMLARK_TEST_MAIN(TestAIHookInstaller)
#include "tst_aihookinstaller.moc"
