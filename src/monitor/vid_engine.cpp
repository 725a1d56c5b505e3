#include "monitor/vid_engine.h"

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/write_log.h"
#include "config/mode_names.h"
#include "config/settings_store.h"
#include "devices/vid_engine_arming.h"
#include "hardware/vesk_io.h"
#include "monitor/processor_load.h"
#include "monitor/tick_services.h"
#include "platform/ports/controller_registers.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {
constexpr int kVidOn = 0;
constexpr int kVidOff = 1;

bool vidBitSet() {
    return (ReadECRegister(static_cast<unsigned>(globalState.VIDport), 0) & kVidRegisterBit) != 0;
}

// "VIDchk" of the stored mode's subkey; a stored index outside the table reads nothing.
bool storedModeWantsEngine(uint32_t storedMode) {
    if (storedMode >= static_cast<uint32_t>(kModeCount)) return false;
    return ReadSetting(u"VIDchk", modeTable[storedMode].name.data()) == 1;
}
}  // namespace

void checkVidEngine(bool forDynamic) {
    const TickServices& services = tickServices();
    uint32_t storedMode = ReadSetting(u"profile");

    // Pacing: "DynVIDsec" calls are skipped between two checks.
    uint32_t seconds = static_cast<uint32_t>(monitorState().vidSecondCounter.load(kRelaxed));
    if (seconds < static_cast<uint32_t>(globalState.DynVIDsec)) {
        monitorState().vidSecondCounter.store(static_cast<int32_t>(seconds + 1), kRelaxed);
        return;
    }
    monitorState().vidSecondCounter.store(0, kRelaxed);

    if (forDynamic) {
        OutputDebugText(u"a = dynamicMode \n");
    } else {
        if (!services.vidCheckBoxEnabled()) return;
        if (!storedModeWantsEngine(storedMode)) {
            armVidEngine(false);
            return;
        }
        armVidEngine(true);
    }

    uint32_t load = static_cast<uint32_t>(monitorState().cpuLoadAverage.load(kRelaxed));
    if (load > static_cast<uint32_t>(globalState.DynVIDLoad)) {
        monitorState().vidLowCount.store(0, kRelaxed);
        if (vidBitSet()) services.setVidState(kVidOn);
        return;
    }

    int32_t low = monitorState().vidLowCount.load(kRelaxed) + 1;
    monitorState().vidLowCount.store(low, kRelaxed);
    if (static_cast<uint32_t>(low) < static_cast<uint32_t>(globalState.DynVIDtimer)) return;
    if (vidBitSet()) return;
    services.setVidState(kVidOff);
    // Outside Dynamic Switching the count stays, so a later low check switches
    // again at once should something clear the bit in between.
    if (forDynamic) monitorState().vidLowCount.store(0, kRelaxed);
}


}  // namespace nelvo
