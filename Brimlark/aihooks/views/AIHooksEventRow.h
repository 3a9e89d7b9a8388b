#pragma once

#include "Brimlark/aihooks/events/HookEvent.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class AIHooksDot;
class AIHooksRowText;
class AIHooksService;

// One event of the AI hooks page: a status light, the tool and how long ago, the title, the detail
// when there is one, and "allow" and "deny" when the event carries actions. Everything from the
// event is shown lower-cased and as plain text; a long title or detail shows only its beginning.
class AIHooksEventRow : public QWidget {
    Q_OBJECT
public:
    AIHooksEventRow(AIHooksService& service, const HookEvent& event, const QDateTime& now,
                    QWidget* parent = nullptr);

    const HookEvent& event() const { return m_event; }
    // True when a row built for `event` would have the same parts as this one: no actions, and a
    // tool input and a detail line where this one has them.
    bool hasPartsFor(const HookEvent& event) const;
    // Shows `event` instead of the row's own when it has the parts for it (see hasPartsFor()),
    // and says whether it did; the row then reads and looks as one built for `event`. Building a
    // row is most of what a new event costs the page, and the oldest row leaves as each new one
    // comes: the list shows the new event in the row that left.
    bool showInstead(const HookEvent& event, const QDateTime& now);
    // Shows how long ago the event was as of `now`; only a text that changed is set again.
    void showTime(const QDateTime& now);
    QString timeText() const;

    // The most of a title or detail a row lays out, in characters and in lines.
    static constexpr qsizetype maxTextLength = 300;
    static constexpr qsizetype maxTextLines = 6;
    // `text` lower-cased as a row shows it: when longer than the limits, its beginning up to them,
    // ending in "…".
    static QString shownText(const QString& text);
    // True when a row built for `a` would look the same as one built for `b` (the relative time
    // aside, which the page brings up to date while it shows).
    static bool showsSame(const HookEvent& a, const HookEvent& b);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Says under the buttons why an action did not run; the event stays listed.
    void showFailure(const QString& text);

    // What the row shows of the tool's input, joined into one line, and the whole of it; none
    // when the event has no input to show.
    struct InputLine {
        QString shown;
        QString whole;
    };
    static std::optional<InputLine> inputLine(const HookEvent& event);
    static QString titleText(const HookEvent& event);
    static QString timeText(const HookEvent& event, const QDateTime& now);

    HookEvent m_event;
    AIHooksDot* m_dot;
    AIHooksRowText* m_source;
    AIHooksRowText* m_title;
    AIHooksRowText* m_input = nullptr;
    AIHooksRowText* m_detail = nullptr;
    AIHooksRowText* m_time;
    AIHooksRowText* m_failure = nullptr;
};
