// Keeping a window above the others through the window manager's "above" state
// (_NET_WM_STATE_ABOVE), which neither moves nor resizes it.
#pragma once

class QWidget;

namespace Platform {

// Asks the window manager to keep `window` above other windows, or to stop doing so.
// False, changing nothing, where there is no X11 display (offscreen, Wayland without
// XWayland) or the request could not be sent.
bool setAlwaysOnTop(QWidget *window, bool on);

} // namespace Platform
