/*
 * Shows the AI hook events the service's preset lets through, or a setup page when there are none.
 * Each service signal leads to refresh(), which takes a snapshot of what the page would show
 * (Shown). If nothing visible changed, it stops there. Otherwise it either patches the rows of a
 * list that stays a list (updateList) or replaces the whole content widget (rebuild). Two problem
 * lines for the port and the inbox sit below that content. Relative times are redrawn by a timer
 * that runs only while the page is visible. Rows that join a showing list fade in, and m_fading
 * holds them so that a new change can end the earlier fades.
 */
#include "Brimlark/aihooks/views/AIHooksView.h"

#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/views/AIHooksDot.h"
#include "Brimlark/aihooks/views/AIHooksEventList.h"
#include "Brimlark/aihooks/views/AIHooksEventRow.h"
#include "Brimlark/aihooks/views/AIHooksPillButton.h"
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/RelativeTimeRefresh.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

AIHooksView::AIHooksView(AIHooksService& service, std::function<void()> onOpenSettings, QWidget* parent)
    : QWidget(parent), m_service(&service), m_onOpenSettings(std::move(onOpenSettings)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(0);
    // All five signals go through refresh(), so a signal that changes nothing visible costs only
    // one shownNow() and one comparison.
    connect(&service, &AIHooksService::eventsChanged, this, &AIHooksView::refresh);
    connect(&service, &AIHooksService::displayFilterChanged, this, &AIHooksView::refresh);
    connect(&service, &AIHooksService::isListeningChanged, this, &AIHooksView::refresh);
    connect(&service, &AIHooksService::hookInstallationStatusChanged, this, &AIHooksView::refresh);
    connect(&service, &AIHooksService::hookAccessStatusChanged, this, &AIHooksView::refresh);
    // Only the header's line follows the bell: the list and a press on it stay as they are.
    connect(&service.appState(), &AppState::notificationsMutedChanged, this, [this](bool muted) {
        // m_muted is replaced on each rebuild and is null before the first one, so the check
        // guards the earliest signals.
        if (m_muted)
            m_muted->setVisible(muted);
    });
    // Above everything: while another user's program holds the port, nothing of the tools arrives.
    m_portLine = plainLabel(QString(), BrimlarkTheme::monoMedium10(), BrimlarkTheme::danger(), this);
    // The object name lets the line be found by name, like the inbox line and the muted label.
    m_portLine->setObjectName(QStringLiteral("portLine"));
    m_portLine->setWordWrap(true);
    m_portLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_portLine);
    connect(&service, &AIHooksService::portProblemChanged, this, &AIHooksView::showPortProblem);
    // The signal reports only later changes, so the current problem is shown now; an empty one
    // hides the line.
    showPortProblem(service.portProblem());
    m_inboxLine = plainLabel(QString(), BrimlarkTheme::monoMedium10(), BrimlarkTheme::warning(), this);
    m_inboxLine->setObjectName(QStringLiteral("inboxLine"));
    m_inboxLine->setWordWrap(true);
    m_inboxLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_inboxLine);
    connect(&service, &AIHooksService::inboxProblemChanged, this, &AIHooksView::showInboxProblem);
    showInboxProblem(service.inboxProblem());
    // Uses the same source as currentTime(): the service's clock if it has one, else the system
    // clock.
    Clock* clock = service.clock() ? service.clock() : Clock::system();
    m_timeRefresh = new RelativeTimeRefresh(
        *clock, [this] { refreshTimes(); }, this);
    // m_shown is still empty here, so this first refresh always rebuilds.
    refresh();
}

// An empty problem clears and hides the line. Any other text is followed by the fixed explanation.
void AIHooksView::showPortProblem(const QString& problem) {
    m_portLine->setText(problem.isEmpty()
                            ? QString()
                            : problem + QStringLiteral(": the hooks cannot reach brimlark, and the "
                                                       "bridge sends them nothing. trying again."));
    m_portLine->setVisible(!problem.isEmpty());
}

void AIHooksView::showInboxProblem(const QString& problem) {
    m_inboxLine->setText(
        problem.isEmpty() ? QString() : QStringLiteral("the hooks inbox could not be read: %1").arg(problem));
    m_inboxLine->setVisible(!problem.isEmpty());
}

// Reads the label's own text, so it is empty whenever no inbox problem is shown.
QString AIHooksView::inboxLine() const {
    return m_inboxLine->text();
}

QDateTime AIHooksView::currentTime() const {
    // m_service is a QPointer, so once the service is gone this falls back to the current UTC
    // time.
    return m_service && m_service->clock() ? m_service->clock()->now() : QDateTime::currentDateTimeUtc();
}

