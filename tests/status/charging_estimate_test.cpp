#include "status/charging_estimate.h"

#include <gtest/gtest.h>

#include <mutex>

#include <vector>

#include "status/battery_status.h"
#include "status/status_fixture.h"
#include "status/status_state.h"

namespace nelvo::test {
namespace {

// No samples held and the charge word clear, as at start.
void forgetChargeSamples() {
    {
        std::lock_guard lock(statusState().chargeEstimateMutex);
        statusState().chargeEstimate = ChargeEstimateState{};
    }
    statusState().chargeWordHigh = 0;
}

class ChargingEstimateTest : public StatusFixture {};

struct EstimateCase {
    const char* name;
    uint32_t current;
    uint32_t remaining;
    float full;
    int32_t minutes;
};

// Each case is the first estimate of a fresh program, so near full the step
// table applies and otherwise the average of one reading.
TEST_F(ChargingEstimateTest, FirstEstimateByPhaseAndBatterySize) {
    const EstimateCase cases[] = {
        // 1680 / 1000 * 60 = 100.8 -> 100, plus the large battery's tail of 60.
        {"averaged, large battery", 1000, 2000, 4000.0f, 160},
        // Exactly 2800 is a small battery: reserve 160, tail 30; 1240/1000*60 = 74.4.
        {"averaged, capacity exactly 2800", 1000, 1400, 2800.0f, 104},
        // Nothing left to charge after the reserve: the tail alone.
        {"averaged, reserve covers the rest", 900, 3900, 4000.0f, 60},
        {"averaged, small battery covered", 900, 2700, 2800.0f, 30},
        // Near full, a current of 800 or more still averages.
        {"averaged at 800 near full", 800, 3600, 4000.0f, 66},
        // 483 < 500 <= 525: step 11, 12 x 3.6666667 = 44.
        {"near full, step table", 500, 3600, 4000.0f, 44},
        {"near full, first step", 126, 3600, 4000.0f, 3},
        {"near full, last step", 799, 3600, 4000.0f, 51},
        // At or below 90 no step matches: the minutes are the current.
        {"near full, below the table", 90, 3600, 4000.0f, 90},
        {"near full, fully charged", 500, 4000, 4000.0f, 0},
    };
    for (const auto& c : cases) {
        forgetChargeSamples();
        EXPECT_EQ(chargingMinutes(c.current, c.remaining, c.full), c.minutes) << c.name;
    }
}

TEST_F(ChargingEstimateTest, AveragesTheLastThreeReadings) {
    std::vector<uint32_t> averages;
    for (uint32_t c : {1000u, 2000u, 3000u, 4000u, 6000u}) {
        chargingMinutes(c, 2000, 4000.0f);
        averages.push_back(chargeEstimateState().currentAverage);
    }
    EXPECT_EQ(averages, (std::vector<uint32_t>{1000, 1500, 2000, 3000, 4333}));
    // The oldest reading dropped: 4000, 6000, 3000 average 4333 and
    // (4000 - 2000 - 320) / 4333 * 60 = 23.26 -> 23, plus 60.
    EXPECT_EQ(chargingMinutes(3000, 2000, 4000.0f), 83);
}

TEST_F(ChargingEstimateTest, NearFullAfterAnAveragedPhaseHandsOverToTheStepTable) {
    chargingMinutes(1000, 2000, 4000.0f);
    ASSERT_TRUE(chargeEstimateState().chargeAverageUsed);

    // Five estimates from the current itself: (4000 - 3600 - 320) / 500 * 60 = 9.6 -> 9, plus 60.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(chargingMinutes(500, 3600, 4000.0f), 69) << "estimate " << i;
        EXPECT_EQ(chargeEstimateState().transitionCount, i);
    }
    // Then one whose minutes equal the current, which ends the averaged phase.
    EXPECT_EQ(chargingMinutes(500, 3600, 4000.0f), 500);
    EXPECT_FALSE(chargeEstimateState().chargeAverageUsed);
    EXPECT_EQ(chargeEstimateState().transitionCount, 0);
    // Then the step table.
    EXPECT_EQ(chargingMinutes(500, 3600, 4000.0f), 44);
}

TEST_F(ChargingEstimateTest, ChargeWordHighHasHysteresis) {
    struct Step {
        uint32_t current;
        int32_t high;
    };
    const Step steps[] = {{900, 0}, {901, 1}, {850, 1}, {800, 1}, {799, 0}, {850, 0}, {1200, 1}};
    for (const auto& s : steps) {
        chargingMinutes(s.current, 2000, 4000.0f);
        EXPECT_EQ(statusState().chargeWordHigh.load(), s.high) << "current " << s.current;
    }
}

TEST_F(ChargingEstimateTest, LabelTextsFromTheRegisters) {
    globalState.fullChargeCapacity = 4000.0f;
    putWord(1076, 1000);
    putWord(1078, 2000);
    EXPECT_EQ(chargingTimeText(), std::optional<std::u16string>(u"Time 2:40"));

    putWord(1076, 500);
    putWord(1078, 4000);
    forgetChargeSamples();
    EXPECT_EQ(chargingTimeText(), std::optional<std::u16string>(u"Time full"));
}

TEST_F(ChargingEstimateTest, ZeroCurrentKeepsTheLabelAndTheEstimateState) {
    globalState.fullChargeCapacity = 4000.0f;
    putWord(1076, 1000);
    putWord(1078, 2000);
    estimateChargingTime();
    ASSERT_EQ(windowModel().read(&ControlTable::text, kBatteryTimeCaption), u"Time 2:40");
    ChargeEstimateState before = chargeEstimateState();

    putWord(1076, 0);
    estimateChargingTime();
    EXPECT_EQ(windowModel().read(&ControlTable::text, kBatteryTimeCaption), u"Time 2:40");
    EXPECT_EQ(chargeEstimateState().sampleCount, before.sampleCount);
}

TEST_F(ChargingEstimateTest, NoFullChargeCapacityGivesATextNotACrash) {
    // Start-up found no capacity: the division gives infinity and the estimate
    // falls to the tail or the current, never an undefined conversion.
    globalState.fullChargeCapacity = 0.0f;
    putWord(1076, 1000);
    putWord(1078, 2000);
    EXPECT_EQ(chargingTimeText(), std::optional<std::u16string>(u"Time 0:30"));
}

}  // namespace
}  // namespace nelvo::test
