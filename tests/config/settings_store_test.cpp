// The settings store: value reads and writes, the installation stamp, and the
// first-run fill from the options and defaults files.
#include "config/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/global_state.h"
#include "config/options_file.h"
#include "platform/ports/platform.h"
#include "support/memory_registry.h"
#include "support/temp_folder.h"
#include "support/program_state.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

// A std::u16string copy of the key name, so that paths can be built from it with +.
const std::u16string kMain = kMainKey;
// The order matters: tests use the index to work out the expected values, and defaults12() lists
// its sections in the same order.
const char16_t* const kModes[] = {u"PowerSaving", u"Normal", u"HighPerformance", u"DVDplayback",
                                  u"DynamicSwitching"};

// Mode settings live in subkeys of the main key, one per mode, such as the main key followed by
// \Normal.
std::u16string modeKey(const char16_t* mode) { return kMain + u"\\" + mode; }

// Builds a value from exact bytes, so a test can store lengths that a normal REG_DWORD cannot
// have.
RegValue rawValue(RegType type, std::vector<uint8_t> data) {
    RegValue v;
    v.type = type;
    v.data = std::move(data);
    return v;
}

// A program folder as the current directory, a memory registry as the
// platform's, and a fresh record.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the program's state first, so nothing left by an earlier test, such as settings
        // held in memory, can answer a read.
        test::resetProgramState();
        platform_.registry = &registry_;
        setPlatform(&platform_);
        fs::create_directory(folder_ / "Setting");
    }
    void TearDown() override {
        // The platform and the registry are members of the fixture, so the program must let go of
        // them before they are destroyed.
        setPlatform(nullptr);
        test::resetProgramState();
    }
    void writeSetting(const std::string& name, const std::string& text) {
        // Binary mode keeps the \r\n line ends as they are given. The temporary stream is closed
        // at the end of the statement, so the file is complete before anything reads it.
        std::ofstream(folder_ / "Setting" / name, std::ios::binary) << text;
    }
    // The start-up steps before the first run: series, file names, options.
    void startSeries(uint32_t series, int32_t cpuLevels = 5) {
        // The order is needed: the file names are built from the series number, giving
        // options12.ini for 12, and readOptionsFile then opens the file by that name. Calling this
        // again later reads a changed options file.
        globalState.SeriesNumber = series;
        // Series up to 9 count as simple, so 3 is simple and 12 is not.
        globalState.SimpleSeries = series <= 9 ? 1 : 0;
        globalState.cpuLevelCount = cpuLevels;
        buildOptionsFileNames();
        readOptionsFile();
    }
    // Decodes the stored bytes directly instead of calling ReadInstallStamp. This also tells a
    // missing stamp from an empty one, which both read as empty text through the program.
    std::u16string storedStampText() {
        auto v = registry_.queryValue(kMain, u"InstallStatus");
        if (!v) return u"<missing>";
        std::u16string text;
        // Two bytes make one character, low byte first: 4E 00 becomes 0x004E, the letter N. The
        // condition i + 1 leaves out an odd byte at the end.
        for (size_t i = 0; i + 1 < v->data.size(); i += 2) text += char16_t(v->data[i] | (v->data[i + 1] << 8));
        return text;
    }

    MemoryRegistry registry_;
    Platform platform_;
    test::TempFolder temp_{"settings", test::TempFolder::Enter::Yes};
    // Refers to the path inside temp_, so it has to be declared after it: members are initialised
    // in the order of their declaration.
    const fs::path& folder_ = temp_.path();
};

// 0xFFFFFFFF, which is -1 as a signed number, stands for "no usable value". A stored number with
// all bits set reads the same and cannot be told apart from a missing one.
TEST_F(SettingsStoreTest, ReadSettingGivesMinusOneForMissingOrLongValues) {
    EXPECT_EQ(ReadSetting(u"profile"), 0xFFFFFFFFu) << "no key";
    registry_.createKey(modeKey(u"Normal"));
    EXPECT_EQ(ReadSetting(u"profile"), 0xFFFFFFFFu) << "no value";
    EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), 0xFFFFFFFFu);

    // What counts is the length, not the type: up to four bytes are taken as a little-endian
    // number with missing bytes as zero. The text AB is 41 00 42 00 and so reads as 0x00420041,
    // while None needs eight bytes and is too long.
    const struct {
        const char* what;
        RegValue value;
        uint32_t expected;
    } cases[] = {
        {"a REG_DWORD", RegValue::dword(3), 3},
        {"all bits set", RegValue::dword(0xFFFFFFFFu), 0xFFFFFFFFu},
        {"two bytes: the rest zero", rawValue(RegType::Dword, {0x34, 0x12}), 0x1234},
        {"no data", rawValue(RegType::Dword, {}), 0},
        {"four bytes of text are read as a number", RegValue::sz(u"AB"), 0x00420041},
        {"five bytes are too long", rawValue(RegType::Dword, {1, 0, 0, 0, 0}), 0xFFFFFFFFu},
        {"a longer text is too long", RegValue::sz(u"None"), 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(registry_.setValue(modeKey(u"Normal"), u"CPU", c.value));
        EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), c.expected) << c.what;
    }
    // With no platform set there is no registry to ask, and the read must still give the usual -1.
    setPlatform(nullptr);
    EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), 0xFFFFFFFFu) << "no store at all";
}

