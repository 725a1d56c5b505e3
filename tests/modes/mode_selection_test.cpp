// Selecting a mode: the mode list, the buttons, the six sliders and labels
// from the mode's stored settings, and the one pwrApply with the panel values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "modes/mode_buttons.h"
#include "modes/mode_selection.h"
#include "modes/slider_lock.h"
#include "modes/modes_fixture.h"
#include "ui/control_input.h"
#include "modes/modes_state.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::keyText;

class ModeSelection : public test::ModesFixture {
protected:
    void SetUp() override {
        installModeHandlers();
        fillModeList();
        fp.trace_.clear();
    }
};

TEST_F(ModeSelection, HighPerformanceButtonShowsItsSettingsAndAppliesThemOnce) {
    store(2, {6, 3, 600, 1200, 1800, 3600});
    store(1, {1, 1, 60, 180, 60, 120});  // another mode's values must not leak in

    ASSERT_EQ(clickControl(1002), std::nullopt);

    EXPECT_EQ(currentMode(), 2);
    EXPECT_THAT(buttonsInUse(), ElementsAre(1002));
    const Panel p = panel();
    EXPECT_THAT(p.pos, ElementsAre(6, 3, 5, 5, 9, 11));
    EXPECT_THAT(p.labels, ElementsAre(u"level 6", u"speed 3", keyText(u"10mins"), keyText(u"20mins"),
                                      keyText(u"30mins"), keyText(u"1hour")));
    // Display off before disk off; brightness and processor speed last.
    EXPECT_THAT(modeCalls(), ElementsAre("pwrApply 0 2 600 1200 1800 3600 6 3"));
    for (int slider = kFirstSettingSlider; slider <= kLastSettingSlider; ++slider)
        EXPECT_TRUE(windowModel().read(&ControlTable::windowEnabled, slider)) << slider;
    // The plug-in records the applied mode; nothing else writes it.
    EXPECT_EQ(fp.registry.dword(kMainKey, u"profile"), 2u);
}

TEST_F(ModeSelection, SimpleSeriesChangesThePanelButCallsNoPlugIn) {
    globalState.SimpleSeries = 1;
    store(0, {2, 1, 300, 600, 900, 1800});

    ASSERT_EQ(clickControl(1000), std::nullopt);
    EXPECT_EQ(currentMode(), 0);
    EXPECT_THAT(panel().pos, ElementsAre(2, 1, 4, 3, 6, 9));

    // Dynamic Switching decides (TimeCount 0, low load, low charge: Power
    // Saving) but reaches the plug-in no more than the others.
    globalState.TimeCount = 0;
    setPower(0, 10);
    ASSERT_EQ(clickControl(1004), std::nullopt);
    EXPECT_EQ(globalState.lastDynamicSubMode, 0);
    ASSERT_EQ(clickControl(1001), std::nullopt);
    EXPECT_THAT(modeCalls(), IsEmpty());
    EXPECT_FALSE(fp.registry.dword(kMainKey, u"profile").has_value());
}

TEST_F(ModeSelection, ExactlyOneModeButtonIsInUseAfterAClick) {
    markModeButtons(1);
    ASSERT_EQ(clickControl(1003), std::nullopt);
    EXPECT_THAT(buttonsInUse(), ElementsAre(1003));
    EXPECT_EQ(currentMode(), 3);

    onModeButtonClicked(kCloseButton);  // not a mode button: nothing changes
    EXPECT_THAT(buttonsInUse(), ElementsAre(1003));
    EXPECT_EQ(pluginCalls("pwrApply").size(), 1u);

    markModeButtons(7);
    EXPECT_THAT(buttonsInUse(), IsEmpty());
}

TEST_F(ModeSelection, DynamicSwitchingEvaluatesFirstThenShowsItsOwnSettingsAndLocksTheSliders) {
    globalState.TimeCount = 0;  // the low band decides at once
    globalState.BatteryInterval4 = 90;
    setPower(0, 50);            // below BatteryInterval4: Power Saving
    store(0, {1, 1, 60, 180, 60, 120});
    store(4, {4, 2, 300, 600, 900, 1800});

    selectMode(4);

    EXPECT_EQ(globalState.lastDynamicSubMode, 0);
    EXPECT_THAT(panel().pos, ElementsAre(4, 2, 4, 3, 6, 9)) << "the stored settings of DynamicSwitching win";
    EXPECT_THAT(modeCalls(), ElementsAre("DynamicSwitch 4 1 1 1 180 60 60 120",
                                         "pwrApply 0 4 300 600 900 1800 4 2"));
    for (int slider = kFirstSettingSlider; slider <= kLastSettingSlider; ++slider)
        EXPECT_FALSE(windowModel().read(&ControlTable::windowEnabled, slider)) << slider;
}

