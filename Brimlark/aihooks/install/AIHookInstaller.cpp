/*
 * Installs the program's hooks into the settings files of Claude Code and Codex, and reports
 * whether they are there. Each install first writes the bundled bridge script to disk. It then
 * reads the tool's JSON hooks file, merges in one command per event that runs that script, and
 * writes the file back through AIHookConfigFile. For Codex, the TOML config is updated too, and
 * both files are written together by writeAll. The program's own hooks are told apart from the
 * user's only by the script's file name appearing in their command. A tool's version, looked up on
 * a worker thread by running it with --version, chooses which events are registered and which
 * Codex feature flag is set.
 */
#include "Brimlark/aihooks/install/AIHookInstaller.h"

#include "Brimlark/aihooks/install/AIHookConfigFile.h"
#include "Brimlark/aihooks/install/CodexConfig.h"
#include "Brimlark/core/Logging.h"
#include "platform/RegularFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Qt resource path of the bridge script built into the program; writeBridgeScript copies these
// bytes to bridgeScriptPath.
const QString scriptResource = QStringLiteral(":/hooks/brimlark-hook-bridge.py");

QString inDirectory(const QString& folder, const QString& relative) {
    // cleanPath collapses doubled slashes and "." or ".." parts, so "/home/u/" and
    // ".codex/config.toml" give "/home/u/.codex/config.toml".
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Message for a failure found before any file was written, e.g. "settings.json: it could not be
// read (...); nothing was changed".
QString unchanged(const QString& path, const QString& problem) {
    return fileNameOf(path) + QStringLiteral(": ") + problem + QStringLiteral("; nothing was changed");
}

// The innermost hook object both tools run: a "command" type with the shell command line.
QJsonObject innerHook(const QString& command) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("command")},
                       {QStringLiteral("command"), command}};
}

QJsonObject plainEntry(const QString& command) {
    return QJsonObject{{QStringLiteral("hooks"), QJsonArray{innerHook(command)}}};
}

QJsonObject matcherEntry(const QString& matcher, const QString& command) {
    return QJsonObject{{QStringLiteral("matcher"), matcher},
                       {QStringLiteral("hooks"), QJsonArray{innerHook(command)}}};
}

// A registration pairs an event name with a builder that turns a command into that event's
// entries; this one gives a single entry with no matcher.
AIHookInstaller::Registration plain(const QString& event) {
    return {event, [](const QString& command) { return QJsonArray{plainEntry(command)}; }};
}

// matcherText is captured by value, so the builder keeps working after the caller's string is
// gone.
AIHookInstaller::Registration matcher(const QString& event, const QString& matcherText) {
    return {event,
            [matcherText](const QString& command) { return QJsonArray{matcherEntry(matcherText, command)}; }};
}

// One entry with matcher "*" whose hook carries a timeout in seconds.
AIHookInstaller::Registration permissionRequest(const QString& event) {
    return {event, [](const QString& command) {
                QJsonObject hook = innerHook(command);
                // A permission request waits for the user; a day is as long as a person may take.
                hook.insert(QStringLiteral("timeout"), 86400);
                return QJsonArray{QJsonObject{{QStringLiteral("matcher"), QStringLiteral("*")},
                                              {QStringLiteral("hooks"), QJsonArray{hook}}}};
            }};
}

// Two entries running the same command, one per matcher "auto" and "manual"; mergingBridgeHooks
// fills the program's old entries of this event with them in order.
AIHookInstaller::Registration compaction(const QString& event) {
    return {event, [](const QString& command) {
                return QJsonArray{matcherEntry(QStringLiteral("auto"), command),
                                  matcherEntry(QStringLiteral("manual"), command)};
            }};
}

// An empty array passes. Any other value fails, and callers then leave it untouched instead of
// walking it.
bool isListOfObjects(const QJsonValue& value) {
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& item) { return item.isObject(); });
}

