/*
 * Turns one HookEvent into a row widget and can later refit it to another event. The constructor
 * adds a dot, the source and time, the title, and an optional tool-input and detail line. For
 * events with actions it also adds allow/deny buttons, their consequence text and a hidden failure
 * line. Every shown string comes from the static helpers, so the constructor and showInstead()
 * give the same text for the same event. showInstead() reuses the widgets only when hasPartsFor()
 * finds the same optional children. Button clicks go through the service, and a refused action
 * puts the service's lastError under the buttons.
 */
#include "Brimlark/aihooks/views/AIHooksEventRow.h"

#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "Brimlark/aihooks/views/AIHooksDot.h"
#include "Brimlark/aihooks/views/AIHooksPillButton.h"
#include "Brimlark/aihooks/views/AIHooksRowText.h"
#include "Brimlark/aihooks/views/AIHooksView.h"
#include "Brimlark/core/RelativeTimeFormatter.h"
#include "Brimlark/kit/BrimlarkTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

QString AIHooksEventRow::shownText(const QString& text) {
    const QString lowered = text.toLower();
    qsizetype cut = std::min(lowered.size(), maxTextLength);
    qsizetype lineBreak = -1;
    // Looks for the break that ends the maxTextLines-th line. The text is cut there only when
    // something other than whitespace follows, so trailing blank lines never earn an ellipsis. For
    // "a\nb\nc\nd\ne\nf\ng", the sixth break is at 11, so cut becomes 11 and the result is
    // "a\nb\nc\nd\ne\nf…".
    for (qsizetype lines = 1; lines <= maxTextLines; ++lines) {
        lineBreak = lowered.indexOf(QLatin1Char('\n'), lineBreak + 1);
        if (lineBreak < 0)
            break;
        if (lines == maxTextLines && !QStringView(lowered).mid(lineBreak).trimmed().isEmpty())
            cut = std::min(cut, lineBreak);
    }
    // Neither limit applied. A single 300-character line gives cut = min(300, 300) = 300, which
    // equals the size, so it comes back whole with no ellipsis.
    if (cut == lowered.size())
        return lowered;
    // Leave room for the ellipsis, and never split a surrogate pair.
    if (cut == maxTextLength)
        --cut;
    if (cut > 0 && lowered.at(cut - 1).isHighSurrogate())
        --cut;
    QString shown = lowered.left(cut);
    // Trailing spaces and newlines before the cut are dropped, so the ellipsis follows the last
    // visible character.
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + QChar(0x2026);
}

// The timestamp is compared as a value, so two events equal here give the same time text at any
// `now`.
bool AIHooksEventRow::showsSame(const HookEvent& a, const HookEvent& b) {
    return a.id == b.id && a.status == b.status && a.source == b.source && a.title == b.title &&
           a.detail == b.detail && a.timestamp == b.timestamp && a.toolInput == b.toolInput &&
           a.approveAction == b.approveAction && a.denyAction == b.denyAction;
}

std::optional<AIHooksEventRow::InputLine> AIHooksEventRow::inputLine(const HookEvent& event) {
    // What the call would run, as given, its lines joined and wrapped to the row: what sets two
    // requests of a tool apart.
    const std::optional<QString> whole = HookInputPreview::of(event, HookInputPreview::maxToolTipLength);
    if (!whole)
        return std::nullopt;
    // The capped whole preview is kept beside its shortened form, and callers compare the two to
    // decide whether a tooltip is needed.
    return InputLine{HookInputPreview::oneLine(*whole, HookInputPreview::maxWrappedLength), *whole};
}

QString AIHooksEventRow::titleText(const HookEvent& event) {
    // A hook can send tens of kilobytes; a row lays out a few lines of each text.
    return event.title ? shownText(*event.title) : QStringLiteral("event");
}

QString AIHooksEventRow::timeText(const HookEvent& event, const QDateTime& now) {
    // Lower-cased like every other text in the row.
    return RelativeTimeFormatter::string(event.timestamp, now).toLower();
}

