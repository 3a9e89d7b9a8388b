/*
 * Draws the compact status pill shown while the surface is hidden. contentFor turns a
 * CompactLiveStatus (AI hook event, timer, calendar alert, media or problem) into an icon, a
 * headline and an optional second line, each flattened to one line. layoutPill places the pill,
 * the optional allow and deny buttons, the icon and the text boxes, and lays each line out once
 * into a QTextLayout through setLine. paintEvent copies a cached pixmap of pill and icon and draws
 * only the lines whose boxes meet the dirty area; refreshContent repaints just the changed end of
 * a line, and runAction shows a failed action's reason under the top row.
 */
#include "Brimlark/surface/CompactHiddenStatusView.h"

#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "Brimlark/controls/TimerService.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/SymbolIcon.h"
#include "Brimlark/surface/CompactStatusButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Distances in widget coordinates: the pill sits sideMargin in from each side and bottomMargin up
// from the bottom; pillSpacing separates the icon from the text and the text from the buttons.
constexpr qreal sideMargin = 20.0;
constexpr qreal bottomMargin = 12.0;
constexpr qreal pillHorizontalPadding = 16.0;
constexpr qreal pillVerticalPadding = 11.0;
constexpr qreal pillSpacing = 8.0;
constexpr qreal iconSize = 14.0;
constexpr qreal lineSpacing = 2.0;
constexpr qreal buttonSpacing = 6.0;
// Between the pill's top row and a failed action's reason under it.
constexpr qreal failureSpacing = 4.0;

using Status = HookEvent::Status;
using Source = HookEvent::Source;

// Texts from tools, tracks and calendars may carry line breaks; the pill shows one line each.
QString oneLine(QString text) {
    // Each break or tab becomes exactly one space, so the length does not change and a tail count
    // set before flattening still covers the same characters.
    for (QChar& c : text) {
        if (c == QChar::LineFeed || c == QChar::CarriageReturn || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QChar::Tabulation)
            c = QChar::Space;
    }
    return text;
}

std::optional<QString> lowered(const std::optional<QString>& text) {
    // An empty text counts as absent, so callers can fall back to another field with a plain
    // check.
    if (!text || text->isEmpty())
        return std::nullopt;
    return text->toLower();
}

QString statusPhrase(const HookEvent& event) {
    switch (event.status) {
    case Status::idle:
        return {};
    case Status::asking:
        // A tool that only waits for the next prompt asks nothing to be approved.
        if (event.notificationType == QLatin1String("idle_prompt"))
            return QStringLiteral(" is waiting for you");
        return QStringLiteral(" needs approval");
    case Status::working:
        return QStringLiteral(" working");
    case Status::finished:
        return QStringLiteral(" complete");
    case Status::error:
        return QStringLiteral(" needs attention");
    }
    // Reached only by a value outside the listed cases.
    return {};
}

// What the event's buttons run or open, allow's first, each on one line of at most `most`.
QStringList consequences(const HookEvent& event, qsizetype most) {
    QStringList said;
    // Allow's text comes first; an action without a consequence adds nothing, so the list may have
    // zero, one or two entries.
    if (event.approveAction)
        if (const std::optional<QString> text =
                event.approveAction->consequence(HookEvent::Action::Kind::approve, most))
            said.append(*text);
    if (event.denyAction)
        if (const std::optional<QString> text =
                event.denyAction->consequence(HookEvent::Action::Kind::deny, most))
            said.append(*text);
    return said;
}

