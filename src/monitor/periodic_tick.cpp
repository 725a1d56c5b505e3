#include "monitor/periodic_tick.h"

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/write_log.h"
#include "config/mode_names.h"
#include "devices/vid_engine_arming.h"
#include "monitor/idle_cutoff.h"
#include "monitor/keep_awake.h"
#include "monitor/monitor_thread.h"
#include "monitor/processor_load.h"
#include "monitor/tick_services.h"
#include "monitor/vid_engine.h"
#include "platform/ports/clock.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/window_host.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {

// Full passes after a resume before the re-apply (on the sixth).
constexpr int32_t kResumePasses = 5;

// counter = (counter + 1) mod period; returns the new value.
int32_t advance(std::atomic<int32_t>& counter, int32_t period) {
    int32_t next = (counter.load(kRelaxed) + 1) % period;
    counter.store(next, kRelaxed);
    return next;
}

// Window timer 1 on mains power: when the computer runs on battery again, the
// monitor thread takes over. Unknown (255) or unreadable status: the timer goes on.
void mainsTimerCheck() {
    Platform& p = platform();
    SystemPowerStatus status;
    if (!p.powerStatus->read(status) || status.acLineStatus != 0) return;
    setMainsTimerMode(false);
    p.window->killTimer(kMainsTimerId);
    // The idle wait starts from the moment battery power returned.
    monitorState().idleStart.store(p.clock->tickCount(), kRelaxed);
    startMonitor();
    WriteLog(u"monitor start");
}

void resumeReapply(const TickServices& services) {
    if (monitorState().resumePending.load(kRelaxed) == 0) return;
    int32_t count = monitorState().resumeCount.load(kRelaxed);
    if (count < kResumePasses) {
        monitorState().resumeCount.store(count + 1, kRelaxed);
        return;
    }
    monitorState().resumeCount.store(0, kRelaxed);
    monitorState().resumePending.store(0, kRelaxed);
    services.clearPanelCut();
    services.applyDeviceStatesForResume();
    services.restoreStoredMode();
}

void modePanelWork(const TickServices& services) {
    bool dynamic = services.currentMode() == kDynamicSwitchingModeIndex;
    if (services.windowShown()) {
        services.setSliderLock(!dynamic);
        if (dynamic) services.evaluateDynamicMode();
    } else if (dynamic) {
        services.evaluateDynamicMode();
    }
}

void vidEngineStep(const TickServices& services) {
    if (!services.vidSupported()) return;
    if (services.currentMode() == kDynamicSwitchingModeIndex) {
        checkVidEngine(true);
    } else if (vidEngineArmed()) {
        checkVidEngine(false);
    } else if (advance(monitorState().vidCheckCounter, 10) == 0) {
        checkVidEngine(false);
    }
}

// Mains power found by the status pass: the thread stops after this cycle and
// window timer 1 takes over; a panel the idle cut-off switched off comes on.
void handOverToMainsTimer(const TickServices& services) {
    stopMonitor();
    if (services.panelCut()) {
        services.rememberInputCounters();
        services.panelOnForMains();
        WriteLog(u"AC mode and wmiobj resume LVDS");
        services.detectDvdPlayer();
        services.clearIdleState();
    }
    platform().window->setTimer(kMainsTimerId, kMainsTimerIntervalMs);
}

void fullPass(const TickServices& services) {
    resumeReapply(services);

    if (!mainsTimerModeOn()) {
        addLoadSample(sampleProcessorLoad());
        advance(monitorState().idleCheckCounter, 30);
        services.idleStep();
    }

    modePanelWork(services);
    vidEngineStep(services);

    if (advance(monitorState().keepAwakeCounter, 20) == 0 && services.currentMode() == kDvdPlaybackModeIndex) {
        keepDisplayAwake();
    }

    // While the window is shown the status pass runs on every full pass.
    if (!services.windowShown() && advance(monitorState().statusCounter, 10) != 0) return;

    services.countDownBrightnessHoldOff();
    services.refreshStatus();

    if (mainsTimerModeOn()) handOverToMainsTimer(services);
}

}  // namespace

void periodicTick(int timerId) {
    if (globalState.ShuttingDown.load(kRelaxed) != 0) return;
    if (timerId == kMainsTimerId) {
        mainsTimerCheck();
        return;
    }
    const TickServices& services = tickServices();
    if (advance(monitorState().tickPhase, 4) != 0) {
        // Three cycles in four: only the charging display moves.
        if (services.batteryCharging() && services.windowShown()) services.repaintNow();
        return;
    }
    fullPass(services);
}


void requestResumeReapply() {
    monitorState().resumeCount.store(0, kRelaxed);
    monitorState().resumePending.store(1, kRelaxed);
}

void setMainsTimerMode(bool on) { monitorState().mainsTimerMode.store(on, kRelaxed); }

bool mainsTimerModeOn() { return monitorState().mainsTimerMode.load(kRelaxed); }

}  // namespace nelvo
