/*
 * Turns a loosely shaped JSON hook payload into a HookEvent, accepting several spellings of each
 * key and deriving what the payload leaves out. eventFromDictionary reads the object once into
 * Members and picks fields through alias lists, where the first key present wins. From these it
 * derives the source, a status word, a title, a detail, a timestamp and an id. Idle-prompt
 * notifications, elicitations and unattended permission requests have their status word replaced
 * before the title and status are derived. The public entry points wrap their QJsonObject in
 * Members and forward to the same internal functions eventFromDictionary uses.
 */
#include "Brimlark/aihooks/events/LooseEventMapping.h"

#include "Brimlark/aihooks/events/HookDate.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

using Source = HookEvent::Source;
using Status = HookEvent::Status;

// The latest instant a hook event may carry: 9999-12-31T23:59:59Z.
constexpr double maxSecondsSinceEpoch = 253402300799.0;

// An object's members, read once. A mapping asks for some seventy keys, most of which an object
// lacks, and a search of the object costs several decodings of its stored keys each time; here a
// summary of the keys (a bit per key length and first and last letter) answers most absent ones
// at once, and the rest are compared with the few keys read.
class Members {
public:
    // Copies each key and value into the array and ORs each key's bit into the summary; the
    // summary only gains bits, so a clear bit proves a key absent.
    explicit Members(const QJsonObject& object) {
        m_members.reserve(object.size());
        for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
            m_members.append({it.key(), it.value()});
            m_summary |= bit(m_members.last().first);
        }
    }

    // The member's value, or nothing when the object has no such key.
    template <typename Key> std::optional<QJsonValue> find(const Key& key) const {
        // A clear bit means no stored key shares this length and first and last character, so the
        // key is absent without any comparison; a set bit may come from another key, hence the
        // loop.
        if (!(m_summary & bit(key)))
            return std::nullopt;
        // Sizes are compared first to skip most unequal keys cheaply; QJsonObject keys are unique,
        // so at most one entry can match.
        for (const auto& [name, value] : m_members)
            if (name.size() == key.size() && name == key)
                return value;
        return std::nullopt;
    }
    // The member's value; undefined when the object has no such key.
    template <typename Key> QJsonValue value(const Key& key) const {
        // Undefined rather than null, so a missing key stays distinguishable from an explicit JSON
        // null.
        return find(key).value_or(QJsonValue(QJsonValue::Undefined));
    }

private:
    template <typename Key> static quint64 bit(const Key& key) {
        const qsizetype size = key.size();
        // The empty key takes bit 0, which non-empty keys can share.
        if (size == 0)
            return 1;
        // Example: "cwd" has size 3, first 'c' (99) and last 'd' (100): 15 + 297 + 100 = 412, and
        // 412 & 63 = 28, so bit 28.
        const unsigned index =
            unsigned(size) * 5u + unsigned(key.at(0).unicode()) * 3u + unsigned(key.at(size - 1).unicode());
        return quint64(1) << (index & 63u);
    }

    // Up to 32 members are held inline without a heap allocation.
    QVarLengthArray<std::pair<QString, QJsonValue>, 32> m_members;
    quint64 m_summary = 0;
};

// The alias rule: the first key that occurs decides, whatever its value.
std::optional<QString> aliasText(const Members& object, std::initializer_list<QLatin1String> keys) {
    // A present key whose value is empty text, null, an array or an object still stops the search
    // and yields nothing; later aliases are not consulted.
    for (const QLatin1String key : keys) {
        if (const std::optional<QJsonValue> value = object.find(key))
            return LooseEventMapping::stringValue(*value);
    }
    return std::nullopt;
}

