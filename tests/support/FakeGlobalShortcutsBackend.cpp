/*
 * Stands in for the desktop's GlobalShortcuts portal backend on the D-Bus session bus, so code
 * under test can talk to scripted answers. start() opens a private bus connection on its own
 * thread, registers one virtual object for the portal path and every path under it, and claims
 * busName(); handleMessage() then answers property reads, CreateSession, BindShortcuts,
 * ListShortcuts and session Close. Sessions, the shortcuts stored per app id, the scripted dialog
 * answer and the call logs share one mutex, because tests call the setters and accessors from
 * their own thread while bus calls arrive on the backend thread. press() and release() emit
 * Activated or Deactivated to each session that bound an id; the destructor unregisters and stops
 * the thread.
 */
#include "tests/support/FakeGlobalShortcutsBackend.h"

#include "platform/linux/dbus/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QMutexLocker>
#include <QUuid>

namespace {
// Sessions live under this path as sub-paths.
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString implInterface = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.impl.portal.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Accepts a path sent either as an object path or as a string.
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The portal's notation ("LOGO+ALT+n") in GNOME's words ("Press <Alt><Super>n").
QString gnomeWords(const QString& trigger) {
    // Tracing "LOGO+ALT+n": the key is "n" and the parts give "<Super><Alt>", so the result is
    // "Press <Super><Alt>n"; parts keep the portal's order and unknown parts are dropped.
    QStringList parts = trigger.split(QLatin1Char('+'));
    const QString key = parts.takeLast();
    QString accelerator;
    for (const QString& part : std::as_const(parts)) {
        if (part == QLatin1String("LOGO"))
            accelerator += QStringLiteral("<Super>");
        else if (part == QLatin1String("CTRL"))
            accelerator += QStringLiteral("<Control>");
        else if (part == QLatin1String("ALT"))
            accelerator += QStringLiteral("<Alt>");
        else if (part == QLatin1String("SHIFT"))
            accelerator += QStringLiteral("<Shift>");
    }
    return QStringLiteral("Press ") + accelerator + key;
}
} // namespace

std::unique_ptr<FakeGlobalShortcutsBackend> FakeGlobalShortcutsBackend::start() {
    PortalShortcut::registerMetaTypes();
    std::unique_ptr<FakeGlobalShortcutsBackend> backend(new FakeGlobalShortcutsBackend());
    // A unique connection name keeps this backend's connection apart from any other connection in
    // the process.
    backend->m_connectionName =
        QStringLiteral("fake-shortcuts-") + QUuid::createUuid().toString(QUuid::Id128);
    backend->m_thread = std::make_unique<QThread>();
    backend->m_thread->setObjectName(QStringLiteral("fake shortcuts backend"));
    // Moved before the thread starts, so the object's slots and bus callbacks run on that thread.
    backend->moveToThread(backend->m_thread.get());
    backend->m_thread->start();
    bool ok = false;
    FakeGlobalShortcutsBackend* raw = backend.get();
    // BlockingQueuedConnection runs the lambda on the backend thread and waits, so ok is set
    // before it is read and the connection belongs to that thread.
    QMetaObject::invokeMethod(
        raw,
        [raw, &ok] {
            QDBusConnection bus =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, raw->m_connectionName);
            if (!bus.isConnected())
                return;
            // The sessions live under the same path: one object answers for them all.
            ok = bus.registerVirtualObject(objectPath, raw, QDBusConnection::SubPath) &&
                 bus.registerService(busName());
        },
        Qt::BlockingQueuedConnection);
    // Returning nullptr destroys the backend, whose destructor stops the thread.
    if (!ok)
        return nullptr;
    return backend;
}

FakeGlobalShortcutsBackend::~FakeGlobalShortcutsBackend() {
    if (!m_thread)
        return;
    if (m_thread->isRunning()) {
        // The connection is dropped on the thread that made it, before that thread is stopped and
        // joined.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QDBusConnection bus(m_connectionName);
                bus.unregisterService(busName());
                bus.unregisterObject(objectPath, QDBusConnection::UnregisterTree);
                QDBusConnection::disconnectFromBus(m_connectionName);
            },
            Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
}

void FakeGlobalShortcutsBackend::setAnswer(Answer answer) {
    // Locked because tests set the answer from their own thread.
    QMutexLocker lock(&m_mutex);
    m_answer = answer;
}

// The given description replaces the GNOME wording for that id when a dialog next stores it.
void FakeGlobalShortcutsBackend::assignInDialog(const QString& id, const QString& triggerDescription) {
    QMutexLocker lock(&m_mutex);
    m_dialogTriggers.insert(id, triggerDescription);
}

