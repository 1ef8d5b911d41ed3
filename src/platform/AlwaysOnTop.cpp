/*
 * Sends the window manager a _NET_WM_STATE client message that adds or removes the "above" state.
 * setAlwaysOnTop opens a short-lived xcb connection, finds the default screen's root window, has
 * atom() resolve the two names, sends the message and closes the connection again.
 */
#include "platform/AlwaysOnTop.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace Platform {

// The 0 lets the server create a missing name, so XCB_ATOM_NONE comes back only when the request
// fails.
static xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

bool setAlwaysOnTop(QWidget *window, bool on)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // A connection of our own: the request is a client message to the root window, which
    // any client of the display may send for any window.
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // Even a failed xcb_connect returns an object that has to be released.
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    bool sent = false;
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = atom(connection, "_NET_WM_STATE_ABOVE");
    if (screens.rem && state != XCB_ATOM_NONE && above != XCB_ATOM_NONE) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        // The state belongs to the top-level window, so a child widget is resolved to its window
        // first.
        event.window = xcb_window_t(window->window()->winId());
        event.type = state;
        event.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        event.data.data32[1] = above;
        event.data.data32[2] = 0;
        event.data.data32[3] = 1; // the request comes from an application
        const xcb_void_cookie_t cookie = xcb_send_event_checked(
            connection, 0, screens.data->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event));
        // Waits for the server's answer, which also flushes the message out before the disconnect.
        // Success means the server accepted it, not that the window manager complied.
        xcb_generic_error_t *error = xcb_request_check(connection, cookie);
        sent = !error;
        free(error);
    }
    xcb_disconnect(connection);
    return sent;
}

} // namespace Platform
