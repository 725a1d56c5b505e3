// The per-series options file: its name, the keys of [EC], [OPTIONS] and
// [version], the series-dependent keys and the defaults.
#include "config/options_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/global_state.h"
#include "support/temp_folder.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

// A fresh program folder as the current directory and a fresh record.
class OptionsFileTest : public ::testing::Test {
protected:
    // globalState is shared by the whole process, so values left by an earlier test are cleared
    // first.
    void SetUp() override {
        test::resetGlobalState();
        // The built names are relative, such as .\Setting\options12.ini, so this folder has to
        // exist before writeOptions runs: an ofstream creates no missing folders and would write
        // nothing.
        fs::create_directory(folder_ / "Setting");
    }
    void TearDown() override {
        test::resetGlobalState();
    }
    // Binary mode keeps the CRLF and UTF-16 bytes exactly as given. The stream is a temporary that
    // is closed at the end of the statement, so the file is complete before it is read, and a
    // second call with the same name replaces the earlier content.
    void writeOptions(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / "Setting" / name, std::ios::binary) << text;
    }
    // Names the files for the series, as start-up does, and reads the options.
    void readForSeries(uint32_t series) {
        // Both fields are set before the calls that depend on them: the file names come from
        // SeriesNumber, and SimpleSeries decides whether FunctionEnable or ACDCswitch is read.
        // Series 3 gives 1, series 12 gives 0.
        globalState.SeriesNumber = series;
        globalState.SimpleSeries = series <= 9 ? 1 : 0;
        buildOptionsFileNames();
        readOptionsFile();
    }

    // Has to stay above folder_, which refers to the path held in it: members are initialised in
    // declaration order.
    test::TempFolder temp_{"options", test::TempFolder::Enter::Yes};
    const fs::path& folder_ = temp_.path();
};

TEST_F(OptionsFileTest, FileNamesFollowTheSeriesNumber) {
    const struct {
        uint32_t series;
        const char16_t* options;
        const char16_t* defaults;
    } cases[] = {
        {12, u".\\Setting\\options12.ini", u".\\Setting\\default12.ini"},
        {3, u".\\Setting\\options3.ini", u".\\Setting\\default3.ini"},
        {0, u".\\Setting\\options0.ini", u".\\Setting\\default0.ini"},
        // Formatted as a signed number, as the program formats it.
        {0xFFFFFFFFu, u".\\Setting\\options-1.ini", u".\\Setting\\default-1.ini"},
    };
    // No file is needed, as only the names are compared. 4294967295 has the bits of a signed
    // 32-bit -1, hence options-1.ini.
    for (const auto& c : cases) {
        globalState.SeriesNumber = c.series;
        buildOptionsFileNames();
        EXPECT_EQ(OptionsFile, c.options) << c.series;
        EXPECT_EQ(DefaultsFile, c.defaults) << c.series;
    }
}

// The [EC] ports run from 1 to 11 and most [OPTIONS] numbers from 21 to 40, so a key stored in the
// wrong field shows up as a wrong number.
constexpr char kFullOptions[] =
    "[EC]\r\n"
    "SlientPort=1\r\nBrightnessPort=2\r\nODDport=3\r\nSupportItemPort=4\r\nKBPort=5\r\nHDDport=6\r\n"
    "GPIOport=7\r\nAudioPort=8\r\nLANport=9\r\nVIDport=10\r\nLVDSport=11\r\n"
    "[OPTIONS]\r\n"
    "TaskWaitSec=21\r\nACDCswitch=1\r\nFunctionEnable=1\r\nprofile=2\r\nCriticalBattery=23\r\n"
    "SetThreadCPU=24\r\nDynVIDLoad=25\r\nDynVIDsec=26\r\nDynVIDtimer=27\r\nKBsec1=28\r\nKBsec2=29\r\n"
    "BatteryLow=30\r\nBatteryHigh=31\r\nBatteryInterval1=32\r\nBatteryInterval2=33\r\n"
    "BatteryInterval3=34\r\nBatteryInterval4=35\r\nBatteryInterval5=36\r\nMLoading=37\r\n"
    "MPLoading=38\r\nHLoading=39\r\nTimeCount=40\r\nInstallStatus=Nelvo 2.0 series 12\r\n"
    "; a register key in the wrong section is not an [EC] key\r\n"
    "VIDport=99\r\n"
    "[version]\r\n"
    "series=V12.3\r\n";

