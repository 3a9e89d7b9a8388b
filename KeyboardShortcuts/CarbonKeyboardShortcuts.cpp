/*
 * Keeps system-wide hot keys for named shortcuts on top of a HotKeys backend and runs the actions
 * of the names whose stored combination went down or up. Handlers and streams add names to ordered
 * vectors and register each name's stored combination. A combination becomes one record in
 * m_records under a fresh id, and it is released only when isNeeded() finds no name with actions
 * that still stores it. mayGrab() gates the grabs: updateEventHandler() releases them while the
 * switch is off, a menu is open or a recorder records, and grabs them again under their old ids
 * afterwards. Keys arrive as backend signals or, while a menu is open, through the raw key
 * monitor, and both paths end in dispatch().
 */
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"

#include "KeyboardShortcuts/EventStream.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "KeyboardShortcuts/MenuTrackingObserver.h"
#include "KeyboardShortcuts/RunLoopLocalEventMonitor.h"
#include "platform/HotKeys.h"

#include <QKeyEvent>

#include <algorithm>
#include <cstdio>

namespace KeyboardShortcuts {

namespace {

// Linear search by name. The handler and stream maps are vectors of pairs, so entries keep the
// order names were first added in. That order decides which names dispatch() runs first and which
// name describe() puts first.
template <typename Map> auto findName(Map& map, const Name& name) {
    return std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == name; });
}

} // namespace

// With a null backend no signal is connected and no describer is set, so only the menu observer
// and the raw key monitor are built; grab() and probe() then answer HotKeys::unavailable.
CarbonKeyboardShortcuts::CarbonKeyboardShortcuts(HotKeys* hotKeys, QObject* parent)
    : QObject(parent), m_hotKeys(hotKeys) {
    if (hotKeys) {
        connect(hotKeys, &HotKeys::pressed, this, &CarbonKeyboardShortcuts::hotKeyPressed);
        connect(hotKeys, &HotKeys::released, this, &CarbonKeyboardShortcuts::hotKeyReleased);
        connect(hotKeys, &HotKeys::refused, this, &CarbonKeyboardShortcuts::hotKeyRefused);
        connect(hotKeys, &HotKeys::assignmentsChanged, this, &CarbonKeyboardShortcuts::assignmentsChanged);
        // The backend can ask for the description of any id, and describe() answers from the
        // records and handler maps as they are at that moment.
        hotKeys->setDescriber([this](quint32 id) { return describe(id); });
    }
    m_menus = std::make_unique<MenuTrackingObserver>();
    connect(m_menus.get(), &MenuTrackingObserver::didBeginTracking, this,
            [this] { menuTrackingChanged(true); });
    connect(m_menus.get(), &MenuTrackingObserver::didEndTracking, this,
            [this] { menuTrackingChanged(false); });
    // The monitor is given only key presses and releases, which is what lets matchRawKey() treat
    // every event as a QKeyEvent.
    m_keyEventMonitor =
        std::make_unique<RunLoopLocalEventMonitor>(QList<QEvent::Type>{QEvent::KeyPress, QEvent::KeyRelease},
                                                   [this](QEvent* event) { return matchRawKey(event); });
}

CarbonKeyboardShortcuts::~CarbonKeyboardShortcuts() = default;

// Reserved combinations are refused before the backend is asked, with the same check probe()
// makes. A successful grab clears any earlier failure for the combination, so failure() reads 0
// again.
int CarbonKeyboardShortcuts::grab(quint32 id, const Shortcut& shortcut) {
    if (!m_hotKeys)
        return HotKeys::unavailable;
    // The desktop would take such a grab (or accept it in its dialog) and never report a press.
    if (m_hotKeys->reservedCombinations().contains({shortcut.carbonKeyCode(), shortcut.carbonModifiers()}))
        return HotKeys::keptByDesktop;
    const int status = m_hotKeys->registerHotKey(id, shortcut.carbonKeyCode(), shortcut.carbonModifiers());
    if (status == HotKeys::noError)
        m_failures.remove(shortcut);
    return status;
}

void CarbonKeyboardShortcuts::reportFailure(const Shortcut& shortcut, int status) {
    // Without a hot-key backend the start-up has already said once that there are no global
    // shortcuts here; a line per shortcut would repeat it and read the keymap only to name keys.
    if (status != HotKeys::unavailable) {
        // The same line goes to stdout, flushed at once, and to the critical log.
        const QByteArray line = QStringLiteral("Error registering hotkey %1: %2")
                                    .arg(shortcut.description())
                                    .arg(status)
                                    .toUtf8();
        std::fprintf(stdout, "%s\n", line.constData());
        std::fflush(stdout);
        qCCritical(log, "%s", line.constData());
    }
    // Recorded even for unavailable, so failure() reports that status for every combination tried
    // without a backend.
    m_failures.insert(shortcut, status);
    emit registrationFailed(shortcut, status);
}

