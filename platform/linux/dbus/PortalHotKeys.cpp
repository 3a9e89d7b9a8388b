/*
 * Binds global shortcuts through the desktop's GlobalShortcuts portal over D-Bus. The constructor
 * subscribes to the portal's signals and starts a chain: the application ID is registered, a
 * session is created, and then shortcuts are bound. request() wraps the portal's Request/Response
 * pattern, keeping each pending answer under the request's object path in m_requests.
 * registerHotKey records triggers in m_wanted and schedules a zero-delay bind. bindNow sends the
 * whole set, and judge and accept fold the desktop's answer into m_assigned and m_askedFor, signal
 * refusals, and bind again for anything that changed meanwhile. Presses reach ids through
 * m_keyOfId.
 */
#include "platform/linux/dbus/PortalHotKeys.h"

#include "platform/PlatformLog.h"
#include "platform/linux/dbus/PortalShortcut.h"
#include "platform/linux/dbus/PortalTriggers.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The code of a Response that never came because the call failed.
constexpr quint32 callFailed = 2;

// Portal results carry a handle either as an object path or as a plain string; both come back as a
// path string.
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

// Asks a private, named bus connection, so the blocking call neither uses nor waits on m_bus.
std::optional<quint32> PortalHotKeys::portalVersion(int timeoutMs) {
    const QString name = QStringLiteral("brimlark-portal-probe");
    std::optional<quint32> version;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << shortcutsInterface << QStringLiteral("version");
        const QDBusMessage reply =
            bus.isConnected() ? bus.call(get, QDBus::Block, timeoutMs) : QDBusMessage();
        bool ok = false;
        // With no arguments ok stays false, so an empty or error reply gives nullopt rather than
        // version 0.
        const quint32 answered =
            reply.arguments().isEmpty()
                ? 0
                : reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
        if (reply.type() == QDBusMessage::ReplyMessage && ok)
            version = answered;
        else
            qCDebug(lcPlatform, "global shortcuts portal: none (%s)",
                    bus.isConnected() ? qUtf8Printable(reply.errorMessage()) : "no session bus");
    }
    // Called after the block closes, so the local QDBusConnection has already been destroyed when
    // the named connection is dropped.
    QDBusConnection::disconnectFromBus(name);
    return version;
}

PortalHotKeys::PortalHotKeys(const QDBusConnection& bus, Options options, QObject* parent)
    : HotKeys(parent), m_bus(bus), m_options(std::move(options)) {
    PortalShortcut::registerMetaTypes();
    // Without a parent window provider, the focused or first visible X11 window is used.
    if (!m_options.parentWindow)
        m_options.parentWindow = [this] { return defaultParentWindow(); };
    // A zero-interval single-shot timer folds many scheduleBind calls in one pass of the event
    // loop into one bindNow.
    m_bindTimer.setSingleShot(true);
    m_bindTimer.setInterval(0);
    connect(&m_bindTimer, &QTimer::timeout, this, &PortalHotKeys::bindNow);
    for (const auto& [name, slot] :
         {std::pair{QStringLiteral("Activated"), SLOT(onActivated(QDBusMessage))},
          std::pair{QStringLiteral("Deactivated"), SLOT(onDeactivated(QDBusMessage))},
          std::pair{QStringLiteral("ShortcutsChanged"), SLOT(onShortcutsChanged(QDBusMessage))}}) {
        // Subscribed before any request, so no signal for the new session can be missed.
        m_bus.connect(portalService, portalPath, shortcutsInterface, name, this, slot);
    }
    registerAppId();
}

PortalHotKeys::PortalHotKeys(const QDBusConnection& bus) : PortalHotKeys(bus, Options()) {}

PortalHotKeys::~PortalHotKeys() {
    // The portal closes a session whose program left as well; closing it says so at once.
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(portalService, m_session, sessionInterface,
                                                  QStringLiteral("Close")));
}

void PortalHotKeys::registerAppId() {
    // Before any other call of the portal: it fixes the ID of this connection's first request.
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, registryInterface,
                                                       QStringLiteral("Register"));
    call << m_options.appId << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ErrorMessage) {
            qCInfo(lcPlatform, "global shortcuts: registered the application ID %s with the portal",
                   qUtf8Printable(m_options.appId));
        } else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
                   reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")) {
            // Portals before the registry find the ID themselves where they can.
            qCInfo(lcPlatform, "global shortcuts: the portal has no application registry; going on without");
        } else {
            // Kept so that judge can explain a total refusal as an unregistered program.
            m_registryError = reply.errorMessage();
            qCWarning(lcPlatform, "global shortcuts: the portal did not register the application ID %s: %s",
                      qUtf8Printable(m_options.appId), qUtf8Printable(m_registryError));
        }
        // A session is asked for whatever the registry answered, including an error.
        createSession();
    });
}