TEST_F(SettingsStoreTest, WriteSettingStoresOnlyInAnExistingKey) {
    EXPECT_FALSE(WriteSetting(u"brightness", u"Normal", 4));
    // The failed write must leave the registry empty, because creating keys is not the job of
    // WriteSetting.
    EXPECT_TRUE(registry_.keyPaths().empty()) << "the key is not created";
    registry_.createKey(modeKey(u"Normal"));
    EXPECT_TRUE(WriteSetting(u"brightness", u"Normal", 4));
    // Compares the whole stored value, so the type must be a REG_DWORD as well as the number being
    // 4.
    EXPECT_EQ(registry_.queryValue(modeKey(u"Normal"), u"brightness"), RegValue::dword(4));
    EXPECT_EQ(ReadSetting(u"brightness", u"Normal"), 4u);
}

TEST_F(SettingsStoreTest, InstallStampIsStoredWithoutTerminatorAndReadsBackWhole) {
    EXPECT_EQ(ReadInstallStamp(), u"") << "no key";
    // Like WriteSetting, the stamp needs its key to exist and reports failure otherwise.
    EXPECT_FALSE(WriteInstallStamp(u"None")) << "the main key does not exist yet";
    registry_.createKey(kMain);
    ASSERT_TRUE(WriteInstallStamp(u"None"));
    const auto stored = registry_.queryValue(kMain, u"InstallStatus");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, RegType::Sz);
    // Four characters give exactly eight bytes, with no closing zero pair.
    EXPECT_EQ(stored->data, (std::vector<uint8_t>{'N', 0, 'o', 0, 'n', 0, 'e', 0}));
    EXPECT_EQ(ReadInstallStamp(), u"None");

    // Reading has to cope with values the program did not write itself: a closing zero is removed,
    // an odd byte is dropped, and up to 255 characters come back whole. At 256 the result is empty
    // instead of a shortened text.
    const struct {
        const char* what;
        RegValue value;
        std::u16string expected;
    } cases[] = {
        {"a stored terminating zero is not part of the text", RegValue::sz(std::u16string(u"Abc\0", 4)), u"Abc"},
        {"129 characters, past the old 128-character limit", RegValue::sz(std::u16string(129, u'x')),
         std::u16string(129, u'x')},
        {"255 characters, the longest options text", RegValue::sz(std::u16string(255, u'y')),
         std::u16string(255, u'y')},
        {"256 characters were never written by the program", RegValue::sz(std::u16string(256, u'z')), u""},
        {"an odd last byte is dropped", rawValue(RegType::Sz, {'O', 0, 'k', 0, '!'}), u"Ok"},
        {"non-ASCII text", RegValue::sz(u"Série 12 中文"), u"Série 12 中文"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(registry_.setValue(kMain, u"InstallStatus", c.value));
        EXPECT_EQ(ReadInstallStamp(), c.expected) << c.what;
    }
}

// The result is eighths * levels / 8 + 0.5 with the fraction cut off, which rounds to the nearest
// level. No fixture is needed, because the function works from its two arguments alone.
TEST(SettingsStoreCpu, DefaultSpeedIsScaledFromEighthsAndRounded) {
    const struct {
        int32_t eighths;
        int32_t levels;
        uint32_t expected;
    } cases[] = {
        {8, 5, 5},  // 40 / 8 + 0.5 = 5.5
        {3, 5, 2},  // 15 / 8 = 1.875, + 0.5 = 2.375
        {4, 7, 4},  // 3.5 + 0.5 = 4.0
        {3, 7, 3},  // 2.625 + 0.5 = 3.125
        {1, 4, 1},  // 0.5 + 0.5 = 1.0
        {0, 5, 0},
        {8, 0, 0},
        {-1, 1, 536870912},  // the product taken as unsigned: 4294967295 / 8 + 0.5
    };
    // The last row shows the unsigned product: 4294967295 / 8 is 536870911.875, adding 0.5 gives
    // 536870912.375, and cutting the fraction leaves 536870912.
    for (const auto& c : cases) {
        EXPECT_EQ(scaleDefaultCpu(c.eighths, c.levels), c.expected) << c.eighths << " x " << c.levels;
    }
}

