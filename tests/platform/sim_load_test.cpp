// The simulated processors' load model and its `cpu` command, measured by
// the program's own sampler.
#include <gtest/gtest.h>

#include "base/global_state.h"
#include "control/command_registry.h"
#include "control/load_commands.h"
#include "monitor/processor_load.h"
#include "platform/ports/platform.h"
#include "platform/sim/sim_load.h"
#include "platform/sim/virtual_clock.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

// Runs the real sampler against SimLoad. The sampler reaches the load model through the global
// platform pointer, so SetUp fills in p.processorTimes and installs p before looking up the time
// query, then clears the history so that no sample of an earlier test is compared with.
class SimLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetGlobalState();
        p.processorTimes = &load;
        setPlatform(&p);
        lookUpProcessorTimeQuery();
        clearLoadHistory();
        addLoadCommands(commands, load);
    }
    void TearDown() override {
        // p is a member of the fixture and dies with it, so the global pointer must be dropped
        // here.
        setPlatform(nullptr);
        clearLoadHistory();
        test::resetGlobalState();
    }
    // One sample after `ms` more milliseconds.
    int32_t sampleAfter(uint32_t ms) {
        clock.advance(ms);
        return sampleProcessorLoad();
    }

    // The start is 4096 ms short of 2^32, so the five one-second steps of the first test cross the
    // wrap in the last one.
    VirtualClock clock{0xFFFFF000u};  // wraps during the tests
    SimLoad load{clock, 4};
    Platform p;
    CommandRegistry commands;
};

TEST_F(SimLoadTest, TheSamplerMeasuresTheLoadTheCommandSets) {
    EXPECT_EQ(sampleProcessorLoad(), 0);  // the first sample
    EXPECT_EQ(sampleAfter(1000), 0) << "idle at start";
    for (int percent : {25, 100, 37, 0}) {
        ASSERT_FALSE(commands.run("cpu " + std::to_string(percent)).error);
        EXPECT_EQ(load.load(), percent);
        EXPECT_EQ(sampleAfter(1000), percent);
    }
    EXPECT_EQ(globalState.processorCount, 4);
}

TEST_F(SimLoadTest, AChangeWithinAnIntervalCountsForItsShareOfTheTime) {
    sampleProcessorLoad();
    clock.advance(500);
    load.setLoad(80);
    // Half the interval ran at 0 and half at 80: (500 * 0 + 500 * 80) / 1000 = 40. Setting a load
    // must therefore not apply it to time already passed.
    EXPECT_EQ(sampleAfter(500), 40);
}

TEST_F(SimLoadTest, TheCommandRefusesWhatIsNotAPercentage) {
    for (const char* line : {"cpu", "cpu 101", "cpu -1", "cpu ten", "cpu 5 6"}) {
        auto result = commands.run(line);
        ASSERT_TRUE(result.error) << line;
        EXPECT_EQ(*result.error, "cpu: PERCENT must be 0..100") << line;
    }
    EXPECT_EQ(load.load(), 0);
}

TEST(SimLoad, TimeAndIdleTimeNeverStartAtZero) {
    VirtualClock clock;
    SimLoad load(clock, 0, 100);  // no processors is taken as one
    int64_t time = 0, idle = 0;
    uint32_t count = 0;
    ASSERT_EQ(load.queryTime(time), ProcessorQueryStatus::Ok);
    ASSERT_EQ(load.queryIdleTime(idle), ProcessorQueryStatus::Ok);
    ASSERT_EQ(load.queryProcessorCount(count), ProcessorQueryStatus::Ok);
    EXPECT_EQ(count, 1u);
    EXPECT_GT(time, 0);
    // Although the model was built with load 100, the uptime it starts with counts as wholly idle.
    EXPECT_EQ(idle, time) << "an hour up, idle, before the load applies";
    clock.advance(1000);
    int64_t idleLater = 0;
    load.queryIdleTime(idleLater);
    // At load 100 the second that passed adds nothing to the idle time.
    EXPECT_EQ(idleLater, idle);
}

}  // namespace
}  // namespace nelvo
