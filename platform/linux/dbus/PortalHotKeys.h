#pragma once

#include "platform/HotKeys.h"

#include <QDBusConnection>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusMessage;

// Hot keys through the desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts),
// which reach the program whatever window has the keyboard, Wayland windows included.
//
// At construction it registers the application ID with the portal's host registry (a program
// outside a sandbox has none otherwise; an older portal without the registry is fine) and opens a
// session. Registrations that arrive in one turn of the event loop become one BindShortcuts,
// made once the session is open: each shortcut under the key and label the registry describes,
// with its combination as the preferred trigger. The desktop may ask its user first (GNOME shows
// a dialog the first time) and may give a shortcut another combination; what it assigned is kept
// per key and announced. A shortcut missing from the desktop's answer was refused (refused(),
// refusedByDesktop): the answer's code alone says nothing, GNOME answers 2 for accepted and
// declined dialogs alike. A bind whose shortcuts the desktop already holds with the same
// combinations asks nothing again; a changed combination asks again, on a new session (newer
// portals refuse a second bind on one session).
//
// unregisterHotKey() only stops the presses: the portal has no call to give a shortcut back, and
// the desktop keeps it until the user removes it there.
class PortalHotKeys final : public HotKeys {
    Q_OBJECT
public:
    struct Options {
        // The application ID registered with the portal, that of the installed desktop entry.
        QString appId = QStringLiteral("com.brimlark.app");
        // The window the desktop's dialog belongs to ("x11:<XID>"); empty for none. By default
        // the focused, else the first visible, ordinary window of the program on X11.
        std::function<QString()> parentWindow;
    };

    // The version of the GlobalShortcuts interface the portal on the session bus offers; none when
    // there is no portal or it offers no global shortcuts (it exports them only when a backend of
    // the desktop implements them). Waits for the answer at most `timeoutMs`. Asks on a connection
    // of its own: the portal ties a connection to an application ID at its first calls, and the
    // program's own must begin with Register.
    static std::optional<quint32> portalVersion(int timeoutMs = 5000);

    PortalHotKeys(const QDBusConnection& bus, Options options, QObject* parent = nullptr);
    // With the default options.
    explicit PortalHotKeys(const QDBusConnection& bus);
    ~PortalHotKeys() override;

    int registerHotKey(quint32 id, int carbonKeyCode, qint64 carbonModifiers) override;
    void unregisterHotKey(quint32 id) override;
    // noError for every combination the portal can name: only the desktop knows more, and it
    // tells when asked.
    int probe(int carbonKeyCode, qint64 carbonModifiers) override;
    bool desktopAssigns() const override { return true; }
    QString assignedTrigger(quint32 id) const override;
    QString problem() const override { return m_problem; }

    // Whether the session is open.
    bool hasSession() const { return !m_session.isEmpty(); }
    // BindShortcuts calls made so far.
    int bindCalls() const { return m_bindCalls; }

signals:
    // The session opened, or could not be opened (problem() says why).
    void sessionChanged();
    // A BindShortcuts got its answer and was judged.
    void bound();

private slots:
    // QtDBus delivers the portal's signals here.
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);
    void onResponse(const QDBusMessage& message);

private:
    struct Wanted {
        QString trigger;
    };
    using Answer = std::function<void(quint32 code, const QVariantMap& results)>;

    void registerAppId();
    void createSession();
    // Calls `method` of the GlobalShortcuts interface with `arguments` and then `options` with a
    // fresh handle token; `answer` gets the Response of its request (code 2 and nothing when the
    // call itself failed).
    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);
    void scheduleBind();
    void bindNow();
    void judge(const QHash<QString, QString>& asked, const QVariantMap& results, quint32 code);
    void accept(const QHash<QString, QString>& asked, const QVariantMap& assigned);
    void setProblem(const QString& problem);
    void emitForKey(const QDBusMessage& message, bool press);
    QString defaultParentWindow() const;

    QDBusConnection m_bus;
    Options m_options;
    QString m_session;
    // Whether this session had its bind.
    bool m_sessionBound = false;
    bool m_sessionFailed = false;
    QString m_registryError;
    QString m_problem;
    // What the registry holds now, by id.
    QHash<quint32, Wanted> m_wanted;
    // The key each id was last described with; kept when an id is let go, for its return.
    QHash<quint32, QString> m_keyOfId;
    // The desktop's word on each key (its trigger_description), and the trigger last asked for
    // each key it accepted.
    QHash<QString, QString> m_assigned;
    QHash<QString, QString> m_askedFor;
    // The answers awaited, by request path.
    QHash<QString, Answer> m_requests;
    QTimer m_bindTimer;
    bool m_bindInFlight = false;
    int m_bindCalls = 0;
    int m_token = 0;
};