// Options for a first run. The profile here is 2 while the defaults file says 1, so a test can
// tell which of the two files a stored profile came from.
constexpr char kOptions12[] =
    "[OPTIONS]\r\nACDCswitch=1\r\nprofile=2\r\nInstallStatus=Nelvo 12 build 7\r\n";

// Every mode: brightness = index + 1, videoOff 300, HDoff 600, sleeping 900,
// hibernation 1800, CPU 8 or 3 eighths, the check keys 1 for odd modes.
std::string defaults12() {
    std::string text;
    const char* names[] = {"PowerSaving", "Normal", "HighPerformance", "DVDplayback", "DynamicSwitching"};
    for (int i = 0; i < 5; ++i) {
        text += std::string("[") + names[i] + "]\r\n";
        text += "brightness=" + std::to_string(i + 1) + "\r\nvideoOff=300\r\nHDoff=600\r\nsleeping=900\r\n";
        text += "hibernation=1800\r\nCPU=" + std::string(i % 2 ? "3" : "8") + "\r\n";
        for (const char* key : {"LCDchk", "ODDchk", "AudioChk", "LANchk", "LANallChk", "VIDchk", "LCD_Tchk",
                                "LongB_Tchk", "LAN_Tchk"}) {
            text += std::string(key) + "=" + (i % 2 ? "1" : "0") + "\r\n";
        }
        // An additional key that the first run must not copy. It would otherwise raise the number
        // of values per mode from 15 to 16.
        text += "openLCDchk=1\r\n";
    }
    return text + "[default]\r\nprofile=1\r\n";
}

// Sets pairs of a support flag and a Visible number. The first run is expected to store the
// Visible number, and only for a device whose flag counts as supported.
void declareDevices() {
    GlobalState& g = globalState;
    g.Audio = 1, g.AudioVisible = 3;
    g.VID = 1, g.VIDvisible = 1;
    g.ODD = 2, g.ODDvisible = 4;            // any value but 0 supports the drive
    g.LVDS03 = 2, g.LVDS03Visible = 9;      // only 1 supports the panel
    // Supported but with a Visible number of 0: the value must be stored as 0, which differs from
    // the -1 of a missing value.
    g.LVDS10 = 1, g.LVDS10Visible = 0;
    g.LAN01 = 1, g.LAN01Visible = 7;        // not stored while LANall is supported
    g.LANall = 1, g.LANallVisible = 5;
    // The opposite case: the flag is 0, so the 6 must not reach the registry.
    g.LAN02 = 0, g.LAN02Visible = 6;
    g.LongBattery = 1, g.LongBvisible = 1;
}

