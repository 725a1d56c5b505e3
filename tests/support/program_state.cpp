#include "support/program_state.h"

#include <memory>

#include "app/program.h"
#include "base/command_gate.h"
#include "base/command_handlers.h"
#include "base/termination.h"
#include "base/global_state.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "monitor/event_queue.h"
#include "ui/window_model.h"

namespace nelvo::test {

namespace {

// The tests' program object. Never destroyed at exit: a test binary ends with
// it in place, whatever a test left running.
Program* program = nullptr;

// The old program detaches its state before the new one attaches.
void rebuildProgram() {
    delete program;
    program = new Program;
}

// Every test binary that links the support starts with a program in place.
[[maybe_unused]] const bool programBuilt = (rebuildProgram(), true);

}  // namespace

void resetProgramState() {
    // Each folder's state: a fresh program object.
    rebuildProgram();
    resetGlobalState();
    clearCommandHandlers();
    startTakingCommands();
    clearTerminationRequest();
    endExitWaitBudget();
    deletePendingLockAndQueue();
}

void resetGlobalState() {
    std::destroy_at(&globalState);
    std::construct_at(&globalState);
    setWindows62(false);
}

void resetWindowControls() {
    windowModel().update([](ControlTable& table) { table = ControlTable(); });
}

void resetDeviceRecords() {
    for (const DeviceFeatureInfo& info : deviceFeatureTable()) {
        DeviceFeature& record = deviceFeature(info.id);
        record.menuTick.store(0);
        record.appliedState.store(0);
        loadScriptDeviceChoice(info.id);
    }
}

}  // namespace nelvo::test