// A substring test on the command, so a command like "/usr/bin/env python3
// '/x/hooks/brimlark-hook-bridge.py' ..." matches "brimlark-hook-bridge.py". A hook that is no
// object, or has no string command, is the user's.
bool isOwnHook(const QJsonValue& hook, const QString& scriptFileName) {
    const QJsonValue command = hook.toObject().value(QStringLiteral("command"));
    return command.isString() && command.toString().contains(scriptFileName);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first integer literal (outside strings) of a JSON text that does not fit in 64 bits.
// QJsonDocument keeps such a number only as a double, so writing the document back would change
// its digits. The text must already have parsed.
std::optional<QByteArray> integerBeyond64Bits(const QByteArray& json) {
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        // Skips the whole string, stepping over the character after each backslash, so digits in
        // keys and values, or an escaped quote, are never read as numbers.
        if (c == '"') {
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            continue;
        }
        // Braces, commas, colons and the letters of true, false and null are passed over one at a
        // time.
        if (c != '-' && !isDigit(c))
            continue;
        qsizetype end = i;
        bool integer = true;
        // Reads the whole run of number characters; a '.', 'e', 'E' or '+' anywhere in it marks a
        // non-integer, which never loses digits this way.
        for (; end < json.size(); ++end) {
            const char n = json.at(end);
            if (n == '.' || n == 'e' || n == 'E' || n == '+')
                integer = false;
            else if (n != '-' && !isDigit(n))
                break;
        }
        if (integer) {
            const QByteArray literal = json.mid(i, end - i);
            bool fits = false;
            // toLongLong fails on overflow: "9223372036854775807" fits, while
            // "9223372036854775808" (2^63) is returned.
            literal.toLongLong(&fits);
            if (!fits)
                return literal;
        }
        // Moves to the literal's last character, so the loop's ++i resumes just after it.
        i = end - 1;
    }
    return std::nullopt;
}

// The version a tool's program prints for "--version", from the first of `candidates` that exists.
std::optional<ClaudeVersion> runVersion(const QStringList& candidates, std::chrono::milliseconds timeout) {
    QString program;
    // A bare name is looked up on PATH, and a path containing '/' must exist. The first candidate
    // found wins, so the fixed paths set in the constructor come before the PATH lookup.
    for (const QString& candidate : candidates) {
        if (!candidate.contains(QLatin1Char('/'))) {
            program = QStandardPaths::findExecutable(candidate);
            if (!program.isEmpty())
                break;
        } else if (QFileInfo::exists(candidate)) {
            program = candidate;
            break;
        }
    }
    if (program.isEmpty())
        return std::nullopt;

    // One deadline covers both starting and finishing, so the whole lookup waits at most `timeout`
    // in all.
    const QDeadlineTimer deadline(timeout);
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--version")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        qCDebug(lcHooks, "version lookup: %s did not start", qUtf8Printable(program));
        return std::nullopt;
    }
    // At least 1 ms is passed even when starting used up the deadline.
    if (!process.waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
        qCDebug(lcHooks, "version lookup: %s did not answer in time", qUtf8Printable(program));
        // The process is killed and then reaped for up to a second before giving up.
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash or a nonzero exit code gives no version rather than a guess from partial output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // Output that is not valid UTF-8 sets hasError and yields no version.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString output = decoder.decode(process.readAllStandardOutput());
    if (decoder.hasError())
        return std::nullopt;
    // The same parser serves both tools, since runVersion is also used for Codex.
    return ClaudeVersion::parse(output);
}

} // namespace

// Delegates with an empty Locations, so every path and candidate list gets its default below.
AIHookInstaller::AIHookInstaller(QString homeDirectory, const QString& supportDirectory)
    : AIHookInstaller(std::move(homeDirectory), supportDirectory, Locations()) {}