TEST_F(SettingsStoreTest, FirstRunFillsTheRegistryFromTheOptionsAndDefaultsFiles) {
    writeSetting("options12.ini", kOptions12);
    writeSetting("default12.ini", defaults12());
    startSeries(12, 5);
    declareDevices();

    // Shows that the values checked below come from FirstRunInit and that startSeries alone stores
    // nothing.
    EXPECT_EQ(ReadSetting(u"profile"), 0xFFFFFFFFu) << "nothing before the first run";
    FirstRunInit();

    EXPECT_EQ(ReadInstallStamp(), u"Nelvo 12 build 7");
    // The profile of the options file goes to both profile and profileAC, while profileDC starts
    // at 0.
    EXPECT_EQ(ReadSetting(u"profile"), 2u);
    EXPECT_EQ(ReadSetting(u"profileAC"), 2u);
    EXPECT_EQ(ReadSetting(u"profileDC"), 0u);
    EXPECT_EQ(ReadSetting(u"ACDCswitch"), 1u);
    EXPECT_EQ(ReadSetting(u"RegAudio"), 3u);
    EXPECT_EQ(ReadSetting(u"RegVID"), 1u);
    EXPECT_EQ(ReadSetting(u"RegODD"), 4u);
    // The flag is 2, and this panel accepts only 1. The optical drive above was stored with the
    // same flag value, since any number but 0 is enough for it.
    EXPECT_EQ(ReadSetting(u"RegLVDS03"), 0xFFFFFFFFu);
    EXPECT_EQ(ReadSetting(u"RegLVDS10"), 0u);
    // LAN01 is declared as supported, but LANall is too, so only RegLANall is stored.
    EXPECT_EQ(ReadSetting(u"RegLAN01"), 0xFFFFFFFFu);
    EXPECT_EQ(ReadSetting(u"RegLANall"), 5u);
    EXPECT_EQ(ReadSetting(u"RegLAN02"), 0xFFFFFFFFu);
    EXPECT_EQ(ReadSetting(u"RegLongB"), 1u);

    // The expected values follow from the index: brightness is i + 1, and odd indexes have 3
    // eighths and check keys of 1.
    for (int i = 0; i < 5; ++i) {
        const char16_t* mode = kModes[i];
        EXPECT_EQ(ReadSetting(u"brightness", mode), uint32_t(i + 1)) << i;
        EXPECT_EQ(ReadSetting(u"videoOff", mode), 300u);
        EXPECT_EQ(ReadSetting(u"HDoff", mode), 600u);
        EXPECT_EQ(ReadSetting(u"sleeping", mode), 900u);
        EXPECT_EQ(ReadSetting(u"hibernation", mode), 1800u);
        // 8 eighths of 5 levels is 5; 3 eighths is 1.875, rounded to 2.
        EXPECT_EQ(ReadSetting(u"CPU", mode), i % 2 ? 2u : 5u) << i;
        for (const char16_t* key : {u"LCDchk", u"ODDchk", u"AudioChk", u"LANchk", u"LANallChk", u"VIDchk",
                                    u"LCD_Tchk", u"LongB_Tchk", u"LAN_Tchk"}) {
            EXPECT_EQ(ReadSetting(key, mode), i % 2 ? 1u : 0u);
        }
        // Six numeric settings and nine check keys make 15.
        EXPECT_EQ(registry_.valueNames(modeKey(mode)).size(), 15u) << "the lock keys are not copied";
    }
    EXPECT_EQ(globalState.optionsProfile, 2) << "the options value is unchanged";
}

// The store file keeps values in the order they were first written, so the
// first run's order is what a user sees in it.
TEST_F(SettingsStoreTest, FirstRunWritesTheRegValuesAndEachModesSettingsInAFixedOrder) {
    writeSetting("options12.ini", kOptions12);
    writeSetting("default12.ini", defaults12());
    startSeries(12, 5);
    GlobalState& g = globalState;
    // Goes through pointers to members to switch on eight device flags at once, so that their Reg
    // values all appear in the order being checked.
    for (int32_t GlobalState::*flag : {&GlobalState::Audio, &GlobalState::VID, &GlobalState::ODD,
                                        &GlobalState::LVDS03, &GlobalState::LVDS10, &GlobalState::LAN01,
                                        &GlobalState::LAN02, &GlobalState::LongBattery})
        g.*flag = 1;
    // With LANall at 0 the list can contain RegLAN01, and RegLANall has to be absent from it.
    g.LANall = 0;

    FirstRunInit();
    // The stamp comes first, then the profiles and the switch, then the devices. Changing the
    // order of the writes in the first run changes this list.
    EXPECT_EQ(registry_.writtenNames(kMain),
              (std::vector<std::u16string>{u"InstallStatus", u"profile", u"profileAC", u"profileDC", u"ACDCswitch",
                                           u"RegAudio", u"RegVID", u"RegODD", u"RegLVDS03", u"RegLVDS10",
                                           u"RegLAN01", u"RegLAN02", u"RegLongB"}));
    const std::vector<std::u16string> modeOrder{
        u"brightness", u"videoOff",  u"HDoff",  u"sleeping", u"hibernation", u"CPU",      u"LCDchk",  u"ODDchk",
        u"AudioChk",   u"LANchk",    u"LANallChk", u"VIDchk", u"LCD_Tchk",   u"LongB_Tchk", u"LAN_Tchk"};
    for (const char16_t* mode : kModes) EXPECT_EQ(registry_.writtenNames(modeKey(mode)), modeOrder);
}

// LAN01 is switched while LANall is anything but 1, but the first run stores
// its Reg value only while LANall is 0.
TEST_F(SettingsStoreTest, FirstRunStoresRegLan01OnlyWithoutAnyLanAllFlag) {
    // No defaults file is needed, because the test looks at nothing but RegLAN01.
    writeSetting("options12.ini", kOptions12);
    startSeries(12, 5);
    const struct {
        int32_t lanAll;
        bool stored;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        // Clearing also removes the stamp. Without that, the second row would find an equal stamp
        // and the first run would not fill the registry anew.
        registry_.clear();
        globalState.LAN01 = 1;
        globalState.LAN01Visible = 3;
        globalState.LANall = c.lanAll;
        FirstRunInit();
        EXPECT_EQ(registry_.dword(kMain, u"RegLAN01").has_value(), c.stored) << "LANall " << c.lanAll;
    }
}

