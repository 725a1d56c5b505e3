// Dynamic Switching: the load bands and their counters, the sub-mode chosen
// by charge, and what a decision applies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "modes/dynamic_switching.h"
#include "modes/mode_selection.h"
#include "modes/modes_fixture.h"
#include "monitor/monitor_state.h"
#include "modes/modes_state.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using test::keyText;

class DynamicSwitching : public test::ModesFixture {
protected:
    void SetUp() override {
        fillModeList();
        windowModel().update(&ControlTable::setListSelection, kModeList, 4);
        store(0, {1, 1, 60, 180, 60, 120});
        store(1, {4, 3, 300, 600, 900, 1800});
        store(2, {7, 5, 1800, 3600, 7200, 14400});
        setPower(0, 100);
    }

    // One evaluation at `load` percent and `percent` charge.
    void evaluate(int32_t load, uint8_t percent) {
        monitorState().cpuLoadAverage = load;
        setPower(0, percent);
        evaluateDynamicMode();
    }
};

// The sub-mode each band chooses by charge (bands 20/50/80, charge steps
// 20/40/60/80/90), decided at once with TimeCount 1 and fresh counters.
TEST_F(DynamicSwitching, EachLoadBandChoosesBySteps) {
    globalState.TimeCount = 1;
    struct Case {
        int32_t load;
        uint8_t percent;
        int expected;
    };
    const Case cases[] = {
        // High load: 2 from BatteryInterval3, 1 from BatteryInterval1.
        {80, 60, 2}, {100, 59, 1}, {80, 20, 1}, {80, 19, 0}, {80, 255, 2},
        // Upper band: 2 from BatteryInterval4, 1 from BatteryInterval2.
        {50, 80, 2}, {79, 79, 1}, {79, 40, 1}, {50, 39, 0}, {79, 255, 2},
        // Middle band: 2 from BatteryInterval5, 1 from BatteryInterval3.
        {20, 90, 2}, {49, 89, 1}, {49, 60, 1}, {20, 59, 0}, {20, 255, 2},
        // Low load: 1 from BatteryInterval4, never High Performance.
        {19, 100, 1}, {0, 80, 1}, {0, 79, 0}, {19, 255, 1},
    };
    for (const Case& c : cases) {
        for (auto* count : {&modesState().highLoadCount, &modesState().upperLoadCount,
                            &modesState().middleLoadCount, &modesState().lowLoadCount}) {
            *count = 0;
        }
        globalState.lastDynamicSubMode = -1;  // any choice is a change
        evaluate(c.load, c.percent);
        EXPECT_EQ(globalState.lastDynamicSubMode, c.expected) << c.load << "% load, " << int(c.percent) << "%";
    }
}

TEST_F(DynamicSwitching, SustainedHighLoadDecidesOnceWhenItsCountReachesTimeCount) {
    evaluate(90, 70);
    evaluate(90, 70);
    EXPECT_THAT(modeCalls(), IsEmpty());
    evaluate(90, 70);  // the third: High Performance
    EXPECT_EQ(globalState.lastDynamicSubMode, 2);
    evaluate(90, 5);  // drained: no new decision
    evaluate(90, 5);
    EXPECT_EQ(modesState().highLoadCount.load(), 5u);
    EXPECT_EQ(globalState.lastDynamicSubMode, 2);
    EXPECT_THAT(modeCalls(), ElementsAre("DynamicSwitch 4 7 5 7 3600 1800 7200 14400"));
}

TEST_F(DynamicSwitching, LowerBandsDecideAgainOnEveryEvaluationOnceCounted) {
    evaluate(30, 95);
    evaluate(30, 95);
    evaluate(30, 95);  // middle band reached: High Performance
    evaluate(30, 10);  // still counted: Power Saving at once
    evaluate(30, 10);  // unchanged choice: nothing applied
    EXPECT_EQ(modesState().middleLoadCount.load(), 5u);
    EXPECT_THAT(modeCalls(), ElementsAre("DynamicSwitch 4 7 5 7 3600 1800 7200 14400",
                                         "DynamicSwitch 4 1 1 1 180 60 60 120"));
}