void PortalHotKeys::createSession() {
    QVariantMap options;
    // Shares the m_token counter with request(), so no two tokens from this object repeat.
    options.insert(QStringLiteral("session_handle_token"), QStringLiteral("brimlark%1").arg(++m_token));
    request(QStringLiteral("CreateSession"), {}, options, [this](quint32 code, const QVariantMap& results) {
        const QString session = pathOf(results.value(QStringLiteral("session_handle")));
        // A nonzero code, including callFailed from request(), or an answer without a handle
        // counts as failure.
        if (code != 0 || session.isEmpty()) {
            // From now on registerHotKey returns unavailable at once.
            m_sessionFailed = true;
            qCCritical(lcPlatform, "global shortcuts: the portal opened no session (code %u)", code);
            setProblem(QStringLiteral("The desktop's portal did not open a shortcuts session, so no "
                                      "global shortcut works."));
            emit sessionChanged();
            // Every registration waiting for the session fails with it.
            const QList<quint32> ids = m_wanted.keys();
            // Cleared before the signals go out, so a handler sees no pending registration left.
            m_wanted.clear();
            for (quint32 id : ids)
                emit refused(id, unavailable);
            return;
        }
        m_session = session;
        qCInfo(lcPlatform, "global shortcuts: portal session %s", qUtf8Printable(m_session));
        emit sessionChanged();
        scheduleBind();
    });
}

void PortalHotKeys::request(const QString& method, QVariantList arguments, QVariantMap options,
                            Answer answer) {
    const QString token = QStringLiteral("brimlark%1").arg(++m_token);
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    // The request's path is known before the call; listening first misses no quick answer.
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    // The answer is stored and the listener connected before the call goes out.
    m_requests.insert(path, answer);
    m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method, path, answer] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            qCCritical(lcPlatform, "global shortcuts: %s failed: %s", qUtf8Printable(method),
                       qUtf8Printable(reply.errorMessage()));
            m_bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                             SLOT(onResponse(QDBusMessage)));
            // The answer runs only if no Response took it first, so it is never called twice.
            if (m_requests.remove(path) > 0)
                answer(callFailed, {});
            return;
        }
        const QString handle =
            reply.arguments().isEmpty() ? QString() : pathOf(reply.arguments().constFirst());
        // Nothing moves when the portal used the expected path, or when the Response has already
        // been handled.
        if (handle.isEmpty() || handle == path || !m_requests.contains(path))
            return;
        // A portal that chose another path for the request answers there.
        m_bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
        // The pending answer moves to the handle the portal named, and the listener moves with it.
        m_requests.insert(handle, m_requests.take(path));
        m_bus.connect(portalService, handle, requestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
    });
}

void PortalHotKeys::onResponse(const QDBusMessage& message) {
    const QString path = message.path();
    const auto found = m_requests.constFind(path);
    if (found == m_requests.constEnd())
        return;
    const Answer answer = found.value();
    // Removed before the answer runs, so the answer may start new requests without seeing this one
    // as pending.
    m_requests.erase(found);
    m_bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    const QVariantList arguments = message.arguments();
    // Missing arguments read as code 0 and an empty map.
    const quint32 code = arguments.value(0).toUInt();
    answer(code, qdbus_cast<QVariantMap>(arguments.value(1)));
}

// noError only means the trigger was accepted for asking; the desktop's refusal comes later
// through the refused signal. Registering an id again replaces its trigger.
int PortalHotKeys::registerHotKey(quint32 id, int carbonKeyCode, qint64 carbonModifiers) {
    const QString trigger = PortalTriggers::preferredTrigger(carbonKeyCode, carbonModifiers);
    if (trigger.isEmpty() || m_sessionFailed)
        return unavailable;
    m_wanted.insert(id, {trigger});
    scheduleBind();
    return noError;
}

// No bind is scheduled and m_keyOfId keeps the id; emitForKey stops emitting for it because it
// checks m_wanted.
void PortalHotKeys::unregisterHotKey(quint32 id) {
    m_wanted.remove(id);
}

int PortalHotKeys::probe(int carbonKeyCode, qint64 carbonModifiers) {
    return PortalTriggers::preferredTrigger(carbonKeyCode, carbonModifiers).isEmpty() ? unavailable : noError;
}