std::optional<QJsonValue> aliasValue(const Members& object, std::initializer_list<QLatin1String> keys) {
    // Unlike aliasText, the raw value comes back, so the caller can tell a JSON number from text.
    for (const QLatin1String key : keys) {
        if (std::optional<QJsonValue> value = object.find(key))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> ownText(const Members& object, QLatin1String key) {
    // A missing key reads as undefined, which stringValue turns into nothing.
    return LooseEventMapping::stringValue(object.value(key));
}

// Reads the whole text as a C-locale floating-point number, whatever the process locale.
std::optional<double> parseCNumber(const QString& text) {
    // The C locale is created once and reused; if it cannot be created, no text parses.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (text.isEmpty() || !cLocale)
        return std::nullopt;
    // Any character above 0x7f is refused, so only ASCII reaches strtod_l.
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The number must use every byte: "12abc" stops at 'a' and is refused.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// Example: "/home/u/proj//" loses its trailing slashes and gives "proj"; "///" shrinks to "/" and
// comes back as is; "proj", without a slash, comes back whole.
QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

// An explicit "detail" wins; next the message, unless it only repeats the title; next the event
// name, notification type and last folder of cwd joined by a bullet, e.g. "Notification •
// idle_prompt • proj"; with none of these there is no detail.
std::optional<QString> detailFor(const Members& object, const std::optional<QString>& message,
                                 const std::optional<QString>& eventName,
                                 const std::optional<QString>& notificationType,
                                 const std::optional<QString>& cwd, const QString& title) {
    if (std::optional<QString> own = ownText(object, QLatin1String("detail")))
        return own;
    if (message && *message != title)
        return message;
    QStringList parts;
    if (eventName)
        parts.append(*eventName);
    if (notificationType)
        parts.append(*notificationType);
    if (cwd)
        parts.append(lastPathComponent(*cwd));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u2022 "));
}

// Any JSON value as compact text; objects come out with their keys sorted.
QByteArray compactJson(const QJsonValue& value) {
    // QJsonDocument serialises only objects and arrays, hence the wrapping for scalars below.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: wrapped in a one-element array and unwrapped again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the enclosing brackets: [true] becomes true and ["ls"] becomes "ls" with its quotes,
    // the form HookSettleRule wraps in brackets again to read it.
    return wrapped.mid(1, wrapped.size() - 2);
}

// Whether the status word is one a bridge gives from the event name alone: absent or "working".
bool statusFromNameOnly(const HookEvent& event) {
    return !event.rawStatus || event.rawStatus->compare(QLatin1String("working"), Qt::CaseInsensitive) == 0;
}

bool isEvent(const HookEvent& event, QLatin1String name) {
    return event.eventName && event.eventName->compare(name, Qt::CaseInsensitive) == 0;
}

// A "Notification" of type "idle_prompt" whose status is absent or the bridge's default "working".
bool waitsForPrompt(const HookEvent& event) {
    return isEvent(event, QLatin1String("notification")) &&
           event.notificationType == QLatin1String("idle_prompt") && statusFromNameOnly(event);
}

// An MCP server asking the user for input: its own event, or the notification of its dialog.
bool elicits(const HookEvent& event) {
    // Any other status word means the bridge judged the event itself, and that word is kept.
    if (!statusFromNameOnly(event))
        return false;
    return isEvent(event, QLatin1String("elicitation")) ||
           (isEvent(event, QLatin1String("notification")) &&
            event.notificationType == QLatin1String("elicitation_dialog"));
}

// A permission request of a session nobody attends (Claude Code's "-p"): the tool refuses it by
// itself at once, so nothing is asking.
bool unanswerable(const Members& object, const HookEvent& event) {
    // Only an explicit false counts; a missing "attended" or any other value leaves the request
    // asking.
    return isEvent(event, QLatin1String("permissionrequest")) &&
           object.value(QLatin1String("attended")) == QJsonValue(false);
}

// The first question of a question tool's input ("questions": [{"question": ...}]).
std::optional<QString> firstQuestion(const Members& object) {
    // Each missing step (no tool_input, no questions array, an empty array, a first element that
    // is not an object) reads as undefined and gives nothing.
    const QJsonValue questions =
        object.value(QLatin1String("tool_input")).toObject().value(QLatin1String("questions"));
    return LooseEventMapping::stringValue(
        questions.toArray().at(0).toObject().value(QLatin1String("question")));
}

// Declared ahead so the public wrappers below can forward to them.
HookEvent::Source inferSourceOf(const Members& object);
QString makeTitleOf(const Members& object, const std::optional<QString>& rawStatus,
                    const std::optional<QString>& eventName, const std::optional<QString>& toolName,
                    HookEvent::Source source);
std::optional<HookEvent::Action> parseActionOf(HookEvent::Action::Kind kind, const Members& object);

} // namespace

// Text is trimmed and empty text counts as absent; booleans become "1" or "0"; null, arrays,
// objects and undefined give nothing.
std::optional<QString> LooseEventMapping::stringValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // toInteger(0) gives the number only when it is whole and fits qint64, else 0: 42.0 gives
        // "42", 0 and -0.0 give "0", and 1.5 falls through to its shortest form "1.5".
        const qint64 whole = value.toInteger(0);
        if (whole != 0 || number == 0.0)
            return QString::number(whole);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return std::nullopt;
    }
}