void CarbonKeyboardShortcuts::registerShortcut(const Shortcut& shortcut) {
    if (isRegistered(shortcut))
        return;
    // The id advances before the grab, so a failed attempt still uses one up. If ids 1 and 2 fail
    // and 3 succeeds, one record remains, with id 3, and lastHotKeyId() is 3.
    const quint32 id = ++m_hotKeyId;
    // While the switch is off, a menu is open or a recorder records, the record waits; it is
    // grabbed when all allow.
    const bool grabNow = mayGrab();
    if (grabNow) {
        const int status = grab(id, shortcut);
        if (status != HotKeys::noError) {
            reportFailure(shortcut, status);
            return;
        }
    }
    // A record made while grabs are barred holds grabbed = false and still enters m_registered;
    // updateEventHandler() grabs it under this id once mayGrab() turns true.
    m_records.emplace(id, HotKey{shortcut, grabNow});
    m_registered.insert(shortcut);
}

void CarbonKeyboardShortcuts::unregisterShortcut(const Shortcut& shortcut) {
    release(shortcut);
}

// Releases nothing while any name outside `except` that has handlers or streams still stores the
// combination; otherwise every record of it goes and it leaves m_registered.
void CarbonKeyboardShortcuts::release(const Shortcut& shortcut, const QList<Name>& except) {
    if (isNeeded(shortcut, except))
        return;
    dropRecords(shortcut);
    m_registered.remove(shortcut);
}

void CarbonKeyboardShortcuts::dropRecords(const Shortcut& shortcut) {
    // Erases in place using the iterator erase returns, so all records with this combination go,
    // not only the first.
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->second.shortcut != shortcut) {
            ++it;
            continue;
        }
        // A record released by the switch or a menu has nothing to let go.
        if (it->second.grabbed && m_hotKeys)
            m_hotKeys->unregisterHotKey(it->first);
        it = m_records.erase(it);
    }
}

// Looks through the handlers and the streams of both directions. A name counts only through its
// stored combination at the time of asking, so a name already given a new combination no longer
// holds the old one.
bool CarbonKeyboardShortcuts::isNeeded(const Shortcut& shortcut, const QList<Name>& except) const {
    const auto needs = [&](const Name& name) {
        if (except.contains(name))
            return false;
        const std::optional<Shortcut> stored = getShortcut(name);
        return stored && *stored == shortcut;
    };
    for (const HandlerMap* map : {&m_keyDownHandlers, &m_keyUpHandlers}) {
        for (const auto& entry : *map) {
            if (needs(entry.first))
                return true;
        }
    }
    for (const StreamMap* map : {&m_streamKeyDownHandlers, &m_streamKeyUpHandlers}) {
        for (const auto& entry : *map) {
            if (needs(entry.first))
                return true;
        }
    }
    return false;
}

void CarbonKeyboardShortcuts::registerIfNeeded(const Name& name) {
    const std::optional<Shortcut> stored = getShortcut(name);
    if (stored && !isRegistered(*stored))
        registerShortcut(*stored);
}

// A name met for the first time is appended, keeping insertion order. The action is appended even
// if identical. Registering comes last, so a failed grab still leaves the action in place.
void CarbonKeyboardShortcuts::addHandler(HandlerMap& handlers, const Name& name, Action action) {
    auto entry = findName(handlers, name);
    if (entry == handlers.end())
        entry = handlers.insert(handlers.end(), {name, Actions{}});
    entry->second.append(std::move(action));
    registerIfNeeded(name);
}

void CarbonKeyboardShortcuts::onKeyDown(const Name& name, Action action) {
    addHandler(m_keyDownHandlers, name, std::move(action));
}

void CarbonKeyboardShortcuts::onKeyUp(const Name& name, Action action) {
    addHandler(m_keyUpHandlers, name, std::move(action));
}

void CarbonKeyboardShortcuts::removeHandler(const Name& name) {
    removeHandlers({name});
}

