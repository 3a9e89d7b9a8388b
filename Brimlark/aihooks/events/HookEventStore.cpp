/*
 * Keeps the latest hook events and applies the settle rule as each one arrives. insert does all
 * the work without signalling. The two ingest overloads wrap it and emit eventsChanged once per
 * call. dismiss and clear emit only when something was removed.
 */
#include "Brimlark/aihooks/events/HookEventStore.h"

#include "Brimlark/aihooks/events/HookSettleRule.h"

#include <algorithm>

HookEventStore::HookEventStore(QObject* parent) : QObject(parent) {}

const HookEvent* HookEventStore::find(const QUuid& id) const {
    const auto it =
        std::find_if(m_events.cbegin(), m_events.cend(), [&](const HookEvent& e) { return e.id == id; });
    return it == m_events.cend() ? nullptr : &*it;
}

bool HookEventStore::insert(const HookEvent& incoming, QList<QUuid>* settled) {
    HookEvent event = incoming;
    // The status changes before the settle step, so canSettle and settles see a reminder as
    // working, not asking.
    if (std::any_of(m_events.cbegin(), m_events.cend(),
                    [&](const HookEvent& stored) { return HookSettleRule::reminds(event, stored); }))
        event.status = HookEvent::Status::working;
    if (HookSettleRule::canSettle(event)) {
        for (HookEvent& stored : m_events) {
            if (!HookSettleRule::settles(event, stored))
                continue;
            HookSettleRule::settle(stored);
            if (settled)
                settled->append(stored.id);
        }
    }
    // An older copy with the same id is dropped even if the loop above has just settled it. The
    // count it returns decides whether the event is new.
    const qsizetype removed = m_events.removeIf([&](const HookEvent& e) { return e.id == event.id; });
    m_events.prepend(event);
    // The list is newest first, so cutting the tail drops the oldest. The 51st event goes when
    // maxEvents is 50.
    if (m_events.size() > maxEvents)
        m_events.resize(maxEvents);
    return removed == 0;
}

bool HookEventStore::ingest(const HookEvent& event, QList<QUuid>* settled) {
    const bool isNew = insert(event, settled);
    emit eventsChanged();
    return isNew;
}

QList<HookEvent> HookEventStore::ingest(const QList<HookEvent>& events, QList<QList<QUuid>>* settled) {
    QList<HookEvent> fresh;
    if (events.isEmpty())
        return fresh;
    for (const HookEvent& event : events) {
        QList<QUuid> settledByEvent;
        // As stored: a reminder of a question is stored as working.
        if (insert(event, &settledByEvent))
            fresh.append(m_events.first());
        if (settled)
            settled->append(std::move(settledByEvent));
    }
    emit eventsChanged();
    return fresh;
}

void HookEventStore::dismiss(const QUuid& id) {
    if (m_events.removeIf([&](const HookEvent& event) { return event.id == id; }) > 0)
        emit eventsChanged();
}

void HookEventStore::clear() {
    if (m_events.isEmpty())
        return;
    m_events.clear();
    emit eventsChanged();
}
