/*
 * Runs AIHooksService end to end against a temporary home folder, a fake bookmark store and a fake
 * folder picker whose queued answers stand in for the user's choice in each access prompt. init
 * builds a fresh fixture for every test and wires an AIHookAccessManager and an AIHookInstaller
 * into the service through setToolWiring. cleanup destroys the service first, because it was
 * handed raw pointers to the other two. Each test queues picker answers, calls grantAccess or
 * installHooks, and waits for installFinished. It then checks the service's status flags, its
 * message and error, and the bytes left in the tools' settings files.
 */
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/install/AIHookAccessManager.h"
#include "Brimlark/aihooks/install/AIHookInstaller.h"
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeFilePicker.h"
#include "tests/support/StateFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

// Granting the tools' folders and connecting their hooks through the service.
class TestAIHooksSetup : public QObject {
    Q_OBJECT
private:
    // Rebuilt in every init, so each test gets its own temporary folder, defaults, app state and
    // clock; the access manager and service are given parts of it.
    std::unique_ptr<StateFixture> f;
    QString m_home;
    FakeBookmarks m_bookmarks;
    // Lives as long as the test object, unlike the fixture, so init empties its queued answers and
    // its record of prompts; otherwise counts from one test would carry into the next.
    FakeFilePicker m_picker;
    std::unique_ptr<AIHookAccessManager> m_access;
    std::unique_ptr<AIHookInstaller> m_installer;
    std::unique_ptr<AIHooksService> m_service;

    // A file that can't be opened reads as an empty array, so comparing a missing file against
    // expected content fails instead of erroring out.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The spy is attached before installHooks so a signal sent during the call is still counted;
    // QTRY_COMPARE then runs the event loop for up to 10 seconds until exactly one installFinished
    // has arrived.
    void install(bool claude, bool codex) {
        QSignalSpy finished(m_service.get(), &AIHooksService::installFinished);
        m_service->installHooks(claude, codex);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    }

private slots:
    void init() {
        f = std::make_unique<StateFixture>();
        // Both the installer and the access manager take this folder as the user's home, so every
        // settings file a test reads lies under it.
        m_home = f->dir.filePath(QStringLiteral("home"));
        QDir().mkpath(m_home);
        m_picker.answers.clear();
        m_picker.asked.clear();
        m_access = std::make_unique<AIHookAccessManager>(m_home, &f->defaults, &m_bookmarks, &m_picker);
        AIHookInstaller::Locations locations;
        // No test ever creates this path, so no claude program is found at it.
        locations.claudeCandidates = {f->dir.filePath(QStringLiteral("no-claude-here"))};
        // A codex only where a test puts one.
        locations.codexCandidates = {f->dir.filePath(QStringLiteral("codex"))};
        m_installer =
            std::make_unique<AIHookInstaller>(m_home, f->dir.filePath(QStringLiteral("support")), locations);
        m_service = std::make_unique<AIHooksService>(f->appState, f->dir.filePath(QStringLiteral("support")),
                                                     nullptr, nullptr, nullptr, &f->clock);
        m_service->setToolWiring(m_access.get(), m_installer.get());
    }
    void cleanup() {
        m_service.reset();
        m_installer.reset();
        m_access.reset();
    }

    void grantingReportsTheOutcome() {
        QCOMPARE(m_service->hookAccessStatus().codexGranted, false);
        m_picker.answers = {m_home};
        m_service->grantAccess(AIHookTool::codex);
        QVERIFY(m_service->hookAccessStatus().codexGranted);
        QVERIFY(!m_service->hookAccessStatus().claudeGranted);
        QCOMPARE(m_service->lastInstallMessage(), QStringLiteral("Codex CLI folder access granted."));
        QVERIFY(m_service->lastError().isEmpty());

        // A nullopt answer is a canceled picker: the error must name the cancel, the earlier
        // success message must be cleared, and claude must stay ungranted.
        m_picker.answers = {std::nullopt};
        m_service->grantAccess(AIHookTool::claude);
        QCOMPARE(m_service->lastError(), QStringLiteral("Access was canceled."));
        QVERIFY(m_service->lastInstallMessage().isEmpty());
        QVERIFY(!m_service->hookAccessStatus().claudeGranted);
    }

    void connectingNoToolChangesNothing() {
        // With neither tool chosen, the run must still finish once, ask the picker nothing and
        // leave no bridge script behind.
        install(false, false);
        QCOMPARE(m_service->lastError(), AIHookInstaller::noToolChosenMessage());
        QVERIFY(m_picker.asked.isEmpty());
        QVERIFY(!QFile::exists(m_installer->bridgeScriptPath()));
    }

