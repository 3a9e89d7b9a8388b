#include "Brimlark/aihooks/events/HookNotifier.h"

#include "Brimlark/aihooks/events/HookDisplayRules.h"
#include "Brimlark/aihooks/events/HookEventStore.h"
#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/Logging.h"

#include <QStringList>

#include <utility>

HookNotifier::HookNotifier(const AppState& appState, const HookEventStore& store,
                           Notifications* notifications, QObject* parent)
    : QObject(parent), m_appState(appState), m_store(store), m_notifications(notifications) {
    connect(&m_store, &HookEventStore::eventsChanged, this, &HookNotifier::forgetUnstored);
    m_summaryTimer.setSingleShot(true);
    m_summaryTimer.setInterval(window);
    connect(&m_summaryTimer, &QTimer::timeout, this, &HookNotifier::summarize);
}

QString HookNotifier::summaryIdentifier() {
    return QStringLiteral("ai-hook-summary");
}

NotificationContent HookNotifier::summaryContent(qsizetype count) {
    NotificationContent content;
    content.sound = false;
    content.title = count == 1 ? QStringLiteral("1 more request is asking")
                               : QStringLiteral("%1 more requests are asking").arg(count);
    content.body = QStringLiteral("they are listed on the ai hooks page.");
    return content;
}

bool HookNotifier::admitNow() {
    const SteadyClock::time_point now = SteadyClock::now();
    while (!m_posted.empty() && now - m_posted.front() >= window)
        m_posted.pop_front();
    // Once a flood has begun, everything goes to the summary until a window passes without it.
    if (!m_heldBack.isEmpty() || int(m_posted.size()) >= maxPerWindow)
        return false;
    m_posted.push_back(now);
    return true;
}

void HookNotifier::summarize() {
    if (!std::exchange(m_heldThisWindow, false)) {
        // A window without a new one held back: the flood is over, and the summary stands as it is.
        m_heldBack.clear();
        m_posted.clear();
        return;
    }
    m_summaryTimer.start();
    // Only those still waiting for an answer: evicted, dismissed and settled ones ask no more.
    qsizetype waiting = 0;
    for (const QUuid& id : std::as_const(m_heldBack)) {
        const HookEvent* stored = m_store.find(id);
        if (m_notifiedEventIDs.contains(id) && stored && stored->status == HookEvent::Status::asking)
            ++waiting;
    }
    if (waiting > 0 && m_notifications && !m_appState.notificationsMuted()) {
        m_summaryShown = true;
        m_notifications->authorizationStatus(this, [this, waiting](NotificationAuthorization status) {
            // Cleared meanwhile: nothing is left to sum up.
            if (m_summaryShown && (status == NotificationAuthorization::authorized ||
                                   status == NotificationAuthorization::provisional))
                post(summaryIdentifier(), summaryContent(waiting));
        });
    } else if (m_summaryShown) {
        m_summaryShown = false;
        if (m_notifications) {
            m_notifications->removeDelivered({summaryIdentifier()});
            m_notifications->removePending({summaryIdentifier()});
        }
    }
}

void HookNotifier::post(const QString& identifier, const NotificationContent& content) {
    if (!m_notifications)
        return;
    m_notifications->add(identifier, content, std::nullopt, nullptr, [](const QString& error) {
        if (!error.isEmpty())
            qCCritical(lcHooks, "hook notification failed: %s", qUtf8Printable(error));
    });
}

void HookNotifier::forgetUnstored() {
    if (m_notifiedEventIDs.isEmpty())
        return;
    QSet<QUuid> stored;
    stored.reserve(m_store.events().size());
    for (const HookEvent& event : m_store.events())
        stored.insert(event.id);
    m_notifiedEventIDs.removeIf([&](const QUuid& id) { return !stored.contains(id); });
}

