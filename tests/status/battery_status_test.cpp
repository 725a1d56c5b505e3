/*
 * Drives refreshStatus() with faked power readings and checks what it leaves in the window model
 * and in the shared state. A test first sets the power status, the battery's presence and
 * sometimes charge registers, since a pass works from what is there when it runs. The results are
 * label texts and shown flags, the mains timer mode, the no-battery flag and the charging figures.
 * Tests with several passes keep one model throughout, so a later pass starts from what the
 * earlier one left.
 */
#include "status/battery_status.h"

#include <gtest/gtest.h>

#include <string>

#include "monitor/periodic_tick.h"
#include "status/status_fixture.h"
#include "monitor/monitor_state.h"
#include "status/status_state.h"

namespace nelvo::test {
namespace {

constexpr uint8_t kOffline = 0;
constexpr uint8_t kOnline = 1;
constexpr uint8_t kUnknownLine = 255;
constexpr uint8_t kHigh = 1;
// The charging bit, 8, comes on top of kHigh, which gives 9.
constexpr uint8_t kCharging = 8 | 1;

// The labels whose shown flags the tests preset and check together. The progress bar is not among
// them and is read through windowVisible instead.
constexpr int kBatteryLabels[] = {kBatteryTimeLabel, kBatteryLifeCaption, kBatteryTimeCaption, kBatteryStatusCaption,
                                   kBatteryPercentLabel};

class BatteryStatusTest : public StatusFixture {
protected:
    bool shown(int id) const { return windowModel().read(&ControlTable::shown, id); }
    std::u16string text(int id) const { return windowModel().read(&ControlTable::text, id); }
    // Presets the flags, usually to the opposite of what the pass should produce, so that an
    // expectation cannot hold just because the pass did nothing.
    void showAllBatteryLabels(bool on) {
        for (int id : kBatteryLabels) windowModel().update(&ControlTable::setShown, id, on);
    }
};

TEST_F(BatteryStatusTest, MainsWithAFullBattery) {
    showAllBatteryLabels(true);
    setPower(kOnline, kHigh, 100);
    refreshStatus();

    EXPECT_TRUE(mainsTimerModeOn());
    EXPECT_EQ(globalState.noBattery.load(), 0);
    EXPECT_EQ(statusState().batteryCharging.load(), 0);
    // The two characters backslash and n mark the label's line break.
    EXPECT_EQ(text(kBatteryTimeCaption), u"Time\\n Full");
    EXPECT_TRUE(shown(kBatteryTimeCaption));
    // The time left and its caption are for battery power; the charge shows.
    EXPECT_FALSE(shown(kBatteryTimeLabel));
    EXPECT_FALSE(shown(kBatteryLifeCaption));
    EXPECT_TRUE(shown(kBatteryStatusCaption));
    EXPECT_TRUE(shown(kBatteryPercentLabel));
    EXPECT_EQ(text(kBatteryPercentLabel), u"100%");
    EXPECT_EQ(batteryChargePercent(), 100);
    EXPECT_FALSE(windowModel().read(&ControlTable::windowVisible, kBatteryProgressBar));
    // Changing the model is not enough for the user to see it; the pass must also leave a repaint
    // pending.
    EXPECT_TRUE(windowModel().repaintPending());
}

TEST_F(BatteryStatusTest, BatteryPowerShowsTheLifeTime) {
    showAllBatteryLabels(false);
    // 1 hour, 32 minutes and 45 seconds.
    setPower(kOffline, kHigh, 64, 5565);
    // Starts in the wrong mode on purpose: the pass has to clear it from the offline line status.
    setMainsTimerMode(true);
    refreshStatus();

    EXPECT_FALSE(mainsTimerModeOn());
    EXPECT_EQ(statusState().lifeHours.load(), 1);
    // 5565 - 3600 leaves 1965 seconds, and 1965 / 60 is 32.75. The 45 seconds are dropped, not
    // rounded up to 33.
    EXPECT_EQ(statusState().lifeMinutes.load(), 32);
    EXPECT_EQ(text(kBatteryTimeLabel), u"1 h 32 min");
    EXPECT_EQ(text(kBatteryTimeCaption), u"Time\\n Idle");
    EXPECT_EQ(text(kBatteryPercentLabel), u"64%");
    EXPECT_EQ(batteryChargePercent(), 64);
    for (int id : kBatteryLabels) EXPECT_TRUE(shown(id)) << id;
}

TEST_F(BatteryStatusTest, BatteryPowerWithoutALifeTimeEstimate) {
    showAllBatteryLabels(false);
    // Stale figures from an earlier estimate. An unknown life time must reset both to 0 rather
    // than leave 3 h 7 min behind.
    statusState().lifeHours = 3;
    statusState().lifeMinutes = 7;
    setPower(kOffline, kHigh, 64, SystemPowerStatus::kUnknownLifeTime);
    refreshStatus();

    EXPECT_EQ(statusState().lifeHours.load(), 0);
    EXPECT_EQ(statusState().lifeMinutes.load(), 0);
    // The text is rewritten even though the label stays hidden.
    EXPECT_EQ(text(kBatteryTimeLabel), u"0 h 0 min");
    // Without an estimate the time label and its caption are not shown again.
    EXPECT_FALSE(shown(kBatteryTimeLabel));
    EXPECT_FALSE(shown(kBatteryLifeCaption));
    EXPECT_TRUE(shown(kBatteryStatusCaption));
    EXPECT_TRUE(shown(kBatteryPercentLabel));
}

TEST_F(BatteryStatusTest, UnpluggingShowsTheTimeLeftAndPluggingInHidesIt) {
    setPower(kOnline, kHigh);
    refreshStatus();
    EXPECT_FALSE(shown(kBatteryLifeCaption));
    EXPECT_FALSE(shown(kBatteryTimeLabel));
    EXPECT_TRUE(shown(kBatteryPercentLabel));

    // The 3600 seconds matter here: with the default unknown life time the two time labels would
    // stay hidden.
    setPower(kOffline, kHigh, 80, 3600);
    refreshStatus();
    EXPECT_TRUE(shown(kBatteryLifeCaption));
    EXPECT_TRUE(shown(kBatteryTimeLabel));
    EXPECT_TRUE(shown(kBatteryPercentLabel));

    setPower(kOnline, kHigh);
    refreshStatus();
    EXPECT_FALSE(shown(kBatteryLifeCaption));
    EXPECT_FALSE(shown(kBatteryTimeLabel));
    EXPECT_TRUE(shown(kBatteryPercentLabel));
}

TEST_F(BatteryStatusTest, NoBatteryOnMainsHidesEveryBatteryLabel) {
    showAllBatteryLabels(true);
    // A marker the pass must not touch: the reported 255 would otherwise turn the hidden label
    // into "255%".
    windowModel().update(&ControlTable::setText, kBatteryPercentLabel, u"55%");
    battery.present = false;
    setPower(kOnline, 128, 255);
    refreshStatus();

    EXPECT_EQ(globalState.noBattery.load(), 1);
    EXPECT_TRUE(mainsTimerModeOn());
    for (int id : kBatteryLabels) EXPECT_FALSE(shown(id)) << id;
    EXPECT_EQ(text(kBatteryPercentLabel), u"55%");
}

TEST_F(BatteryStatusTest, ABatteryFoundAgainIsShownAgain) {
    battery.present = false;
    setPower(kOnline, 128, 255);
    refreshStatus();
    // Stops here if the label was not hidden, because the later check that it is shown again would
    // then prove nothing.
    ASSERT_FALSE(shown(kBatteryTimeCaption));

    // Back in its slot and charging: the charging time is drawn again.
    battery.present = true;
    globalState.fullChargeCapacity = 4000.0f;
    // putWord stores the low byte first: 1000 is 0x03E8, so register 1076 gets 0xE8 and 1077 gets
    // 0x03. This word is the charging current, and the one at 1078 is the remaining capacity.
    putWord(1076, 1000);
    putWord(1078, 2000);
    setPower(kOnline, kCharging, 50);
    refreshStatus();
    EXPECT_EQ(globalState.noBattery.load(), 0);
    EXPECT_TRUE(shown(kBatteryTimeCaption));
    EXPECT_EQ(text(kBatteryTimeCaption), u"Time 2:40");
}

TEST_F(BatteryStatusTest, NoBatteryFoundOnBatteryPowerIsClearedWhenItIsFoundAgain) {
    setPower(kOffline, kHigh, 70, 3600);
    // Only the battery's presence changes between the two passes. The power status goes on
    // reporting 70% and kHigh, so the no-battery flag has to follow the battery device and not
    // these figures.
    battery.present = false;
    refreshStatus();
    EXPECT_EQ(globalState.noBattery.load(), 1);

    battery.present = true;
    refreshStatus();
    EXPECT_EQ(globalState.noBattery.load(), 0);
    EXPECT_EQ(text(kBatteryPercentLabel), u"70%");
}

// With 4000 full, 2000 remaining and a reserve of 320, 1680 is left to charge. At a current of
// 1000 that is 1680 / 1000 * 60 = 100.8, cut to 100 minutes, and the tail of 60 makes 160, shown
// as 2:40.
TEST_F(BatteryStatusTest, ChargingOnMainsEstimatesTheChargingTime) {
    globalState.fullChargeCapacity = 4000.0f;
    putWord(1076, 1000);
    putWord(1078, 2000);
    setPower(kOnline, kCharging, 50);
    refreshStatus();

    EXPECT_EQ(statusState().batteryCharging.load(), 1);
    EXPECT_TRUE(isBatteryCharging());
    // A current above 900 sets this word, and 1000 is above it.
    EXPECT_EQ(statusState().chargeWordHigh.load(), 1);
    EXPECT_EQ(text(kBatteryTimeCaption), u"Time 2:40");
    EXPECT_EQ(text(kBatteryPercentLabel), u"50%");

    // A current of 0 gives no estimate: the text stays.
    putWord(1076, 0);
    refreshStatus();
    EXPECT_EQ(text(kBatteryTimeCaption), u"Time 2:40");
}

TEST_F(BatteryStatusTest, UnknownLineStatusLeavesTheRegimeAndTheLabels) {
    for (int32_t regime : {0, 1}) {
        setMainsTimerMode(regime != 0);
        showAllBatteryLabels(true);
        // No text in the fixture's language file reads "before", so a rewrite of either label
        // would show.
        windowModel().update(&ControlTable::setText, kBatteryTimeCaption, u"before");
        windowModel().update(&ControlTable::setText, kBatteryTimeLabel, u"before");
        // A flag of 255 has the charging bit set too, so testing that bit alone would wrongly
        // report charging.
        setPower(kUnknownLine, 255, 255);
        refreshStatus();

        EXPECT_EQ(mainsTimerModeOn(), regime != 0);
        EXPECT_EQ(text(kBatteryTimeCaption), u"before");
        EXPECT_EQ(text(kBatteryTimeLabel), u"before");
        for (int id : {kBatteryTimeLabel, kBatteryTimeCaption, kBatteryStatusCaption, kBatteryPercentLabel})
            EXPECT_TRUE(shown(id)) << id;
        // No percentage: shown as 255. Unknown flags do not mean charging.
        EXPECT_EQ(text(kBatteryPercentLabel), u"255%");
        EXPECT_EQ(statusState().batteryCharging.load(), 0);
    }
}

TEST_F(BatteryStatusTest, ShowsTheProcessorLoad) {
    monitorState().cpuLoadAverage = 37;
    setPower(kOffline, kHigh);
    refreshStatus();
    EXPECT_EQ(text(kCpuLoadLabel), u"37 %");
}

TEST_F(BatteryStatusTest, AnUnreadablePowerStatusStillRefreshesTheLoad) {
    fp.powerStatus.readable = false;  // a failed read leaves "battery" behind, which is not used
    // Mains mode is the one that a reading of battery power would clear, so its survival shows
    // that the failed read was ignored.
    setMainsTimerMode(true);
    monitorState().cpuLoadAverage = 12;
    refreshStatus();
    EXPECT_TRUE(mainsTimerModeOn());
    EXPECT_EQ(text(kCpuLoadLabel), u"12 %");
}

}  // namespace
}  // namespace nelvo::test