// Each field left empty in `locations` gets a default under the home or support directory. A
// caller can set any of them and keep the rest.
AIHookInstaller::AIHookInstaller(QString homeDirectory, const QString& supportDirectory, Locations locations)
    : m_homeDirectory(std::move(homeDirectory)), m_locations(std::move(locations)) {
    Locations& l = m_locations;
    if (l.bridgeScriptPath.isEmpty())
        l.bridgeScriptPath = inDirectory(supportDirectory, QStringLiteral("hooks/brimlark-hook-bridge.py"));
    if (l.claudeSettingsPath.isEmpty())
        l.claudeSettingsPath = inDirectory(m_homeDirectory, QStringLiteral(".claude/settings.json"));
    if (l.codexConfigPath.isEmpty())
        l.codexConfigPath = inDirectory(m_homeDirectory, QStringLiteral(".codex/config.toml"));
    if (l.codexHooksPath.isEmpty())
        l.codexHooksPath = inDirectory(m_homeDirectory, QStringLiteral(".codex/hooks.json"));
    // Order matters to runVersion: system paths first, then paths under home, then the bare name
    // looked up on PATH.
    if (l.claudeCandidates.isEmpty())
        l.claudeCandidates = {QStringLiteral("/usr/local/bin/claude"),
                              QStringLiteral("/usr/bin/claude"),
                              inDirectory(m_homeDirectory, QStringLiteral(".local/bin/claude")),
                              inDirectory(m_homeDirectory, QStringLiteral(".claude/local/claude")),
                              inDirectory(m_homeDirectory, QStringLiteral(".npm-global/bin/claude")),
                              QStringLiteral("claude")};
    if (l.codexCandidates.isEmpty())
        l.codexCandidates = {QStringLiteral("/usr/local/bin/codex"), QStringLiteral("/usr/bin/codex"),
                             inDirectory(m_homeDirectory, QStringLiteral(".local/bin/codex")),
                             inDirectory(m_homeDirectory, QStringLiteral(".npm-global/bin/codex")),
                             QStringLiteral("codex")};
}

// This name is the marker isOwnHook looks for. Hooks written under another script file name would
// count as the user's and be kept beside new ones.
QString AIHookInstaller::bridgeScriptFileName() const {
    return fileNameOf(m_locations.bridgeScriptPath);
}

// AIHookConfigFile::write leaves an identical file as it is; the mode is set again every time.
bool AIHookInstaller::writeBridgeScript(QString* error) const {
    const QString path = m_locations.bridgeScriptPath;
    const QString name = fileNameOf(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, name + QStringLiteral(": its folder could not be created"));
    QFile resource(scriptResource);
    if (!resource.open(QIODevice::ReadOnly))
        return fail(error, name + QStringLiteral(": the script is missing from the program"));
    QString why;
    if (!AIHookConfigFile::write(path, resource.readAll(), &why))
        return fail(error, name + QStringLiteral(": ") + why);
    // rwxr-xr-x, i.e. 0755, so the tools can run the script.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // realPath resolves links the same way write did, so the mode goes on the file that was
    // written, not on a link.
    if (!QFile::setPermissions(AIHookConfigFile::realPath(path), mode))
        return fail(error, name + QStringLiteral(": it could not be made executable"));
    return true;
}

// Each quote becomes '"'"' (close, a double-quoted quote, reopen), so "it's" comes out as
// 'it'"'"'s', one shell word.
QString AIHookInstaller::shellQuoted(const QString& word) {
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\"'\"'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString AIHookInstaller::hookCommand(AIHookTool tool, const QString& event, quint16 port,
                                     const QString& scriptPath) {
    // For example, event "Stop", port 4000 and script "/a/b.py" give "/usr/bin/env python3
    // '/a/b.py' --source <tool key> --event 'Stop' --port 4000".
    return QStringLiteral("/usr/bin/env python3 ") + shellQuoted(scriptPath) + QStringLiteral(" --source ") +
           aiHookToolKey(tool) + QStringLiteral(" --event ") + shellQuoted(event) +
           QStringLiteral(" --port ") + QString::number(port);
}

