// The cost of one full pass of the periodic tick (four calls: three short
// phases and the full one) on battery power, with the window hidden.
//
// The simulated machine, display, battery and processors stand behind the
// platform, the tick services are the program's own (installTickServices),
// and the clock is virtual: it moves 250 ms per call, as the monitor thread's
// cycle would, so the idle waits, the load sampler and the status pass see
// time pass. One benchmark uses the simulated processors, the other this
// computer's /proc/stat.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/tick_wiring.h"
#include "base/global_state.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "monitor/tick_services.h"
#include "platform/linux/proc_stat_processor_times.h"
#include "platform/ports/platform.h"
#include "platform/ports/processor_times.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/sim_battery_devices.h"
#include "platform/sim/sim_display_power.h"
#include "platform/sim/sim_load.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/virtual_clock.h"
#include "status/battery_status.h"

namespace {

namespace fs = std::filesystem;
using namespace nelvo;

// A private working folder, so that anything the tick writes (the diagnostic
// log) lands there and not beside the caller.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "nelvo-bench-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) folder_ = made;
        previous_ = fs::current_path();
        if (!folder_.empty()) fs::current_path(folder_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    const fs::path& folder() const { return folder_; }

private:
    fs::path previous_;
    fs::path folder_;
};

// The global record back to its presets, as a new process has it.
void freshGlobalState() {
    std::destroy_at(&globalState);
    std::construct_at(&globalState);
    setWindows62(false);
}

// The simulated machine on battery power, with the program's tick services.
class SimulatedMachine {
public:
    explicit SimulatedMachine(ProcessorTimes* processorTimes = nullptr)
        : machine_(config(), clock_, scratch_.folder()), battery_(machine_) {
        freshGlobalState();
        machine_.setAcLine(AcLine::Offline);
        load_.setLoad(30);
        p_.clock = &clock_;
        p_.systemInfo = &machine_;
        p_.powerStatus = &machine_;
        p_.inputIdle = &machine_;
        p_.vesk = &machine_;
        p_.batteryDevices = &battery_;
        p_.displayPower = &display_;
        p_.processorTimes = processorTimes ? processorTimes : &load_;
        setPlatform(&p_);
        installTickServices();
        lookUpProcessorTimeQuery();
        clearLoadHistory();
    }
    ~SimulatedMachine() {
        setPlatform(nullptr);
        freshGlobalState();
    }

    // One monitor cycle: 250 ms of time, then the tick.
    void cycle() {
        clock_.advance(250);
        periodicTick(0);
    }

private:
    static MachineConfig config() {
        MachineConfig c;
        c.battery.ac = AcLine::Offline;
        return c;
    }

    // Each machine starts from a fresh program: counters, services and load history.
    Program program_;
    ScratchFolder scratch_;
    VirtualClock clock_{100000};
    SimMachine machine_;
    SimLoad load_{clock_, 4};
    SimBatteryDevices battery_;
    SimDisplayPower display_;
    Platform p_;
};

void runFullPasses(benchmark::State& state, SimulatedMachine& sim) {
    for (auto _ : state) {
        for (int call = 0; call < 4; ++call) sim.cycle();
    }
    // Guard against a tick that fell back to the mains regime: the figures
    // would then measure the window-timer check instead.
    if (mainsTimerModeOn()) state.SkipWithError("the tick went over to mains power");
    state.SetItemsProcessed(state.iterations());
}

// One full pass with the simulated processors.
void BM_FullPassSimulated(benchmark::State& state) {
    SimulatedMachine sim;
    runFullPasses(state, sim);
}
BENCHMARK(BM_FullPassSimulated)->Unit(benchmark::kMicrosecond);

// One full pass with the processor times read from /proc/stat.
void BM_FullPassProcStat(benchmark::State& state) {
    ProcStatProcessorTimes procStat;
    SimulatedMachine sim(&procStat);
    runFullPasses(state, sim);
}
BENCHMARK(BM_FullPassProcStat)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
