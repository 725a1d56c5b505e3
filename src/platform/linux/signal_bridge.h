#pragma once
#include <thread>

namespace nelvo {

class WindowHost;

// Turns the session's signals into window messages: SIGTERM and SIGHUP end the
// session (WM_ENDSESSION), SIGINT closes the window (WM_CLOSE).
class SignalBridge {
public:
    // Blocks the three signals in the calling thread and every thread it starts
    // afterwards. Call first thing in main().
    static void blockSignals();

    explicit SignalBridge(WindowHost& window);
    ~SignalBridge();
    SignalBridge(const SignalBridge&) = delete;
    SignalBridge& operator=(const SignalBridge&) = delete;

private:
    WindowHost& window_;
    std::thread thread_;
};

}  // namespace nelvo