TEST_F(OptionsFileTest, FullSeriesReadsEveryKeyAndACDCswitchButNotFunctionEnable) {
    writeOptions("options12.ini", kFullOptions);
    // 77 is neither the file's 1 nor the 0 that a missing key gives.
    globalState.FunctionEnable = 77;  // must stay: not read on a full series
    readForSeries(12);

    const GlobalState& g = globalState;
    const int32_t ec[] = {g.SlientPort, g.BrightnessPort, g.ODDport, g.SupportItemPort, g.KBPort, g.HDDport,
                          g.GPIOport, g.AudioPort, g.LANport, g.VIDport, g.LVDSport};
    // Index 9 is VIDport and expects 10; the 99 under [OPTIONS] would fail here if it were taken
    // instead.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(ec[i], i + 1) << "[EC] key " << i;
    const int32_t options[] = {g.TaskWaitSec, g.CriticalBattery, g.SetThreadCPU, g.DynVIDLoad, g.DynVIDsec,
                               g.DynVIDtimer, g.KBsec1, g.KBsec2, g.BatteryLow, g.BatteryHigh,
                               g.BatteryInterval1, g.BatteryInterval2, g.BatteryInterval3,
                               g.BatteryInterval4, g.BatteryInterval5, g.MLoading, g.MPLoading,
                               g.HLoading, g.TimeCount};
    // 22 is absent because ACDCswitch, FunctionEnable and profile stand between 21 and 23 in the
    // file and are checked separately. Both arrays need the same order and the loop's length of
    // 19.
    const int32_t expected[] = {21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(options[i], expected[i]) << "[OPTIONS] key " << i;
    EXPECT_EQ(g.optionsACDCswitch, 1);
    EXPECT_EQ(g.optionsProfile, 2);
    EXPECT_EQ(g.FunctionEnable, 77);
    EXPECT_EQ(std::u16string(g.InstallStatus), u"Nelvo 2.0 series 12");
    EXPECT_EQ(std::u16string(g.versionSeries), u"V12.3");
}

TEST_F(OptionsFileTest, SimpleSeriesReadsFunctionEnableButNotACDCswitch) {
    writeOptions("options3.ini", kFullOptions);
    writeOptions("options12.ini", "[OPTIONS]\r\nKBsec1=999\r\n");  // another series' file is not read
    globalState.optionsACDCswitch = 55;
    readForSeries(3);
    EXPECT_EQ(globalState.SimpleSeries, 1);
    EXPECT_EQ(globalState.FunctionEnable, 1);
    EXPECT_EQ(globalState.optionsACDCswitch, 55);
    // 999 here would mean that options12.ini had been read.
    EXPECT_EQ(globalState.KBsec1, 28);
}

TEST_F(OptionsFileTest, AMissingFileGivesZerosNoneAndAnEmptySeriesText) {
    // Nonzero presets show that the zeros come from the read and not from the reset in SetUp.
    globalState.KBsec1 = 5;
    globalState.LANport = 5;
    readForSeries(12);
    EXPECT_EQ(globalState.KBsec1, 0);
    EXPECT_EQ(globalState.LANport, 0);
    EXPECT_EQ(globalState.optionsACDCswitch, 0);
    EXPECT_EQ(std::u16string(globalState.InstallStatus), u"None");
    EXPECT_EQ(std::u16string(globalState.versionSeries), u"");
}

TEST_F(OptionsFileTest, TextsAreCutAt255CharactersAndUtf16FilesRead) {
    // 300 is well past the limit and 256 just one over it, so an off-by-one cut shows in the
    // series text.
    const std::string stamp(300, 's');
    const std::string series(256, 'v');
    writeOptions("options12.ini", "[OPTIONS]\nInstallStatus=" + stamp + "\n[version]\nseries=" + series + "\n");
    readForSeries(12);
    EXPECT_EQ(std::u16string(globalState.InstallStatus), std::u16string(255, u's'));
    EXPECT_EQ(std::u16string(globalState.versionSeries), std::u16string(255, u'v'));

    // The same options as UTF-16LE with a byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[OPTIONS]\r\nKBsec2=17\r\nInstallStatus=\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    writeOptions("options12.ini", utf16);
    readForSeries(12);
    EXPECT_EQ(globalState.KBsec2, 17);
    // A missing InstallStatus would give None, as in the missing-file test.
    EXPECT_EQ(std::u16string(globalState.InstallStatus), u"") << "an empty value is no missing key";
}

TEST_F(OptionsFileTest, DefaultCommandRereadsACDCswitch) {
    writeOptions("options12.ini", "[OPTIONS]\nACDCswitch=0\n");
    readForSeries(12);
    EXPECT_EQ(globalState.optionsACDCswitch, 0);
    writeOptions("options12.ini", "[OPTIONS]\nACDCswitch=1\n");
    // The record still holds 0 here, so the 1 can only come from reading the changed file again.
    EXPECT_EQ(rereadOptionsACDCswitch(), 1);
    EXPECT_EQ(globalState.optionsACDCswitch, 1);
}

}  // namespace
}  // namespace nelvo
