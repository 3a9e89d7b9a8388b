/*
 * Reads the work area the window manager publishes on the X root window, over Qt's own xcb
 * connection, and keeps it current. The constructor adds property-change events to the root
 * window's event mask, installs itself as a native event filter and reads once. Afterwards
 * nativeEventFilter reads again whenever one of the watched root properties changes, and emits
 * changed only when read reports a difference. read gathers the current desktop, the per-desktop
 * _NET_WORKAREA rectangles, the per-monitor _GTK_WORKAREAS_D<n> rectangles and, only when there
 * are none of those, the top struts of the managed windows. topReservedOf turns these into the
 * strip left out at a screen's top, and atoms are interned on first use and cached.
 */
#include "platform/linux/x11/X11WorkAreas.h"

#include "platform/PlatformLog.h"
#include "platform/linux/x11/XcbRoot.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

namespace {

// Groups the cardinals four at a time as x, y, width, height and drops a trailing group of fewer
// than four, so 9 values give two rectangles. A rectangle with a width or height of zero or less
// is skipped.
QList<QRect> rectangles(const QList<quint32>& values) {
    QList<QRect> result;
    for (int i = 0; i + 3 < values.size(); i += 4) {
        // Cardinals: a width or height past the signed range is a broken property, not a size.
        const auto x = static_cast<qint32>(values[i]);
        const auto y = static_cast<qint32>(values[i + 1]);
        // A cardinal of 0xFFFFFFFF becomes -1 here, so the width check below rejects it.
        const auto width = static_cast<qint32>(values[i + 2]);
        const auto height = static_cast<qint32>(values[i + 3]);
        if (width > 0 && height > 0)
            result.append(QRect(x, y, width, height));
    }
    return result;
}

QByteArray monitorsProperty(int desktop) {
    // Desktop 2, for example, gives the property name _GTK_WORKAREAS_D2.
    return QByteArrayLiteral("_GTK_WORKAREAS_D") + QByteArray::number(desktop);
}

// Pixels the two rectangles have in common, multiplied in 64 bits so two large sides cannot
// overflow an int; 0 when they are disjoint.
qint64 sharedArea(const QRect& a, const QRect& b) {
    const QRect shared = a.intersected(b);
    return shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
}

} // namespace

X11WorkAreas::X11WorkAreas(QObject* parent) : QObject(parent) {
    const XcbQtRoot qtRoot = xcbQtRoot();
    // Off xcb m_connection stays null: no filter is installed, nothing is read, and every query
    // reserves nothing.
    if (!qtRoot.connection)
        return;
    m_connection = qtRoot.connection;
    const xcb_screen_t* screen = qtRoot.screen;
    m_root = screen->root;
    m_rootWidth = screen->width_in_pixels;
    // The properties' changes are read off the root window; Qt's own mask on it is kept.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    // The mask is changed only when PROPERTY_CHANGE is missing, and the new mask ORs into the
    // current one so Qt's own selections on the root survive. The flush sends the request at once.
    // If the attributes reply fails, the mask is left as it was.
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const quint32 mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    read();
    if (m_desktop)
        qCInfo(lcPlatform, "work area: %d,%d %dx%d%s", m_desktop->x(), m_desktop->y(), m_desktop->width(),
               m_desktop->height(), m_monitors.isEmpty() ? "" : " (and one per monitor)");
    else
        qCInfo(lcPlatform, "work area: none published; the notch hangs from the screen's top edge");
}

X11WorkAreas::~X11WorkAreas() {
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Worked example: screen (0,0 1920x1080) and monitors (0,32 1920x1048) and (1920,0 1920x1080). The
// first monitor shares 1920*1048 pixels and the second none, so the first is taken and 32 is
// reserved. With struts: for screen (1920,0 1920x1080), a desktop area whose top is 32, and one
// strut from (0,0) to (1919,31), the strut ends left of the screen. reach stays 0, so nothing is
// reserved on that screen.
int X11WorkAreas::topReservedOf(const QRect& screen, const QList<QRect>& monitors,
                                const std::optional<QRect>& desktop, const QList<QRect>& topStruts) {
    if (screen.isEmpty())
        return 0;
    std::optional<QRect> area;
    qint64 best = 0;
    for (const QRect& monitor : monitors) {
        const qint64 shared = sharedArea(monitor, screen);
        // The comparison is strict, so among monitors that overlap equally the first wins, and a
        // monitor sharing nothing is never chosen.
        if (shared > best) {
            best = shared;
            area = monitor;
        }
    }
    // The desktop rectangle is used only when no per-monitor rectangles were published at all.
    // Monitors that exist but all miss the screen give 0.
    if (!area && monitors.isEmpty() && desktop && sharedArea(*desktop, screen) > 0)
        area = desktop;
    if (!area)
        return 0;
    // This is negative when the area starts above the screen's top; the final check then turns it
    // into 0.
    int reserved = area->top() - screen.top();
    if (monitors.isEmpty() && !topStruts.isEmpty()) {
        // One rectangle for the whole desktop: the struts say which screens the strip is on.
        int reach = 0;
        for (const QRect& strut : topStruts) {
            if (strut.left() <= screen.right() && strut.right() >= screen.left())
                reach = std::max(reach, strut.bottom() + 1 - screen.top());
        }
        // Only struts that overlap the screen horizontally count, so a screen under no strut gets
        // 0 whatever the desktop's top is.
        reserved = std::min(reserved, reach);
    }
    // A reservation of zero or less, or one that covers the whole screen height or more, counts as
    // none.
    return reserved > 0 && reserved < screen.height() ? reserved : 0;
}

// The first lookup of a name costs a blocking round trip; every later one comes from m_atoms. A
// failed reply is cached as 0, so it is not asked again.
quint32 X11WorkAreas::atom(const QByteArray& name) const {
    auto found = m_atoms.constFind(name);
    if (found != m_atoms.constEnd())
        return *found;
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<quint16>(name.size()), name.constData()),
        nullptr));
    const quint32 value = reply ? reply->atom : 0;
    m_atoms.insert(name, value);
    return value;
}