QList<AIHookInstaller::Registration>
AIHookInstaller::claudeRegistrations(std::optional<ClaudeVersion> version) {
    // Events registered for any version, including an unknown one.
    QList<Registration> list{
        plain(QStringLiteral("UserPromptSubmit")),
        matcher(QStringLiteral("PreToolUse"), QStringLiteral("*")),
        matcher(QStringLiteral("PostToolUse"), QStringLiteral("*")),
        permissionRequest(QStringLiteral("PermissionRequest")),
        matcher(QStringLiteral("Notification"), QStringLiteral("*")),
        plain(QStringLiteral("Stop")),
        plain(QStringLiteral("SubagentStop")),
        plain(QStringLiteral("SessionStart")),
        plain(QStringLiteral("SessionEnd")),
        compaction(QStringLiteral("PreCompact")),
    };
    // With no known version, only the base events are registered, so none can trip an older tool.
    if (!version)
        return list;
    // Each optional event paired with the lowest version known to take it.
    const std::pair<ClaudeVersion, Registration> optional[] = {
        {{2, 0, 0}, matcher(QStringLiteral("PostToolUseFailure"), QStringLiteral("*"))},
        {{2, 0, 43}, plain(QStringLiteral("SubagentStart"))},
        {{2, 1, 76}, compaction(QStringLiteral("PostCompact"))},
        {{2, 1, 78}, plain(QStringLiteral("StopFailure"))},
        {{2, 1, 88}, matcher(QStringLiteral("PermissionDenied"), QStringLiteral("*"))},
        // Accepted by 2.1.197 (the oldest checked): an MCP server asking the user, and its answer.
        {{2, 1, 197}, plain(QStringLiteral("Elicitation"))},
        {{2, 1, 197}, plain(QStringLiteral("ElicitationResult"))},
        // A request refused in the terminal. Before 2.1.337 the name is unknown, and an unknown
        // name stops every interactive start of Claude Code at a settings warning.
        {{2, 1, 337}, plain(QStringLiteral("Interrupt"))},
    };
    // The thresholds rise down the list, so the first one not reached ends it.
    for (const auto& [threshold, registration] : optional) {
        // Only >= is used. For version 2.1.80 the first four thresholds are reached and 2.1.88
        // ends the loop, so four events are added.
        if (!(*version >= threshold))
            break;
        list.append(registration);
    }
    return list;
}

// A fixed list: Codex registrations do not depend on the version.
QList<AIHookInstaller::Registration> AIHookInstaller::codexRegistrations() {
    return {
        // Without a matcher for every way a session starts: startup, resume, clear, compact, fork.
        plain(QStringLiteral("SessionStart")),
        matcher(QStringLiteral("PreToolUse"), QStringLiteral("*")),
        matcher(QStringLiteral("PermissionRequest"), QStringLiteral("*")),
        matcher(QStringLiteral("PostToolUse"), QStringLiteral("*")),
        plain(QStringLiteral("UserPromptSubmit")),
        plain(QStringLiteral("Stop")),
        // Esc or "No" at a request ends the turn with an interrupt, not a stop. Versions that do
        // not know an event name pass over it.
        plain(QStringLiteral("Interrupt")),
        plain(QStringLiteral("SessionEnd")),
    };
}

QString AIHookInstaller::codexFeatureFlag(std::optional<ClaudeVersion> version) {
    return version && *version >= ClaudeVersion{0, 129, 0} ? QStringLiteral("hooks")
                                                           : CodexConfig::legacyFlag();
}

// Strips the program's hooks from every event. Values that are not lists of objects, and entries
// whose "hooks" is not one, are copied untouched. For example, {"Stop":[{"hooks":[own]}],"X":[]}
// becomes {"X":[]}.
QJsonObject AIHookInstaller::removingBridgeHooks(const QJsonObject& hooks, const QString& scriptFileName) {
    QJsonObject result;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (!isListOfObjects(it.value())) {
            result.insert(it.key(), it.value());
            continue;
        }
        const QJsonArray entries = it.value().toArray();
        QJsonArray kept;
        bool removedAny = false;
        for (const QJsonValue& entryValue : entries) {
            QJsonObject entry = entryValue.toObject();
            const QJsonValue inner = entry.value(QStringLiteral("hooks"));
            if (!isListOfObjects(inner)) {
                kept.append(entry);
                continue;
            }
            QJsonArray remaining;
            bool removedHere = false;
            for (const QJsonValue& hook : inner.toArray()) {
                if (isOwnHook(hook, scriptFileName))
                    removedHere = true;
                else
                    remaining.append(hook);
            }
            // Tracks whether this event lost any hook, to tell an emptied list from one the user
            // left empty.
            removedAny = removedAny || removedHere;
            // The same rule one level down: an entry the user left without hooks stays.
            if (remaining.isEmpty() && removedHere)
                continue;
            entry.insert(QStringLiteral("hooks"), remaining);
            kept.append(entry);
        }
        // A list the user left empty is theirs and stays; one emptied by removing our hooks goes.
        if (!kept.isEmpty() || !removedAny)
            result.insert(it.key(), kept);
    }
    return result;
}