// The stamp decides whether the first run fills the store: an equal one keeps the user's values, a
// different one writes the values of the files over them.
TEST_F(SettingsStoreTest, AnEqualStampWritesNothing) {
    writeSetting("options12.ini", kOptions12);
    writeSetting("default12.ini", defaults12());
    startSeries(12);
    FirstRunInit();

    // The user's later choices survive the next starts.
    WriteSetting(u"profile", nullptr, 4);
    // 1 differs from the default of 2 for this mode, so a repeated fill would be noticed. In the
    // line above, the null mode means the main key itself.
    WriteSetting(u"CPU", u"Normal", 1);
    for (int start = 0; start < 2; ++start) {
        FirstRunInit();
        EXPECT_EQ(ReadSetting(u"profile"), 4u);
        EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), 1u);
    }

    // A new options file (a new stamp) runs the first run again.
    writeSetting("options12.ini", "[OPTIONS]\r\nprofile=1\r\nInstallStatus=Nelvo 12 build 8\r\n");
    // The options must be read again, since the comparison uses the stamp held in memory and not
    // the file.
    startSeries(12);
    FirstRunInit();
    EXPECT_EQ(ReadSetting(u"profile"), 1u);
    // The new file has no ACDCswitch line, so the earlier 1 is replaced with 0. A new stamp does
    // not keep old values for keys the file leaves out.
    EXPECT_EQ(ReadSetting(u"ACDCswitch"), 0u);
    // The user's 1 is gone: the defaults file gives 3 eighths of 5 levels, 1.875, which rounds to
    // 2.
    EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), 2u);
    EXPECT_EQ(ReadInstallStamp(), u"Nelvo 12 build 8");
}

TEST_F(SettingsStoreTest, StampsCompareCaseSensitively) {
    writeSetting("options12.ini", kOptions12);
    startSeries(12);
    registry_.createKey(kMain);
    WriteInstallStamp(u"nelvo 12 build 7");
    // A profile that differs from the options file. If the two stamps were taken as equal, this 4
    // would survive; reading 2 afterwards shows that the fill ran.
    registry_.putDword(kMain, u"profile", 4);
    FirstRunInit();
    EXPECT_EQ(ReadSetting(u"profile"), 2u);
}

TEST_F(SettingsStoreTest, WithoutStampAndOptionsTheFirstRunStoresNoneOnce) {
    startSeries(12);  // no options file: the stamp is "None"
    FirstRunInit();
    EXPECT_EQ(storedStampText(), u"None");
    // A missing options file counts as a profile of 0, not as -1.
    EXPECT_EQ(ReadSetting(u"profile"), 0u);
    for (const char16_t* mode : kModes) {
        // The mode keys are created although there are no defaults to copy. Later calls to
        // WriteSetting depend on that, as they do not create keys.
        EXPECT_TRUE(registry_.keyExists(modeKey(mode)));
        EXPECT_EQ(ReadSetting(u"CPU", mode), 0u) << "a missing defaults file stores 0";
        EXPECT_EQ(ReadSetting(u"hibernation", mode), 0u);
    }
    // The second start compares the stored None with the None in memory, finds them equal and must
    // leave this 3 alone.
    WriteSetting(u"profile", nullptr, 3);
    FirstRunInit();
    EXPECT_EQ(ReadSetting(u"profile"), 3u);
}

// A stamp longer than 128 characters reads back whole, so the first run
// happens once and later starts keep the user's settings.
TEST_F(SettingsStoreTest, ALongStampReadsBackWholeSoTheFirstRunHappensOnce) {
    // The lengths run from just above 128 up to 255, the longest stamp that can be read back.
    // Beyond that the stored stamp would read as empty.
    for (size_t length : {129u, 200u, 255u}) {
        registry_.clear();
        const std::string stamp(length, 'S');
        writeSetting("options12.ini", "[OPTIONS]\r\nprofile=1\r\nInstallStatus=" + stamp + "\r\n");
        startSeries(12);
        FirstRunInit();
        // The raw bytes and the program's own reader are checked separately, so a stamp cut while
        // writing can be told from one cut while reading.
        EXPECT_EQ(storedStampText(), std::u16string(length, u'S')) << length;
        EXPECT_EQ(ReadInstallStamp(), std::u16string(length, u'S')) << length;

        // The options file says 1. If the stamp came back shortened, it would differ at the next
        // start and this 3 would be overwritten.
        WriteSetting(u"profile", nullptr, 3);
        WriteSetting(u"brightness", u"Normal", 6);
        FirstRunInit();  // the next start
        EXPECT_EQ(ReadSetting(u"profile"), 3u) << length;
        EXPECT_EQ(ReadSetting(u"brightness", u"Normal"), 6u) << length;
    }
}