CompactHiddenStatusView::Content aiContent(const HookEvent& event) {
    CompactHiddenStatusView::Content content;
    switch (event.source) {
    case Source::claude:
        content.iconName = QStringLiteral("sparkles");
        break;
    case Source::codex:
        content.iconName = QStringLiteral("terminal.fill");
        break;
    case Source::other:
        content.iconName = QStringLiteral("bolt.horizontal.fill");
        break;
    }
    // Accent when approval is asked, danger on error, warning for working, finished and idle.
    content.iconColor = event.status == Status::asking  ? BrimlarkTheme::accent()
                        : event.status == Status::error ? BrimlarkTheme::danger()
                                                        : BrimlarkTheme::warning();
    content.headline = HookEvent::speakerName(event.source) + statusPhrase(event);
    if (event.status == Status::asking) {
        const std::optional<QString> title = lowered(event.title);
        // The title wins unless it only repeats the headline; then the detail is shown instead.
        content.secondLine = title && *title != content.headline ? title : lowered(event.detail);
        // What would be approved, when the event says: two requests of one tool look different.
        if (const std::optional<QString> input = HookInputPreview::of(event)) {
            // The input preview replaces that line, prefixed with the lowered tool name and ": "
            // when the tool is named; when the preview ends with the file name, that name's length
            // becomes the tail, e.g. a preview ending in "notes.txt" gets tail 9 so cutting keeps
            // the file name whole.
            content.secondLine =
                event.toolName ? event.toolName->toLower() + QStringLiteral(": ") + *input : *input;
            if (const std::optional<QString> name = HookInputPreview::fileName(event);
                name && input->endsWith(*name))
                content.secondLineTail = name->size();
        }
        // What a button would really run goes before what the tool says it asks about: the click
        // runs the former.
        if (const QStringList said = consequences(event, HookInputPreview::maxLength); !said.isEmpty()) {
            // The joined text no longer ends with the file name, so the tail is reset to 0.
            content.secondLine = said.join(QStringLiteral(" · "));
            content.secondLineTail = 0;
        }
    } else if (event.status == Status::error) {
        content.secondLine = lowered(event.detail);
    }
    return content;
}

CompactHiddenStatusView::Content timerContent(const TimerInfo& timer, bool isBurst, const QDateTime& now) {
    // Seconds left, negative once the end has passed; the display clamps to 0.
    const double left = static_cast<double>(now.msecsTo(timer.endsAt)) / 1000.0;
    const QString remaining = formatTimerDuration(std::max(0.0, left));
    CompactHiddenStatusView::Content content;
    content.iconName = QStringLiteral("timer");
    // Accent only for a running timer with more than 60 seconds left; the last minute and the
    // finished burst show warning.
    content.iconColor = !isBurst && left > 60.0 ? BrimlarkTheme::accent() : BrimlarkTheme::warning();
    content.headline = isBurst ? QStringLiteral("timer finished") : QStringLiteral("timer • ") + remaining;
    // Once left reaches 0 the second line says the time is up, even if this is not a burst.
    content.secondLine = left > 0.0 ? QStringLiteral("ends in ") + remaining : QStringLiteral("time is up");
    return content;
}

CompactHiddenStatusView::Content calendarContent(const CalendarItem& item, const QDateTime& now) {
    const bool linked = item.conferenceURL.has_value();
    CompactHiddenStatusView::Content content;
    content.iconName = linked ? QStringLiteral("video.fill") : QStringLiteral("calendar");
    content.iconColor = linked ? BrimlarkTheme::accent() : BrimlarkTheme::warning();
    QString when;
    // Both ends are inclusive, so the event reads "now" from its first to its last millisecond.
    if (now >= item.startDate && now <= item.endDate) {
        when = QStringLiteral(" • now");
    } else {
        // The pill shows an event only as an alert, raised a moment after its lead is reached and
        // counting down while it shows: minutes are counted up, so the fifteen-minute alert reads
        // 15 throughout. An event already over shows 0.
        const qint64 left = std::max<qint64>(0, now.msecsTo(item.startDate));
        // Rounds up: 1 to 60000 ms reads 1, 60001 ms reads 2, and 0 (started or past) reads 0.
        const qint64 minutes = (left + 59999) / 60000;
        when = QStringLiteral(" • in %1 min").arg(minutes);
    }
    content.headline = item.title.toLower() + when;
    // The " • in N min" part is the tail, so a long title is cut and the timing stays whole.
    content.headlineTail = when.size();
    const QString host = linked ? item.conferenceURL->host() : QString();
    // A conference link's host wins over the location; an empty host falls back to the location.
    content.secondLine = !host.isEmpty() ? std::optional<QString>(host.toLower()) : lowered(item.location);
    return content;
}

CompactHiddenStatusView::Content mediaContent(const MediaRemoteBridge::NowPlaying& nowPlaying, bool isBurst) {
    CompactHiddenStatusView::Content content;
    content.iconName = nowPlaying.isPlaying ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
    content.iconColor = BrimlarkTheme::warning();
    if (const std::optional<QString> title = CompactLiveStatus::trackTitle(nowPlaying))
        content.headline = title->toLower();
    else
        content.headline = isBurst ? QStringLiteral("track changed") : QStringLiteral("now playing");
    content.secondLine = lowered(nowPlaying.artist);
    return content;
}