QJsonObject AIHookInstaller::mergingBridgeHooks(const QJsonObject& hooks,
                                                const QList<Registration>& registrations,
                                                const std::function<QString(const QString& event)>& command,
                                                const QString& scriptFileName) {
    // Events still registered go on whole to the merge below. Events no longer registered, e.g.
    // "Interrupt" when the version became unknown, lose the program's hooks but keep the user's.
    QJsonObject stale;
    QJsonObject result;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        const bool registered = std::any_of(registrations.begin(), registrations.end(),
                                            [&](const Registration& r) { return r.event == it.key(); });
        if (registered)
            result.insert(it.key(), it.value());
        else
            stale.insert(it.key(), it.value());
    }
    stale = removingBridgeHooks(stale, scriptFileName);
    for (auto it = stale.begin(); it != stale.end(); ++it)
        result.insert(it.key(), it.value());

    // Each registered event is rebuilt from its current entries plus the entries wanted now.
    for (const Registration& registration : registrations) {
        const QJsonArray wanted = registration.entries(command(registration.event));
        const QJsonValue current = result.value(registration.event);
        // A missing event starts from no entries. Wrong shapes were refused earlier by
        // mergedHooksFile.
        const QJsonArray entries = isListOfObjects(current) ? current.toArray() : QJsonArray();
        QJsonArray merged;
        // Counts wanted entries used so far. An entry holding only the program's hooks is replaced
        // in place by the next wanted one; surplus old ones are dropped and unused wanted ones are
        // appended. E.g. [user, own, own] with one wanted gives [user, wanted0].
        qsizetype placed = 0;
        for (const QJsonValue& entryValue : entries) {
            QJsonObject entry = entryValue.toObject();
            const QJsonValue inner = entry.value(QStringLiteral("hooks"));
            if (!isListOfObjects(inner)) {
                merged.append(entry);
                continue;
            }
            const QJsonArray list = inner.toArray();
            const auto own = [&](const QJsonValue& hook) { return isOwnHook(hook, scriptFileName); };
            const qsizetype ownCount = std::count_if(list.begin(), list.end(), own);
            if (ownCount == 0) {
                merged.append(entry);
                continue;
            }
            // A mixed entry cannot reach this test, since its ownCount is below list.size(); its
            // user hooks always remain, so it is never left empty.
            if (ownCount == list.size()) {
                // An entry of the program's own: the next new entry takes its place.
                if (placed < wanted.size())
                    merged.append(wanted.at(placed++));
                continue;
            }
            // The user's hooks share the entry, under the user's matcher: ours go from it and get
            // entries of their own.
            QJsonArray remaining;
            for (const QJsonValue& hook : list)
                if (!own(hook))
                    remaining.append(hook);
            entry.insert(QStringLiteral("hooks"), remaining);
            merged.append(entry);
        }
        for (; placed < wanted.size(); ++placed)
            merged.append(wanted.at(placed));
        result.insert(registration.event, merged);
    }
    return result;
}

// Creates the folder first so the later write can succeed. A missing or whitespace-only file reads
// as an empty object. Any refusal returns nullopt with a "nothing was changed" message.
std::optional<QJsonObject> AIHookInstaller::loadJSONObject(const QString& path, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(error, unchanged(path, QStringLiteral("its folder could not be created")));
        return std::nullopt;
    }
    QString why;
    const std::optional<AIHookConfigFile::Contents> contents = AIHookConfigFile::read(path, &why);
    if (!contents) {
        fail(error, unchanged(path, why));
        return std::nullopt;
    }
    if (!contents->exists || contents->bytes.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(contents->bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, unchanged(path, QStringLiteral("it is not valid JSON (%1 at byte %2)")
                                        .arg(parseError.errorString())
                                        .arg(parseError.offset)));
        return std::nullopt;
    }
    if (!document.isObject()) {
        fail(error, unchanged(path, QStringLiteral("its top level is not a JSON object")));
        return std::nullopt;
    }
    // Runs only after parsing succeeded, which integerBeyond64Bits requires.
    if (const std::optional<QByteArray> literal = integerBeyond64Bits(contents->bytes)) {
        // Long literals are cut to 40 characters plus an ellipsis (U+2026), so the message stays
        // short.
        const QString shown = literal->size() <= 40 ? QString::fromLatin1(*literal)
                                                    : QString::fromLatin1(literal->left(40)) + QChar(0x2026);
        fail(error, unchanged(path, QStringLiteral("the integer %1 is outside the 64-bit range and could not "
                                                   "be written back exactly")
                                        .arg(shown)));
        return std::nullopt;
    }
    return document.object();
}

