#pragma once

#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>

// A desktop's global shortcuts backend (org.freedesktop.impl.portal.GlobalShortcuts) for the real
// xdg-desktop-portal frontend to talk to, played the way GNOME 48 behaves:
// - the first bind of shortcuts an application has not bound before "shows the dialog": with the
//   answer `add` the shortcuts are stored for that application ID, ShortcutsChanged announces them
//   and the Response carries code 2 with the list; with `cancel` the Response is code 2 with
//   nothing at all;
// - a bind of shortcuts the application holds already, with the same preferred triggers, asks
//   nothing and answers code 0 with the list (a later start);
// - the dialog assigns each shortcut its preferred trigger in GNOME's words ("Press <Alt><Super>n"),
//   unless the test chose another for it (the user changing it in the dialog).
// - a second bind on one session is refused, as newer frontends do.
// A test "presses" a shortcut: Activated then (on release) Deactivated for every session holding it.
// It runs on a thread of its own with a bus connection of its own; every method is safe from any
// thread.
class FakeGlobalShortcutsBackend : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Answer { add, cancel };

    // The name the portal file gives the backend.
    static QString busName() { return QStringLiteral("org.freedesktop.impl.portal.desktop.brimlarktest"); }
    // Takes busName() on the session bus; null when the bus or the name cannot be had.
    static std::unique_ptr<FakeGlobalShortcutsBackend> start();
    ~FakeGlobalShortcutsBackend() override;

    // How the next dialogs are answered.
    void setAnswer(Answer answer);
    // The trigger the dialog gives `id` instead of its preferred one (GNOME's words).
    void assignInDialog(const QString& id, const QString& triggerDescription);
    // Forgets what every application bound, as a fresh desktop.
    void forgetAll();

    // Activated (Deactivated) of `id` for every session holding it; the number of sessions.
    int press(const QString& id);
    int release(const QString& id);

    // The dialogs shown so far, the binds asked for (each as "id=preferred_trigger:description"
    // sorted, joined with "; ") and the parent window of each.
    int dialogs() const;
    QStringList binds() const;
    QStringList parentWindows() const;
    // The application IDs sessions were created for, in order.
    QStringList sessionAppIds() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    struct Session {
        QString appId;
        QStringList ids;
        bool bound = false;
    };
    struct Stored {
        QString preferred;
        QString description;
        QString trigger;
    };

    FakeGlobalShortcutsBackend() = default;
    QDBusMessage bind(const QDBusMessage& message);
    QVariant listOf(const QString& appId, const QStringList& ids) const;
    int emitFor(const QString& id, const QString& signal);
    void send(const QDBusMessage& message) const;

    mutable QMutex m_mutex;
    Answer m_answer = Answer::add;
    QHash<QString, QString> m_dialogTriggers;
    QHash<QString, QHash<QString, Stored>> m_stored; // by application ID, then shortcut id
    QHash<QString, Session> m_sessions;              // by session path
    QStringList m_appIds;
    int m_dialogs = 0;
    QStringList m_binds;
    QStringList m_parents;
    QString m_connectionName;
    std::unique_ptr<QThread> m_thread;
};
