#include "platform/linux/x11_connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace nelvo {

namespace {

// X errors and lost connections are reported through one handler each for
// the whole process. Ours take those of our connections and hand every other
// one to the handler that was there before (Qt's, or Xlib's own, which ends
// the program).
std::mutex gErrorsMutex;
std::vector<std::pair<Display*, unsigned long>> gErrorCounts;  // our displays, their error counts
XErrorHandler gPreviousHandler = nullptr;
XIOErrorHandler gPreviousIoHandler = nullptr;

bool isOurs(Display* display) {
    std::lock_guard lock(gErrorsMutex);
    return std::any_of(gErrorCounts.begin(), gErrorCounts.end(),
                       [display](const auto& entry) { return entry.first == display; });
}

int onXError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard lock(gErrorsMutex);
        for (auto& [ours, count] : gErrorCounts) {
            if (ours == display) {
                ++count;
                return 0;
            }
        }
    }
    return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

// Xlib's own handler prints a line and calls exit(); for our connections the
// exit handler (onIoError) then marks the connection lost instead.
int onXIoError(Display* display) {
    if (isOurs(display)) return 0;
    return gPreviousIoHandler ? gPreviousIoHandler(display) : 0;
}

void trackErrors(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        gPreviousHandler = XSetErrorHandler(onXError);
        gPreviousIoHandler = XSetIOErrorHandler(onXIoError);
    });
    std::lock_guard lock(gErrorsMutex);
    gErrorCounts.emplace_back(display, 0);
}

void untrackErrors(Display* display) {
    std::lock_guard lock(gErrorsMutex);
    std::erase_if(gErrorCounts, [display](const auto& entry) { return entry.first == display; });
}

// The errors counted on `display` since the last call.
unsigned long takeErrors(Display* display) {
    std::lock_guard lock(gErrorsMutex);
    for (auto& [ours, count] : gErrorCounts) {
        if (ours == display) return std::exchange(count, 0);
    }
    return 0;
}

}  // namespace

X11Connection::~X11Connection() { close(); }

void X11Connection::onIoError(Display*, void* self) {
    // Xlib calls exit() after the I/O error handler unless this handler is
    // set; returning from it leaves the display marked as broken, and the
    // call that met the error returns a failure.
    static_cast<X11Connection*>(self)->lost_ = true;
}

_XDisplay* X11Connection::display() {
    if (display_ && lost_) close();
    if (display_) return display_;
    const auto now = std::chrono::steady_clock::now();
    if (tried_ && now - lastAttempt_ < kRetryInterval) return nullptr;
    tried_ = true;
    lastAttempt_ = now;
    lost_ = false;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return nullptr;
    XSetIOErrorExitHandler(display_, &X11Connection::onIoError, this);
    trackErrors(display_);
    return display_;
}

bool X11Connection::sync() {
    if (!display_ || lost_) return false;
    XSync(display_, False);
    const bool refused = takeErrors(display_) != 0;
    return !lost_ && !refused;
}

void X11Connection::close() {
    if (!display_) return;
    untrackErrors(display_);
    // After an I/O error Xlib only frees the connection, without talking to the server.
    XCloseDisplay(display_);
    display_ = nullptr;
}

}  // namespace nelvo