// Fetches up to 4096 32-bit items of a CARDINAL property on the root; the length argument counts
// 4-byte units. The result is empty unless the reply carries 32-bit items.
QList<quint32> X11WorkAreas::cardinals(quint32 property) const {
    QList<quint32> values;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, property, XCB_ATOM_CARDINAL, 0, 4096),
        nullptr));
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        // The value length is in bytes, so dividing by 4 gives the item count.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    return values;
}

bool X11WorkAreas::read() {
    const QList<quint32> current = cardinals(atom("_NET_CURRENT_DESKTOP"));
    // A missing _NET_CURRENT_DESKTOP counts as desktop 0.
    const int desktop = current.isEmpty() ? 0 : static_cast<int>(current.first());
    const QList<QRect> perDesktop = rectangles(cardinals(atom("_NET_WORKAREA")));
    std::optional<QRect> desktopArea;
    if (!perDesktop.isEmpty())
        desktopArea = perDesktop.value(desktop, perDesktop.first());
    const QList<QRect> monitors = rectangles(cardinals(atom(monitorsProperty(desktop))));
    // Struts are read only when there are no per-monitor rectangles, because topReservedOf
    // consults them only then. This saves the client-list round trips otherwise.
    const QList<QRect> struts = monitors.isEmpty() ? readTopStruts() : QList<QRect>();
    // This is stored even when nothing else changed, so nativeEventFilter watches the
    // _GTK_WORKAREAS_D property of the workspace now current.
    m_currentDesktop = desktop;
    if (desktopArea == m_desktop && monitors == m_monitors && struts == m_topStruts)
        return false;
    m_desktop = desktopArea;
    m_monitors = monitors;
    m_topStruts = struts;
    return true;
}

// Lists the managed windows from _NET_CLIENT_LIST, then asks every window for both strut
// properties. A window's strut becomes a rectangle in root coordinates that starts at row 0 and is
// as tall as its top thickness.
QList<QRect> X11WorkAreas::readTopStruts() const {
    QList<quint32> clients;
    {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
            nullptr));
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
            for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
                clients.append(data[i]);
        }
    }
    // Every request first, then every reply: one round trip however many windows there are.
    const quint32 partial = atom("_NET_WM_STRUT_PARTIAL");
    const quint32 plain = atom("_NET_WM_STRUT");
    QList<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (quint32 client : std::as_const(clients))
        cookies.append({xcb_get_property(m_connection, 0, client, partial, XCB_ATOM_CARDINAL, 0, 12),
                        xcb_get_property(m_connection, 0, client, plain, XCB_ATOM_CARDINAL, 0, 4)});
    QList<QRect> struts;
    const auto values = [this](xcb_get_property_cookie_t cookie) {
        QList<quint32> result;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
            for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
                result.append(data[i]);
        }
        return result;
    };
    for (const auto& [partialCookie, plainCookie] : std::as_const(cookies)) {
        const QList<quint32> withRange = values(partialCookie);
        const QList<quint32> whole = values(plainCookie);
        // left, right, top, bottom, then left_start_y .. bottom_end_x: the top's from and to x are 8, 9.
        if (withRange.size() >= 12 && withRange[2] > 0) {
            struts.append(QRect(QPoint(static_cast<int>(withRange[8]), 0),
                                QPoint(static_cast<int>(withRange[9]), static_cast<int>(withRange[2]) - 1)));
        } else if (withRange.size() < 12 && whole.size() >= 4 && whole[2] > 0) {
            struts.append(QRect(0, 0, m_rootWidth, static_cast<int>(whole[2])));
        }
    }
    return struts;
}

bool X11WorkAreas::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Returns false on every path, so Qt still handles each event this filter sees.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7f strips the bit that marks an event sent by another client, so those count
    // as property notifications too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window != m_root)
        return false;
    // The client list is watched because windows that come or go change the struts. The monitor
    // property checked is the one for the desktop read last.
    if (notify->atom == atom("_NET_WORKAREA") || notify->atom == atom("_NET_CURRENT_DESKTOP") ||
        notify->atom == atom("_NET_CLIENT_LIST") ||
        notify->atom == atom(monitorsProperty(m_currentDesktop))) {
        if (read())
            emit changed();
    }
    return false;
}