// Builds the new file's bytes only; nothing is written here.
std::optional<QByteArray> AIHookInstaller::mergedHooksFile(const QString& path,
                                                           const QList<Registration>& registrations,
                                                           AIHookTool tool, quint16 port,
                                                           QString* error) const {
    std::optional<QJsonObject> root = loadJSONObject(path, error);
    if (!root)
        return std::nullopt;
    const QString hooksKey = QStringLiteral("hooks");
    const QJsonValue current = root->value(hooksKey);
    // An absent "hooks" merges into an empty object. Any other non-object is refused rather than
    // replaced.
    if (!current.isUndefined() && !current.isObject()) {
        fail(error, unchanged(path, QStringLiteral("hooks has an unexpected shape")));
        return std::nullopt;
    }
    // Only registered events are checked; other events of odd shape pass through unchanged.
    for (const Registration& registration : registrations) {
        const QJsonValue value = current.toObject().value(registration.event);
        if (!value.isUndefined() && !isListOfObjects(value)) {
            fail(error,
                 unchanged(path, QStringLiteral("hooks.%1 has an unexpected shape").arg(registration.event)));
            return std::nullopt;
        }
    }

    const QString script = m_locations.bridgeScriptPath;
    const QJsonObject hooks = mergingBridgeHooks(
        current.toObject(), registrations,
        [&](const QString& event) { return hookCommand(tool, event, port, script); }, bridgeScriptFileName());
    root->insert(hooksKey, hooks);
    // Keys come out in QJsonObject's sorted order, not in the file's order.
    return QJsonDocument(*root).toJson(QJsonDocument::Indented);
}

// The script is written first, so the hooks never point to a missing file. An empty settingsPath
// means the default location. The final write is asked to keep a copy of the old content.
bool AIHookInstaller::installClaudeHooks(quint16 port, const QString& settingsPath,
                                         std::optional<ClaudeVersion> version, QString* error) const {
    if (!writeBridgeScript(error))
        return false;
    const QString target = settingsPath.isEmpty() ? m_locations.claudeSettingsPath : settingsPath;
    const std::optional<QByteArray> merged =
        mergedHooksFile(target, claudeRegistrations(version), AIHookTool::claude, port, error);
    if (!merged)
        return false;
    QString why;
    if (!AIHookConfigFile::write(target, *merged, &why, true))
        return fail(error, fileNameOf(target) + QStringLiteral(": ") + why);
    return true;
}

// Both new files are computed before either is written, so a bad config or hooks.json leaves both
// untouched.
bool AIHookInstaller::installCodexHooks(quint16 port, const QString& configPath,
                                        std::optional<ClaudeVersion> version, QString* error) const {
    if (!writeBridgeScript(error))
        return false;
    const QString config = configPath.isEmpty() ? m_locations.codexConfigPath : configPath;
    const QString folder = QFileInfo(config).absolutePath();
    // hooks.json sits in the config's own folder, which may differ from codexHooksPath when
    // configPath is given.
    const QString hooksFile = inDirectory(folder, QStringLiteral("hooks.json"));
    if (!QDir().mkpath(folder))
        return fail(error, unchanged(config, QStringLiteral("its folder could not be created")));

    QString why;
    const std::optional<AIHookConfigFile::Contents> contents = AIHookConfigFile::read(config, &why);
    if (!contents)
        return fail(error, unchanged(config, why));
    const std::optional<QString> text = CodexConfig::decode(contents->bytes, &why);
    if (!text)
        return fail(error, unchanged(config, why));
    const std::optional<QString> updated =
        CodexConfig::updated(*text, bridgeScriptFileName(), codexFeatureFlag(version), &why);
    if (!updated)
        return fail(error, unchanged(config, why));

    const std::optional<QByteArray> merged =
        mergedHooksFile(hooksFile, codexRegistrations(), AIHookTool::codex, port, error);
    if (!merged)
        return false;

    // Stages both files, then commits them, restoring committed ones if a later commit fails. Only
    // hooks.json is marked to keep its original copy.
    return AIHookConfigFile::writeAll({{config, updated->toUtf8()}, {hooksFile, *merged, true}}, error);
}