// All the names' handler entries are erased before any release, so names removed together do not
// keep each other's shared combination alive. Stream maps are untouched, so a name that still has
// streams keeps its combination.
void CarbonKeyboardShortcuts::removeHandlers(const QList<Name>& names) {
    QList<Shortcut> stored;
    for (const Name& name : names) {
        for (HandlerMap* map : {&m_keyDownHandlers, &m_keyUpHandlers}) {
            const auto entry = findName(*map, name);
            if (entry != map->end())
                map->erase(entry);
        }
        if (const std::optional<Shortcut> shortcut = getShortcut(name))
            stored.append(*shortcut);
    }
    for (const Shortcut& shortcut : stored)
        release(shortcut);
}

void CarbonKeyboardShortcuts::removeAllHandlers() {
    // Names are collected first because removeHandlers() erases from the maps being read. A name
    // with both key-down and key-up actions appears twice, and its second release finds nothing
    // left to drop.
    QList<Name> names;
    for (const HandlerMap* map : {&m_keyDownHandlers, &m_keyUpHandlers}) {
        for (const auto& entry : *map)
            names.append(entry.first);
    }
    removeHandlers(names);
}

// Passing the whole list as `except` lets listed names that share a combination release it
// together. Their actions stay, so a later enable() or added handler registers the combination
// again.
void CarbonKeyboardShortcuts::disable(const QList<Name>& names) {
    for (const Name& name : names) {
        if (const std::optional<Shortcut> stored = getShortcut(name))
            release(*stored, names);
    }
}

void CarbonKeyboardShortcuts::enable(const QList<Name>& names) {
    for (const Name& name : names)
        registerIfNeeded(name);
}

// The switch must be on and the name's stored combination must be in m_registered. It stays there
// while a menu or a recorder has its grab released.
bool CarbonKeyboardShortcuts::isEnabled(const Name& name) const {
    if (!m_enabled)
        return false;
    const std::optional<Shortcut> stored = getShortcut(name);
    return stored && isRegistered(*stored);
}

void CarbonKeyboardShortcuts::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    updateEventHandler();
}

// Fed by the menu observer's begin and end signals. Like setEnabled(), it acts only when the value
// changes.
void CarbonKeyboardShortcuts::menuTrackingChanged(bool open) {
    if (m_menuOpen == open)
        return;
    m_menuOpen = open;
    updateEventHandler();
}

void CarbonKeyboardShortcuts::setRecorderActive(const void* recorder, bool active) {
    // Compares the recording state before and after, so only the first recorder starting and the
    // last one stopping touch the grabs; inserting the same pointer twice changes nothing.
    const bool wasRecording = isRecorderActive();
    if (active)
        m_recorders.insert(recorder);
    else
        m_recorders.remove(recorder);
    if (wasRecording != isRecorderActive())
        updateEventHandler();
}

// While grabs are barred, every grabbed record is unregistered and marked ungrabbed but kept with
// its id. The monitor is then attached only when the switch is on and no recorder records, which
// leaves the open-menu case. Otherwise the monitor is detached and each ungrabbed record is
// grabbed again.
void CarbonKeyboardShortcuts::updateEventHandler() {
    if (!mayGrab()) {
        for (auto& [id, record] : m_records) {
            if (record.grabbed && m_hotKeys)
                m_hotKeys->unregisterHotKey(id);
            record.grabbed = false;
        }
        // A recorder takes every key itself; the menu's match would take them from it.
        if (m_enabled && m_recorders.isEmpty())
            m_keyEventMonitor->attach();
        else
            m_keyEventMonitor->detach();
        return;
    }
    // Detached because, once the grabs are back, the backend's signals deliver the keys.
    m_keyEventMonitor->detach();
    QList<Shortcut> failed;
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->second.grabbed) {
            ++it;
            continue;
        }
        // Each record is grabbed again under its old id. For example, records 1 and 3 released by
        // a menu come back as 1 and 3, and m_hotKeyId does not move. A record that fails is
        // reported and erased.
        const int status = grab(it->first, it->second.shortcut);
        if (status == HotKeys::noError) {
            it->second.grabbed = true;
            ++it;
            continue;
        }
        failed.append(it->second.shortcut);
        reportFailure(it->second.shortcut, status);
        it = m_records.erase(it);
    }
    // A combination that could not be grabbed again is no longer registered; the next request retries.
    for (const Shortcut& shortcut : failed)
        m_registered.remove(shortcut);
}

// std::map keeps the ids ascending, so the list follows the order of registration.
QList<quint32> CarbonKeyboardShortcuts::hotKeyIds() const {
    QList<quint32> ids;
    for (const auto& entry : m_records)
        ids.append(entry.first);
    return ids;
}

QList<Shortcut> CarbonKeyboardShortcuts::systemReservedShortcuts() const {
    QList<Shortcut> shortcuts;
    if (m_hotKeys) {
        for (const HotKeys::Combination& combination : m_hotKeys->reservedCombinations())
            shortcuts.append(Shortcut(combination.first, combination.second));
    }
    return shortcuts;
}