AIHooksEventRow::AIHooksEventRow(AIHooksService& service, const HookEvent& event, const QDateTime& now,
                                 QWidget* parent)
    : QWidget(parent), m_event(event) {
    const QColor tint = AIHooksView::statusColor(event.status);
    const std::optional<InputLine> input = inputLine(event);
    // A missing detail becomes an empty string, and an empty detail means no detail label is built
    // (see the check further down).
    const QString detail = shownText(event.detail.value_or(QString()));
    m_dot = new AIHooksDot(tint, 7, this);
    // The trailing false turns word wrap off, so source and time stay on one line; title, input
    // and detail wrap.
    m_source = new AIHooksRowText(AIHooksView::sourceLabel(event.source), BrimlarkTheme::monoSemibold11(),
                                  tint, this, false);
    m_time = new AIHooksRowText(timeText(event, now), BrimlarkTheme::monoRegular10(),
                                BrimlarkTheme::textTertiary(), this, false);
    m_title = new AIHooksRowText(titleText(event), BrimlarkTheme::monoRegular13(),
                                 BrimlarkTheme::textPrimary(), this);
    if (input) {
        m_input = new AIHooksRowText(input->shown, BrimlarkTheme::monoRegular12(),
                                     BrimlarkTheme::textPrimary(), this);
        m_input->setObjectName(QStringLiteral("toolInput"));
        // A cut line is read whole before it is approved.
        if (input->shown != input->whole)
            m_input->setToolTip(input->whole);
    }
    if (!detail.isEmpty())
        m_detail =
            new AIHooksRowText(detail, BrimlarkTheme::monoRegular12(), BrimlarkTheme::textSecondary(), this);

    // Children are created before the layout, and m_input, m_detail and m_failure stay null when
    // absent. hasPartsFor() and showInstead() rely on that.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(m_dot);
    top->addWidget(m_source);
    top->addWidget(m_time);
    // The stretch keeps dot, source and time packed to the left.
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(m_title);
    if (m_input)
        column->addWidget(m_input);
    if (m_detail)
        column->addWidget(m_detail);

    // hasActions() can hold with only one of the two actions. Each button is enabled only when its
    // own action exists.
    if (event.hasActions()) {
        auto* actions = new QHBoxLayout();
        actions->setContentsMargins(0, 2, 0, 0);
        actions->setSpacing(8);
        auto* allow =
            new AIHooksPillButton(QStringLiteral("allow"), true, true, BrimlarkTheme::accent(), this);
        auto* deny =
            new AIHooksPillButton(QStringLiteral("deny"), true, false, BrimlarkTheme::warning(), this);
        allow->setEnabled(event.approveAction.has_value());
        deny->setEnabled(event.denyAction.has_value());
        // What a button runs or opens is read before it is pressed: under the buttons, cut to a
        // few lines, and whole in the button's tooltip.
        QStringList consequences;
        // Pairs each button with its action and kind. A missing action leaves its button disabled
        // and without a tooltip. The consequence is asked for twice: at tooltip length for the
        // button, and at wrapped length for the text under the buttons.
        for (const auto& [button, action, kind] :
             {std::tuple{allow, &event.approveAction, HookEvent::Action::Kind::approve},
              std::tuple{deny, &event.denyAction, HookEvent::Action::Kind::deny}}) {
            if (!*action)
                continue;
            if (const std::optional<QString> whole =
                    (*action)->consequence(kind, HookInputPreview::maxToolTipLength))
                button->setToolTip(*whole);
            if (const std::optional<QString> shown =
                    (*action)->consequence(kind, HookInputPreview::maxWrappedLength))
                consequences.append(*shown);
        }
        // The service dismisses the event only when its action started; one that failed stays
        // listed, and the row says why under its buttons. The service is the receiver: a click
        // after it is gone does nothing.
        AIHooksService* target = &service;
        const QUuid id = event.id;
        // Captures the constructor event's id, not m_event. Rows with actions are never reused by
        // showInstead(), so the id stays the row's own.
        const auto run = [this, target, id](HookEvent::Action::Kind kind) {
            if (!target->runAction(id, kind))
                showFailure(target->lastError());
        };
        connect(allow, &QAbstractButton::clicked, target, [run] { run(HookEvent::Action::Kind::approve); });
        connect(deny, &QAbstractButton::clicked, target, [run] { run(HookEvent::Action::Kind::deny); });
        actions->addWidget(allow);
        actions->addWidget(deny);
        actions->addStretch(1);
        column->addLayout(actions);
        // All consequences share one warning-coloured label, one per line; the object name lets it
        // be found by name.
        if (!consequences.isEmpty()) {
            auto* said = new AIHooksRowText(consequences.join(QLatin1Char('\n')),
                                            BrimlarkTheme::monoRegular12(), BrimlarkTheme::warning(), this);
            said->setObjectName(QStringLiteral("actionConsequence"));
            column->addWidget(said);
        }
        // Created hidden. Only rows with actions have it, which is why showFailure() returns early
        // without it.
        m_failure =
            new AIHooksRowText(QString(), BrimlarkTheme::monoRegular12(), BrimlarkTheme::danger(), this);
        m_failure->setObjectName(QStringLiteral("actionFailure"));
        m_failure->setVisible(false);
        column->addWidget(m_failure);
    }
}

