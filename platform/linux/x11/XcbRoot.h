#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// A reply of libxcb, freed with free() as the library asks.
template <typename T> struct XcbFree {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree<T>>;

// The screen number DISPLAY names (":0.1" is screen 1); 0 when it names none.
int xcbDisplayScreen();

// Qt's own connection to the X server and the root screen DISPLAY names; null for both where
// Qt does not run on xcb or the server has no screen.
struct XcbQtRoot {
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
};
XcbQtRoot xcbQtRoot();

// The screen of `connection` that DISPLAY names, or the last one the server has when it has
// fewer; null only for a server without screens.
xcb_screen_t* xcbDisplayRootScreen(xcb_connection_t* connection);