// An empty options stamp equals the empty text of a missing stamp; a missing
// stamp still differs from it, so a fresh registry is filled.
TEST_F(SettingsStoreTest, AnEmptyOptionsStampStillInitialisesAFreshRegistry) {
    writeSetting("options12.ini", "[OPTIONS]\r\nprofile=1\r\nInstallStatus=\r\n");
    startSeries(12);
    FirstRunInit();
    EXPECT_EQ(ReadSetting(u"profile"), 1u);
    // The presence of the value is checked by itself, because ReadInstallStamp returns empty text
    // both for a missing stamp and for an empty one.
    ASSERT_TRUE(registry_.queryValue(kMain, u"InstallStatus"));
    EXPECT_EQ(storedStampText(), u"");
    WriteSetting(u"profile", nullptr, 3);
    FirstRunInit();
    EXPECT_EQ(ReadSetting(u"profile"), 3u) << "the stored empty stamp now matches";
}

TEST_F(SettingsStoreTest, SimpleSeriesWritesModesAndDevicesButNoSwitchAndNoModeKeys) {
    // The file names carry the series number 3. The content is shared with series 12, which is why
    // the stamp read below names 12.
    writeSetting("options3.ini", kOptions12);
    writeSetting("default3.ini", defaults12());
    startSeries(3);
    declareDevices();
    FirstRunInit();
    EXPECT_EQ(ReadInstallStamp(), u"Nelvo 12 build 7");
    EXPECT_EQ(ReadSetting(u"profile"), 2u);
    EXPECT_EQ(ReadSetting(u"profileAC"), 2u);
    EXPECT_EQ(ReadSetting(u"profileDC"), 0u);
    // The options file does contain ACDCswitch=1, but a simple series does not store it.
    EXPECT_EQ(ReadSetting(u"ACDCswitch"), 0xFFFFFFFFu);
    EXPECT_EQ(ReadSetting(u"RegAudio"), 3u);
    EXPECT_EQ(ReadSetting(u"RegLANall"), 5u);
    for (const char16_t* mode : kModes) {
        EXPECT_FALSE(registry_.keyExists(modeKey(mode))) << "no mode subkeys on a simple series";
        // The defaults file has a brightness for each of these modes; it must not be copied
        // anywhere on a simple series.
        EXPECT_EQ(ReadSetting(u"brightness", mode), 0xFFFFFFFFu);
    }
}