// Both events must lack actions, because an action row's buttons are bound to its original id. The
// detail test mirrors the constructor: an old event with detail "x" and a new one with none gives
// true != false, so the row is not reused.
bool AIHooksEventRow::hasPartsFor(const HookEvent& event) const {
    return !m_event.hasActions() && !event.hasActions() &&
           shownText(event.detail.value_or(QString())).isEmpty() == !m_detail &&
           inputLine(event).has_value() == (m_input != nullptr);
}

bool AIHooksEventRow::showInstead(const HookEvent& event, const QDateTime& now) {
    if (!hasPartsFor(event))
        return false;
    // When hasPartsFor() fails, the row returns false above without any change.
    m_event = event;
    const QColor tint = AIHooksView::statusColor(event.status);
    m_dot->setColor(tint);
    // setPalette is skipped when the tint already matches, so an unchanged status sets nothing on
    // the label.
    if (m_source->palette().color(QPalette::WindowText) != tint) {
        QPalette shade = m_source->palette();
        shade.setColor(QPalette::WindowText, tint);
        m_source->setPalette(shade);
    }
    m_source->setText(AIHooksView::sourceLabel(event.source));
    showTime(now);
    m_title->setText(titleText(event));
    // hasPartsFor() matched input presence, so m_input is non-null whenever this branch runs. An
    // input that now fits clears the tooltip with an empty string.
    if (const std::optional<InputLine> input = inputLine(event)) {
        m_input->setText(input->shown);
        m_input->setToolTip(input->shown != input->whole ? input->whole : QString());
    }
    // When m_detail exists, hasPartsFor() already ensured the new detail text is non-empty.
    if (m_detail)
        m_detail->setText(shownText(event.detail.value_or(QString())));
    return true;
}

void AIHooksEventRow::showTime(const QDateTime& now) {
    const QString text = timeText(m_event, now);
    if (m_time->text() != text)
        m_time->setText(text);
}

void AIHooksEventRow::showFailure(const QString& text) {
    // Rows without actions have no failure line. Empty text hides the line again.
    if (!m_failure)
        return;
    m_failure->setText(text);
    m_failure->setVisible(!text.isEmpty());
}

QString AIHooksEventRow::timeText() const {
    // Returns the label as last set by the constructor or showTime(), not a fresh computation.
    return m_time->text();
}

void AIHooksEventRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Draws a one-pixel separator along the bottom edge in the stroke colour.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), BrimlarkTheme::stroke());
}
