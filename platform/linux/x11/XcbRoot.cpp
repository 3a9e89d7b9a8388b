/*
 * Finds Qt's own xcb connection and the root screen that DISPLAY names. xcbDisplayScreen takes the
 * number after the dot that follows the last colon. xcbDisplayRootScreen walks the server's
 * screens up to that number, stopping at the last one. xcbQtRoot combines the two and returns
 * nulls when Qt is not on xcb.
 */
#include "platform/linux/x11/XcbRoot.h"

#include <QByteArray>
#include <QGuiApplication>

int xcbDisplayScreen() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The search for the dot starts at the colon, so dots in a host name before it are ignored;
    // ":0" gives no dot and screen 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok ? screen : 0;
}

xcb_screen_t* xcbDisplayRootScreen(xcb_connection_t* connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (screens.rem == 0)
        return nullptr;
    const int screenNumber = xcbDisplayScreen();
    // The loop stops on the last screen, so too large a number picks that screen.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    return screens.data;
}

XcbQtRoot xcbQtRoot() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return {};
    const xcb_screen_t* screen = xcbDisplayRootScreen(x11->connection());
    if (!screen)
        return {};
    return {x11->connection(), screen};
}