// True as soon as any hook under any event holds the script's file name. An unreadable file,
// invalid JSON or a top level that is not an object gives an empty object and so false.
bool AIHookInstaller::hooksInstalled(const QString& path) const {
    QByteArray bytes;
    if (RegularFile::read(path, &bytes) != RegularFile::Opened::ok)
        return false;
    const QJsonValue hooks = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("hooks"));
    if (!hooks.isObject())
        return false;
    const QString name = bridgeScriptFileName();
    for (const QJsonValue& entries : hooks.toObject()) {
        if (!isListOfObjects(entries))
            continue;
        for (const QJsonValue& entry : entries.toArray()) {
            const QJsonValue inner = entry.toObject().value(QStringLiteral("hooks"));
            if (!isListOfObjects(inner))
                continue;
            const QJsonArray list = inner.toArray();
            if (std::any_of(list.begin(), list.end(),
                            [&](const QJsonValue& hook) { return isOwnHook(hook, name); }))
                return true;
        }
    }
    return false;
}

bool AIHookInstaller::claudeHooksInstalled() const {
    return hooksInstalled(m_locations.claudeSettingsPath);
}

bool AIHookInstaller::codexHooksInstalled() const {
    return hooksInstalled(m_locations.codexHooksPath);
}

AIHookInstallationStatus AIHookInstaller::installationStatus() const {
    AIHookInstallationStatus status;
    status.bridgeScriptPath = m_locations.bridgeScriptPath;
    status.claudeSettingsPath = m_locations.claudeSettingsPath;
    status.codexConfigPath = m_locations.codexConfigPath;
    status.codexHooksPath = m_locations.codexHooksPath;
    status.claudeInstalled = claudeHooksInstalled();
    status.codexInstalled = codexHooksInstalled();
    return status;
}

// Candidates and timeout are copied into the task, so it does not touch this object while it runs
// on Qt's global thread pool.
QFuture<std::optional<ClaudeVersion>> AIHookInstaller::lookUpClaudeVersion() const {
    const QStringList candidates = m_locations.claudeCandidates;
    const std::chrono::milliseconds timeout = m_locations.claudeVersionTimeout;
    return QtConcurrent::run([candidates, timeout] { return runVersion(candidates, timeout); });
}

QFuture<std::optional<ClaudeVersion>> AIHookInstaller::lookUpCodexVersion() const {
    const QStringList candidates = m_locations.codexCandidates;
    // Codex uses the same timeout field as Claude.
    const std::chrono::milliseconds timeout = m_locations.claudeVersionTimeout;
    return QtConcurrent::run([candidates, timeout] { return runVersion(candidates, timeout); });
}

QString AIHookInstaller::codexTrustNote() {
    return QStringLiteral("Codex CLI runs its hooks once you trust them in its hooks screen (/hooks).");
}

// The trust note goes with any Codex result; with neither tool the message is an empty string.
QString AIHookInstaller::installMessage(bool claude, bool codex) {
    if (claude && codex)
        return QStringLiteral("Claude Code and Codex hooks are connected. ") + codexTrustNote();
    if (claude)
        return QStringLiteral("Claude Code hooks are connected.");
    if (codex)
        return QStringLiteral("Codex hooks are connected. ") + codexTrustNote();
    return QString();
}

QString AIHookInstaller::noToolChosenMessage() {
    return QStringLiteral("Choose Claude Code or Codex in the trust section before connecting.");
}

QString AIHookInstaller::setupFailedMessage(const QString& description) {
    return QStringLiteral("Hook setup failed: ") + description;
}