bool CarbonKeyboardShortcuts::desktopAssignsCombinations() const {
    return m_hotKeys && m_hotKeys->desktopAssigns();
}

// The trigger of the first record that holds the name's stored combination, asked of the backend
// by id. It is empty without a backend or a stored combination.
QString CarbonKeyboardShortcuts::assignedTrigger(const Name& name) const {
    const std::optional<Shortcut> stored = getShortcut(name);
    if (!m_hotKeys || !stored)
        return {};
    for (const auto& [id, record] : m_records) {
        if (record.shortcut == *stored)
            return m_hotKeys->assignedTrigger(id);
    }
    return {};
}

QString CarbonKeyboardShortcuts::problem() const {
    return m_hotKeys ? m_hotKeys->problem() : QString();
}

// Runs when the backend refuses a grab after the fact. The combination leaves m_registered only if
// no other record still holds it, and then the failure is reported as for a refused grab.
void CarbonKeyboardShortcuts::hotKeyRefused(quint32 id, int status) {
    const auto record = m_records.find(id);
    if (record == m_records.end())
        return;
    const Shortcut shortcut = record->second.shortcut;
    m_records.erase(record);
    const bool stillHeld = std::any_of(m_records.begin(), m_records.end(),
                                       [&](const auto& entry) { return entry.second.shortcut == shortcut; });
    // As after a refused grab: the next request for the combination asks again.
    if (!stillHeld)
        m_registered.remove(shortcut);
    reportFailure(shortcut, status);
}

// Collects the distinct names whose stored combination is the record's, handlers before streams.
// For example, if names a and b share a combination and no labeller is set, the description is a's
// raw value with the label "a, b". A record that no name needs yields an empty description.
HotKeys::Description CarbonKeyboardShortcuts::describe(quint32 id) const {
    const auto record = m_records.find(id);
    if (record == m_records.end())
        return {};
    QList<Name> names;
    const auto collect = [&](const Name& name) {
        const std::optional<Shortcut> stored = getShortcut(name);
        if (stored && *stored == record->second.shortcut && !names.contains(name))
            names.append(name);
    };
    for (const HandlerMap* map : {&m_keyDownHandlers, &m_keyUpHandlers}) {
        for (const auto& entry : *map)
            collect(entry.first);
    }
    for (const StreamMap* map : {&m_streamKeyDownHandlers, &m_streamKeyUpHandlers}) {
        for (const auto& entry : *map)
            collect(entry.first);
    }
    if (names.isEmpty())
        return {};
    // Names that share a combination share the desktop's one shortcut: the first names it, the
    // label tells them all.
    QStringList labels;
    for (const Name& name : std::as_const(names))
        labels.append(m_labeller ? m_labeller(name) : name.rawValue());
    return {names.constFirst().rawValue(), labels.join(QStringLiteral(", "))};
}

// Makes the same checks as grab(), but only asks the backend, without registering anything or
// touching the failures.
int CarbonKeyboardShortcuts::probe(const Shortcut& shortcut) const {
    if (!m_hotKeys)
        return HotKeys::unavailable;
    if (m_hotKeys->reservedCombinations().contains({shortcut.carbonKeyCode(), shortcut.carbonModifiers()}))
        return HotKeys::keptByDesktop;
    return m_hotKeys->probe(shortcut.carbonKeyCode(), shortcut.carbonModifiers());
}

// A signal for an unknown id, or for a record that is currently released (switch off, menu open,
// recorder active), is ignored.
void CarbonKeyboardShortcuts::hotKeyPressed(quint32 id) {
    const auto record = m_records.find(id);
    if (record == m_records.end() || !record->second.grabbed)
        return;
    dispatch(EventType::keyDown, record->second.shortcut);
}

void CarbonKeyboardShortcuts::hotKeyReleased(quint32 id) {
    const auto record = m_records.find(id);
    if (record == m_records.end() || !record->second.grabbed)
        return;
    dispatch(EventType::keyUp, record->second.shortcut);
}

// Queued, so the actions run after the matched key event has been handled. The pause is checked
// now and checked again in dispatch().
void CarbonKeyboardShortcuts::post(EventType type, const Shortcut& shortcut) {
    if (m_paused)
        return;
    QMetaObject::invokeMethod(
        this, [this, type, shortcut] { dispatch(type, shortcut); }, Qt::QueuedConnection);
}

