#pragma once
#include <functional>
#include <span>
#include "platform/ports/window_messages.h"

namespace nelvo {

struct CanvasTarget;

// A rectangle of the window in its own (logical) pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Receives the messages of the main window on the window's thread.
class WindowProcedure {
public:
    virtual ~WindowProcedure() = default;
    // Returns true when the message was swallowed before dispatch (key presses).
    virtual bool preTranslateMessage(const WindowMessage& msg) = 0;
    virtual intptr_t windowProc(const WindowMessage& msg) = 0;
};

// The main window and the message loop of the window's thread.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // False only for the stand-in of a program without a window (null_ports.h),
    // which the control commands report as such.
    virtual bool exists() const { return true; }
    // Creates the (hidden, frameless) window whose messages go to `proc`.
    virtual void create(WindowProcedure* proc) = 0;
    virtual void destroy() = 0;
    virtual void show(bool visible) = 0;
    // Raises the window above the others and gives it the keyboard focus.
    // Without a window system there is nothing to raise.
    virtual void bringToFront() {}
    virtual void resize(int width, int height) = 0;
    // Window timers: WM_TIMER with wParam = id every `intervalMs`.
    virtual void setTimer(int id, uint32_t intervalMs) = 0;
    virtual void killTimer(int id) = 0;
    virtual bool timerActive(int id) = 0;
    // Thread-safe: queues the message for the window's thread.
    virtual void postMessage(const WindowMessage& msg) = 0;
    // Thread-safe: runs `fn` on the window's thread and waits for it. Returns
    // false (without running it) when the loop has ended.
    virtual bool invokeAndWait(const std::function<void()>& fn) = 0;
    // Ends runMessageLoop once the messages already queued are handled.
    virtual void postQuitMessage(int exitCode) = 0;
    // Dispatches messages until the quit message; returns its exit code.
    virtual int runMessageLoop() = 0;
    // Shows the busy cursor while a slow device switch runs.
    virtual void setWaitCursor(bool on) = 0;

    // The window's mouse input reaches its procedure as WM_MOUSEMOVE,
    // WM_LBUTTONDOWN/UP and WM_RBUTTONDOWN/UP, lParam mouseLParam(x, y) in
    // client coordinates, wParam the MK_* buttons held (mouse_messages.h). A
    // second press in quick succession is a press again, not a double click.

    // Window thread: copies the finished picture to the screen in one
    // operation and sizes the window to it. Only the `changed` rectangles of
    // the picture are new; the rest is what the screen already shows from the
    // last present. A host that has shown no picture of this size yet (the
    // first present, a new window) copies all of it. The picture has `scale`
    // pixels per logical pixel; the rectangles and the window's size are
    // logical (the window's: the picture's size divided by the scale, rounded).
    virtual void present(const CanvasTarget& /*backBuffer*/, std::span<const WindowRect> /*changed*/) {}
    // The screen's device pixel ratio where the window is (or will be)
    // shown: how many of the screen's pixels make one logical pixel of the
    // window (1, 1.25, 1.5, 2, ...). When it changes, the host posts
    // WM_DPICHANGED. A host without a screen says 1.
    virtual double devicePixelRatio() const { return 1.0; }
    // Window thread: one WM_MOUSELEAVE once the mouse leaves the window (at
    // once when it is already outside); each request gives one.
    virtual void trackMouseLeave() {}
    // Window thread: the window keeps getting the mouse's messages outside its
    // area until releaseCapture().
    virtual void setCapture() {}
    virtual void releaseCapture() {}
    // Window thread, while handling a press: the window follows the mouse
    // until the button is released (dragging by the background). The window
    // gets no mouse messages of that drag.
    virtual void startWindowDrag() {}

    // Window thread: handles the window's messages in a nested loop, as a
    // modal menu or dialog does, until endModalLoop() ends the innermost one
    // or the program quits (then every nested loop ends, and one started
    // later returns at once). A host without nested loops returns at once.
    virtual void runModalLoop() {}
    // Window thread: ends the innermost runModalLoop(); nothing without one.
    virtual void endModalLoop() {}
};

}  // namespace nelvo
