// The load sampler over the processor times, and the running average of the
// last eight samples.
#include <gtest/gtest.h>

#include "monitor_fixture.h"
#include "monitor/monitor_state.h"

namespace nelvo {
namespace {

class ProcessorLoad : public test::MonitorFixtureBase {
protected:
    ProcessorLoad() : MonitorFixtureBase(0, test::Sleeps::Instant) {}
    void SetUp() override {
        MonitorFixtureBase::SetUp();
        lookUpProcessorTimeQuery();
    }
    // One sample at `seconds` with `idleSeconds` of idle time so far.
    int32_t sampleAt(double seconds, double idleSeconds, uint32_t processors = 4) {
        times.at(seconds, idleSeconds, processors);
        return sampleProcessorLoad();
    }
};

TEST_F(ProcessorLoad, FirstSampleIsZeroAndOneBusyProcessorOfFourIsTwentyFive) {
    EXPECT_EQ(sampleAt(100, 300), 0);
    addLoadSample(0);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 0);
    // One second later: three processors idle the whole second, one busy.
    EXPECT_EQ(sampleAt(101, 303), 25);
    addLoadSample(25);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 12) << "half the second sample";
    EXPECT_EQ(globalState.processorCount, 4);
}

TEST_F(ProcessorLoad, RoundsHalfUpAndIsNotClamped) {
    struct Case {
        double idle;  // idle seconds within one second
        uint32_t processors;
        int32_t load;
    };
    for (Case c : {Case{0.754, 1, 25}, Case{0.7549, 1, 25},
                   Case{0.7451, 1, 25}, Case{0.7449, 1, 26}, Case{0, 2, 100},
                   Case{1.2, 1, -19}, Case{3, 2, -49}}) {
        clearLoadHistory();
        sampleAt(10, 10, c.processors);
        EXPECT_EQ(sampleAt(11, 10 + c.idle, c.processors), c.load)
            << c.idle << " idle on " << c.processors;
    }
}

TEST_F(ProcessorLoad, AverageOfTheLastEightSamples) {
    for (int s = 10; s <= 80; s += 10) addLoadSample(s);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 45);
    addLoadSample(90);  // replaces the 10
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 55);

    // Before the ring fills: the mean of the samples so far, truncated toward 0.
    clearLoadHistory();
    for (auto [sample, average] : std::vector<std::pair<int, int>>{{5, 5}, {6, 5}, {-20, -3}}) {
        addLoadSample(sample);
        EXPECT_EQ(monitorState().cpuLoadAverage.load(), average) << sample;
    }

    // Once filled: a shift, so a negative sum rounds toward minus infinity.
    clearLoadHistory();
    for (int s : {0, 0, 0, 0, 0, 0, 0, -1}) addLoadSample(s);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), -1);
}

TEST_F(ProcessorLoad, AFailedQueryCountsZeroAndTheNextSampleSpansBothIntervals) {
    for (int failing = 0; failing < 3; ++failing) {
        clearLoadHistory();
        EXPECT_EQ(sampleAt(10, 10), 0);
        EXPECT_EQ(sampleAt(11, 12), 50);
        times.at(12, 12);  // a fully busy second, but the query fails
        ProcessorQueryStatus* status[] = {&times.timeStatus, &times.idleStatus, &times.countStatus};
        *status[failing] = ProcessorQueryStatus::Failed;
        EXPECT_EQ(sampleProcessorLoad(), 0) << failing;
        // Two seconds since the last good sample, two of eight processor-seconds idle.
        EXPECT_EQ(sampleAt(13, 14), 75) << failing;
    }
    for (int s : {0, 50, 0, 75}) addLoadSample(s);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 31);
}

TEST_F(ProcessorLoad, OnlyALengthMismatchOfTheIdleQueryIsLogged) {
    sampleAt(10, 10);
    times.idleStatus = ProcessorQueryStatus::LengthMismatch;
    EXPECT_EQ(sampleProcessorLoad(), 0);
    times.idleStatus = ProcessorQueryStatus::Failed;
    EXPECT_EQ(sampleProcessorLoad(), 0);
    times.idleStatus = ProcessorQueryStatus::Ok;
    times.timeStatus = ProcessorQueryStatus::LengthMismatch;
    EXPECT_EQ(sampleProcessorLoad(), 0);
    EXPECT_EQ(logCount("0414 getCPU 2 Error_4"), 1);
}

TEST_F(ProcessorLoad, NoProcessorsOrNoTimePassedIsNoSample) {
    sampleAt(10, 10);
    EXPECT_EQ(globalState.processorCount, 4);
    EXPECT_EQ(sampleAt(11, 10, 0), 0);  // would divide by zero processors
    EXPECT_EQ(globalState.processorCount, 4);
    EXPECT_EQ(sampleAt(10, 10), 0);  // no time since the last sample
    EXPECT_EQ(sampleAt(9, 10), 0);   // time went back
    // The good sample still measures from the first one: 2 s, 4 idle of 8.
    EXPECT_EQ(sampleAt(12, 14), 50);
}

TEST_F(ProcessorLoad, WithoutTheQueryEverySampleIsZero) {
    platform.processorTimes = null_port::processorTimes();
    lookUpProcessorTimeQuery();
    platform.processorTimes = &times;  // found later: still not looked up
    sampleAt(10, 10);
    EXPECT_EQ(sampleAt(11, 10), 0);
    lookUpProcessorTimeQuery();
    EXPECT_EQ(sampleAt(12, 10), 0) << "the first sample after the look-up";
    EXPECT_EQ(sampleAt(13, 10), 100);
}

TEST_F(ProcessorLoad, ResetForgetsThePreviousSampleAndTheAverage) {
    sampleAt(10, 10);
    addLoadSample(60);
    clearLoadHistory();
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 0);
    EXPECT_EQ(sampleAt(11, 10), 0);
    addLoadSample(8);
    EXPECT_EQ(monitorState().cpuLoadAverage.load(), 8);
}

}  // namespace
}  // namespace nelvo
