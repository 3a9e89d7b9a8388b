#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>

#include <optional>

struct xcb_connection_t;

// The work area the window manager publishes on the root window, read over Qt's own xcb
// connection: `_GTK_WORKAREAS_D<n>` (one rectangle per monitor, from window managers that write it)
// for the current workspace n, else `_NET_WORKAREA`, whose one rectangle per workspace spans the
// whole desktop, narrowed per screen by the struts its managed windows hold along the top edge
// (`_NET_WM_STRUT_PARTIAL`, else `_NET_WM_STRUT`): a panel on one screen leaves the other free.
// Qt's QScreen::availableGeometry() gives the work area only while there is one screen, so with
// two the bars of the desktop would go unseen. Each change of those properties, of the client list
// or of the current workspace is read again and a difference reported once. On another Qt platform
// nothing is read and nothing is reserved.
class X11WorkAreas final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11WorkAreas(QObject* parent = nullptr);
    ~X11WorkAreas() override;

    // True when the Qt platform is xcb and the connection could be used.
    bool isActive() const { return m_connection != nullptr; }
    // True when the window manager published a work area of either kind.
    bool published() const { return m_desktop.has_value() || !m_monitors.isEmpty(); }

    // The strip at the top of `screen` (device pixels of the root window) that the work area leaves
    // out; 0 when nothing is published.
    int topReserved(const QRect& screen) const {
        return topReservedOf(screen, m_monitors, m_desktop, m_topStruts);
    }

    // The rule over what was read: the monitor's own work area (the one overlapping `screen` most)
    // when there are such; else the desktop's, whose top counts on every screen it starts below
    // the top of, unless windows hold struts along the top (`topStruts`, each the strip it keeps,
    // in root coordinates): then only as far as those over the screen reach down. A work area that
    // misses the screen or leaves nothing of it reserves nothing.
    static int topReservedOf(const QRect& screen, const QList<QRect>& monitors,
                             const std::optional<QRect>& desktop, const QList<QRect>& topStruts = {});

signals:
    // The published work area or the current workspace changed.
    void changed();

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    quint32 atom(const QByteArray& name) const;
    QList<quint32> cardinals(quint32 property) const;
    // Reads the properties again; true when what they say changed.
    bool read();
    // The strips the managed windows keep along the top edge.
    QList<QRect> readTopStruts() const;

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    int m_currentDesktop = 0;
    std::optional<QRect> m_desktop;
    QList<QRect> m_monitors;
    QList<QRect> m_topStruts;
    int m_rootWidth = 0;
    mutable QHash<QByteArray, quint32> m_atoms;
};