void AIHooksView::refreshTimes() {
    // Only the time labels: a text that changed is set again and repaints its own label; the rows
    // are neither rebuilt nor measured anew.
    if (m_scroll) {
        if (auto* rows = qobject_cast<AIHooksEventList*>(m_scroll->widget())) {
            const QDateTime current = currentTime();
            for (int i = 0; i < rows->count(); ++i)
                if (auto* row = qobject_cast<AIHooksEventRow*>(rows->rowAt(i)))
                    row->showTime(current);
        }
    }
}

QColor AIHooksView::statusColor(HookEvent::Status status) {
    switch (status) {
    case HookEvent::Status::idle:
        return BrimlarkTheme::textTertiary();
    case HookEvent::Status::asking:
        return BrimlarkTheme::accent();
    case HookEvent::Status::working:
    case HookEvent::Status::finished:
        // Working and finished share one colour. The return after the switch covers any value
        // outside the listed enumerators.
        return BrimlarkTheme::warning();
    case HookEvent::Status::error:
        return BrimlarkTheme::danger();
    }
    return BrimlarkTheme::textTertiary();
}

QString AIHooksView::sourceLabel(HookEvent::Source source) {
    switch (source) {
    case HookEvent::Source::claude:
        return QStringLiteral("claude");
    case HookEvent::Source::codex:
        return QStringLiteral("codex");
    case HookEvent::Source::other:
        break;
    }
    return QStringLiteral("other");
}

QString AIHooksView::setupStepTitle(SetupStep step) {
    switch (step) {
    case SetupStep::grantCodexAccess:
        return QStringLiteral("grant codex access");
    case SetupStep::connectCodex:
        return QStringLiteral("connect codex");
    case SetupStep::grantClaudeAccess:
        return QStringLiteral("grant claude access");
    case SetupStep::connectClaude:
        break;
    }
    return QStringLiteral("connect claude");
}

QString AIHooksView::headerTitle() const {
    const auto installed = m_service->hookInstallationStatus();
    // The order decides the title. Any listed event wins. Exactly one connected tool names that
    // tool. Both or neither fall through to the listener state; for example, with both connected,
    // no events and a running listener, the title is "ai hooks ready".
    if (!m_service->presetFilteredEvents().isEmpty())
        return QStringLiteral("ai hooks");
    if (installed.codexInstalled && !installed.claudeInstalled)
        return QStringLiteral("codex connected");
    if (installed.claudeInstalled && !installed.codexInstalled)
        return QStringLiteral("claude connected");
    if (m_service->isListening())
        return QStringLiteral("ai hooks ready");
    return QStringLiteral("ai hooks offline");
}

QString AIHooksView::headerSubtitle() const {
    return subtitleFor(m_service->presetFilteredEvents().size());
}

QString AIHooksView::subtitleFor(qsizetype count) const {
    // A count of 1 gives "1 event" and 3 gives "3 events". Zero or less gives text that depends
    // only on whether the listener runs.
    if (count > 0)
        return QString::number(count) + QStringLiteral(" event") +
               (count == 1 ? QString() : QStringLiteral("s"));
    return m_service->isListening() ? QStringLiteral("waiting for something important")
                                    : QStringLiteral("listener offline");
}

QString AIHooksView::emptyTitle() const {
    const auto installed = m_service->hookInstallationStatus();
    return installed.codexInstalled || installed.claudeInstalled
               ? QStringLiteral("waiting for the first event")
               : QStringLiteral("connect a coding tool");
}

std::optional<AIHooksView::SetupStep> AIHooksView::nextSetupStep() const {
    const auto installed = m_service->hookInstallationStatus();
    const auto access = m_service->hookAccessStatus();
    // The steps follow a fixed order: codex before claude, and grant before connect. For example,
    // with codex granted and connected but claude not granted, the step is grantClaudeAccess. Once
    // all four are done, there is no step.
    if (!access.codexGranted)
        return SetupStep::grantCodexAccess;
    if (!installed.codexInstalled)
        return SetupStep::connectCodex;
    if (!access.claudeGranted)
        return SetupStep::grantClaudeAccess;
    if (!installed.claudeInstalled)
        return SetupStep::connectClaude;
    return std::nullopt;
}

void AIHooksView::start() {
    // Runs on every showEvent and from restart(), and does nothing once the service is gone.
    if (!m_service)
        return;
    m_service->refreshStatus();
    m_service->startListener();
    m_service->startWatchingInbox();
    // Asked on the next turn, as the page's own start has nothing to wait for.
    QPointer<AIHooksService> service = m_service;
    // The service is the timer's context, so the call is dropped if the service is destroyed
    // first. The QPointer check also guards the call itself.
    QTimer::singleShot(0, m_service, [service] {
        if (service)
            service->requestNotificationAuthorization();
    });
}