HookEvent::Source LooseEventMapping::inferSource(const QJsonObject& object) {
    return inferSourceOf(Members(object));
}

namespace {

// The ten keys are read in order and the first whose text mentions a known name decides, with
// "claude" tested before the others within each key; e.g. {"app":"codex-cli"} gives codex, unless
// "source" or "client" already named claude.
HookEvent::Source inferSourceOf(const Members& object) {
    static const QLatin1String keys[] = {
        QLatin1String("source"),  QLatin1String("client"), QLatin1String("app_name"), QLatin1String("app"),
        QLatin1String("agent"),   QLatin1String("origin"), QLatin1String("provider"), QLatin1String("title"),
        QLatin1String("message"), QLatin1String("detail")};
    for (const QLatin1String key : keys) {
        const std::optional<QString> text = ownText(object, key);
        if (!text)
            continue;
        const QString lower = text->toLower();
        if (lower.contains(QLatin1String("claude")))
            return Source::claude;
        if (lower.contains(QLatin1String("codex")) || lower.contains(QLatin1String("openai")) ||
            lower.contains(QLatin1String("chatgpt")))
            return Source::codex;
    }
    const QString cwd = ownText(object, QLatin1String("cwd")).value_or(QString()).toLower();
    // ".codex" is tested first, so a cwd containing both counts as codex.
    if (cwd.contains(QLatin1String(".codex")))
        return Source::codex;
    if (cwd.contains(QLatin1String(".claude")))
        return Source::claude;
    const QString event = ownText(object, QLatin1String("event")).value_or(QString()).toLower();
    // Only the "event" key is read here, not its aliases; these names give claude only when no key
    // or cwd decided.
    if (event == QLatin1String("permissionrequest") || event == QLatin1String("precompact") ||
        event == QLatin1String("postcompact") || event == QLatin1String("permissiondenied"))
        return Source::claude;
    return Source::other;
}

} // namespace

// The trimmed, lower-cased status word is matched exactly; a word in no list is treated as if
// absent. The event name is then matched exactly, and last by substrings, where the order of tests
// settles ties: error before asking, asking before finished, finished before working.
HookEvent::Status LooseEventMapping::inferStatus(const std::optional<QString>& rawStatus,
                                                 const std::optional<QString>& eventName) {
    const auto oneOf = [](const QString& text, std::initializer_list<QLatin1String> words) {
        for (const QLatin1String word : words)
            if (text == word)
                return true;
        return false;
    };
    const auto containsAny = [](const QString& text, std::initializer_list<QLatin1String> words) {
        for (const QLatin1String word : words)
            if (text.contains(word))
                return true;
        return false;
    };

    if (rawStatus) {
        const QString word = rawStatus->trimmed().toLower();
        if (word == QLatin1String("idle"))
            return Status::idle;
        if (oneOf(word, {QLatin1String("waiting_for_approval"), QLatin1String("approval_requested"),
                         QLatin1String("needs_input"), QLatin1String("asking"), QLatin1String("prompting"),
                         QLatin1String("waiting_for_input")}))
            return Status::asking;
        if (oneOf(word, {QLatin1String("running_tool"), QLatin1String("processing"),
                         QLatin1String("starting"), QLatin1String("working"), QLatin1String("running"),
                         QLatin1String("in_progress"), QLatin1String("open")}))
            return Status::working;
        if (oneOf(word, {QLatin1String("finished"), QLatin1String("done"), QLatin1String("completed"),
                         QLatin1String("complete"), QLatin1String("success"), QLatin1String("succeeded")}))
            return Status::finished;
        if (oneOf(word, {QLatin1String("error"), QLatin1String("failed"), QLatin1String("failure"),
                         QLatin1String("denied")}))
            return Status::error;
    }

    const QString name = eventName.value_or(QString()).toLower();
    if (name == QLatin1String("permissionrequest") || name == QLatin1String("elicitation"))
        return Status::asking;
    if (oneOf(name, {QLatin1String("permissiondenied"), QLatin1String("posttoolusefailure"),
                     QLatin1String("stopfailure")}))
        return Status::error;
    if (oneOf(name,
              {QLatin1String("sessionstart"), QLatin1String("pretooluse"), QLatin1String("subagentstart"),
               QLatin1String("notification"), QLatin1String("userpromptsubmit")}))
        return Status::working;
    if (oneOf(name, {QLatin1String("posttooluse"), QLatin1String("stop"), QLatin1String("sessionend"),
                     QLatin1String("subagentstop"), QLatin1String("precompact"), QLatin1String("postcompact"),
                     QLatin1String("interrupt"), QLatin1String("elicitationresult")}))
        return Status::finished;

    // Example: "preapprovalfailed" contains both "fail" and "approval" and gives error, since that
    // list is tried first.
    if (containsAny(name, {QLatin1String("error"), QLatin1String("fail"), QLatin1String("denied")}))
        return Status::error;
    if (containsAny(name,
                    {QLatin1String("ask"), QLatin1String("approval"), QLatin1String("permissionrequest")}))
        return Status::asking;
    if (containsAny(name, {QLatin1String("finish"), QLatin1String("complete"), QLatin1String("sessionend"),
                           QLatin1String("stop")}))
        return Status::finished;
    if (containsAny(name, {QLatin1String("start"), QLatin1String("notification")}))
        return Status::working;
    // A name with none of the words is working unless it contains "tooluse" and "post":
    // "posttoolusebatch" gives finished, "tooluseupdate" working.
    if (!name.contains(QLatin1String("tooluse")))
        return Status::working;
    if (name.contains(QLatin1String("post")))
        return Status::finished;
    return Status::working;
}

