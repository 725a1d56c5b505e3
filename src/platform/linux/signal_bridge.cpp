#include "platform/linux/signal_bridge.h"

#include <pthread.h>
#include <signal.h>

#include "base/termination.h"
#include "platform/ports/window_host.h"

namespace nelvo {

namespace {
// SIGUSR2 only wakes the bridge so it can end.
sigset_t bridgedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR2);
    return set;
}
}  // namespace

void SignalBridge::blockSignals() {
    sigset_t set = bridgedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalBridge::SignalBridge(WindowHost& window) : window_(window) {
    thread_ = std::thread([this] {
        sigset_t set = bridgedSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (signal == SIGUSR2) return;
            // Work running long on the window's thread (a script) ends at once,
            // so the message below is handled without delay.
            requestTermination();
            if (signal == SIGINT) window_.postMessage({WM_CLOSE, 0, 0});
            else window_.postMessage({WM_ENDSESSION, 1, 0});
        }
    });
}

SignalBridge::~SignalBridge() {
    pthread_kill(thread_.native_handle(), SIGUSR2);
    thread_.join();
}

}  // namespace nelvo
