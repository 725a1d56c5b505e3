#include <gtest/gtest.h>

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

TEST(ModeTable, TimeTablesRunFromNeverToTheirLongestTime) {
    EXPECT_EQ(displayTimeTable.front().seconds, 0);
    EXPECT_EQ(displayTimeTable.front().labelKey, u"Never");
    EXPECT_EQ(displayTimeTable.back().seconds, 21600);
    EXPECT_EQ(displayTimeTable.back().labelKey, u"6hours");
    EXPECT_EQ(diskTimeTable.front().labelKey, u"Never");
    EXPECT_EQ(diskTimeTable.back().seconds, 18000);
    EXPECT_EQ(diskTimeTable.back().labelKey, u"5hours");
    for (size_t i = 1; i < displayTimeTable.size(); ++i)
        EXPECT_GT(displayTimeTable[i].seconds, displayTimeTable[i - 1].seconds) << i;
    for (size_t i = 1; i < diskTimeTable.size(); ++i)
        EXPECT_GT(diskTimeTable[i].seconds, diskTimeTable[i - 1].seconds) << i;
}

TEST(ModeTable, IndexLookupsFallBackToNever) {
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
        EXPECT_EQ(indexInDisplayTimeTable(c.seconds), c.display) << c.seconds;
        EXPECT_EQ(indexInDiskTimeTable(c.seconds), c.disk) << c.seconds;
    }
}

TEST(ModeTable, EntryAtClampsIntoTheTable) {
    EXPECT_EQ(displayTimeAt(-3).labelKey, u"Never");
    EXPECT_EQ(displayTimeAt(16).labelKey, u"6hours");
    EXPECT_EQ(displayTimeAt(100).labelKey, u"6hours");
    EXPECT_EQ(diskTimeAt(14).labelKey, u"5hours");
    EXPECT_EQ(diskTimeAt(2).seconds, 300);
}

TEST(ModeTable, HibernateLookupTableStartsAtZero) {
    modesState().hibernateLookupTable[3] = 180;
    test::resetProgramState();  // a new program object
    for (const auto& entry : modesState().hibernateLookupTable) EXPECT_EQ(entry.load(), 0);
}

}  // namespace
}  // namespace nelvo
