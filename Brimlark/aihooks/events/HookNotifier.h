#pragma once

#include "Brimlark/aihooks/events/HookEvent.h"
#include "platform/Notifications.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <deque>
#include <optional>

class AppState;
class HookEventStore;

// Posts a notification for each stored event that asks, once per id, unless muted, filtered out
// or not permitted; withdraws it when the event goes or its question is settled. Without notifications
// nothing is posted, but the ids are recorded all the same. An id is kept only while its event is stored, so
// what is kept never outgrows the store.
//
// A flood stays readable: at most maxPerWindow notifications are posted per window; the events
// beyond them are held back and, once the window is over, told in one summary notification ("12
// more requests are asking"), replaced while the flood goes on; they are listed on the hooks page.
// Individual notifications come back after a window without any held back.
class HookNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr int maxPerWindow = 3;
    static constexpr std::chrono::milliseconds window{1000};
    // The summary's identifier; one summary stands for all that were held back.
    static QString summaryIdentifier();

    HookNotifier(const AppState& appState, const HookEventStore& store, Notifications* notifications,
                 QObject* parent = nullptr);

    // The ids for which a notification was started (or withheld for want of permission).
    const QSet<QUuid>& notifiedEventIDs() const { return m_notifiedEventIDs; }

    // Posts the event's notification once per id, unless muted, filtered out or not permitted, or
    // the event is no longer stored when the permission is known.
    void notify(const HookEvent& event);
    // What the notification shows, or nothing when it should not be posted now.
    std::optional<NotificationContent> notificationContent(const HookEvent& event) const;
    // "ai-hook-" followed by the id in upper-case hexadecimal with hyphens.
    static QString notificationIdentifier(const QUuid& id);
    // The summary's text for `count` held-back events: "12 more requests are asking".
    static NotificationContent summaryContent(qsizetype count);
    // Asks for notification permission when the user was never asked.
    void requestNotificationAuthorization();

    // Forgets the id and removes its shown or pending notification.
    void withdraw(const QUuid& id);
    // Removes the shown or pending notification of a question that was settled (the tool moved on
    // without an answer from here). The id stays known, so the settled event is not told of again.
    void withdrawSettled(const QUuid& id);
    // Forgets every id and removes each one's shown or pending notification.
    void withdrawAll();

private:
    using SteadyClock = std::chrono::steady_clock;
    // Whether one more notification fits in the window now; counts it when it does.
    bool admitNow();
    // At the end of a window that held events back: posts or replaces the summary, or takes it
    // away when none of them is stored any more; the flood ends with a window that held none back.
    void summarize();
    void post(const QString& identifier, const NotificationContent& content);
    void removeNotification(const QUuid& id);
    // Drops the ids whose events the store no longer holds.
    void forgetUnstored();

    const AppState& m_appState;
    const HookEventStore& m_store;
    Notifications* m_notifications;
    QSet<QUuid> m_notifiedEventIDs;
    // When the notifications of the current window were posted.
    std::deque<SteadyClock::time_point> m_posted;
    // The events held back since the flood began, and whether the current window held any.
    QSet<QUuid> m_heldBack;
    bool m_heldThisWindow = false;
    bool m_summaryShown = false;
    QTimer m_summaryTimer;
};