CompactHiddenStatusView::Content problemContent(const CompactLiveStatus::Problem& problem) {
    CompactHiddenStatusView::Content content;
    content.iconName = QStringLiteral("exclamationmark.triangle.fill");
    content.iconColor = BrimlarkTheme::danger();
    content.headline = problem.headline;
    // An empty detail means no second line, so the pill keeps its one-line height.
    content.secondLine = problem.detail.isEmpty() ? std::nullopt : std::optional<QString>(problem.detail);
    return content;
}

// Used by changedTail, which then repaints the whole line.
bool hasRightToLeft(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// The pill's accessible interface: a status bar whose name and description are its two lines.
QAccessibleInterface* pillAccessible(const QString& key, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // The factory is asked for every object; anything but this view gets null, leaving it to the
    // default interfaces.
    if (key != QLatin1String("CompactHiddenStatusView") || !widget)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::StatusBar);
}

} // namespace

CompactHiddenStatusView::Content CompactHiddenStatusView::contentFor(const CompactLiveStatus& status,
                                                                     const QDateTime& now) {
    Content content;
    // Each case dereferences its kind's data, so a status must carry the data for the kind it
    // reports.
    switch (status.kind()) {
    case CompactLiveStatus::Kind::ai:
        content = aiContent(*status.event());
        break;
    case CompactLiveStatus::Kind::timer:
        content = timerContent(*status.timerInfo(), status.isBurst(), now);
        break;
    case CompactLiveStatus::Kind::calendar:
        content = calendarContent(*status.calendarItem(), now);
        break;
    case CompactLiveStatus::Kind::media:
        content = mediaContent(*status.nowPlaying(), status.isBurst());
        break;
    case CompactLiveStatus::Kind::problem:
        content = problemContent(*status.problemText());
        break;
    }
    // Flattened here, after the tails are set; flattening keeps lengths, so the tails stay valid.
    content.headline = oneLine(content.headline);
    if (content.secondLine)
        content.secondLine = oneLine(*content.secondLine);
    return content;
}

CompactHiddenStatusView::CompactHiddenStatusView(const CompactLiveStatus& status, AIHooksService* aiHooks,
                                                 bool hasPhysicalNotch, const QSizeF& notchSize, Clock* clock,
                                                 QWidget* parent)
    : QWidget(parent), m_status(status), m_aiHooks(aiHooks), m_hasPhysicalNotch(hasPhysicalNotch),
      m_notchSize(notchSize), m_clock(clock), m_content(contentFor(status, clock->now())) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The static initializer installs the factory once per process, on the first view built.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&pillAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    updateAccessibleText();

    const HookEvent* event = status.event();
    // Read whole on hover, as each button's own tooltip says its part.
    if (const CompactLiveStatus::Problem* problem = status.problemText())
        setToolTip(problem->headline + QLatin1Char('\n') + problem->detail);
    // For an event with consequences, their full text replaces any tooltip set before, one per
    // line.
    if (event) {
        if (const QStringList said = consequences(*event, HookInputPreview::maxToolTipLength);
            !said.isEmpty())
            setToolTip(said.join(QLatin1Char('\n')));
    }
    // Buttons appear only when the event has actions and a service can run them.
    if (event && event->hasActions() && aiHooks) {
        // The fixed labels, not the titles the actions carry. The event goes only once its action
        // has started; one that could not start stays, and the pill says why.
        const QUuid id = event->id;
        if (event->approveAction) {
            m_allow = new CompactStatusButton(QStringLiteral("allow"), BrimlarkTheme::accent(), true, this);
            m_allow->setToolTip(
                event->approveAction
                    ->consequence(HookEvent::Action::Kind::approve, HookInputPreview::maxToolTipLength)
                    .value_or(QString()));
            connect(m_allow, &QAbstractButton::clicked, this,
                    [this, id] { runAction(id, HookEvent::Action::Kind::approve); });
        }
        if (event->denyAction) {
            m_deny = new CompactStatusButton(QStringLiteral("deny"), BrimlarkTheme::warning(), false, this);
            m_deny->setToolTip(
                event->denyAction
                    ->consequence(HookEvent::Action::Kind::deny, HookInputPreview::maxToolTipLength)
                    .value_or(QString()));
            connect(m_deny, &QAbstractButton::clicked, this,
                    [this, id] { runAction(id, HookEvent::Action::Kind::deny); });
        }
    }
    // Places the pill and its buttons, now that the buttons exist.
    layoutPill();
}