QString HookNotifier::notificationIdentifier(const QUuid& id) {
    return QStringLiteral("ai-hook-") + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<NotificationContent> HookNotifier::notificationContent(const HookEvent& event) const {
    if (m_appState.notificationsMuted() || !HookDisplayRules::of(m_appState).shouldNotify(event))
        return std::nullopt;
    const bool codex = event.source == HookEvent::Source::codex;
    NotificationContent content;
    content.sound = true;
    content.subtitle = codex ? QStringLiteral("codex") : QStringLiteral("claude");
    content.title = codex ? QStringLiteral("codex is asking") : QStringLiteral("claude is asking");
    content.body = QStringLiteral("Brimlark has an update for you.");
    for (const std::optional<QString>* text : {&event.title, &event.detail, &event.eventName}) {
        if (*text && !(*text)->isEmpty()) {
            content.body = **text;
            break;
        }
    }
    // Two requests of one tool differ by what they would run: it goes on a line of its own, long
    // enough that commands which begin alike still read apart.
    if (const std::optional<QString> input = HookInputPreview::of(event, HookInputPreview::maxWrappedLength))
        content.body += QLatin1Char('\n') + *input;
    // What its buttons would run, as the pill and the row say it.
    for (const auto& [action, kind] : {std::pair{&event.approveAction, HookEvent::Action::Kind::approve},
                                       std::pair{&event.denyAction, HookEvent::Action::Kind::deny}})
        if (*action)
            if (const std::optional<QString> said =
                    (*action)->consequence(kind, HookInputPreview::maxWrappedLength))
                content.body += QLatin1Char('\n') + *said;
    return content;
}

void HookNotifier::notify(const HookEvent& event) {
    if (m_appState.notificationsMuted() || !HookDisplayRules::of(m_appState).shouldNotify(event))
        return;
    // An event already gone again (a batch larger than the store) is not told of, nor kept.
    if (m_notifiedEventIDs.contains(event.id) || !m_store.contains(event.id))
        return;
    m_notifiedEventIDs.insert(event.id);
    if (!m_notifications)
        return;
    if (!admitNow()) {
        m_heldBack.insert(event.id);
        m_heldThisWindow = true;
        if (!m_summaryTimer.isActive())
            m_summaryTimer.start();
        return;
    }
    m_notifications->authorizationStatus(this, [this, event](NotificationAuthorization status) {
        if (status != NotificationAuthorization::authorized &&
            status != NotificationAuthorization::provisional)
            return;
        // The answer may come after the event was dismissed, evicted, cleared or settled: what is
        // posted is the event as it is stored now.
        const HookEvent* stored = m_store.find(event.id);
        if (!stored || !m_notifiedEventIDs.contains(event.id))
            return;
        const std::optional<NotificationContent> content = notificationContent(*stored);
        if (!content)
            return;
        post(notificationIdentifier(event.id), *content);
    });
}

void HookNotifier::requestNotificationAuthorization() {
    if (!m_notifications)
        return;
    m_notifications->authorizationStatus(this, [this](NotificationAuthorization status) {
        if (!m_notifications || status != NotificationAuthorization::notDetermined)
            return;
        m_notifications->requestAuthorization(nullptr, [](bool, const QString&) {});
    });
}

void HookNotifier::withdraw(const QUuid& id) {
    m_notifiedEventIDs.remove(id);
    removeNotification(id);
}

void HookNotifier::withdrawAll() {
    const QSet<QUuid> notified = std::exchange(m_notifiedEventIDs, {});
    for (const QUuid& id : notified)
        removeNotification(id);
    m_heldBack.clear();
    m_heldThisWindow = false;
    m_summaryTimer.stop();
    if (std::exchange(m_summaryShown, false) && m_notifications) {
        m_notifications->removeDelivered({summaryIdentifier()});
        m_notifications->removePending({summaryIdentifier()});
    }
}

void HookNotifier::withdrawSettled(const QUuid& id) {
    // Only a question told of has anything to take back.
    if (m_notifiedEventIDs.contains(id))
        removeNotification(id);
}

void HookNotifier::removeNotification(const QUuid& id) {
    if (m_notifications) {
        const QStringList identifiers{notificationIdentifier(id)};
        m_notifications->removeDelivered(identifiers);
        m_notifications->removePending(identifiers);
    }
}