TEST_F(ModeSelection, AbsentAndUnlistedValuesShowTheirNeutralPositions) {
    // Mode 3 has no values at all; mode 1 holds times no table has.
    selectMode(3);
    Panel p = panel();
    EXPECT_THAT(p.pos, ElementsAre(0, 0, 0, 0, 0, 0));
    EXPECT_THAT(p.labels, ElementsAre(u"level 0", u"speed 0", keyText(u"Never"), keyText(u"Never"),
                                      keyText(u"Never"), keyText(u"Never")));

    store(1, {99, 99, 61, 1, 7, 5});
    selectMode(1);
    p = panel();
    EXPECT_THAT(p.pos, ElementsAre(7, 5, 0, 0, 0, 0)) << "levels clamp to the sliders' ranges";
    EXPECT_EQ(p.labels[3], keyText(u"Never"));
    // A time that is in no table reaches the plug-in as 0 seconds.
    EXPECT_THAT(pluginCalls("pwrApply"), ElementsAre("pwrApply 0 3 0 0 0 0 0 0", "pwrApply 0 1 0 0 0 0 7 5"));
}

// Sleep and hibernate positions, from the stored seconds and what earlier
// showings left in the hibernate lookup.
TEST_F(ModeSelection, HibernateFollowsSleepAndTheLookupKeepsEarlierEntries) {
    // Hibernation below sleep on a first showing: no entry 600 above position
    // 6, so position 0 is asked for, the slider shows 6 and the label "Never".
    store(0, {0, 0, 0, 0, 900, 600});
    selectMode(0);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderMin, kHibernateSlider), 6);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderMax, kHibernateSlider), 16);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kHibernateSlider), 6);
    EXPECT_EQ(windowModel().read(&ControlTable::text, kHibernateLabel), keyText(u"Never"));

    // Six hours of sleep: the slider stops at 15, the label names the entry.
    store(1, {0, 0, 0, 0, 21600, 0});
    selectMode(1);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kSleepSlider), 15);
    EXPECT_EQ(windowModel().read(&ControlTable::text, kSleepLabel), keyText(u"6hours"));
    EXPECT_EQ(windowModel().read(&ControlTable::sliderMin, kHibernateSlider), 15);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderMax, kHibernateSlider), 16);

    // One minute of sleep fills positions 2..16; a later showing with sleep
    // at 6 still finds 600 at position 5 (the slider clamps it to 6).
    store(2, {0, 0, 0, 0, 60, 3600});
    selectMode(2);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kHibernateSlider), 11);
    selectMode(0);
    EXPECT_EQ(windowModel().read(&ControlTable::sliderPos, kHibernateSlider), 6);
    EXPECT_EQ(windowModel().read(&ControlTable::text, kHibernateLabel), keyText(u"10mins"));
    EXPECT_EQ(modesState().hibernateLookupTable[5].load(), 600);
    EXPECT_EQ(modesState().hibernateLookupTable[0].load(), 0);
}

TEST_F(ModeSelection, StartUpShowingSetsThePanelWithoutMarkingOrEvaluating) {
    globalState.TimeCount = 0;
    store(4, {3, 4, 120, 300, 300, 600});
    showStoredSettings(4);
    EXPECT_THAT(panel().pos, ElementsAre(3, 4, 2, 2, 4, 5));
    EXPECT_THAT(buttonsInUse(), IsEmpty());
    EXPECT_EQ(modesState().highLoadCount + modesState().upperLoadCount + modesState().middleLoadCount + modesState().lowLoadCount, 0u);
    EXPECT_THAT(modeCalls(), IsEmpty());

    // The sliders' seconds for the start-up's RefreshPwrSchemes.
    const PanelSeconds s = panelSeconds();
    EXPECT_EQ(s.disk, 300);
    EXPECT_EQ(s.display, 120);
    EXPECT_EQ(s.sleep, 300);
    EXPECT_EQ(s.hibernate, 600);

    // A start mode outside 0..4 shows Dynamic Switching's settings.
    test::resetWindowControls();
    showStoredSettings(-1);
    EXPECT_THAT(panel().pos, ElementsAre(3, 4, 2, 2, 4, 5));
}

