#include "monitor/idle_cutoff.h"

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/write_log.h"
#include "devices/panel_cut_arming.h"
#include "monitor/dvd_detection.h"
#include "monitor/panel_switching.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "platform/ports/clock.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {

uint32_t tickNow() { return platform().clock->tickCount(); }

// True when the system reports battery power. An unreadable status stays
// "unknown" (255), which is not battery power.
bool onBattery() {
    SystemPowerStatus status;
    platform().powerStatus->read(status);
    return status.acLineStatus == 0;
}

// Whole seconds of the current idle wait; unsigned, so the tick count's wrap is harmless.
uint32_t idleSeconds() { return (tickNow() - monitorState().idleStart.load(kRelaxed)) / 1000; }

// The wait before the next attempt: KBsec2 after an attempt was put off, else KBsec1.
uint32_t idleWait(bool deferred) {
    return static_cast<uint32_t>(deferred ? globalState.KBsec2 : globalState.KBsec1);
}

bool kbPortHolds() {
    return (ReadECRegister(static_cast<unsigned>(globalState.KBPort), 0) & kKBPortHoldBit) != 0;
}

// A cut attempt whose conditions hold: put off (its deferral set) while the
// keyboard port holds the panel on, else the panel goes off.
void cutPanelUnlessHeld(PanelCut cut, const char16_t* logLine) {
    if (kbPortHolds()) {
        setCutDeferred(cut, true);
        return;
    }
    switchPanel(false);
    WriteLog(logLine);
    monitorState().panelCut.store(1, kRelaxed);
    monitorState().idleArmed.store(0, kRelaxed);
    setCutDeferred(cut, false);
}

// Input (or a DVD player) during an armed wait: the wait starts again.
void renewWait(const InputCounters& counters) {
    monitorState().lastInput.store(counters, kRelaxed);
    monitorState().idleArmed.store(0, kRelaxed);
    monitorState().idleStart.store(tickNow(), kRelaxed);
}

// Step 1, every 30 full passes: arms the wait when nothing changed. Returns
// whether it found new input, whose counters it has stored in lastInput: the
// wake check compares against them and would miss that input otherwise.
bool inputCheck() {
    WriteLog(u"check KBTPtime_flag");
    if (monitorState().idleArmed.load(kRelaxed) != 0) return false;
    if (!cutArmed(PanelCut::Idle) && !cutArmed(PanelCut::LongBattery)) return false;
    InputCounters counters = readInputCounters();
    bool player = detectDvdPlayer();
    bool changed = counters != monitorState().lastInput.load(kRelaxed);
    if (!changed && !player) {
        monitorState().idleArmed.store(1, kRelaxed);
        WriteLog(u"KB_TP not change");
    } else {
        monitorState().lastInput.store(counters, kRelaxed);
        monitorState().idleStart.store(tickNow(), kRelaxed);
        WriteLog(u"Renew LastGetTickCount");
    }
    return changed;
}

// The two timed waits (steps 2 and 3) differ only in their deferral flag,
// their log lines and their attempt.
struct TimedCut {
    PanelCut cut;
    const char16_t* deferredLog;  // the attempt after a deferral (KBsec2)
    const char16_t* firstLog;     // the first attempt (KBsec1)
    void (*attempt)();
    bool restartBeforeAttempt;    // long-battery restarts the wait first, the idle cut-off after
};

void attemptDefaultCut() { panelCutStep(1); }

const TimedCut longBatteryCut{PanelCut::LongBattery, u"0409 LongB cut off 1, TickCount= %d",
                              u"0409 LongB cut off 10, TickCount= %d", longBatteryCutStep, true};
const TimedCut defaultCut{PanelCut::Idle, u"0409 default cut off2 1, TickCount= %d",
                          u"0409 default cut off2 10, TickCount= %d", attemptDefaultCut, false};

// One armed wait: input or a DVD player restarts it (returns true); otherwise,
// while the panel is on, an attempt is made once the wait has passed.
bool timedCutWait(const TimedCut& cut) {
    bool player = detectDvdPlayer();
    InputCounters counters = readInputCounters();
    if (counters != monitorState().lastInput.load(kRelaxed) || player) {
        renewWait(counters);
        return true;
    }
    if (monitorState().panelCut.load(kRelaxed) != 0) return false;
    bool deferred = cutDeferred(cut.cut);
    uint32_t elapsed = idleSeconds();
    if (elapsed < idleWait(deferred)) return false;
    WriteLog(deferred ? cut.deferredLog : cut.firstLog, elapsed);
    if (cut.restartBeforeAttempt) monitorState().idleStart.store(tickNow(), kRelaxed);
    cut.attempt();
    if (!cut.restartBeforeAttempt) monitorState().idleStart.store(tickNow(), kRelaxed);
    return false;
}

