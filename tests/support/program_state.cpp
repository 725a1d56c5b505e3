#include "support/program_state.h"

#include "app/program.h"
#include "base/command_gate.h"
#include "base/command_handlers.h"
#include "base/termination.h"
#include "base/global_state.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "monitor/event_queue.h"
#include "ui/about_box.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/main_window_surface.h"
#include "ui/window_mouse.h"
#include "ui/window_pictures.h"
#include "ui/window_tooltips.h"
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
    windowModel().reset();
    resetMainWindowSurface();
    resetWindowMouse();
    resetWindowTooltips();
    windowPictures() = WindowPictures{};
    clearControlHandlers();
    clearCommandHandlers();
    startTakingCommands();
    clearTerminationRequest();
    resetUnsavedSettings();
    resetDeviceFeatures();
    endExitWaitBudget();
    deletePendingLockAndQueue();
    holdOffBrightnessMirror(0);
    resetAboutBox();
}

}  // namespace nelvo::test
