#pragma once
// The mouse over the main window, as the controls see it: which control the
// pointer is over (the image buttons light up), presses and releases on
// buttons and check boxes (a release over the pressed control clicks it),
// dragging and paging a slider, and a press on the background that moves the
// window. The Qt widget's mouse messages and the control channel's "ui hover",
// "ui press", ... drive the same routines. Window thread only.
#include <optional>

#include "platform/ports/window_messages.h"

namespace nelvo {

// What the window host is asked to do after an input.
struct MouseRequests {
    // Report the pointer leaving the window (once per request).
    bool trackLeave = false;
    // Keep sending the mouse's messages while the button is held outside.
    bool capture = false;
    bool releaseCapture = false;
    // The window follows the mouse until the button is released; no messages
    // of that drag reach the window.
    bool windowDrag = false;
    bool operator==(const MouseRequests&) const = default;
};

// The control that takes mouse input at (x, y), client coordinates: a shown,
// enabled button, check box, slider or image static (labels and the row icons
// are hidden windows; a disabled control passes the mouse to the window).
// Nullopt over the background.
std::optional<int> controlAt(int x, int y);

// The pointer moved to (x, y), `leftHeld` when the left button is down.
MouseRequests mouseMove(int x, int y, bool leftHeld);
// The pointer left the window.
void mouseLeave();
// The left button went down at (x, y).
MouseRequests mousePress(int x, int y);
// The left button came up at (x, y).
MouseRequests mouseRelease(int x, int y);

// Moves slider `id` to `pos` as a press on its track beside the thumb and
// the release do: the position is set (the movement rules run when it
// changed), then the end of the movement is notified. The keyboard's slider
// keys come here, so the rules cannot tell them from the mouse.
void stepSlider(int id, int pos);

// The control held by a press (until its release), if any.
std::optional<int> pressedControl();
// Where the pointer was last seen; (0, 0) before any input.
struct MousePoint {
    int x = 0;
    int y = 0;
};
MousePoint lastMousePoint();

// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP and WM_MOUSELEAVE from the
// window host: runs the routine above and carries out its requests on the
// host. False for any other message.
bool handleWindowMouseMessage(const WindowMessage& msg);

}  // namespace nelvo
