#pragma once

#include "Brimlark/aihooks/events/HookEvent.h"

#include <QByteArray>

// When a question stops asking without the user answering it in Brimlark: the tool that asked
// shows, in a later event of the same session, that it has moved past the question. That event is
// the tool call finishing (the same call as the question's, where the question names it), the
// turn ending or being interrupted, an MCP server's question being answered, the session ending or
// a new prompt. Notifications never settle a question. Events without a session id neither settle
// nor are settled.
struct HookSettleRule {
    // True when `later`, arriving after `question`, settles it.
    static bool settles(const HookEvent& later, const HookEvent& question);
    // True when `later` may settle some question at all.
    static bool canSettle(const HookEvent& later);
    // True when `later` only reminds of `question`, still asking: Claude Code's notification of an
    // MCP server's dialog, some seconds after the dialog's own Elicitation event. It asks nothing
    // new, so it is kept as a working event rather than a second question.
    static bool reminds(const HookEvent& later, const HookEvent& question);
    // The question as it stays after settling: idle, without its actions, in its place and title.
    static void settle(HookEvent& question);
    // True when two tool inputs (compact JSON) describe the same call. The tools do not repeat a
    // call's input verbatim: the request may carry the model's reason beside the command (Codex's
    // "description"), the report of the finished call what came of it (the answers to a question),
    // and a patch may lose its last line break on the way. So only the members both inputs have
    // are compared, texts without their trailing line breaks; at least one must be shared.
    static bool sameCall(const QByteArray& input, const QByteArray& otherInput);
};
