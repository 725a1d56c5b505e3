/*
 * Checks the constant tables behind the modes and the lookups that turn stored seconds into slider
 * positions and positions back into entries. indexInTimes searches for an exact number of seconds,
 * while timeAt takes a position, so the two treat bad input differently: the first falls back to
 * position 0, the second clamps to the nearest end. The last test covers mutable program state
 * instead of a table.
 */
#include <gtest/gtest.h>

#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "modes/modes_state.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

TEST(ModeTable, NamesAndButtonsByIndex) {
    const char16_t* names[] = {u"PowerSaving", u"Normal", u"HighPerformance", u"DVDplayback",
                               u"DynamicSwitching"};
    for (int k = 0; k < kModeCount; ++k) {
        EXPECT_EQ(modeTable[k].name, names[k]);
        EXPECT_EQ(modeTable[k].button, 1000 + k);
    }
    EXPECT_EQ(modeTable[kDynamicSwitchingModeIndex].textKey, u"Dynamic Switch Mode.");
}

// Display off, sleep and hibernate share one set of steps; disk off has its
// own; brightness and processor speed are levels.
TEST(ModeSettingSteps, TimeoutsRunFromNeverToTheirLongestTime) {
    const std::span<const TimeEntry> display = settingTimes(ModeSettingId::DisplayOff);
    const std::span<const TimeEntry> disk = settingTimes(ModeSettingId::DiskOff);
    EXPECT_EQ(display.front().seconds, 0);
    EXPECT_EQ(display.front().labelKey, u"Never");
    EXPECT_EQ(display.back().seconds, 21600);
    EXPECT_EQ(display.back().labelKey, u"6hours");
    EXPECT_EQ(disk.front().labelKey, u"Never");
    EXPECT_EQ(disk.back().seconds, 18000);
    EXPECT_EQ(disk.back().labelKey, u"5hours");
    // Strictly rising seconds also rule out duplicates, so a stored time can match one position at
    // most.
    for (size_t i = 1; i < display.size(); ++i) EXPECT_GT(display[i].seconds, display[i - 1].seconds) << i;
    for (size_t i = 1; i < disk.size(); ++i) EXPECT_GT(disk[i].seconds, disk[i - 1].seconds) << i;
    // Comparing data pointers proves that the ids share one table, not just equal contents.
    for (ModeSettingId id : {ModeSettingId::Sleep, ModeSettingId::Hibernate})
        EXPECT_EQ(settingTimes(id).data(), display.data()) << static_cast<int>(id);
    for (ModeSettingId id : {ModeSettingId::Brightness, ModeSettingId::Cpu})
        EXPECT_TRUE(settingTimes(id).empty()) << static_cast<int>(id);
}

// Only an exact match counts. 21600 is position 16 for display off, but the disk steps end at
// 18000, so there it gives 0, the same result as for -1 or 1.
TEST(ModeSettingSteps, IndexLookupsFallBackToNever) {
    struct Case {
        int32_t seconds;
        int display;
        int disk;
    };
    const Case cases[] = {
        {0, 0, 0},     {60, 1, 0},      {180, 3, 1},      {900, 6, 4},  {2700, 10, 8},
        {18000, 15, 13}, {21600, 16, 0}, {-1, 0, 0} /* absent */, {1, 0, 0} /* no entry */,
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indexInTimes(settingTimes(ModeSettingId::DisplayOff), c.seconds), c.display) << c.seconds;
        EXPECT_EQ(indexInTimes(settingTimes(ModeSettingId::DiskOff), c.seconds), c.disk) << c.seconds;
    }
}

// Disk off ends at position 13, so 14 still yields "5hours".
TEST(ModeSettingSteps, EntryAtClampsIntoTheSteps) {
    const std::span<const TimeEntry> display = settingTimes(ModeSettingId::DisplayOff);
    const std::span<const TimeEntry> disk = settingTimes(ModeSettingId::DiskOff);
    EXPECT_EQ(timeAt(display, -3).labelKey, u"Never");
    EXPECT_EQ(timeAt(display, 16).labelKey, u"6hours");
    EXPECT_EQ(timeAt(display, 100).labelKey, u"6hours");
    EXPECT_EQ(timeAt(disk, 14).labelKey, u"5hours");
    EXPECT_EQ(timeAt(disk, 2).seconds, 300);
}

TEST(ModeTable, HibernateLookupTableStartsAtZero) {
    // A non-zero entry makes the reset observable; without it the zero check could pass on
    // untouched state.
    modesState().hibernateLookupTable[3] = 180;
    test::resetProgramState();  // a new program object
    for (const auto& entry : modesState().hibernateLookupTable) EXPECT_EQ(entry.load(), 0);
}

}  // namespace
}  // namespace nelvo