// Sessions and the call logs stay; the answer goes back to add.
void FakeGlobalShortcutsBackend::forgetAll() {
    QMutexLocker lock(&m_mutex);
    m_stored.clear();
    m_dialogTriggers.clear();
    m_answer = Answer::add;
}

int FakeGlobalShortcutsBackend::press(const QString& id) {
    return emitFor(id, QStringLiteral("Activated"));
}

int FakeGlobalShortcutsBackend::release(const QString& id) {
    return emitFor(id, QStringLiteral("Deactivated"));
}

// Returns how many sessions got the signal, 0 when no session bound the id; the arguments are
// session path, id, milliseconds since the epoch and empty options.
int FakeGlobalShortcutsBackend::emitFor(const QString& id, const QString& signal) {
    QMutexLocker lock(&m_mutex);
    int sessions = 0;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (!it.value().ids.contains(id))
            continue;
        QDBusMessage message = QDBusMessage::createSignal(objectPath, implInterface, signal);
        message << QVariant::fromValue(QDBusObjectPath(it.key())) << id
                << qulonglong(QDateTime::currentMSecsSinceEpoch()) << QVariantMap();
        send(message);
        ++sessions;
    }
    return sessions;
}

int FakeGlobalShortcutsBackend::dialogs() const {
    QMutexLocker lock(&m_mutex);
    return m_dialogs;
}

QStringList FakeGlobalShortcutsBackend::binds() const {
    QMutexLocker lock(&m_mutex);
    return m_binds;
}

QStringList FakeGlobalShortcutsBackend::parentWindows() const {
    QMutexLocker lock(&m_mutex);
    return m_parents;
}

QStringList FakeGlobalShortcutsBackend::sessionAppIds() const {
    QMutexLocker lock(&m_mutex);
    return m_appIds;
}

// Looks the connection up by name, so it can be called from the test thread too.
void FakeGlobalShortcutsBackend::send(const QDBusMessage& message) const {
    QDBusConnection(m_connectionName).send(message);
}

QString FakeGlobalShortcutsBackend::introspect(const QString& path) const {
    // Any path below the portal path is a session and offers only Close.
    if (path != objectPath)
        return QStringLiteral("<interface name=\"org.freedesktop.impl.portal.Session\">"
                              "<method name=\"Close\"/></interface>");
    return QStringLiteral(
        "<interface name=\"org.freedesktop.impl.portal.GlobalShortcuts\">"
        "<method name=\"CreateSession\"><arg type=\"o\" direction=\"in\"/><arg type=\"o\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
        "<method name=\"BindShortcuts\"><arg type=\"o\" direction=\"in\"/><arg type=\"o\" direction=\"in\"/>"
        "<arg type=\"a(sa{sv})\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
        "<arg type=\"a{sv}\" direction=\"out\"/></method>"
        "<method name=\"ListShortcuts\"><arg type=\"o\" direction=\"in\"/><arg type=\"o\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
        "<signal name=\"Activated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/><arg "
        "type=\"a{sv}\"/></signal>"
        "<signal name=\"Deactivated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/><arg "
        "type=\"a{sv}\"/></signal>"
        "<signal name=\"ShortcutsChanged\"><arg type=\"o\"/><arg type=\"a(sa{sv})\"/></signal>"
        "<property name=\"version\" type=\"u\" access=\"read\"/>"
        "</interface>");
}

// Ids with no stored entry are skipped, so the list can be shorter than ids; callers hold the
// mutex.
QVariant FakeGlobalShortcutsBackend::listOf(const QString& appId, const QStringList& ids) const {
    QList<PortalShortcut> list;
    const QHash<QString, Stored> stored = m_stored.value(appId);
    for (const QString& id : ids) {
        const auto found = stored.constFind(id);
        if (found == stored.constEnd())
            continue;
        list.append({id,
                     {{QStringLiteral("description"), found->description},
                      {QStringLiteral("trigger_description"), found->trigger}}});
    }
    return QVariant::fromValue(list);
}