// Goes from id to key through m_keyOfId, then to the desktop's trigger description; the result is
// empty before the desktop has assigned one.
QString PortalHotKeys::assignedTrigger(quint32 id) const {
    const auto key = m_keyOfId.constFind(id);
    if (key == m_keyOfId.constEnd())
        return {};
    return PortalTriggers::readableTrigger(m_assigned.value(key.value()));
}

void PortalHotKeys::scheduleBind() {
    m_bindTimer.start();
}

void PortalHotKeys::bindNow() {
    // One bind at a time: what changes meanwhile is looked at when its answer is in.
    if (m_session.isEmpty() || m_bindInFlight)
        return;
    // Keys and labels come from describe(); several ids that map to one key collapse into a single
    // entry.
    QHash<QString, QString> wanted;
    QHash<QString, QString> labels;
    for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it) {
        const Description description = describe(it.key());
        m_keyOfId.insert(it.key(), description.key);
        wanted.insert(description.key, it.value().trigger);
        labels.insert(description.key, description.label);
    }
    bool changed = false;
    // Binds only when some wanted key's trigger differs from what the desktop last accepted. For
    // example, with m_askedFor {a: "CTRL+A"}, wanting only a again sends nothing, and adding b
    // sends both. Removing an id alone never binds.
    for (auto it = wanted.cbegin(); it != wanted.cend() && !changed; ++it)
        changed = m_askedFor.value(it.key()) != it.value();
    if (!changed)
        return;
    // Everything the program holds goes in every bind: a desktop may take a bind for the whole set.
    QList<PortalShortcut> shortcuts;
    QStringList keys = wanted.keys();
    // Sorted so that the same set is always sent in the same order.
    keys.sort();
    for (const QString& key : std::as_const(keys)) {
        shortcuts.append({key,
                          {{QStringLiteral("description"), labels.value(key)},
                           {QStringLiteral("preferred_trigger"), wanted.value(key)}}});
    }
    if (m_sessionBound) {
        // Newer portals take one bind per session: a new set is asked for on a new session,
        // which binds again when it is open.
        qCInfo(lcPlatform, "global shortcuts: a changed shortcut asks the desktop again, on a new session");
        m_bus.send(QDBusMessage::createMethodCall(portalService, m_session, sessionInterface,
                                                  QStringLiteral("Close")));
        m_session.clear();
        m_sessionBound = false;
        // When the new session opens, createSession schedules a bind, which then sends the set on
        // it.
        createSession();
        return;
    }
    // An empty handle leaves the desktop to show its dialog without a parent window.
    const QString parent = m_options.parentWindow ? m_options.parentWindow() : QString();
    qCInfo(lcPlatform, "global shortcuts: asking the desktop for %lld shortcut(s)%s",
           static_cast<long long>(shortcuts.size()),
           parent.isEmpty() ? " (no window of ours on screen)" : "");
    // Cleared in judge, which every path of the answer below reaches; until then, bindNow returns
    // early.
    m_bindInFlight = true;
    m_sessionBound = true;
    ++m_bindCalls;
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), parent}, {},
            [this, wanted](quint32 code, const QVariantMap& results) {
                // A failed call passes no results, so it also falls through to ListShortcuts.
                if (results.contains(QStringLiteral("shortcuts"))) {
                    judge(wanted, results, code);
                    return;
                }
                // No list in the answer (GNOME's declined dialog answers with nothing at all):
                // what the session holds decides.
                request(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session))},
                        {}, [this, wanted, code](quint32, const QVariantMap& listed) {
                            judge(wanted, listed, code);
                        });
            });
}

