/*
 * Drives granting folder access and connecting claude and codex hooks, keeping a cached
 * installation and access status that emits its signal only when it changes. A started install
 * runs in stages: installHooks checks the wiring and claude's access, claude's version is looked
 * up on a future, then lookUpCodexThenInstall looks up codex's version, then continueInstall
 * writes each tool's wiring through the access manager's withAccess. m_installing marks a run from
 * its start until continueInstall or failInstall clears it and emits installFinished. Without an
 * installer, the status falls back to default paths under the support directory and the user's
 * home.
 */
#include "Brimlark/aihooks/install/HookInstallFlow.h"

#include "Brimlark/aihooks/install/AIHookAccessManager.h"
#include "Brimlark/aihooks/install/AIHookInstaller.h"
#include "Brimlark/core/Logging.h"

#include <QDir>
#include <QFutureWatcher>

#include <utility>

HookInstallFlow::HookInstallFlow(QString supportDirectory, std::function<quint16()> hookPort, QObject* parent)
    : QObject(parent), m_supportDirectory(std::move(supportDirectory)), m_hookPort(std::move(hookPort)) {}

void HookInstallFlow::setLastInstallMessage(const QString& message) {
    // An equal message returns early, so lastInstallMessageChanged fires only on a real change.
    if (m_lastInstallMessage == message)
        return;
    m_lastInstallMessage = message;
    emit lastInstallMessageChanged(m_lastInstallMessage);
}

void HookInstallFlow::setToolWiring(AIHookAccessManager* accessManager, AIHookInstaller* installer) {
    m_accessManager = accessManager;
    m_installer = installer;
    // Refreshing right away makes the cached status and access reflect the new installer and
    // access manager at once.
    refreshStatus();
}

void HookInstallFlow::refreshStatus() {
    AIHookInstallationStatus installation;
    if (m_installer) {
        installation = m_installer->installationStatus();
    } else {
        // Without an installer only the paths are filled in; every other status field keeps its
        // default value, so nothing counts as installed.
        const QDir home(QDir::homePath());
        installation.bridgeScriptPath =
            QDir(m_supportDirectory).filePath(QStringLiteral("hooks/brimlark-hook-bridge.py"));
        installation.claudeSettingsPath = home.filePath(QStringLiteral(".claude/settings.json"));
        installation.codexConfigPath = home.filePath(QStringLiteral(".codex/config.toml"));
        installation.codexHooksPath = home.filePath(QStringLiteral(".codex/hooks.json"));
    }
    // The signal fires only when the recomputed status differs from the cached one.
    if (installation != m_installationStatus) {
        m_installationStatus = installation;
        emit hookInstallationStatusChanged();
    }
    // Each status refresh also refreshes access, so callers need only this one call.
    refreshAccessStatus();
}

void HookInstallFlow::refreshAccessStatus() {
    const AIHookAccessStatus access =
        m_accessManager ? m_accessManager->accessStatus() : AIHookAccessStatus();
    if (access != m_accessStatus) {
        m_accessStatus = access;
        emit hookAccessStatusChanged();
    }
}

void HookInstallFlow::grantAccess(AIHookTool tool) {
    if (!m_accessManager) {
        // The message is cleared so earlier success text does not stand beside the new error.
        setLastInstallMessage(QString());
        emit errorReported(QStringLiteral("folder access is not available"));
        return;
    }
    AIHookAccessManager::AccessError error;
    if (!m_accessManager->requestAccess(tool, &error)) {
        setLastInstallMessage(QString());
        emit errorReported(error.errorDescription());
        return;
    }
    refreshAccessStatus();
    setLastInstallMessage(AIHookAccessManager::accessGrantedMessage(tool));
    // An empty error after a success clears any failure text reported earlier.
    emit errorReported(QString());
}

bool HookInstallFlow::ensureAccess(AIHookTool tool, QString* error) {
    if (!m_accessManager) {
        *error = QStringLiteral("folder access is not available");
        return false;
    }
    // An existing grant returns without prompting the user.
    if (m_accessManager->hasAccess(tool))
        return true;
    AIHookAccessManager::AccessError accessError;
    if (!m_accessManager->requestAccess(tool, &accessError)) {
        *error = accessError.errorDescription();
        return false;
    }
    // A new grant changes what is granted, so the cached access status is updated.
    refreshAccessStatus();
    return true;
}