void AIHooksView::restart() {
    if (!m_service)
        return;
    // Stops the listener first, so the start below begins a new one.
    m_service->stopListener();
    start();
}

void AIHooksView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
    // Relative times tick only while the page is visible; hideEvent stops the timer.
    m_timeRefresh->start();
}

void AIHooksView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timeRefresh->stop();
}

void AIHooksView::runSetupStep(SetupStep step) {
    if (!m_service)
        return;
    switch (step) {
    case SetupStep::grantCodexAccess:
        m_service->grantAccess(AIHookTool::codex);
        break;
    case SetupStep::connectCodex:
        // Going by the cases here, the first flag is claude's and the second is codex's; each step
        // connects one tool only.
        m_service->installHooks(false, true);
        break;
    case SetupStep::grantClaudeAccess:
        m_service->grantAccess(AIHookTool::claude);
        break;
    case SetupStep::connectClaude:
        m_service->installHooks(true, false);
        break;
    }
}

bool AIHooksView::Shown::operator==(const Shown& other) const {
    // Also needs equal lengths, because std::equal is given both ranges; events are compared row
    // by row through showsSame.
    return listening == other.listening && claudeInstalled == other.claudeInstalled &&
           codexInstalled == other.codexInstalled && claudeGranted == other.claudeGranted &&
           codexGranted == other.codexGranted &&
           std::equal(events.begin(), events.end(), other.events.begin(), other.events.end(),
                      &AIHooksEventRow::showsSame);
}

AIHooksView::Shown AIHooksView::shownNow() const {
    Shown shown;
    shown.events = m_service->presetFilteredEvents();
    shown.listening = m_service->isListening();
    // A listed event makes the header "ai hooks" and takes the setup step's place.
    if (shown.events.isEmpty()) {
        const auto installed = m_service->hookInstallationStatus();
        const auto access = m_service->hookAccessStatus();
        shown.claudeInstalled = installed.claudeInstalled;
        shown.codexInstalled = installed.codexInstalled;
        shown.claudeGranted = access.claudeGranted;
        shown.codexGranted = access.codexGranted;
    }
    return shown;
}

void AIHooksView::refresh() {
    if (!m_service)
        return;
    Shown shown = shownNow();
    // Nothing on screen would differ, so the page keeps its widgets, including any press or hover
    // in progress.
    if (m_shown && *m_shown == shown)
        return;
    // A list that stays a list, under the same header, changes only the rows that changed.
    const bool inPlace = m_shown && m_scroll && m_subtitle && !m_shown->events.isEmpty() &&
                         !shown.events.isEmpty() && m_shown->listening == shown.listening;
    m_shown = std::move(shown);
    if (inPlace)
        updateList();
    else
        rebuild();
}