QString LooseEventMapping::makeTitle(const QJsonObject& object, const std::optional<QString>& rawStatus,
                                     const std::optional<QString>& eventName,
                                     const std::optional<QString>& toolName, HookEvent::Source source) {
    return makeTitleOf(Members(object), rawStatus, eventName, toolName, source);
}

namespace {

QString makeTitleOf(const Members& object, const std::optional<QString>& rawStatus,
                    const std::optional<QString>& eventName, const std::optional<QString>& toolName,
                    HookEvent::Source source) {
    // An explicit title always wins; otherwise the title follows the status that the given word
    // and name yield.
    if (std::optional<QString> own = ownText(object, QLatin1String("title")))
        return *own;
    const QString tool = toolName.value_or(QString()).toLower();
    const QString event = eventName.value_or(QString()).toLower();
    // named matches the exact spelling, such as "PermissionRequest", while the returned titles use
    // the lower-cased event and tool.
    const auto named = [&](QLatin1String name) { return eventName && *eventName == name; };

    switch (LooseEventMapping::inferStatus(rawStatus, eventName)) {
    case Status::idle:
        // An idle status shows the lower-cased event name, or "idle" without one.
        return eventName ? event : QStringLiteral("idle");
    case Status::asking:
        if (named(QLatin1String("PermissionRequest"))) {
            // A question to the user says what it asks; approving "askuserquestion" says nothing.
            if (const std::optional<QString> question = firstQuestion(object))
                return HookEvent::speakerName(source) + QStringLiteral(" asks: ") + *question;
            // E.g. tool "Bash" gives "approve bash".
            return toolName ? QStringLiteral("approve ") + tool : QStringLiteral("approval needed");
        }
        // Waiting for the next prompt: nothing is to be approved.
        if (named(QLatin1String("Notification")) &&
            aliasText(object, {QLatin1String("notification_type"), QLatin1String("notificationType")}) ==
                QLatin1String("idle_prompt"))
            return HookEvent::speakerName(source) + QStringLiteral(" is waiting for you");
        // An Elicitation without a server name falls through to the generic titles below.
        if (named(QLatin1String("Elicitation")))
            if (const std::optional<QString> server = ownText(object, QLatin1String("mcp_server_name")))
                return *server + QStringLiteral(" asks for input");
        return toolName ? tool + QStringLiteral(" needs attention") : QStringLiteral("waiting for input");
    case Status::working:
        // A tool name beats the event name: a PreToolUse of Bash is titled "bash running".
        if (toolName)
            return tool + QStringLiteral(" running");
        if (!eventName)
            return QStringLiteral("hook event");
        if (named(QLatin1String("SessionStart")))
            return source == Source::codex ? QStringLiteral("codex session started")
                                           : QStringLiteral("claude session started");
        if (named(QLatin1String("Notification")))
            return QStringLiteral("notification");
        return event;
    case Status::finished:
        if (toolName)
            return tool + QStringLiteral(" complete");
        if (!eventName)
            return QStringLiteral("finished");
        if (named(QLatin1String("SessionEnd")))
            return source == Source::codex ? QStringLiteral("codex session ended")
                                           : QStringLiteral("claude session ended");
        // Only the reason "permission_denied" reads as a refusal; any other or missing reason
        // gives "interrupted".
        if (named(QLatin1String("Interrupt")))
            return ownText(object, QLatin1String("reason")) == QLatin1String("permission_denied")
                       ? QStringLiteral("request refused")
                       : QStringLiteral("interrupted");
        return event;
    case Status::error:
        if (named(QLatin1String("PermissionDenied")))
            return QStringLiteral("permission denied");
        // A PermissionRequest reaches this case through an error word such as "denied", which
        // eventFromDictionary sets for an unattended request, giving e.g. "bash refused: no
        // terminal to ask in".
        if (named(QLatin1String("PermissionRequest")))
            return (toolName ? tool : QStringLiteral("request")) +
                   QStringLiteral(" refused: no terminal to ask in");
        if (named(QLatin1String("StopFailure")))
            return QStringLiteral("turn failed");
        if (toolName)
            return tool + QStringLiteral(" failed");
        if (!eventName)
            return QStringLiteral("hook error");
        return event;
    }
    return event;
}

} // namespace

