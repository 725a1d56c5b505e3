#include "monitor/monitor_thread.h"

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/command_gate.h"
#include "base/global_state.h"
#include "base/relaxed.h"
#include "monitor/event_queue.h"
#include "platform/ports/clock.h"
#include "platform/ports/platform.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {

// Serialises startMonitor and stopMonitor called from threads other than the
// monitor thread, so a start never races a stop's wait for the thread.
std::mutex controlMutex;
// Makes the thread's decision to leave (stop requested: set monitorFinished)
// one step with respect to startMonitor's clearing of the request, so a start
// is never lost to a thread that is just leaving.
std::mutex exitMutex;
std::thread monitorThread;  // guarded by exitMutex
std::atomic<std::thread::id> monitorThreadId{};

// True (and monitorFinished set) when the thread is to leave its loop.
bool leaveIfStopRequested() {
    std::lock_guard lock(exitMutex);
    if (monitorState().stopRequested.load(kRelaxed) == 0) return false;
    globalState.monitorFinished.store(1, kRelaxed);
    // Thread ids are reused: once it has left, no other thread may pass for it.
    monitorThreadId.store(std::thread::id{}, kRelaxed);
    return true;
}

void monitorThreadProc(Clock* clock) {
    uint32_t reference = clock->tickCount();
    while (!leaveIfStopRequested()) {
        uint32_t now = clock->tickCount();
        // Unsigned difference: the wrap of the tick count is harmless. One
        // wake-up per cycle; a stop request is seen when it comes.
        if (now - reference < kMonitorCycleMs) {
            clock->sleepUntil(reference + kMonitorCycleMs);
            continue;
        }
        std::optional<MonitorEvent> event;
        if (EventQueue* queue = eventQueue()) event = queue->take();
        if (event && event->kind == kPowerStatusChangedEvent) {
            clock->sleepMs(kPowerChangePauseMs);
            clearPowerChangePending();
        }
        periodicTick(0);
        // The time read at the start of this cycle: a cycle that took longer
        // than 250 ms is followed by the next one at once.
        reference = now;
    }
    // Producers waiting for room in a full queue stop waiting for this thread.
    if (EventQueue* queue = eventQueue()) queue->wakeProducers();
}

void settle() {
    platform().clock->sleepMs(kMonitorStopSettleMs);
}

}  // namespace

bool onMonitorThread() {
    return monitorThreadId.load(kRelaxed) == std::this_thread::get_id();
}

void startMonitor() {
    // Once the shutdown has begun nothing would join a new thread, and a
    // cleared stop request would keep the running one from ending.
    if (!takingCommands()) return;
    if (onMonitorThread()) {
        // The thread runs (it is the caller): it only has to go on.
        std::lock_guard lock(exitMutex);
        monitorState().stopRequested.store(0, kRelaxed);
        return;
    }
    std::lock_guard control(controlMutex);
    std::thread ended;
    {
        std::lock_guard lock(exitMutex);
        monitorState().stopRequested.store(0, kRelaxed);
        if (globalState.monitorFinished.load(kRelaxed) == 0) return;
        Clock* clock = platform().clock;
        // Without a clock nothing could pace the thread's cycles.
        if (!clock->exists()) return;
        // A thread that stopped by itself (hand-over to the mains timer) has
        // left its loop; it is joined below, outside the lock it may still need.
        ended = std::move(monitorThread);
        globalState.monitorFinished.store(0, kRelaxed);
        try {
            monitorThread = std::thread(monitorThreadProc, clock);
            monitorThreadId.store(monitorThread.get_id(), kRelaxed);
        } catch (const std::system_error&) {
            // Not reported; nothing runs, so a later stop must not wait for it.
            globalState.monitorFinished.store(1, kRelaxed);
        }
    }
    if (ended.joinable()) ended.join();
}

void stopMonitor() {
    if (onMonitorThread()) {
        // The thread ends after the cycle it is in.
        monitorState().stopRequested.store(1, kRelaxed);
        settle();
        return;
    }
    {
        std::lock_guard control(controlMutex);
        std::thread running;
        {
            std::lock_guard lock(exitMutex);
            monitorState().stopRequested.store(1, kRelaxed);
            running = std::move(monitorThread);
        }
        if (running.joinable()) running.join();
    }
    settle();
}

}  // namespace nelvo