void PortalHotKeys::judge(const QHash<QString, QString>& asked, const QVariantMap& results, quint32 code) {
    m_bindInFlight = false;
    // Maps each key the desktop holds to its trigger_description.
    QVariantMap assigned;
    for (const PortalShortcut& shortcut :
         PortalShortcut::listFrom(results.value(QStringLiteral("shortcuts"))))
        assigned.insert(shortcut.id, shortcut.options.value(QStringLiteral("trigger_description")));
    // Assignments are taken in first, so the refusals below are judged against a state that is
    // already up to date.
    accept(asked, assigned);
    QStringList refusedKeys;
    QList<quint32> refusedIds;
    // A key the desktop does not hold loses its m_askedFor entry, so a later bind asks for it
    // again, and each id using it leaves m_wanted.
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        if (assigned.contains(it.key()))
            continue;
        refusedKeys.append(it.key());
        m_askedFor.remove(it.key());
        for (auto id = m_keyOfId.cbegin(); id != m_keyOfId.cend(); ++id) {
            if (id.value() == it.key() && m_wanted.remove(id.key()) > 0)
                refusedIds.append(id.key());
        }
    }
    // Told once the answer is taken in: the registry may register again from its handlers.
    for (quint32 id : std::as_const(refusedIds))
        emit refused(id, refusedByDesktop);
    refusedKeys.sort();
    qCInfo(
        lcPlatform, "global shortcuts: the desktop answered %u and holds %lld of %lld%s%s", code,
        static_cast<long long>(asked.size() - refusedKeys.size()), static_cast<long long>(asked.size()),
        refusedKeys.isEmpty() ? "" : "; refused: ", qUtf8Printable(refusedKeys.join(QStringLiteral(", "))));
    // The install message appears only when every key was refused and the registry had failed. A
    // partial success clears the problem, and a total refusal without a registry error leaves the
    // problem as it was.
    if (!refusedKeys.isEmpty() && refusedKeys.size() == asked.size() && !m_registryError.isEmpty()) {
        setProblem(QStringLiteral("The desktop does not know this copy of Brimlark (%1), so it takes no "
                                  "global shortcut from it. Install Brimlark (make install, or the package) "
                                  "and start the installed program.")
                       .arg(m_registryError));
    } else if (refusedKeys.size() < asked.size()) {
        setProblem({});
    }
    emit bound();
    // What arrived while the desktop was asked.
    scheduleBind();
}

void PortalHotKeys::accept(const QHash<QString, QString>& asked, const QVariantMap& assigned) {
    bool changed = false;
    for (auto it = assigned.cbegin(); it != assigned.cend(); ++it) {
        // m_askedFor records only keys the desktop holds. From ShortcutsChanged, asked is empty,
        // so only m_assigned changes.
        if (asked.contains(it.key()))
            m_askedFor.insert(it.key(), asked.value(it.key()));
        const QString trigger = it.value().toString();
        // The contains() check catches a new key whose trigger is empty, since value() also
        // returns empty for a missing key.
        if (m_assigned.value(it.key()) != trigger || !m_assigned.contains(it.key())) {
            m_assigned.insert(it.key(), trigger);
            changed = true;
        }
    }
    if (changed)
        emit assignmentsChanged();
}

void PortalHotKeys::onShortcutsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // Signals for any other session, such as one closed by a rebind, are ignored.
    if (arguments.size() < 2 || pathOf(arguments.at(0)) != m_session)
        return;
    QVariantMap assigned;
    for (const PortalShortcut& shortcut : PortalShortcut::listFrom(arguments.at(1)))
        assigned.insert(shortcut.id, shortcut.options.value(QStringLiteral("trigger_description")));
    qCInfo(lcPlatform, "global shortcuts: the desktop changed %lld shortcut(s)",
           static_cast<long long>(assigned.size()));
    accept({}, assigned);
}

void PortalHotKeys::onActivated(const QDBusMessage& message) {
    emitForKey(message, true);
}

void PortalHotKeys::onDeactivated(const QDBusMessage& message) {
    emitForKey(message, false);
}

void PortalHotKeys::emitForKey(const QDBusMessage& message, bool press) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || pathOf(arguments.at(0)) != m_session)
        return;
    const QString key = arguments.at(1).toString();
    for (auto it = m_keyOfId.cbegin(); it != m_keyOfId.cend(); ++it) {
        // Every registered id that maps to the key is told, and ids no longer in m_wanted are
        // skipped.
        if (it.value() != key || !m_wanted.contains(it.key()))
            continue;
        if (press)
            emit pressed(it.key());
        else
            emit released(it.key());
    }
}

void PortalHotKeys::setProblem(const QString& problem) {
    // Listeners hear assignmentsChanged only when the text really changes.
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit assignmentsChanged();
}

QString PortalHotKeys::defaultParentWindow() const {
    // Only an X11 window has a handle the desktop can take (the program runs through XWayland).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto ordinary = [](const QWindow* window) {
        return window && window->isVisible() &&
               (window->type() == Qt::Window || window->type() == Qt::Dialog);
    };
    // The focus window is preferred; otherwise the first visible top-level Window or Dialog is
    // chosen.
    const QWindow* chosen =
        ordinary(QGuiApplication::focusWindow()) ? QGuiApplication::focusWindow() : nullptr;
    if (!chosen) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (const QWindow* window : windows) {
            if (ordinary(window)) {
                chosen = window;
                break;
            }
        }
    }
    // The window ID is written in hex, e.g. 0x3a00007 becomes "x11:3a00007".
    return chosen ? QStringLiteral("x11:%1").arg(chosen->winId(), 0, 16) : QString();
}
