// The program object owns every folder's run-time state: building a new one
// is how a test (and a new run) starts from the start-up values.
#include "app/program.h"

#include <gtest/gtest.h>

#include "devices/panel_cut_arming.h"
#include "devices/vid_engine_arming.h"
#include "modes/modes_state.h"
#include "monitor/idle_cutoff.h"
#include "monitor/monitor_state.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "status/battery_status.h"
#include "status/charging_estimate.h"
#include "status/status_state.h"
#include "support/program_state.h"

namespace nelvo::test {
namespace {

TEST(Program, ANewProgramStartsEveryFolderFromItsStartValues) {
    // Leave something behind in each folder, through its verbs where it has them.
    setMainsTimerMode(true);
    requestResumeReapply();
    addLoadSample(70);
    monitorState().panelCut = 1;
    monitorState().tickServices.currentMode = [] { return 3; };
    armVidEngine(true);
    setCutDeferred(PanelCut::Idle, true);
    setPanelCutStepHook([](int) {});
    modesState().hibernateLookupTable[5] = 600;
    modesState().lowLoadCount = 4;
    chargingMinutes(1000, 2000, 4000.0f);
    statusState().trayMenuOpen = 1;
    statusState().lifeHours = 2;
    ASSERT_TRUE(mainsTimerModeOn());
    ASSERT_EQ(averageProcessorLoad(), 70);
    ASSERT_TRUE(chargeWordAboveHighMark());

    resetProgramState();

    EXPECT_FALSE(mainsTimerModeOn());
    EXPECT_EQ(monitorState().resumePending.load(), 0);
    EXPECT_EQ(averageProcessorLoad(), 0);
    addLoadSample(10);
    EXPECT_EQ(averageProcessorLoad(), 10) << "the load ring starts empty";
    EXPECT_FALSE(panelIsCut());
    EXPECT_EQ(tickServices().currentMode(), 0);
    EXPECT_FALSE(vidEngineArmed());
    EXPECT_FALSE(cutDeferred(PanelCut::Idle));
    EXPECT_EQ(modesState().hibernateLookupTable[5].load(), 0);
    EXPECT_EQ(modesState().lowLoadCount.load(), 0u);
    EXPECT_FALSE(chargeWordAboveHighMark());
    EXPECT_EQ(chargeEstimateState().sampleCount, 0);
    EXPECT_EQ(statusState().trayMenuOpen.load(), 0);
    EXPECT_EQ(statusState().lifeHours.load(), 0);
}

}  // namespace
}  // namespace nelvo::test
