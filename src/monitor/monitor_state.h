#pragma once
// The monitor's run-time state: the tick counters, the idle cut-off, the
// processor load, the VID engine and the flags the monitor thread shares with
// the window's thread (relaxed atomics). The program object owns one and
// attaches it; a freshly built MonitorState is the start-up state.
#include <array>
#include <atomic>
#include <cstdint>

#include "hardware/vesk_io.h"
#include "monitor/tick_services.h"

namespace nelvo {

struct MonitorState {
    // --- The periodic tick. Only phase 0 of tickPhase makes a full pass; the
    // others pace the heavier steps over multiples of the full pass. ---
    std::atomic<int32_t> tickPhase{0};         // 0..3, every call with a timer id other than 1
    std::atomic<int32_t> idleCheckCounter{0};  // 0..29, full passes outside the mains timer mode
    std::atomic<int32_t> vidCheckCounter{0};   // 0..9, full passes pacing the VID engine
    std::atomic<int32_t> keepAwakeCounter{0};  // 0..19, every full pass
    std::atomic<int32_t> statusCounter{0};     // 0..9, full passes with the window hidden
    // Set by the power-event handler on resume (with resumeCount 0): the device
    // states and the stored mode are applied again on the sixth full pass.
    std::atomic<int32_t> resumePending{0};
    std::atomic<int32_t> resumeCount{0};
    // The power regime: on while the periodic work runs on window timer 1.
    std::atomic<bool> mainsTimerMode{false};
    // What the tick asks of the other parts (installed at start-up).
    TickServices tickServices;

    // --- The idle cut-off. ---
    // GetTickCount milliseconds at the start of the current idle wait.
    std::atomic<uint32_t> idleStart{0};
    // The input counters as last seen.
    std::atomic<InputCounters> lastInput{InputCounters{}};
    // The last input check found no change: the idle wait is running.
    std::atomic<int32_t> idleArmed{0};
    // The panel is off because of the idle cut-off.
    std::atomic<int32_t> panelCut{0};

    // --- Keeping the display awake: high-load checks since the last request (0..5). ---
    std::atomic<int32_t> keepAwakeCount{0};

    // --- The monitor thread: set by stopMonitor, cleared by startMonitor. ---
    std::atomic<int32_t> stopRequested{0};

    // --- The result of the last DVD player detection. ---
    std::atomic<bool> dvdPlayerRunning{false};

    // --- The VID engine: calls since it last acted, and consecutive checks
    // that found the load low. ---
    std::atomic<int32_t> vidSecondCounter{0};
    std::atomic<int32_t> vidLowCount{0};

    // --- The processor load. ---
    // The current average load in percent. Written on the monitor thread, read on both.
    std::atomic<int32_t> cpuLoadAverage{0};
    // The last successful sample. Only the monitor thread (and the start-up
    // sequence before it starts) takes samples.
    struct Sampler {
        bool havePrevious = false;
        int64_t previousIdle = 0;
        int64_t previousTime = 0;
    } sampler;
    // The running average over the last eight samples.
    static constexpr int kLoadRingSize = 8;
    struct LoadSamples {
        std::array<int32_t, kLoadRingSize> samples{};
        int next = 0;
        bool filled = false;
        int32_t sum = 0;
    } loadSamples;
};

// The monitor's state in the running program. Only monitor/ uses it; other
// folders call the monitor's verbs.
MonitorState& monitorState();

// Makes `state` the one monitorState() returns (nullptr: none). Called by the
// program object when it is built and destroyed, while no monitor thread runs.
void attachMonitorState(MonitorState* state);

}  // namespace nelvo