// Input switched the cut panel on.
void wakePanel(const InputCounters& counters) {
    switchPanel(true);
    WriteLog(u"move and wmiobj resume LVDS");
    monitorState().lastInput.store(counters, kRelaxed);
    detectDvdPlayer();
    clearIdleState();
}

// Step 4, on every full pass while the panel is off: any input switches it on.
void wakeCheck(bool inputSeen) {
    InputCounters counters = readInputCounters();
    WriteLog(u"0118 = %d, %d", counters.first, counters.second);
    if (counters == monitorState().lastInput.load(kRelaxed) && !inputSeen) return;
    wakePanel(counters);
}

}  // namespace

void rememberInputCounters() { monitorState().lastInput.store(readInputCounters(), kRelaxed); }

void startIdleTiming() {
    uint32_t now = tickNow();
    monitorState().idleStart = now;
    WriteLog(u"Init TickCount = %d", now);
}

void clearPanelCutState() {
    monitorState().panelCut.store(0, kRelaxed);
    setCutDeferred(PanelCut::Idle, false);
    setCutDeferred(PanelCut::LongBattery, false);
}

bool panelIsCut() { return monitorState().panelCut.load(kRelaxed) != 0; }

void forgetPanelCut() { monitorState().panelCut.store(0, kRelaxed); }

void clearIdleState() {
    clearPanelCutState();
    monitorState().idleArmed.store(0, kRelaxed);
}

void idleStep() {
    // Input seen by the check or a wait below, whose counters are already
    // stored in lastInput: while the panel is cut, it always wakes it.
    bool inputSeen = false;
    if (monitorState().idleCheckCounter.load(kRelaxed) == kInputCheckPass) inputSeen = inputCheck();
    if (monitorState().idleArmed.load(kRelaxed) != 0 && cutArmed(PanelCut::LongBattery)) {
        inputSeen = timedCutWait(longBatteryCut) || inputSeen;
    }
    // A wait that saw input leaves idleArmed clear, which skips the next one.
    if (monitorState().idleArmed.load(kRelaxed) != 0 && cutArmed(PanelCut::Idle)) {
        inputSeen = timedCutWait(defaultCut) || inputSeen;
    }
    if (monitorState().panelCut.load(kRelaxed) != 0) wakeCheck(inputSeen);
}

void panelCutStep(int cut) {
    bool battery = onBattery();
    bool player = detectDvdPlayer();
    InputCounters counters = readInputCounters();
    // Fresh input ends the attempt; a DVD player alone does not. Input while
    // the panel is cut (disarming, right after a key press) wakes it: the
    // wake check will not see these counters again.
    if (counters != monitorState().lastInput.load(kRelaxed)) {
        monitorState().lastInput.store(counters, kRelaxed);
        monitorState().idleArmed.store(0, kRelaxed);
        setCutDeferred(PanelCut::Idle, false);
        if (monitorState().panelCut.load(kRelaxed) != 0) wakePanel(counters);
        return;
    }
    if (cut == 0) {
        switchPanel(true);
        WriteLog(u"wmiobj resume LVDS");
        monitorState().panelCut.store(0, kRelaxed);
        return;
    }
    uint32_t load = static_cast<uint32_t>(monitorState().cpuLoadAverage.load(kRelaxed));
    if (battery && load < kCutLoadLimit && !player) {
        cutPanelUnlessHeld(PanelCut::Idle, u"wmiobj cut LVDS");
        return;
    }
    if (monitorState().panelCut.load(kRelaxed) == 0) setCutDeferred(PanelCut::Idle, true);
}

void longBatteryCutStep() {
    bool battery = onBattery();
    bool player = detectDvdPlayer();
    InputCounters counters = readInputCounters();
    if (counters != monitorState().lastInput.load(kRelaxed) || player) {
        monitorState().lastInput.store(counters, kRelaxed);
        monitorState().idleArmed.store(0, kRelaxed);
        setCutDeferred(PanelCut::LongBattery, false);
        return;
    }
    // This mode has no processor-load condition.
    if (battery) {
        cutPanelUnlessHeld(PanelCut::LongBattery, u"Long Battery, wmiobj cut LVDS");
        return;
    }
    if (monitorState().panelCut.load(kRelaxed) == 0) setCutDeferred(PanelCut::LongBattery, true);
}

void panelOnForMains() {
    if (monitorState().panelCut.load(kRelaxed) == 0) return;
    rememberInputCounters();
    switchPanel(true);
    WriteLog(u"AC mode and wmiobj resume LVDS");
    detectDvdPlayer();
    clearIdleState();
}

void installPanelCutStep() { setPanelCutStepHook([](int cut) { panelCutStep(cut); }); }


}  // namespace nelvo