void CarbonKeyboardShortcuts::dispatch(EventType type, Shortcut shortcut) {
    // Paused: the key was taken from the desktop all the same, and runs nothing.
    if (m_paused)
        return;
    // Copies: an action may add or remove handlers.
    const HandlerMap handlers = type == EventType::keyDown ? m_keyDownHandlers : m_keyUpHandlers;
    const StreamMap streams = type == EventType::keyDown ? m_streamKeyDownHandlers : m_streamKeyUpHandlers;
    // Each name whose stored combination equals the key runs all its actions in the order they
    // were added; empty actions are skipped.
    for (const auto& [name, actions] : handlers) {
        const std::optional<Shortcut> stored = getShortcut(name);
        if (!stored || *stored != shortcut)
            continue;
        for (const Action& action : actions) {
            if (action)
                action();
        }
    }
    // Stream actions run after the handlers; each forwards to its stream only while that stream
    // still exists.
    for (const auto& [name, actions] : streams) {
        const std::optional<Shortcut> stored = getShortcut(name);
        if (!stored || *stored != shortcut)
            continue;
        for (const auto& entry : actions)
            entry.second();
    }
}

// The cast holds because the monitor is built only for key presses and releases. Every key
// matching a record returns true, auto-repeats included, but only the non-repeated ones are
// posted. An unmatched or unparseable key returns false.
bool CarbonKeyboardShortcuts::matchRawKey(QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<Shortcut> pressed = Shortcut::fromEvent(*key);
    if (!pressed)
        return false;
    const auto record = std::find_if(m_records.begin(), m_records.end(),
                                     [&](const auto& entry) { return entry.second.shortcut == *pressed; });
    if (record == m_records.end())
        return false;
    // A held key repeats inside the program too; only its first press counts.
    if (!key->isAutoRepeat())
        post(event->type() == QEvent::KeyPress ? EventType::keyDown : EventType::keyUp,
             record->second.shortcut);
    return true;
}

std::unique_ptr<EventStream> CarbonKeyboardShortcuts::events(const Name& name) {
    return makeStream(name, std::nullopt);
}

std::unique_ptr<EventStream> CarbonKeyboardShortcuts::events(EventType type, const Name& name) {
    return makeStream(name, type);
}

// The stream is returned at once but joins the maps one turn of the loop later. The QPointer means
// a stream destroyed before then receives nothing. The UUID lets the stream's ended signal remove
// exactly its own entries, also queued.
std::unique_ptr<EventStream> CarbonKeyboardShortcuts::makeStream(const Name& name,
                                                                 std::optional<EventType> only) {
    auto stream = std::make_unique<EventStream>(name, only);
    const QUuid id = QUuid::createUuid();
    const QPointer<EventStream> target(stream.get());
    QMetaObject::invokeMethod(
        this, [this, name, id, target] { addStream(name, id, target); }, Qt::QueuedConnection);
    connect(stream.get(), &EventStream::ended, this, [this, name, id] {
        QMetaObject::invokeMethod(
            this, [this, name, id] { removeStream(name, id); }, Qt::QueuedConnection);
    });
    return stream;
}

void CarbonKeyboardShortcuts::addStream(const Name& name, const QUuid& id,
                                        const QPointer<EventStream>& stream) {
    // Every stream enters both the key-down and the key-up maps, whatever `only` it was built
    // with; the yield reaches the stream only while it exists.
    const auto add = [&](StreamMap& map, EventType type) {
        auto entry = findName(map, name);
        if (entry == map.end())
            entry = map.insert(map.end(), {name, {}});
        entry->second.emplace_back(id, [stream, type] {
            if (stream)
                stream->yield(type);
        });
    };
    add(m_streamKeyDownHandlers, EventType::keyDown);
    add(m_streamKeyUpHandlers, EventType::keyUp);
    registerIfNeeded(name);
}

void CarbonKeyboardShortcuts::removeStream(const Name& name, const QUuid& id) {
    // Removes the stream's entries by id from both maps, then releases the combination if no name
    // with actions still needs it.
    for (StreamMap* map : {&m_streamKeyDownHandlers, &m_streamKeyUpHandlers}) {
        const auto entry = findName(*map, name);
        if (entry == map->end())
            continue;
        auto& actions = entry->second;
        actions.erase(
            std::remove_if(actions.begin(), actions.end(), [&](const auto& a) { return a.first == id; }),
            actions.end());
        // The name leaves with its last stream.
        if (actions.empty())
            map->erase(entry);
    }
    if (const std::optional<Shortcut> stored = getShortcut(name))
        release(*stored);
}

} // namespace KeyboardShortcuts