void AIHooksView::updateList() {
    auto* rows = qobject_cast<AIHooksEventList*>(m_scroll->widget());
    // The scroll area can hold no event list only if something replaced its widget; a full rebuild
    // restores it.
    if (!rows) {
        rebuild();
        return;
    }
    const QList<HookEvent>& events = m_shown->events;
    // Maps ids to pointers into m_shown->events, which stays unchanged for the rest of this call.
    QHash<QUuid, const HookEvent*> listed;
    listed.reserve(events.size());
    for (const HookEvent& event : events)
        listed.insert(event.id, &event);

    // Rows whose event left the list or would look different now go; the others stay as they
    // are, a press or hover on them included. A row that goes and has no buttons may show a new
    // event instead: building rows is most of what a new event costs the page.
    QHash<QUuid, AIHooksEventRow*> kept;
    QList<AIHooksEventRow*> spare;
    // Walks from the bottom, so removing a row does not shift the indices still to visit.
    for (int i = rows->count() - 1; i >= 0; --i) {
        auto* row = qobject_cast<AIHooksEventRow*>(rows->rowAt(i));
        if (!row)
            continue;
        const HookEvent* event = listed.value(row->event().id);
        // The kept check lets one row per id survive; a second row with the same id is removed.
        if (event && AIHooksEventRow::showsSame(row->event(), *event) && !kept.contains(event->id)) {
            kept.insert(event->id, row);
            continue;
        }
        rows->removeRow(row);
        // Only rows without actions are reused, so a row that may hold a pressed button is never
        // given new content.
        if (!row->event().hasActions()) {
            spare.append(row);
            continue;
        }
        // It may hold the button whose press led here, so it goes on the next turn.
        row->hide();
        row->deleteLater();
    }

    const QDateTime now = currentTime();
    // Rows still fading in from an earlier change are shown whole now: in a burst, only the rows
    // of its latest change fade, so that the list never paints many rows through an effect.
    finishFades();
    // Holds the indices of rows inserted or moved, which need their stacking order fixed below.
    QList<int> placed;
    for (int i = 0; i < events.size(); ++i) {
        const HookEvent& event = events.at(i);
        AIHooksEventRow* row = kept.value(event.id);
        if (!row) {
            // The first spare row whose showInstead accepts the event takes it. Otherwise a new
            // row is built. Either way the row fades in.
            const auto reused = std::find_if(spare.begin(), spare.end(), [&](AIHooksEventRow* candidate) {
                return candidate->showInstead(event, now);
            });
            if (reused != spare.end()) {
                row = *reused;
                spare.erase(reused);
            } else {
                row = new AIHooksEventRow(*m_service, event, now, rows);
            }
            rows->insertRow(i, row);
            fadeIn(row);
            row->show();
            placed.append(i);
        } else if (rows->indexOf(row) != i) {
            rows->removeRow(row);
            rows->insertRow(i, row);
            placed.append(i);
        }
    }
    // Spare rows that took no event are deleted like the other removed rows.
    for (AIHooksEventRow* row : std::as_const(spare)) {
        row->hide();
        row->deleteLater();
    }
    // Children stay in the order the rows show, as a rebuilt list has them: each row placed goes
    // just before the row under it, from the bottom up.
    for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
        // For example, with placed = [0, 2], row 2 goes under row 3 first and then row 0 under row
        // 1. The last row, with nothing below it, is raised instead.
        QWidget* row = rows->rowAt(*it);
        QWidget* below = *it + 1 < rows->count() ? rows->rowAt(*it + 1) : nullptr;
        if (below)
            row->stackUnder(below);
        else
            row->raise();
    }
    // Records what is showing, so a later buildEventList can tell which rows are new.
    m_listedIds.clear();
    for (const HookEvent& event : events)
        m_listedIds.append(event.id);
    // The listed events are the ones the preset lets through: counted here, not filtered again.
    m_subtitle->setText(subtitleFor(events.size()));
}

void AIHooksView::rebuild() {
    // Read before the old content, which owns the scroll area, is scheduled for deletion.
    const int scrolledTo = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // The old content may hold the button whose press led here, so it goes on the next turn.
    if (m_content) {
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    // A copy, since m_shown can be replaced by a refresh while the new widgets are built.
    const QList<HookEvent> events = m_shown->events;
    // With an empty record, the next list that appears comes in without fades (see
    // buildEventList).
    if (events.isEmpty())
        m_listedIds.clear();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader(m_content, !events.isEmpty()));
    if (events.isEmpty()) {
        // A null m_scroll marks the empty page for refresh() and refreshTimes().
        m_scroll = nullptr;
        column->addWidget(buildEmptyState(m_content), 1);
    } else {
        m_scroll = buildEventList(m_content, events);
        column->addWidget(m_scroll, 1);
    }
    // Above the inbox line.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_content);
    // Applies only when the old list was scrolled and a new list exists. Showing and laying out
    // first sets the scroll bar's range; before that, setValue would clamp to zero.
    if (scrolledTo > 0 && m_scroll) {
        // The new list takes the old one's scroll position; its range is known once it is laid out.
        m_content->show();
        layout()->activate();
        m_scroll->verticalScrollBar()->setValue(scrolledTo);
    }
}

QWidget* AIHooksView::buildHeader(QWidget* parent, bool hasEvents) {
    // Each call replaces m_subtitle and m_muted. The old labels go with the old content.
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(12);

    auto* status = new QHBoxLayout();
    status->setSpacing(8);
    // The dot is the accent colour while listening and the danger colour while offline.
    status->addWidget(new AIHooksDot(
        m_service->isListening() ? BrimlarkTheme::accent() : BrimlarkTheme::danger(), 7, header));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(
        plainLabel(headerTitle(), BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), header));
    m_subtitle =
        plainLabel(headerSubtitle(), BrimlarkTheme::monoRegular10(), BrimlarkTheme::textTertiary(), header);
    titles->addWidget(m_subtitle);
    status->addLayout(titles);
    row->addLayout(status);
    row->addStretch(1);

    // An asking tool reaches no notification while the bell mutes them: the page says so.
    m_muted = plainLabel(QStringLiteral("Brimlark's notifications are muted"), BrimlarkTheme::monoRegular10(),
                         BrimlarkTheme::warning(), header);
    m_muted->setObjectName(QStringLiteral("notificationsMuted"));
    m_muted->setVisible(m_service->appState().notificationsMuted());
    row->addWidget(m_muted, 0, Qt::AlignVCenter);

    // The clear button appears only above a list. Its captured QPointer makes a press after the
    // service is gone do nothing.
    if (hasEvents) {
        auto* clear = new AIHooksPillButton(QStringLiteral("clear"), true, false,
                                            BrimlarkTheme::textTertiary(), header);
        QPointer<AIHooksService> service = m_service;
        connect(clear, &QAbstractButton::clicked, this, [service] {
            if (service)
                service->clear();
        });
        row->addWidget(clear);
    }
    return header;
}

