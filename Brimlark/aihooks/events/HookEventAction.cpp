/*
 * Reads and writes a hook event's approve or deny action in its strict JSON form, says on one line
 * what pressing its button would do, and hashes it. fromJson checks the members one at a time and
 * returns at the first failure, so only that member's reason is reported. toJson writes the same
 * member names back, with the address fully encoded. The kind's text goes through the shared
 * enumeration text helpers in both directions. qHash mixes the same four fields that equality
 * compares.
 */
#include "Brimlark/aihooks/events/HookEventAction.h"

#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "Brimlark/aihooks/events/StrictJson.h"
#include "Brimlark/core/EnumText.h"

#include <QHashFunctions>

namespace {

using StrictJson::setError;

} // namespace

std::optional<HookEventAction> HookEventAction::fromJson(const QJsonValue& value, QString* error) {
    if (!value.isObject()) {
        setError(error, QStringLiteral("an action is not an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    HookEventAction action;
    // "kind" is checked before "title", so when both are wrong the reason given is the one for
    // "kind".
    const std::optional<QString> kindText = StrictJson::requiredText(object, QStringLiteral("kind"), error);
    if (!kindText)
        return std::nullopt;
    const std::optional<Kind> kind = kindFromText(*kindText);
    if (!kind) {
        setError(error, QStringLiteral("\"kind\" is not approve or deny"));
        return std::nullopt;
    }
    action.kind = *kind;
    const std::optional<QString> title = StrictJson::requiredText(object, QStringLiteral("title"), error);
    if (!title)
        return std::nullopt;
    action.title = *title;
    if (!StrictJson::optionalText(object, QStringLiteral("command"), action.command, error))
        return std::nullopt;
    std::optional<QString> urlText;
    if (!StrictJson::optionalText(object, QStringLiteral("url"), urlText, error))
        return std::nullopt;
    if (urlText) {
        // In strict mode a text the parser rejects fails the whole action instead of being kept as
        // an invalid address.
        const QUrl url(*urlText, QUrl::StrictMode);
        if (!url.isValid()) {
            setError(error, QStringLiteral("\"url\" is not an address"));
            return std::nullopt;
        }
        action.url = url;
    }
    return action;
}

std::optional<QString> HookEventAction::consequence(Kind button, qsizetype most) const {
    // As the runner decides: an address is opened before a command is looked at.
    const QString label = button == Kind::approve ? QStringLiteral("allow") : QStringLiteral("deny");
    QString what;
    // An address wins over a command, so an action with both is described by its address only. A
    // command of only white space counts as none: " " gives nothing, while "make test" under deny
    // gives "deny runs: make test".
    if (url)
        what = label + QStringLiteral(" opens: ") + url->toString(QUrl::FullyEncoded);
    else if (command && !command->trimmed().isEmpty())
        what = label + QStringLiteral(" runs: ") + *command;
    else
        return std::nullopt;
    // One line, white space collapsed: padding or line breaks cannot push a part out of sight
    // unmarked.
    return HookInputPreview::oneLine(what, most);
}

QJsonObject HookEventAction::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("kind"), kindText(kind));
    object.insert(QStringLiteral("title"), title);
    if (command)
        object.insert(QStringLiteral("command"), *command);
    if (url)
        object.insert(QStringLiteral("url"), url->toString(QUrl::FullyEncoded));
    return object;
}

QString HookEventAction::kindText(Kind kind) {
    return rawValue(kind);
}

std::optional<HookEventAction::Kind> HookEventAction::kindFromText(const QString& text) {
    return enumFromRawValue<Kind>(text);
}

namespace {

size_t hashOptional(size_t seed, const std::optional<QString>& value) {
    // Presence is mixed in before the value, so an absent text and a present empty text hash
    // differently.
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}

} // namespace

size_t qHash(const HookEventAction& action, size_t seed) noexcept {
    seed = qHashMulti(seed, HookEventAction::kindText(action.kind), action.title);
    seed = hashOptional(seed, action.command);
    seed = qHashMulti(seed, action.url.has_value());
    return action.url ? qHashMulti(seed, *action.url) : seed;
}
