// The processor times read from a /proc/stat under a test folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/proc_stat_processor_times.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

// The reader is given the temp folder as its root and 100 ticks per second, so one tick is 10 ms.
// The folder member comes first because the reader's initializer uses its path.
class ProcStatTimes : public ::testing::Test {
protected:
    // Replaces the whole file. The stream is a temporary, so it is flushed and closed before the
    // next query reads the file.
    void write(const std::string& text) {
        std::filesystem::create_directories(dir.path() / "proc");
        std::ofstream(dir.path() / "proc" / "stat", std::ios::binary) << text;
    }
    test::TempFolder dir{"proc-stat", test::TempFolder::Enter::Yes};
    ProcStatProcessorTimes times{dir.path(), 100};
};

TEST_F(ProcStatTimes, IdleAndIowaitOverAllColumnsPerProcessor) {
    // user nice system idle iowait irq softirq steal guest guest_nice
    write("cpu  100 20 80 700 50 10 30 10 40 5\n"
          "cpu0 50 10 40 340 30 5 15 5 20 2\n"
          "cpu1 50 10 40 360 20 5 15 5 20 3\n"
          "intr 12345 0 0\n"
          "ctxt 999\n");
    int64_t time = 0, idle = 0;
    uint32_t count = 0;
    ASSERT_EQ(times.queryProcessorCount(count), ProcessorQueryStatus::Ok);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(times.queryIdleTime(idle), ProcessorQueryStatus::Ok);
    // Idle is the idle and iowait columns together, 700 + 50 = 750 ticks, summed over the
    // processors and not divided by their number.
    EXPECT_EQ(idle, 750 * 100'000);  // ticks of 10 ms in 100 ns units
    ASSERT_EQ(times.queryTime(time), ProcessorQueryStatus::Ok);
    // The first eight columns add up to 1000 ticks, and two processors halve that to 50,000,000
    // units. Adding guest and guest_nice would count 45 ticks twice.
    EXPECT_EQ(time, 1000 * 100'000 / 2) << "the guest columns are inside user and nice";
}

TEST_F(ProcStatTimes, TwoReadingsGiveTheShareNotSpentIdle) {
    write("cpu  0 0 0 1000 0 0 0 0\ncpu0 x\ncpu1 x\ncpu2 x\ncpu3 x\n");
    int64_t time1 = 0, idle1 = 0, time2 = 0, idle2 = 0;
    ASSERT_EQ(times.queryTime(time1), ProcessorQueryStatus::Ok);
    ASSERT_EQ(times.queryIdleTime(idle1), ProcessorQueryStatus::Ok);
    // A second on four processors: one busy, three idle.
    write("cpu  100 0 0 1300 0 0 0 0\ncpu0 x\ncpu1 x\ncpu2 x\ncpu3 x\n");
    ASSERT_EQ(times.queryTime(time2), ProcessorQueryStatus::Ok);
    ASSERT_EQ(times.queryIdleTime(idle2), ProcessorQueryStatus::Ok);
    // The total grows by 400 ticks, which over four processors is one second. Idle grows by 300
    // ticks, undivided, so the idle share is 30 / (4 * 10), or 75 percent.
    EXPECT_EQ(time2 - time1, 10'000'000);
    EXPECT_EQ(idle2 - idle1, 30'000'000);
}

TEST_F(ProcStatTimes, MissingOrMalformedFileFails) {
    int64_t value = 7;
    uint32_t count = 7;
    // Nothing has been written yet, so this is the case of a missing file.
    EXPECT_EQ(times.queryTime(value), ProcessorQueryStatus::Failed);
    for (const char* text : {"", "intr 1 2\n", "cpu  1 2 3\n", "cpu  1 2 3 4 5 6 7 x\ncpu0 1\n",
                             "cpu  1 2 3 4 5 6 7 -8\ncpu0 1\n"}) {
        write(text);
        EXPECT_EQ(times.queryTime(value), ProcessorQueryStatus::Failed) << text;
        EXPECT_EQ(times.queryIdleTime(value), ProcessorQueryStatus::Failed) << text;
        EXPECT_EQ(times.queryProcessorCount(count), ProcessorQueryStatus::Failed) << text;
    }
    // The 7 set at the start is still there: a failed query leaves its output argument alone.
    EXPECT_EQ(value, 7);
    EXPECT_EQ(count, 7u);
    // Without processor lines there is nothing to measure the time against.
    write("cpu  1 2 3 4 5 6 7 8\n");
    EXPECT_EQ(times.queryTime(value), ProcessorQueryStatus::Failed);
    ASSERT_EQ(times.queryProcessorCount(count), ProcessorQueryStatus::Ok);
    EXPECT_EQ(count, 0u);
}

TEST_F(ProcStatTimes, HugeCountersFailInsteadOfOverflowing) {
    // Both counts would pass the int64_t range once multiplied by 100,000 units a tick, so the
    // query has to notice this before it returns a wrapped number.
    write("cpu  18446744073709551615 0 0 0 0 0 0 0\ncpu0 x\n");
    int64_t value = 0;
    EXPECT_EQ(times.queryTime(value), ProcessorQueryStatus::Failed);
    write("cpu  0 0 0 18446744073709551 0 0 0 0\ncpu0 x\n");
    EXPECT_EQ(times.queryIdleTime(value), ProcessorQueryStatus::Failed);
}

TEST(ProcStatTimesOnThisMachine, AnswersFromTheRealProcStat) {
    if (!std::filesystem::exists("/proc/stat")) GTEST_SKIP() << "no /proc/stat";
    ProcStatProcessorTimes times;
    int64_t time = 0, idle = 0;
    uint32_t count = 0;
    EXPECT_EQ(times.queryTime(time), ProcessorQueryStatus::Ok);
    EXPECT_EQ(times.queryIdleTime(idle), ProcessorQueryStatus::Ok);
    EXPECT_EQ(times.queryProcessorCount(count), ProcessorQueryStatus::Ok);
    EXPECT_GT(count, 0u);
    EXPECT_GT(time, 0);
}

}  // namespace
}  // namespace nelvo