TEST_F(SettingsStoreTest, DeviceStatesFollowTheScriptFlags) {
    registry_.createKey(kMain);
    // Each row sets flags through a small function and names one Reg value. Only ODD accepts any
    // number but 0, including -1; the others tested with 2 need exactly 1. LAN01 also needs LANall
    // to be 0, so a LANall of 2 suppresses RegLAN01 as well.
    const struct {
        const char* what;
        void (*set)(GlobalState&);
        const char16_t* value;
        bool written;
    } cases[] = {
        {"Audio 1", [](GlobalState& g) { g.Audio = 1; }, u"RegAudio", true},
        {"Audio 2", [](GlobalState& g) { g.Audio = 2; }, u"RegAudio", false},
        {"ODD 2", [](GlobalState& g) { g.ODD = 2; }, u"RegODD", true},
        {"ODD -1", [](GlobalState& g) { g.ODD = -1; }, u"RegODD", true},
        {"LVDS03 2", [](GlobalState& g) { g.LVDS03 = 2; }, u"RegLVDS03", false},
        {"LAN01 alone", [](GlobalState& g) { g.LAN01 = 1; }, u"RegLAN01", true},
        {"LAN01 with LANall", [](GlobalState& g) { g.LAN01 = 1, g.LANall = 1; }, u"RegLAN01", false},
        {"LAN01 with LANall 2", [](GlobalState& g) { g.LAN01 = 1, g.LANall = 2; }, u"RegLAN01", false},
        {"LANall 1", [](GlobalState& g) { g.LANall = 1; }, u"RegLANall", true},
        {"LAN02 1", [](GlobalState& g) { g.LAN02 = 1; }, u"RegLAN02", true},
        {"VID 1", [](GlobalState& g) { g.VID = 1; }, u"RegVID", true},
        {"LVDS10 1", [](GlobalState& g) { g.LVDS10 = 1; }, u"RegLVDS10", true},
        {"LongBattery 1", [](GlobalState& g) { g.LongBattery = 1; }, u"RegLongB", true},
        {"nothing declared", [](GlobalState&) {}, u"RegLongB", false},
    };
    for (const auto& c : cases) {
        // Flags and registry both start empty in each row, otherwise a device declared by an
        // earlier row would be counted again.
        test::resetGlobalState();
        registry_.clear();
        registry_.createKey(kMain);
        c.set(globalState);
        // All the Visible numbers are 11, so a value that was written reads 11 whichever device it
        // belongs to, and one that was not reads -1.
        globalState.AudioVisible = globalState.ODDvisible = globalState.LVDS03Visible = 11;
        globalState.LAN01Visible = globalState.LANallVisible = globalState.LAN02Visible = 11;
        globalState.VIDvisible = globalState.LVDS10Visible = globalState.LongBvisible = 11;
        // Called directly and without FirstRunInit, so the main key had to be created above.
        writeDeviceStates();
        EXPECT_EQ(ReadSetting(c.value), c.written ? 11u : 0xFFFFFFFFu) << c.what;
        // LANall 1 beside LAN01 is stored for itself.
        const size_t others = globalState.LANall == 1 && std::u16string_view(c.value) != u"RegLANall" ? 1 : 0;
        // The count catches values stored beside the expected one. For "LAN01 with LANall" nothing
        // is stored for LAN01 itself, but RegLANall is, so the total is 0 + 1.
        EXPECT_EQ(registry_.valueNames(kMain).size(), (c.written ? 1u : 0u) + others) << c.what;
    }
}

// A first run that cannot be saved goes on with the filled values in memory
// (no mode reads -1), says so once in the log, and the next start fills again.
TEST_F(SettingsStoreTest, AFirstRunThatCannotBeSavedRunsOnTheShippedDefaultsInMemory) {
    writeSetting("options12.ini", kOptions12);
    writeSetting("default12.ini", defaults12());
    startSeries(12);
    // From here on the registry refuses writes, while the program goes on with the values it meant
    // to store.
    registry_.setFailWrites(true);
    FirstRunInit();
    EXPECT_TRUE(registry_.keyPaths().empty()) << "nothing half written";
    EXPECT_TRUE(settingsOnlyInMemory());
    EXPECT_EQ(ReadSetting(u"profile"), 2u);
    // HighPerformance is the third section of the defaults file, so its brightness is 3. It is
    // read from memory, since the registry is still empty.
    EXPECT_EQ(ReadSetting(u"brightness", u"HighPerformance"), 3u);
    EXPECT_EQ(ReadSetting(u"CPU", u"PowerSaving"), 5u);
    // A change made meanwhile is kept too, and reported as not saved.
    EXPECT_FALSE(WriteSetting(u"brightness", u"Normal", 7));
    EXPECT_EQ(ReadSetting(u"brightness", u"Normal"), 7u);
    // Writing works again, but nothing is saved at this point. The values held in memory are
    // dropped by the reset below, and the next first run builds them anew from the files.
    registry_.setFailWrites(false);

    test::resetProgramState();  // the next start
    startSeries(12);
    FirstRunInit();
    // Asks the registry object directly. ReadSetting could also answer from memory and would not
    // prove that the value was saved.
    EXPECT_EQ(registry_.dword(kMain, u"profile"), 2u);
    EXPECT_EQ(registry_.dword(modeKey(u"HighPerformance"), u"brightness"), 3u);
    EXPECT_FALSE(settingsOnlyInMemory());

    setPlatform(nullptr);
    FirstRunInit();  // no store at all: nothing happens, nothing breaks
}

// The fill is one save with the stamp in it: no kill can leave a stamped,
// incomplete store.
TEST_F(SettingsStoreTest, TheFirstRunIsOneSaveWithTheStampInIt) {
    writeSetting("options12.ini", kOptions12);
    writeSetting("default12.ini", defaults12());
    startSeries(12);
    declareDevices();
    FirstRunInit();
    // The stamp, the profiles, the device values and all the mode keys go out together. A save per
    // value would count far more than one.
    EXPECT_EQ(registry_.saves(), 1);
    EXPECT_EQ(ReadInstallStamp(), u"Nelvo 12 build 7");
    EXPECT_EQ(registry_.valueNames(modeKey(u"DynamicSwitching")).size(), 15u);
    FirstRunInit();  // the next start: nothing to write, no save
    EXPECT_EQ(registry_.saves(), 1);
}