std::optional<QDateTime> LooseEventMapping::parseDate(const QJsonValue& value) {
    const std::optional<QString> text = stringValue(value);
    if (!text)
        return std::nullopt;
    // ISO 8601 text is tried first, then a count of seconds or milliseconds.
    if (std::optional<QDateTime> instant = HookDate::parseIso8601(*text, true))
        return instant;
    std::optional<double> number;
    // A JSON number is used as it is; text such as "12.5" goes through parseCNumber.
    if (value.isDouble())
        number = value.toDouble();
    else
        number = parseCNumber(*text);
    // Zero, negative and NaN values are refused; infinity is stopped by the bound below.
    if (!number || std::isnan(*number) || *number <= 0.0)
        return std::nullopt;
    // Values above 1e12 are read as milliseconds: 1.7e12 becomes 1.7e9 seconds, while 1.7e9 stays
    // as seconds.
    const double seconds = *number > 1e12 ? *number / 1000.0 : *number;
    // The negated comparison refuses anything not within the bound, infinity included.
    if (!(seconds <= maxSecondsSinceEpoch))
        return std::nullopt;
    // Rounds to whole milliseconds in UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

namespace {

template <typename Object>
std::optional<QString> firstStringOf(const Object& object, const QStringList& keys) {
    for (const QString& key : keys) {
        if (std::optional<QString> text = LooseEventMapping::stringValue(object.value(key)))
            return text;
    }
    return std::nullopt;
}

template <typename Object> std::optional<QUrl> firstURLOf(const Object& object, const QStringList& keys) {
    for (const QString& key : keys) {
        const std::optional<QString> text = LooseEventMapping::stringValue(object.value(key));
        if (!text)
            continue;
        // Strict parsing refuses malformed text, and an invalid URL lets the next key be tried.
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid())
            return url;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> LooseEventMapping::firstString(const QJsonObject& object, const QStringList& keys) {
    return firstStringOf(object, keys);
}

std::optional<QUrl> LooseEventMapping::firstURL(const QJsonObject& object, const QStringList& keys) {
    return firstURLOf(object, keys);
}

std::optional<HookEvent::Action> LooseEventMapping::parseAction(HookEvent::Action::Kind kind,
                                                                const QJsonObject& object) {
    return parseActionOf(kind, Members(object));
}

namespace {

// Flat keys such as approve_command or allow_url win; only when neither a flat command nor a flat
// URL exists are the entries under "actions" ("approve" then "allow", or "deny" then "reject")
// tried in order. A nested entry without a title takes the flat title, then "approve" or "deny".
std::optional<HookEvent::Action> parseActionOf(HookEvent::Action::Kind kind, const Members& object) {
    struct Keys {
        QStringList titles, commands, urls, nested;
        QString defaultTitle;
    };
    static const Keys approve{{QStringLiteral("approve_label"), QStringLiteral("approve_title"),
                               QStringLiteral("allow_label"), QStringLiteral("allow_title")},
                              {QStringLiteral("approve_command"), QStringLiteral("approveCommand"),
                               QStringLiteral("allow_command"), QStringLiteral("allowCommand")},
                              {QStringLiteral("approve_url"), QStringLiteral("approveURL"),
                               QStringLiteral("allow_url"), QStringLiteral("allowURL")},
                              {QStringLiteral("approve"), QStringLiteral("allow")},
                              QStringLiteral("approve")};
    static const Keys deny{{QStringLiteral("deny_label"), QStringLiteral("deny_title"),
                            QStringLiteral("reject_label"), QStringLiteral("reject_title")},
                           {QStringLiteral("deny_command"), QStringLiteral("denyCommand"),
                            QStringLiteral("reject_command"), QStringLiteral("rejectCommand")},
                           {QStringLiteral("deny_url"), QStringLiteral("denyURL"),
                            QStringLiteral("reject_url"), QStringLiteral("rejectURL")},
                           {QStringLiteral("deny"), QStringLiteral("reject")},
                           QStringLiteral("deny")};
    static const QStringList nestedTitles{QStringLiteral("label"), QStringLiteral("title")};
    static const QStringList nestedCommands{QStringLiteral("command"), QStringLiteral("shell"),
                                            QStringLiteral("cmd")};
    static const QStringList nestedUrls{QStringLiteral("url"), QStringLiteral("href"),
                                        QStringLiteral("link")};

    const Keys& keys = kind == HookEvent::Action::Kind::approve ? approve : deny;
    const std::optional<QString> flatCommand = firstStringOf(object, keys.commands);
    const std::optional<QUrl> flatUrl = firstURLOf(object, keys.urls);
    // The flat title is looked up only once an action is being built.
    const auto flatTitle = [&] { return firstStringOf(object, keys.titles).value_or(keys.defaultTitle); };
    if (flatCommand || flatUrl)
        return HookEvent::Action{kind, flatTitle(), flatCommand, flatUrl};

    const QJsonValue actions = object.value(QLatin1String("actions"));
    if (!actions.isObject())
        return std::nullopt;
    const QJsonObject actionObject = actions.toObject();
    for (const QString& name : keys.nested) {
        const QJsonValue entry = actionObject.value(name);
        if (!entry.isObject())
            continue;
        const QJsonObject nested = entry.toObject();
        const std::optional<QString> command = firstStringOf(nested, nestedCommands);
        const std::optional<QUrl> url = firstURLOf(nested, nestedUrls);
        // An entry with neither command nor a valid URL is skipped, so
        // {"approve":{"label":"x"},"allow":{"cmd":"y"}} under actions uses allow.
        if (command || url)
            return HookEvent::Action{kind, firstStringOf(nested, nestedTitles).value_or(flatTitle()), command,
                                     url};
    }
    return std::nullopt;
}

} // namespace

QString LooseEventMapping::secondsText(const QDateTime& instant) {
    // Shortest fixed notation with ".0" added to whole values: 1500 ms gives "1.5" and 2000 ms
    // gives "2.0".
    const double seconds = double(instant.toMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

HookEvent LooseEventMapping::eventFromDictionary(const QJsonObject& json, const QDateTime& now) {
    // The object is read into Members once and every lookup below shares it.
    const Members object(json);
    HookEvent event;
    event.source = inferSourceOf(object);
    event.rawStatus = aliasText(object, {QLatin1String("status")});
    event.eventName =
        aliasText(object, {QLatin1String("event"), QLatin1String("hook_event"), QLatin1String("event_name")});
    event.toolName = aliasText(object, {QLatin1String("tool"), QLatin1String("tool_name")});
    event.toolUseID = aliasText(object, {QLatin1String("tool_use_id"), QLatin1String("toolUseId")});
    event.sessionID = aliasText(object, {QLatin1String("session_id"), QLatin1String("sessionId")});
    event.cwd = aliasText(
        object, {QLatin1String("cwd"), QLatin1String("workdir"), QLatin1String("working_directory")});
    event.turnID = aliasText(object, {QLatin1String("turn_id"), QLatin1String("turnId")});
    event.message = aliasText(object, {QLatin1String("message"), QLatin1String("description")});
    // A failed turn says why in its last message ("API Error: 400 ..."); its "error" is often only
    // "unknown".
    if (!event.message && event.eventName &&
        event.eventName->compare(QLatin1String("stopfailure"), Qt::CaseInsensitive) == 0) {
        const std::optional<QString> error = ownText(object, QLatin1String("error"));
        event.message = ownText(object, QLatin1String("last_assistant_message"));
        // The last assistant message is preferred; the error is used only when it is not exactly
        // "unknown", and with neither the message stays empty.
        if (!event.message && error != QLatin1String("unknown"))
            event.message = error;
    }
    event.notificationType =
        aliasText(object, {QLatin1String("notification_type"), QLatin1String("notificationType")});
    event.appName =
        aliasText(object, {QLatin1String("app_name"), QLatin1String("app"), QLatin1String("client")});

    const QJsonValue toolInput = object.value(QLatin1String("tool_input"));
    // A null or missing tool_input leaves toolInput unset; any other value, even a scalar, is
    // stored as compact JSON, which HookSettleRule::sameCall reparses.
    if (!toolInput.isUndefined() && !toolInput.isNull())
        event.toolInput = compactJson(toolInput);

    // A notification that the tool waits for the user's next prompt asks, whatever status word the
    // bridge gave it from the event name alone.
    std::optional<QString> statusWord = event.rawStatus;
    // The checks run in this order and at most one replacement applies; the replaced word feeds
    // the title and status, while rawStatus keeps the payload's own word.
    if (waitsForPrompt(event))
        statusWord = QStringLiteral("waiting_for_input");
    else if (elicits(event))
        statusWord = QStringLiteral("needs_input");
    else if (unanswerable(object, event))
        statusWord = QStringLiteral("denied");

    // The title comes before the detail because detailFor drops a message equal to it.
    const QString title = makeTitleOf(object, statusWord, event.eventName, event.toolName, event.source);
    event.title = title;
    event.detail =
        detailFor(object, event.message, event.eventName, event.notificationType, event.cwd, title);

    std::optional<QDateTime> date;
    // The first date key present decides even when its value does not parse; the timestamp is then
    // now, while date stays empty.
    if (const std::optional<QJsonValue> dateValue = aliasValue(
            object, {QLatin1String("timestamp"), QLatin1String("created_at"), QLatin1String("time")}))
        date = parseDate(*dateValue);
    event.timestamp = date.value_or(now);

    const std::optional<QString> idText = ownText(object, QLatin1String("id"));
    // An "id" that is not UUID text is replaced by a hash.
    if (idText && HookEvent::isUuidText(*idText)) {
        event.id = QUuid::fromString(*idText);
    } else {
        // The parts are joined with '|'; a payload without a usable date leaves the time part
        // empty, so repeats of it hash to the same id rather than one that depends on now.
        const QStringList parts{HookEvent::sourceText(event.source),
                                event.rawStatus.value_or(QString()),
                                event.eventName.value_or(QString()),
                                event.toolUseID.value_or(QString()),
                                event.sessionID.value_or(QString()),
                                title,
                                event.detail.value_or(QString()),
                                date ? secondsText(*date) : QString(),
                                ownText(object, QLatin1String("message")).value_or(QString())};
        const QByteArray digest =
            QCryptographicHash::hash(parts.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Sha256);
        // The first 16 bytes of the SHA-256 digest become the UUID's bytes.
        event.id = QUuid::fromRfc4122(QByteArrayView(digest).first(16));
    }

    // The status comes from the possibly replaced word, so an unattended permission request gets
    // error and an elicitation gets asking.
    event.status = inferStatus(statusWord, event.eventName);
    // Both actions are read whatever the status.
    event.approveAction = parseActionOf(HookEvent::Action::Kind::approve, object);
    event.denyAction = parseActionOf(HookEvent::Action::Kind::deny, object);
    return event;
}
