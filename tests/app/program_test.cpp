// The program object owns every folder's run-time state: building a new one
// is how a test (and a new run) starts from the start-up values.
#include "app/program.h"

#include <gtest/gtest.h>

#include "config/settings_store.h"
#include "devices/device_features.h"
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
#include "platform/ports/platform.h"
#include "support/memory_registry.h"
#include "support/program_state.h"
#include "ui/about_box.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/dialog_layout.h"
#include "ui/image_record.h"
#include "ui/window_model.h"
#include "ui/window_mouse.h"
#include "ui/window_pictures.h"

namespace nelvo::test {
namespace {

// Each folder gets a value that differs from its start value before the reset, and the checks
// afterwards look for the start values again.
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
    // These asserts prove that the earlier calls really changed the state; without them the checks
    // after the reset could pass on values that were never disturbed.
    ASSERT_TRUE(mainsTimerModeOn());
    ASSERT_EQ(averageProcessorLoad(), 70);
    ASSERT_TRUE(chargeWordAboveHighMark());

    resetProgramState();

    EXPECT_FALSE(mainsTimerModeOn());
    EXPECT_EQ(monitorState().resumePending.load(), 0);
    EXPECT_EQ(averageProcessorLoad(), 0);
    // One new sample must be the whole average. If the 70 from before the reset were still in the
    // ring, the result would not be 10.
    addLoadSample(10);
    EXPECT_EQ(averageProcessorLoad(), 10) << "the load ring starts empty";
    EXPECT_FALSE(panelIsCut());
    // The hook that returned 3 is replaced by a default that can still be called and answers 0.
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

// The window, the device records and the settings not yet saved start afresh
// as well: nothing a test leaves there reaches the next one.
TEST(Program, ANewProgramStartsTheWindowTheDeviceRecordsAndTheUnsavedSettingsAfresh) {
    MemoryRegistry registry;
    ASSERT_TRUE(registry.createKey(settingsKeyPath(u"Normal")));
    Platform platform;
    platform.registry = &registry;
    setPlatform(&platform);
    // With writes failing, WriteSetting returns false and the value 7 is held in memory only,
    // which is the state the reset has to clear.
    registry.setFailWrites(true);
    EXPECT_FALSE(WriteSetting(u"brightness", u"Normal", 7));
    ASSERT_TRUE(settingsOnlyInMemory());

    windowModel().update(&ControlTable::setText, kBrightnessLabel, std::u16string(u"level 7"));
    createImage32(4, 3, windowPictures().background);
    holdOffBrightnessMirror();
    // Both handlers capture this local by reference, so the reset must drop them before the test
    // returns; a handler left installed would refer to a dead variable.
    int clicks = 0;
    setControlHandler(kApplyButton, [&clicks](int) { ++clicks; });
    setSliderMovedHandler([&clicks](int) { ++clicks; });
    mouseMove(12, 34, false);
    deviceFeature(DeviceId::Audio).menuTick = 1;
    deviceFeature(DeviceId::Audio).appliedState = 1;
    ASSERT_EQ(lastMousePoint().x, 12);

    resetProgramState();

    EXPECT_FALSE(settingsOnlyInMemory());
    // The write never reached the registry, so once the memory copy is dropped the read finds no
    // value and answers 0xFFFFFFFF instead of 7.
    EXPECT_EQ(ReadSetting(u"brightness", u"Normal"), 0xFFFFFFFFu) << "the value kept in memory is gone";
    // The label goes back to the text in the dialog's control table, not to an empty string.
    EXPECT_EQ(windowModel().control(kBrightnessLabel).text, std::u16string(findDialogControl(kBrightnessLabel)->resourceText));
    EXPECT_FALSE(windowModel().repaintPending());
    EXPECT_EQ(windowPictures().background.width, 0);
    EXPECT_EQ(brightnessHoldOffLeft(), 0);
    // Notifying returns false when no handler is installed, and clicks staying 0 confirms that
    // neither old lambda ran.
    EXPECT_FALSE(notifyControlHandler(kApplyButton));
    EXPECT_FALSE(notifySliderMoved(kBrightnessSlider));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(lastMousePoint().x, 0);
    EXPECT_EQ(lastMousePoint().y, 0);
    EXPECT_FALSE(pressedControl().has_value());
    EXPECT_FALSE(aboutBoxOpen());
    EXPECT_EQ(deviceFeature(DeviceId::Audio).menuTick.load(), 0);
    EXPECT_EQ(deviceFeature(DeviceId::Audio).appliedState.load(), 0);
    // The platform and its registry are locals of this test, so the global pointer is cleared
    // before they go out of scope.
    setPlatform(nullptr);
}

}  // namespace
}  // namespace nelvo::test