CompactHiddenStatusView::Content CompactHiddenStatusView::currentContent() const {
    Content content = contentFor(m_status, m_clock->now());
    // A failure's reason takes the second line's place in the content, which makes layoutPill give
    // it its own rows under the top row.
    if (m_failure)
        content.secondLine = m_failure;
    return content;
}

void CompactHiddenStatusView::runAction(const QUuid& id, HookEvent::Action::Kind kind) {
    // Nothing changes without the service or when the action started.
    if (!m_aiHooks || m_aiHooks->runAction(id, kind))
        return;
    // The service keeps the event and says why; the pill, where the click was, says it too.
    const QString why = oneLine(m_aiHooks->lastError());
    // An empty error leaves the pill as it was.
    if (why.isEmpty())
        return;
    m_failure = why;
    setToolTip(*m_failure);
    // The failure changes the pill's height and the text column, so the whole layout and the full
    // widget are redone.
    m_content = currentContent();
    updateAccessibleText();
    layoutPill();
    update();
}

void CompactHiddenStatusView::refreshContent() {
    Content next = currentContent();
    // Unchanged content costs nothing, which lets the caller refresh on every clock tick.
    if (next == m_content)
        return;
    // A second line appearing or vanishing changes the pill's height, so only a full layout will
    // do.
    const bool lines = next.secondLine.has_value() != m_content.secondLine.has_value();
    const bool icon = next.iconName != m_content.iconName || next.iconColor != m_content.iconColor;
    m_content = std::move(next);
    updateAccessibleText();
    if (lines) {
        layoutPill();
        update();
        return;
    }
    if (icon) {
        // The icon lives in the cached chrome, so the cache is dropped and just the icon box, one
        // pixel wider each side for antialiasing, is repainted.
        m_chrome = QPixmap();
        update(m_iconRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    // A countdown moves only its last digits: the rest of each line stays on screen as it is.
    Line headline;
    // Laid out into a new Line first, so the old layout is still there for changedTail to compare
    // against.
    setLine(headline, m_content.headline, BrimlarkTheme::monoSemibold11(), m_content.headlineTail);
    if (headline.shown != m_headline.shown) {
        update(changedTail(m_headline, headline, m_headlineRect));
        m_headline = std::move(headline);
    }
    // A failure's reason stays as it is: only the headline can still move.
    if (m_failure)
        return;
    // Reached without a failure only; the second line is cut in the middle to keep both its ends.
    Line second;
    setLine(second, m_content.secondLine.value_or(QString()), BrimlarkTheme::monoRegular10(),
            m_content.secondLineTail, Qt::ElideMiddle);
    if (second.shown != m_secondLine.shown) {
        update(changedTail(m_secondLine, second, m_secondLineRect));
        m_secondLine = std::move(second);
    }
}

void CompactHiddenStatusView::setLine(Line& line, const QString& text, const QFont& font, qsizetype tail,
                                      Qt::TextElideMode mode) const {
    // Uses the current text column's width, so it is valid only after layoutPill has set
    // m_textRect.
    setLine(line, text, font, m_textRect.width(), tail, mode);
}

void CompactHiddenStatusView::setLine(Line& line, const QString& text, const QFont& font, qreal width,
                                      qsizetype tail, Qt::TextElideMode mode) {
    // Each layout holds one unwrapped line at the origin; paintLine positions it in its box when
    // drawing.
    auto layOut = [&line, &font](const QString& shown) {
        line.shown = shown;
        line.layout->clearLayout();
        line.layout->setText(shown);
        line.layout->setFont(font);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::NoWrap);
        line.layout->setTextOption(option);
        line.layout->setCacheEnabled(true);
        line.layout->beginLayout();
        QTextLine textLine = line.layout->createLine();
        if (textLine.isValid())
            textLine.setPosition(QPointF(0, 0));
        line.layout->endLayout();
    };
    layOut(text);
    // Cut only when it does not fit: most lines are laid out once and drawn as they are.
    if (line.layout->lineCount() == 0 || line.layout->lineAt(0).naturalTextWidth() <= width)
        return;
    const QFontMetricsF metrics(font);
    // The tail is clamped into the text, so a stale or oversized tail keeps at most the whole
    // text.
    tail = std::clamp<qsizetype>(tail, 0, text.size());
    const QString kept = text.right(tail);
    const qreal keptWidth = metrics.horizontalAdvance(kept);
    const QString head = text.left(text.size() - tail);
    // The tail wins over what comes before it; with no room for a character and the ellipsis
    // beside it, the whole line is cut as one.
    if (tail > 0 && !head.isEmpty() &&
        keptWidth + metrics.horizontalAdvance(QStringLiteral("x\u2026")) <= width) {
        const QString cut = metrics.elidedText(head, mode, width - keptWidth);
        if (!cut.isEmpty()) {
            layOut(cut + kept);
            return;
        }
    }
    // Without room for that, a tail still decides the side: with one the start is cut (ElideLeft)
    // so the end stays, e.g. "standup • in 5 min" becomes "…in 5 min"; without one the end is cut.
    layOut(metrics.elidedText(text, tail > 0 ? Qt::ElideLeft : Qt::ElideRight, width));
}

QRect CompactHiddenStatusView::changedTail(const Line& before, const Line& after, const QRectF& area) {
    // Counts the shared leading characters of the old and new text.
    qsizetype same = 0;
    const qsizetype shorter = std::min(before.shown.size(), after.shown.size());
    while (same < shorter && before.shown.at(same) == after.shown.at(same))
        ++same;
    // A pair of UTF-16 units, or a mark on the character before, moves with its character.
    while (same > 0 && (after.shown.at(same - 1).isHighSurrogate() ||
                        (same < after.shown.size() && after.shown.at(same).isMark())))
        --same;
    auto x = [](const Line& line, qsizetype position) {
        return line.layout->lineCount() > 0 ? line.layout->lineAt(0).cursorToX(int(position)) : 0.0;
    };
    auto end = [](const Line& line) {
        return line.layout->lineCount() > 0 ? line.layout->lineAt(0).naturalTextWidth() : 0.0;
    };
    // Right-to-left runs do not keep their characters in reading order across the line: from the
    // start then.
    if (hasRightToLeft(before.shown) || hasRightToLeft(after.shown))
        same = 0;
    // From where the shared part ends in either layout to the far end of the longer one, so a line
    // that grew or shrank is fully covered; e.g. "timer • 10:00" to "timer • 9:59" repaints from
    // the first digit on.
    const qreal from = same == 0 ? 0.0 : std::min(x(before, same), x(after, same));
    const qreal to = std::max(end(before), end(after));
    // Nothing to repaint, e.g. when the old line ended exactly where the new one differs.
    if (to <= from)
        return QRect();
    // Two pixels each side take the antialiased edges of the glyphs beside the change.
    return QRectF(area.left() + from, area.top(), to - from, area.height())
        .toAlignedRect()
        .adjusted(-2, -1, 2, 1);
}

void CompactHiddenStatusView::updateAccessibleText() {
    // Screen readers read what the pill shows: the headline as the name, the second line as the
    // description.
    setAccessibleName(m_content.headline);
    setAccessibleDescription(m_content.secondLine.value_or(QString()));
}

qreal CompactHiddenStatusView::textColumnHeight() const {
    // The column is the headline alone, plus the second line when there is one and no failure is
    // shown.
    qreal height = QFontMetricsF(BrimlarkTheme::monoSemibold11()).height();
    // A failure's reason goes under the whole top row, not beside the buttons.
    if (m_content.secondLine && !m_failure)
        height += lineSpacing + QFontMetricsF(BrimlarkTheme::monoRegular10()).height();
    return height;
}

void CompactHiddenStatusView::layoutPill() {
    const QRectF bounds = rect();
    qreal buttonsWidth = 0;
    qreal buttonsHeight = 0;
    // Total width of the present buttons with buttonSpacing only between them, and the tallest
    // height.
    for (CompactStatusButton* button : {m_allow, m_deny}) {
        if (!button)
            continue;
        const QSize hint = button->sizeHint();
        buttonsWidth += (buttonsWidth > 0 ? buttonSpacing : 0) + hint.width();
        buttonsHeight = std::max<qreal>(buttonsHeight, hint.height());
    }

    // The top row is as tall as the tallest of text column, buttons and icon.
    const qreal topRowHeight = std::max({textColumnHeight(), buttonsHeight, iconSize});
    // A failure's reason takes the pill's width under the top row: one line when it fits there,
    // else cut after its colon into the action and the reason.
    const QFont& reasonFont = BrimlarkTheme::monoRegular10();
    const qreal reasonLineHeight = QFontMetricsF(reasonFont).height();
    // The reason runs from the text's left edge to the pill's inner right edge, under the buttons
    // too.
    const qreal reasonWidth =
        std::max(0.0, bounds.width() - 2 * sideMargin - 2 * pillHorizontalPadding - iconSize - pillSpacing);
    QStringList reasonLines;
    if (m_failure) {
        // E.g. "could not run: no permission" too wide becomes "could not run:" and "no
        // permission"; without a colon it stays one line, and setLine cuts each line that still
        // does not fit.
        const qsizetype colon = m_failure->indexOf(QStringLiteral(": "));
        if (QFontMetricsF(reasonFont).horizontalAdvance(*m_failure) <= reasonWidth || colon < 0)
            reasonLines = {*m_failure};
        else
            reasonLines = {m_failure->left(colon + 1), m_failure->mid(colon + 2)};
    }
    const qreal reasonHeight = reasonLines.isEmpty() ? 0.0
                                                     : reasonLines.size() * reasonLineHeight +
                                                           (reasonLines.size() - 1) * lineSpacing;
    const qreal contentHeight = topRowHeight + (reasonLines.isEmpty() ? 0.0 : failureSpacing + reasonHeight);
    const qreal pillHeight = contentHeight + 2 * pillVerticalPadding;
    // The pill hangs from the bottom margin and never rises into the strip under the notch.
    const qreal minTop = m_hasPhysicalNotch ? m_notchSize.height() + 10.0 : 12.0;
    const qreal bottom = bounds.bottom() - bottomMargin;
    // When the widget is too short the pill is squeezed between minTop and the bottom rather than
    // rising, and its height is clamped to 0 at worst.
    const qreal top = std::max(bottom - pillHeight, minTop);
    m_pillRect =
        QRectF(sideMargin, top, std::max(0.0, bounds.width() - 2 * sideMargin), std::max(0.0, bottom - top));

    const qreal inner = m_pillRect.left() + pillHorizontalPadding;
    qreal right = m_pillRect.right() - pillHorizontalPadding;
    // With a reason the top row is centred within its own band; otherwise within the whole pill.
    const qreal centreY = reasonLines.isEmpty() ? m_pillRect.center().y()
                                                : m_pillRect.top() + pillVerticalPadding + topRowHeight / 2.0;
    // Placed from the right edge leftward, deny first, so allow sits left of deny.
    for (CompactStatusButton* button : {m_deny, m_allow}) {
        if (!button)
            continue;
        const QSize hint = button->sizeHint();
        right -= hint.width();
        button->setGeometry(
            QRectF(right, centreY - hint.height() / 2.0, hint.width(), hint.height()).toRect());
        right -= buttonSpacing;
    }
    // Replaces the spacing left after the last button with pillSpacing between text and buttons.
    if (buttonsWidth > 0)
        right += buttonSpacing - pillSpacing;
    const qreal textLeft = inner + iconSize + pillSpacing;
    m_textRect = QRectF(textLeft, centreY - textColumnHeight() / 2.0, std::max(0.0, right - textLeft),
                        textColumnHeight());
    m_iconRect = QRectF(inner, centreY - iconSize / 2.0, iconSize, iconSize);
    m_headlineRect = QRectF(m_textRect.left(), m_textRect.top(), m_textRect.width(),
                            QFontMetricsF(BrimlarkTheme::monoSemibold11()).height());
    m_secondLineRect = QRectF(m_textRect.left(), m_headlineRect.bottom() + lineSpacing, m_textRect.width(),
                              QFontMetricsF(BrimlarkTheme::monoRegular10()).height());
    // The pill may have moved or resized, so the cached chrome is dropped and rebuilt on the next
    // paint.
    m_chrome = QPixmap();
    setLine(m_headline, m_content.headline, BrimlarkTheme::monoSemibold11(), m_content.headlineTail);
    // With a failure the second line is laid out empty, since its reason is drawn from
    // m_reasonLines instead.
    setLine(m_secondLine, m_failure ? QString() : m_content.secondLine.value_or(QString()),
            BrimlarkTheme::monoRegular10(), m_failure ? 0 : m_content.secondLineTail, Qt::ElideMiddle);
    m_reasonLines.clear();
    // The reason box starts failureSpacing below the top row's band.
    m_reasonRect = QRectF(textLeft, centreY + topRowHeight / 2.0 + failureSpacing, reasonWidth, reasonHeight);
    for (const QString& text : std::as_const(reasonLines)) {
        m_reasonLines.emplace_back();
        setLine(m_reasonLines.back(), text, reasonFont, reasonWidth);
    }
}

void CompactHiddenStatusView::resizeEvent(QResizeEvent*) {
    layoutPill();
}

const QPixmap& CompactHiddenStatusView::chrome() {
    // The cache is rebuilt only when the size or the device pixel ratio changed, or after
    // layoutPill or refreshContent dropped it.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_chrome.isNull() && m_chrome.size() == pixels && m_chrome.devicePixelRatio() == ratio)
        return m_chrome;
    m_chrome = QPixmap(pixels);
    m_chrome.setDevicePixelRatio(ratio);
    m_chrome.fill(Qt::transparent);
    // A zero-size widget gives a null pixmap, which is returned without painting.
    if (!m_chrome.isNull()) {
        QPainter painter(&m_chrome);
        paintChrome(painter);
    }
    return m_chrome;
}

void CompactHiddenStatusView::paintChrome(QPainter& painter) const {
    painter.setRenderHints(QPainter::Antialiasing);
    // A radius of half the height makes the ends fully round.
    const qreal radius = m_pillRect.height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(m_pillRect, radius, radius);
    QColor fill = BrimlarkTheme::surface();
    fill.setAlphaF(0.92f);
    painter.fillPath(pill, fill);
    // The outline is inset half a pixel so the one-pixel stroke lands on whole pixels.
    const QRectF edge = m_pillRect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(edge, edge.height() / 2.0, edge.height() / 2.0);
    painter.setPen(QPen(BrimlarkTheme::strokeStrong(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    paintSymbol(painter, m_iconRect, m_content.iconName, m_content.iconColor);
}

void CompactHiddenStatusView::paintEvent(QPaintEvent* event) {
    // A pill squeezed to nothing draws nothing, not even the chrome.
    if (m_pillRect.isEmpty())
        return;
    const QPixmap& picture = chrome();
    const QRectF dirty = event->rect();
    const qreal ratio = picture.devicePixelRatio();
    QPainter painter(this);
    // Only the dirty part of the chrome is copied; the source rectangle is scaled into device
    // pixels.
    painter.drawPixmap(dirty, picture, QRectF(dirty.topLeft() * ratio, dirty.size() * ratio));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // Event, track and calendar texts are drawn as plain text, one cut line each, as laid out
    // when they changed; a repaint of one line leaves the other be.
    if (m_headlineRect.intersects(dirty))
        paintLine(painter, m_headline, m_headlineRect, BrimlarkTheme::textPrimary());
    // The second line is skipped while a failure's reason stands in its place.
    if (m_content.secondLine && !m_failure && m_secondLineRect.intersects(dirty))
        paintLine(painter, m_secondLine, m_secondLineRect, BrimlarkTheme::textTertiary());
    if (m_reasonRect.intersects(dirty)) {
        // Each reason line gets a box of the font's height, spaced lineSpacing apart.
        const qreal step = QFontMetricsF(BrimlarkTheme::monoRegular10()).height() + lineSpacing;
        QRectF area(m_reasonRect.left(), m_reasonRect.top(), m_reasonRect.width(), step - lineSpacing);
        for (const Line& line : m_reasonLines) {
            paintLine(painter, line, area, BrimlarkTheme::danger());
            area.translate(0, step);
        }
    }
}

void CompactHiddenStatusView::paintLine(QPainter& painter, const Line& line, const QRectF& area,
                                        const QColor& color) const {
    // An empty layout, such as the blank second line during a failure, draws nothing.
    if (line.layout->lineCount() == 0)
        return;
    const QTextLine textLine = line.layout->lineAt(0);
    painter.setPen(color);
    // Centred in its box as a line of the font's height is.
    textLine.draw(&painter, QPointF(area.left(), area.top() + (area.height() - textLine.height()) / 2.0));
}