QWidget* AIHooksView::buildEmptyState(QWidget* parent) {
    auto* area = new QWidget(parent);
    // Stretches on both sides and above and below centre the title and buttons in the area.
    auto* outer = new QHBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(
        plainLabel(emptyTitle(), BrimlarkTheme::monoBold20(), BrimlarkTheme::textPrimary(), area));

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    if (const std::optional<SetupStep> step = nextSetupStep()) {
        // Codex steps take the accent colour and claude steps the warning colour.
        const bool codex = *step == SetupStep::grantCodexAccess || *step == SetupStep::connectCodex;
        auto* button =
            new AIHooksPillButton(setupStepTitle(*step), false, true,
                                  codex ? BrimlarkTheme::accent() : BrimlarkTheme::warning(), area);
        const SetupStep chosen = *step;
        connect(button, &QAbstractButton::clicked, this, [this, chosen] { runSetupStep(chosen); });
        buttons->addWidget(button);
    }
    // Restart is offered only while the listener is not running.
    if (!m_service->isListening()) {
        auto* restartButton = new AIHooksPillButton(QStringLiteral("restart listener"), false, false,
                                                    BrimlarkTheme::warning(), area);
        connect(restartButton, &QAbstractButton::clicked, this, &AIHooksView::restart);
        buttons->addWidget(restartButton);
    }
    auto* settings = new AIHooksPillButton(QStringLiteral("open settings"), false, false,
                                           BrimlarkTheme::textSecondary(), area);
    // The callback may be empty, in which case a press does nothing.
    connect(settings, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenSettings)
            m_onOpenSettings();
    });
    buttons->addWidget(settings);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    outer->addLayout(column);
    outer->addStretch(1);
    return area;
}

QScrollArea* AIHooksView::buildEventList(QWidget* parent, const QList<HookEvent>& events) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    // Has no parent until setWidget hands it to the scroll area below.
    auto* list = new AIHooksEventList();
    const QDateTime now = currentTime();
    // A list that was already showing animates its changes: the rows that join it fade in. A list
    // that appears in place of the empty page comes at once.
    const QList<QUuid> previous = std::exchange(m_listedIds, {});
    // m_listedIds has been emptied just above, and it is refilled as rows are added, in list
    // order.
    finishFades();
    for (const HookEvent& event : events) {
        auto* row = new AIHooksEventRow(*m_service, event, now, list);
        list->insertRow(list->count(), row);
        // A row fades only if a list was showing before and its id was not in it.
        if (!previous.isEmpty() && !previous.contains(event.id))
            fadeIn(row);
        m_listedIds.append(event.id);
    }
    scroll->setWidget(list);
    // The panel shows through; setWidget() turned the fill on.
    list->setAutoFillBackground(false);
    return scroll;
}

void AIHooksView::finishFades() {
    // Rows already destroyed are skipped. Removing the effect lets Qt delete it, and the
    // animation, which is its child, goes with it.
    for (const QPointer<QWidget>& row : std::as_const(m_fading))
        if (row)
            row->setGraphicsEffect(nullptr);
    m_fading.clear();
}

void AIHooksView::fadeIn(QWidget* row) {
    m_fading.append(row);
    // The effect starts fully transparent, so the row does not flash before the animation begins.
    auto* effect = new QGraphicsOpacityEffect(row);
    effect->setOpacity(0.0);
    row->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    const BrimlarkAnimation& spring = BrimlarkTheme::pageSpring();
    animation->setDuration(spring.durationMs());
    animation->setEasingCurve(spring.easingCurve());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Once in, the row paints directly again instead of through the effect.
    connect(animation, &QPropertyAnimation::finished, row, [row] { row->setGraphicsEffect(nullptr); });
    // The row is the context of the finished connection, so the call is dropped if the row is
    // destroyed before the fade ends.
    animation->start();
}