// Runs under handleMessage's lock; argument 1 is the session, 2 the shortcuts, 3 the parent
// window.
QDBusMessage FakeGlobalShortcutsBackend::bind(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    const QString sessionPath = pathOf(arguments.value(1));
    const QList<PortalShortcut> asked = PortalShortcut::listFrom(arguments.value(2));
    // Logged before any check, so refused calls show in parentWindows() and binds() too; each bind
    // line is the sorted "id=preferred:description" entries joined by "; ".
    m_parents.append(arguments.value(3).toString());
    QStringList described;
    for (const PortalShortcut& shortcut : asked) {
        described << QStringLiteral("%1=%2:%3")
                         .arg(shortcut.id,
                              shortcut.options.value(QStringLiteral("preferred_trigger")).toString(),
                              shortcut.options.value(QStringLiteral("description")).toString());
    }
    described.sort();
    m_binds.append(described.join(QStringLiteral("; ")));
    const auto session = m_sessions.find(sessionPath);
    // A session binds once; an unknown session gets the same error.
    if (session == m_sessions.end() || session->bound)
        return message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                        QStringLiteral("this session has bound its shortcuts already"));
    session->bound = true;
    QHash<QString, Stored>& stored = m_stored[session->appId];
    // Known only if every asked id is stored with the same preferred trigger; an empty list counts
    // as known.
    bool known = true;
    QStringList ids;
    for (const PortalShortcut& shortcut : asked) {
        ids << shortcut.id;
        const auto found = stored.constFind(shortcut.id);
        known = known && found != stored.constEnd() &&
                found->preferred == shortcut.options.value(QStringLiteral("preferred_trigger")).toString();
    }
    // A known set needs no dialog: code 0 with the stored list.
    if (known) {
        session->ids = ids;
        return message.createReply(
            {0u, QVariantMap{{QStringLiteral("shortcuts"), listOf(session->appId, ids)}}});
    }
    // Counted even when the dialog is cancelled.
    ++m_dialogs;
    // Cancel stores nothing, yet the session stays marked bound with no ids.
    if (m_answer == Answer::cancel)
        return message.createReply({2u, QVariantMap()});
    for (const PortalShortcut& shortcut : asked) {
        const QString preferred = shortcut.options.value(QStringLiteral("preferred_trigger")).toString();
        // The trigger kept is the dialog's override for the id, else the GNOME wording of the
        // preferred trigger.
        stored.insert(shortcut.id,
                      {preferred, shortcut.options.value(QStringLiteral("description")).toString(),
                       m_dialogTriggers.value(shortcut.id, gnomeWords(preferred))});
    }
    session->ids = ids;
    // ShortcutsChanged goes out before the reply to BindShortcuts.
    QDBusMessage changed =
        QDBusMessage::createSignal(objectPath, implInterface, QStringLiteral("ShortcutsChanged"));
    changed << QVariant::fromValue(QDBusObjectPath(sessionPath)) << listOf(session->appId, ids);
    send(changed);
    // GNOME 48 answers an accepted dialog with code 2 as well.
    return message.createReply({2u, QVariantMap{{QStringLiteral("shortcuts"), listOf(session->appId, ids)}}});
}

bool FakeGlobalShortcutsBackend::handleMessage(const QDBusMessage& message,
                                               const QDBusConnection& connection) {
    // All handling runs under the lock that the test-thread calls share.
    QMutexLocker lock(&m_mutex);
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    QDBusMessage reply;
    if (message.interface() == propertiesInterface && member == QLatin1String("Get")) {
        // Only the version property is served; anything else returns false, reporting the call not
        // handled.
        if (arguments.value(1).toString() != QLatin1String("version"))
            return false;
        // Get answers a variant, so the version 1 is wrapped in QDBusVariant.
        reply = message.createReply(QVariant::fromValue(QDBusVariant(1u)));
    } else if (message.interface() == propertiesInterface && member == QLatin1String("GetAll")) {
        reply = message.createReply(QVariantMap{{QStringLiteral("version"), 1u}});
    } else if (message.interface() == sessionInterface && member == QLatin1String("Close")) {
        // The message path is the session's own, since this object answers for all sub-paths.
        m_sessions.remove(message.path());
        reply = message.createReply();
    } else if (message.interface() == implInterface && member == QLatin1String("CreateSession")) {
        const QString sessionPath = pathOf(arguments.value(1));
        // Keyed by the handle in argument 1 with the app id from argument 2, the session starts
        // with no ids.
        m_sessions.insert(sessionPath, {arguments.value(2).toString(), {}});
        // Each CreateSession appends its app id, duplicates included.
        m_appIds.append(arguments.value(2).toString());
        reply = message.createReply({0u, QVariantMap{{QStringLiteral("session_handle"),
                                                      QVariant::fromValue(QDBusObjectPath(sessionPath))}}});
    } else if (message.interface() == implInterface && member == QLatin1String("BindShortcuts")) {
        reply = bind(message);
    } else if (message.interface() == implInterface && member == QLatin1String("ListShortcuts")) {
        const auto session = m_sessions.constFind(pathOf(arguments.value(1)));
        // An unknown session gets an empty list, still with code 0.
        const QVariant list = session == m_sessions.constEnd() ? QVariant::fromValue(QList<PortalShortcut>())
                                                               : listOf(session->appId, session->ids);
        reply = message.createReply({0u, QVariantMap{{QStringLiteral("shortcuts"), list}}});
    } else {
        return false;
    }
    // The reply goes back on the connection the call came in on.
    connection.send(reply);
    return true;
}