TEST_F(DynamicSwitching, ABandChangeStartsEveryOtherCountAgain) {
    evaluate(90, 70);
    evaluate(90, 70);
    evaluate(60, 70);  // upper band: the high count is cleared
    EXPECT_EQ(modesState().highLoadCount.load(), 0u);
    EXPECT_EQ(modesState().upperLoadCount.load(), 1u);
    evaluate(90, 70);
    evaluate(90, 70);
    EXPECT_THAT(modeCalls(), IsEmpty());
    EXPECT_EQ(modesState().highLoadCount.load(), 2u);
}

TEST_F(DynamicSwitching, TimeCountZeroDecidesInTheLowerBandsOnlyNeverUnderHighLoad) {
    globalState.TimeCount = 0;
    for (int i = 0; i < 10; ++i) evaluate(95, 100);
    EXPECT_EQ(globalState.lastDynamicSubMode, 1);
    EXPECT_THAT(modeCalls(), IsEmpty());

    evaluate(60, 100);
    EXPECT_EQ(globalState.lastDynamicSubMode, 2);
    evaluate(0, 0);
    EXPECT_EQ(globalState.lastDynamicSubMode, 0);
    EXPECT_EQ(modeCalls().size(), 2u);
}

TEST_F(DynamicSwitching, TheFirstDecisionForNormalAppliesNothing) {
    globalState.TimeCount = 1;
    showStoredSettings(4);  // empty DynamicSwitching settings: all at 0
    evaluate(30, 70);       // middle band, 70%: Normal
    EXPECT_EQ(globalState.lastDynamicSubMode, 1);
    EXPECT_THAT(modeCalls(), IsEmpty());
    EXPECT_THAT(panel().pos, ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST_F(DynamicSwitching, ADecisionShowsTheChosenModeAndPassesStoredAndShownValues) {
    // Stored brightness 9 and CPU 8 are beyond the sliders (0..7, 0..5): the
    // plug-in gets the stored values and the brightness position; the CPU
    // label names the stored level.
    store(0, {9, 8, 300, 600, 21600, 0});
    globalState.TimeCount = 1;
    showStoredSettings(4);
    evaluate(0, 10);  // low load, low charge: Power Saving

    // Sleep at 6 hours: the sleep slider stops at 15 and the hibernate range
    // stays 16..16, so the hibernate position found (0) shows as 16.
    EXPECT_THAT(modeCalls(), ElementsAre("DynamicSwitch 4 9 8 7 600 300 18000 21600"));
    const Panel p = panel();
    EXPECT_THAT(p.pos, ElementsAre(7, 5, 4, 3, 15, 16));
    EXPECT_THAT(p.labels, ElementsAre(u"level 7", u"speed 8", keyText(u"5mins"), keyText(u"10mins"),
                                      keyText(u"6hours"), keyText(u"Never")));
    EXPECT_EQ(windowModel().read(&ControlTable::sliderMin, kHibernateSlider), 16);
}

TEST_F(DynamicSwitching, CountersOutliveLeavingTheMode) {
    globalState.TimeCount = 2;
    evaluate(30, 95);
    selectMode(1);
    windowModel().update(&ControlTable::setListSelection, kModeList, 4);
    evaluate(30, 95);  // the second middle-band evaluation: decides
    EXPECT_EQ(globalState.lastDynamicSubMode, 2);
    EXPECT_EQ(pluginCalls("DynamicSwitch").size(), 1u);
}

// The tick saw mode 4 and evaluates; meanwhile a mode button made High
// Performance current. The evaluation must leave the panel and the plug-in
// alone, or the sub-mode's settings would stand under High Performance and a
// later Apply would store them there.
TEST_F(DynamicSwitching, AnEvaluationAfterTheUserLeftTheModeChangesNothing) {
    globalState.TimeCount = 1;
    selectMode(2);
    const Panel before = panel();
    const size_t calls = modeCalls().size();
    evaluate(0, 10);  // would choose Power Saving
    EXPECT_EQ(modeCalls().size(), calls);
    EXPECT_THAT(pluginCalls("DynamicSwitch"), IsEmpty());
    EXPECT_THAT(panel().pos, ElementsAreArray(before.pos));
    EXPECT_THAT(panel().labels, ElementsAreArray(before.labels));
    EXPECT_EQ(globalState.lastDynamicSubMode, 1);
    EXPECT_EQ(modesState().lowLoadCount.load(), 0u);
}

}  // namespace
}  // namespace nelvo
