/*
 * Decides whether a later hook event ends an earlier asking event of the same source and session,
 * and turns such a question idle. stepOf sorts event names into tool-call endings, turn-level
 * moves past any question, or neither. settles then requires a different id and matching source
 * and session. For a tool-call ending it also requires the same turn, tool and input, compared
 * through sameCall, which reparses both stored inputs and compares only the object members they
 * share. reminds is a separate check that treats an elicitation dialog notification as a repeat of
 * a pending Elicitation question.
 */
#include "Brimlark/aihooks/events/HookSettleRule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

enum class Step { none, toolCallEnd, moveOn };

// Compares the lower-cased name, so "PostToolUse" and "posttooluse" both give toolCallEnd; an
// event without a name, or with a name in neither list, gives none and so can settle nothing.
Step stepOf(const HookEvent& event) {
    if (!event.eventName)
        return Step::none;
    const QString name = event.eventName->toLower();
    if (name == QLatin1String("posttooluse") || name == QLatin1String("posttoolusefailure"))
        return Step::toolCallEnd;
    // An interrupt is how both tools report a request refused in the terminal (Esc, or "No"):
    // nothing of the turn is left asking.
    if (name == QLatin1String("stop") || name == QLatin1String("stopfailure") ||
        name == QLatin1String("sessionend") || name == QLatin1String("userpromptsubmit") ||
        name == QLatin1String("interrupt") || name == QLatin1String("elicitationresult"))
        return Step::moveOn;
    return Step::none;
}

bool hasSession(const HookEvent& event) {
    // An empty session id counts as missing, so two events that both carry "" are never matched as
    // one session.
    return event.sessionID && !event.sessionID->isEmpty();
}

// A stored input read back; a scalar is kept unwrapped, so it is wrapped to be read.
QJsonValue parsed(const QByteArray& input) {
    // The brackets let a bare stored scalar such as 5 or "ls" parse as a one-element array; input
    // that does not parse gives an empty array, whose first element reads as undefined.
    return QJsonDocument::fromJson("[" + input + "]").array().at(0);
}

QJsonValue withoutTrailingBreaks(const QJsonValue& value) {
    if (!value.isString())
        return value;
    QString text = value.toString();
    // Strips every trailing \n and \r, so "a\r\n" and "a" compare equal; leading and inner breaks
    // stay.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

bool sameValue(const QJsonValue& a, const QJsonValue& b) {
    return withoutTrailingBreaks(a) == withoutTrailingBreaks(b);
}

} // namespace

bool HookSettleRule::sameCall(const QByteArray& input, const QByteArray& otherInput) {
    // Byte-equal inputs match at once, without parsing either.
    if (input == otherInput)
        return true;
    const QJsonValue a = parsed(input);
    const QJsonValue b = parsed(otherInput);
    // When either side is not an object, the whole values are compared, e.g. "ls\n" against "ls"
    // matches.
    if (!a.isObject() || !b.isObject())
        return sameValue(a, b);
    const QJsonObject first = a.toObject();
    const QJsonObject second = b.toObject();
    bool shared = false;
    // Members on one side only are skipped, and any shared member that differs rejects the match:
    // {"command":"ls","description":"list"} and {"command":"ls\n"} share only command, equal once
    // trimmed, so they match.
    for (auto it = first.begin(); it != first.end(); ++it) {
        const auto other = second.constFind(it.key());
        if (other == second.constEnd())
            continue;
        if (!sameValue(it.value(), other.value()))
            return false;
        shared = true;
    }
    // Two objects with no key in common do not match.
    return shared;
}

bool HookSettleRule::canSettle(const HookEvent& later) {
    return hasSession(later) && stepOf(later) != Step::none;
}

bool HookSettleRule::settles(const HookEvent& later, const HookEvent& question) {
    // An event never settles itself, and only a question still asking can be settled.
    if (question.status != HookEvent::Status::asking || question.id == later.id)
        return false;
    if (!canSettle(later) || later.source != question.source || later.sessionID != question.sessionID)
        return false;
    // A turn end, interrupt, new prompt, session end or elicitation result settles every asking
    // question of the session, whatever its tool or turn.
    if (stepOf(later) == Step::moveOn)
        return true;
    // The end of a tool call settles only the question about that call: of the same turn, where
    // both say which, of the same tool, with the same input.
    if (question.turnID && later.turnID && *question.turnID != *later.turnID)
        return false;
    // A question without a tool name accepts any tool; one with a name needs the same name, so a
    // later event without one fails.
    if (question.toolName && later.toolName != question.toolName)
        return false;
    // Likewise, a question without input accepts any call; with input, the later event must carry
    // input that sameCall matches.
    if (question.toolInput && !(later.toolInput && sameCall(*later.toolInput, *question.toolInput)))
        return false;
    return true;
}

bool HookSettleRule::reminds(const HookEvent& later, const HookEvent& question) {
    const auto named = [](const HookEvent& event, QLatin1String name) {
        return event.eventName && event.eventName->compare(name, Qt::CaseInsensitive) == 0;
    };
    // Every condition must hold; turn, tool and input are not compared, so any elicitation_dialog
    // notification in the session counts as reminding of any asking Elicitation.
    return later.status == HookEvent::Status::asking && question.status == HookEvent::Status::asking &&
           named(later, QLatin1String("notification")) &&
           later.notificationType == QLatin1String("elicitation_dialog") &&
           named(question, QLatin1String("elicitation")) && hasSession(later) &&
           later.source == question.source && later.sessionID == question.sessionID;
}

void HookSettleRule::settle(HookEvent& question) {
    // Only the status and both actions change; id, title, timestamp and the other fields stay as
    // they were.
    question.status = HookEvent::Status::idle;
    question.approveAction.reset();
    question.denyAction.reset();
}