TEST_F(SettingsStoreTest, ABatchIsOneSaveAndReadsItsOwnChanges) {
    registry_.createKey(modeKey(u"Normal"));
    // Creating the key may count as a save itself, so the tests below compare with this starting
    // number.
    const int before = registry_.saves();
    {
        // Changes are collected while the batch is alive and saved once when it goes out of scope,
        // at the closing brace.
        SettingsBatch batch;
        EXPECT_TRUE(WriteSetting(u"brightness", u"Normal", 5));
        EXPECT_TRUE(WriteSetting(u"CPU", u"Normal", 2));
        EXPECT_EQ(ReadSetting(u"brightness", u"Normal"), 5u) << "seen before the save";
        // Reads the registry object itself, past the pending changes that ReadSetting includes.
        EXPECT_FALSE(registry_.dword(modeKey(u"Normal"), u"brightness")) << "not saved yet";
        {
            SettingsBatch inner;  // joins the outer one
            EXPECT_TRUE(WriteSetting(u"CPU", u"Normal", 3));
        }
        // The inner batch has already ended here without a save; its change waits for the outer
        // batch.
        EXPECT_EQ(registry_.saves(), before);
        EXPECT_FALSE(WriteSetting(u"CPU", u"Missing", 1)) << "no key, even in a batch";
    }
    EXPECT_EQ(registry_.saves(), before + 1);
    EXPECT_EQ(registry_.dword(modeKey(u"Normal"), u"brightness"), 5u);
    // The later write wins, so the inner batch's 3 replaces the 2 written before it.
    EXPECT_EQ(registry_.dword(modeKey(u"Normal"), u"CPU"), 3u);

    registry_.setFailWrites(true);
    SettingsBatch failing;
    WriteSetting(u"CPU", u"Normal", 4);
    // Calling commit() saves at once and returns the result, which a batch ended by its scope
    // cannot report to the caller.
    EXPECT_FALSE(failing.commit());
    // The registry still holds the last value that was saved, while the line below reads the newer
    // one from memory.
    EXPECT_EQ(registry_.dword(modeKey(u"Normal"), u"CPU"), 3u);
    EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), 4u) << "kept in memory for this run";
}

// A store whose mode keys were lost but whose stamp is equal gets the missing
// values filled again, and the values it has are kept.
TEST_F(SettingsStoreTest, AnEqualStampRepairsMissingValuesAndKeepsTheRest) {
    writeSetting("options12.ini", kOptions12);
    writeSetting("default12.ini", defaults12());
    startSeries(12);
    // Sets up a store with an equal stamp but just two settings: a profile in the main key and a
    // brightness under Normal. The other mode keys do not exist.
    registry_.createKey(kMain);
    WriteInstallStamp(u"Nelvo 12 build 7");
    registry_.putDword(kMain, u"profile", 4);
    registry_.putDword(modeKey(u"Normal"), u"brightness", 7);
    EXPECT_FALSE(WriteSetting(u"CPU", u"HighPerformance", 1)) << "the key is missing: a failure";

    FirstRunInit();
    EXPECT_EQ(ReadSetting(u"profile"), 4u) << "kept";
    // The missing value comes from the options file, which says 2, and not from the profile of 4
    // that the store already holds.
    EXPECT_EQ(ReadSetting(u"profileAC"), 2u) << "filled";
    EXPECT_EQ(ReadSetting(u"brightness", u"Normal"), 7u) << "kept";
    EXPECT_EQ(ReadSetting(u"CPU", u"Normal"), 2u) << "filled";
    for (const char16_t* mode : kModes) EXPECT_EQ(registry_.valueNames(modeKey(mode)).size(), 15u);
    // The same write failed before the repair, because the key was missing. It succeeds now that
    // the repair has created it.
    EXPECT_TRUE(WriteSetting(u"CPU", u"HighPerformance", 1));
}

TEST_F(SettingsStoreTest, DefaultProfileComesFromTheDefaultSection) {
    startSeries(12);
    EXPECT_EQ(readDefaultProfile(), 0) << "missing file";
    writeSetting("default12.ini", defaults12());
    // The file was written after startSeries, so the defaults are read at the time of the call and
    // not kept from start-up. The 1 comes from the [default] section at the end of the file.
    EXPECT_EQ(readDefaultProfile(), 1);
}

}  // namespace
}  // namespace nelvo