void HookInstallFlow::installHooks(bool claude, bool codex) {
    if (m_installing) {
        // A run waits only for the versions (a few seconds at most): codex joins it. Claude is
        // looked up first, so a run without it cannot take it in any more; asking again after
        // installFinished() connects it.
        m_installCodex = m_installCodex || codex;
        return;
    }
    // With no tool chosen, installFinished is still emitted, but m_installing was never set.
    if (!claude && !codex) {
        emit errorReported(AIHookInstaller::noToolChosenMessage());
        setLastInstallMessage(QString());
        emit installFinished();
        return;
    }
    if (!m_accessManager || !m_installer) {
        failInstall(QStringLiteral("hook installation is not available"));
        return;
    }
    // Set before any asynchronous step, so a second installHooks call during the lookups only
    // merges codex in.
    m_installing = true;
    m_installCodex = codex;
    // A codex-only run skips claude's access check and version lookup.
    if (!claude) {
        lookUpCodexThenInstall(false, std::nullopt);
        return;
    }
    QString error;
    if (!ensureAccess(AIHookTool::claude, &error)) {
        failInstall(error);
        return;
    }
    // The installed claude picks the events; asking it may take seconds, so not on this thread.
    auto* watcher = new QFutureWatcher<std::optional<ClaudeVersion>>(this);
    connect(watcher, &QFutureWatcher<std::optional<ClaudeVersion>>::finished, this, [this, watcher] {
        // deleteLater defers deletion until control returns to the event loop, since the watcher
        // is still emitting finished; its result is read before that.
        watcher->deleteLater();
        lookUpCodexThenInstall(true, watcher->result());
    });
    watcher->setFuture(m_installer->lookUpClaudeVersion());
}

void HookInstallFlow::lookUpCodexThenInstall(bool claude, std::optional<ClaudeVersion> claudeVersion) {
    // m_installCodex is read here, not fixed by installHooks, so installHooks(true, false)
    // followed by installHooks(false, true) during claude's lookup still connects codex in this
    // run.
    if (!m_installCodex) {
        continueInstall(claude, false, claudeVersion, std::nullopt);
        return;
    }
    // The installed codex names its feature flag; asked off this thread like claude.
    auto* watcher = new QFutureWatcher<std::optional<ClaudeVersion>>(this);
    connect(watcher, &QFutureWatcher<std::optional<ClaudeVersion>>::finished, this,
            [this, watcher, claude, claudeVersion] {
                watcher->deleteLater();
                continueInstall(claude, true, claudeVersion, watcher->result());
            });
    watcher->setFuture(m_installer->lookUpCodexVersion());
}

void HookInstallFlow::continueInstall(bool claude, bool codex, std::optional<ClaudeVersion> version,
                                      std::optional<ClaudeVersion> codexVersion) {
    QString error;
    // Claude is written first; a claude failure ends the run before codex access is asked for.
    if (claude) {
        const bool done = m_accessManager->withAccess(
            AIHookTool::claude, m_hookPort(),
            [this, version](quint16 port, const QString& configPath, QString* operationError) {
                return m_installer->installClaudeHooks(port, configPath, version, operationError);
            },
            &error);
        if (!done) {
            failInstall(error);
            return;
        }
    }
    if (codex) {
        // Codex access is asked for only after both versions are known and claude is written, so
        // the folder picker may appear after claude is already connected.
        if (!ensureAccess(AIHookTool::codex, &error)) {
            failInstall(error);
            return;
        }
        const bool done = m_accessManager->withAccess(
            AIHookTool::codex, m_hookPort(),
            [this, codexVersion](quint16 port, const QString& configPath, QString* operationError) {
                return m_installer->installCodexHooks(port, configPath, codexVersion, operationError);
            },
            &error);
        if (!done) {
            failInstall(error);
            return;
        }
    }
    refreshStatus();
    setLastInstallMessage(AIHookInstaller::installMessage(claude, codex));
    emit errorReported(QString());
    // Cleared before installFinished so a handler of that signal can start a new run.
    m_installing = false;
    emit installFinished();
}

void HookInstallFlow::failInstall(const QString& description) {
    // A tool connected before the failure is connected: the status says so.
    refreshStatus();
    setLastInstallMessage(QString());
    emit errorReported(AIHookInstaller::setupFailedMessage(description));
    // The failure is logged as well as reported to the view.
    qCCritical(lcHooks, "hook install failed: %s", qUtf8Printable(description));
    m_installing = false;
    emit installFinished();
}
