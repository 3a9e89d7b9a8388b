/*
 * Records each registration, unregistration and probe in `calls` and answers them from the
 * failures scripted per combination in m_failures. A registration that succeeds puts its
 * combination in m_grabbed under its id. press(), release() and refuse() find the id through
 * m_grabbed, so they act only after a successful registration and stop once the id is unregistered
 * or refused. Triggers are assigned per combination, not per id, so an id reports one only while
 * it holds that combination.
 */
#include "platform/fake/FakeHotKeys.h"

int FakeHotKeys::registerHotKey(quint32 id, int carbonKeyCode, qint64 carbonModifiers) {
    calls.append({Call::Kind::registered, id, carbonKeyCode, carbonModifiers});
    // An unscripted combination answers noError and is grabbed. A scripted failure leaves
    // m_grabbed as it was, so a later press of that combination returns false.
    const int status = m_failures.value({carbonKeyCode, carbonModifiers}, noError);
    if (status == noError)
        m_grabbed.insert(id, {carbonKeyCode, carbonModifiers});
    return status;
}

void FakeHotKeys::unregisterHotKey(quint32 id) {
    // Read before the removal so the recorded call carries the combination; an id never grabbed
    // records 0 and 0.
    const auto combination = m_grabbed.value(id);
    calls.append({Call::Kind::unregistered, id, combination.first, combination.second});
    m_grabbed.remove(id);
}

int FakeHotKeys::probe(int carbonKeyCode, qint64 carbonModifiers) {
    // A probe records id 0 and grabs nothing, so a combination that was only probed cannot be
    // pressed.
    calls.append({Call::Kind::probed, 0, carbonKeyCode, carbonModifiers});
    return m_failures.value({carbonKeyCode, carbonModifiers}, noError);
}

void FakeHotKeys::failWith(int carbonKeyCode, qint64 carbonModifiers, int status) {
    if (status == noError)
        m_failures.remove({carbonKeyCode, carbonModifiers});
    else
        m_failures.insert({carbonKeyCode, carbonModifiers}, status);
}

std::optional<quint32> FakeHotKeys::idOf(int carbonKeyCode, qint64 carbonModifiers) const {
    // registerHotKey() does not stop two ids holding one combination; then whichever the hash
    // visits first answers.
    for (auto it = m_grabbed.cbegin(); it != m_grabbed.cend(); ++it) {
        if (it.value() == qMakePair(carbonKeyCode, carbonModifiers))
            return it.key();
    }
    return std::nullopt;
}

bool FakeHotKeys::press(int carbonKeyCode, qint64 carbonModifiers) {
    const std::optional<quint32> id = idOf(carbonKeyCode, carbonModifiers);
    if (id)
        emit pressed(*id);
    return id.has_value();
}

bool FakeHotKeys::release(int carbonKeyCode, qint64 carbonModifiers) {
    const std::optional<quint32> id = idOf(carbonKeyCode, carbonModifiers);
    if (id)
        emit released(*id);
    return id.has_value();
}

QList<FakeHotKeys::Call> FakeHotKeys::callsOf(Call::Kind kind) const {
    QList<Call> result;
    for (const Call& call : calls) {
        if (call.kind == kind)
            result.append(call);
    }
    return result;
}

QString FakeHotKeys::assignedTrigger(quint32 id) const {
    const auto grabbed = m_grabbed.constFind(id);
    // An id that holds no grab gives empty text, even when its combination was assigned a trigger.
    return grabbed == m_grabbed.constEnd() ? QString() : m_assigned.value(grabbed.value());
}

void FakeHotKeys::assign(int carbonKeyCode, qint64 carbonModifiers, const QString& trigger) {
    m_assigned.insert({carbonKeyCode, carbonModifiers}, trigger);
    emit assignmentsChanged();
}

void FakeHotKeys::setProblem(const QString& problem) {
    m_problem = problem;
    emit assignmentsChanged();
}

bool FakeHotKeys::refuse(int carbonKeyCode, qint64 carbonModifiers, int status) {
    const std::optional<quint32> id = idOf(carbonKeyCode, carbonModifiers);
    if (!id)
        return false;
    // The grab goes before the signal, so a slot that reads grabbed() already sees the combination
    // let go.
    m_grabbed.remove(*id);
    emit refused(*id, status);
    return true;
}