    void connectingAsksForAccessThenWiresTheTool() {
        // One answer for the one access prompt claude needs; the written settings must then hold a
        // hook command that runs the bridge script for PreToolUse.
        m_picker.answers = {m_home};
        install(true, false);
        QVERIFY2(m_service->lastError().isEmpty(), qPrintable(m_service->lastError()));
        QCOMPARE(m_service->lastInstallMessage(), AIHookInstaller::installMessage(true, false));
        QCOMPARE(m_picker.asked.size(), 1);
        QVERIFY(m_service->hookInstallationStatus().claudeInstalled);
        QVERIFY(m_service->hookAccessStatus().claudeGranted);
        const QByteArray settings = read(m_home + QStringLiteral("/.claude/settings.json"));
        QVERIFY(
            settings.contains("brimlark-hook-bridge.py' --source claude --event 'PreToolUse' --port 43434"));

        // Granted already: the second connection asks nothing and writes the same bytes.
        install(true, false);
        QCOMPARE(m_picker.asked.size(), 1);
        QCOMPARE(read(m_home + QStringLiteral("/.claude/settings.json")), settings);

        // Codex needs a grant of its own, so another answer is queued; no codex program exists at
        // the candidate path here, and the config gets the codex_hooks flag.
        m_picker.answers = {m_home};
        install(false, true);
        QVERIFY(m_service->hookInstallationStatus().codexInstalled);
        QVERIFY(m_service->lastInstallMessage().contains(AIHookInstaller::codexTrustNote()));
        QVERIFY(read(m_home + QStringLiteral("/.codex/config.toml")).contains("codex_hooks = true"));
    }

    // The installed codex is asked for its version before its configuration is written.
    void connectingCodexAsksTheInstalledCodex() {
        // A shell script at the codex candidate path plays the installed program and prints a
        // version; for it the expected config carries the hooks flag rather than codex_hooks.
        const QString codex = f->dir.filePath(QStringLiteral("codex"));
        QFile program(codex);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho 'codex-cli 0.171.0'\n");
        program.close();
        // The owner-execute bit is needed for the script to be run as a program.
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_picker.answers = {m_home};
        install(false, true);
        QCOMPARE(read(m_home + QStringLiteral("/.codex/config.toml")),
                 QByteArray("[features]\nhooks = true\n"));
    }

    void aFailedInstallKeepsTheUsersFileAndSaysWhy() {
        const QString settingsPath = m_home + QStringLiteral("/.claude/settings.json");
        QDir().mkpath(QFileInfo(settingsPath).absolutePath());
        // hooks holds an array, not an object, so these claude settings can't be merged; the
        // install must fail and leave exactly these bytes in place.
        const QByteArray mine = "{\n  \"hooks\": [\"not an object\"],\n  \"model\": \"opus\"\n}\n";
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(mine);
        file.close();

        m_picker.answers = {m_home};
        // The failure must be logged as a critical message starting with this text; ignoreMessage
        // also fails the test if that message never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^hook install failed: ")));
        install(true, true);
        // setupFailedMessage with an empty detail serves as a prefix, so startsWith checks the
        // kind of error without its detail.
        QVERIFY(m_service->lastError().startsWith(AIHookInstaller::setupFailedMessage(QString())));
        QVERIFY(m_service->lastInstallMessage().isEmpty());
        QCOMPARE(read(settingsPath), mine);
        // A claude failure leaves codex untouched.
        QVERIFY(!QFile::exists(m_home + QStringLiteral("/.codex/hooks.json")));
        // The run must count as over even though it failed, so a later install can start.
        QVERIFY(!m_service->isInstalling());
    }

    void codexAskedForWhileClaudeConnectsJoinsTheRun() {
        // Two answers, one for each tool's access prompt, since both calls below end up in one
        // run.
        m_picker.answers = {m_home, m_home};
        QSignalSpy finished(m_service.get(), &AIHooksService::installFinished);
        m_service->installHooks(true, false);
        // The first call returns with its run still going, which is what lets the second call join
        // it instead of starting a run of its own.
        QVERIFY(m_service->isInstalling());
        m_service->installHooks(false, true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY(m_service->hookInstallationStatus().claudeInstalled);
        QVERIFY(m_service->hookInstallationStatus().codexInstalled);
        QCOMPARE(m_service->lastInstallMessage(), AIHookInstaller::installMessage(true, true));
        // The next run starts afresh: claude alone.
        install(true, false);
        QCOMPARE(m_service->lastInstallMessage(), AIHookInstaller::installMessage(true, false));
    }

    void aToolConnectedBeforeAFailureShowsAsConnected() {
        const QString configPath = m_home + QStringLiteral("/.codex/config.toml");
        QDir().mkpath(QFileInfo(configPath).absolutePath());
        QFile config(configPath);
        QVERIFY(config.open(QIODevice::WriteOnly));
        // A byte that is never valid UTF-8 makes the codex config unreadable, so the codex step
        // fails after claude's.
        config.write("model = \"\xff\"\n");
        config.close();

        // Two answers for the two access prompts, claude's and codex's.
        m_picker.answers = {m_home, m_home};
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^hook install failed: ")));
        install(true, true);
        QVERIFY(!m_service->lastError().isEmpty());
        // Claude was connected before the codex failure, so it must show as installed even though
        // the run ended in an error.
        QVERIFY(m_service->hookInstallationStatus().claudeInstalled);
        QVERIFY(!m_service->hookInstallationStatus().codexInstalled);
    }
};

BRIMLARK_TEST_MAIN(TestAIHooksSetup)
#include "tst_aihookssetup.moc"