TEST_F(ModeSelection, ModeListHoldsTheFiveNamesAndSelectsTheStoredMode) {
    EXPECT_THAT(windowModel().read(&ControlTable::listItems, kModeList),
                ElementsAre(keyText(u"PowerSaving"), keyText(u"Normal"), keyText(u"HighPerformance"),
                            keyText(u"DVDplayback"), keyText(u"DynamicSwitching")));
    EXPECT_EQ(currentMode(), -1) << "no \"profile\" stored";

    struct Case {
        int32_t simple;
        int32_t acdc;  // acdcSwitchSetting
        uint8_t ac;
        int expected;
    };
    putRoot(u"profile", 3);
    putRoot(u"profileAC", 2);
    putRoot(u"profileDC", 1);
    const Case cases[] = {
        {0, 0, 1, 3}, {0, -1, 0, 3}, {0, 1, 1, 2}, {0, 1, 0, 0}, {1, 1, 1, 3}, {1, 1, 0, 3},
    };
    for (const Case& c : cases) {
        globalState.SimpleSeries = c.simple;
        globalState.ACDCswitch = c.acdc;
        setPower(c.ac);
        fillModeList();
        EXPECT_EQ(windowModel().read(&ControlTable::listItems, kModeList).size(), 5u);
        EXPECT_EQ(currentMode(), c.expected) << c.simple << " " << c.acdc << " " << int(c.ac);
    }
}

// restoreStoredMode: the value named by activeProfileValue, 0..3 as stored,
// anything else Dynamic Switching.
TEST_F(ModeSelection, RestoreSelectsTheStoredModeForThePowerSource) {
    struct Case {
        int32_t simple;
        std::optional<uint32_t> acdc, profile, profileAC, profileDC;
        uint8_t ac;
        int expected;
    };
    const std::optional<uint32_t> absent;
    const Case cases[] = {
        {0, 0, 2, 0, 0, 1, 2},              // "profile" 2: High Performance
        {0, 0, 4, 0, 0, 1, 4},
        {0, 0, 7, 0, 0, 1, 4},              // out of range
        {0, 0, absent, 0, 0, 1, 4},         // absent
        {0, 0, 0xFFFFFFFE, 0, 0, 1, 4},     // negative
        {0, 5, 1, 2, 0, 0, 1},              // switch not 1: "profile" on battery too
        {0, absent, 3, 2, 0, 1, 3},
        {0, 1, 3, 2, 0, 1, 2},              // mains: "profileAC"
        {0, 1, 3, 2, 0, 255, 2},            // unknown source counts as mains
        {0, 1, 3, 2, 0, 0, 0},              // battery: "profileDC"
        {0, 1, 3, 2, 1, 0, 1},
        {1, 1, 3, 2, 1, 0, 3},              // simple series: always "profile"
    };
    for (const Case& c : cases) {
        fp.registry.clear();
        fp.registry.createKey(kMainKey);
        auto put = [this](const char16_t* name, std::optional<uint32_t> v) {
            if (v) putRoot(name, *v);
        };
        put(u"ACDCswitch", c.acdc);
        put(u"profile", c.profile);
        put(u"profileAC", c.profileAC);
        put(u"profileDC", c.profileDC);
        globalState.SimpleSeries = c.simple;
        setPower(c.ac);
        windowModel().update(&ControlTable::setListSelection, kModeList, -1);
        restoreStoredMode();
        EXPECT_EQ(currentMode(), c.expected) << &c - cases;
        EXPECT_THAT(buttonsInUse(), ElementsAre(1000 + c.expected)) << &c - cases;
    }
}

TEST_F(ModeSelection, SliderLockLeavesTheProcessorSpeedSliderWhenUnlocking) {
    setSliderLock(false);
    for (int slider = kFirstSettingSlider; slider <= kLastSettingSlider; ++slider)
        EXPECT_FALSE(windowModel().read(&ControlTable::windowEnabled, slider)) << slider;
    setSliderLock(true);
    for (int slider = kFirstSettingSlider; slider <= kLastSettingSlider; ++slider)
        EXPECT_EQ(windowModel().read(&ControlTable::windowEnabled, slider), slider != kCpuSpeedSlider) << slider;
}

}  // namespace
}  // namespace nelvo
