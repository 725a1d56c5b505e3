/*
 * Checks how INI text becomes a MachineConfig, and how several files are layered into one.
 * parseMachineConfig takes text, loadMachineConfig takes one path or an ordered list, and
 * machineConfigFiles works out that list from the program folder's own file. Settings start from
 * built-in defaults, and problems go to a report stream instead of stopping the load, so the tests
 * compare both the resulting values and the report. The layered tests write small files into a
 * temporary folder tree and read them back in order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/sim/machine_config.h"
#include "base/simple_ini.h"
#include "platform/linux/host_mapping.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

// Empty text is valid input: it yields the defaults and reports nothing. Other tests recognise a
// fallback to the defaults by series 12.
TEST(SimMachineConfig, DefaultsDescribeSeries12OnMainsWithBatteryAt80) {
    std::ostringstream report;
    MachineConfig c = parseMachineConfig("", report);
    EXPECT_EQ(c.backend, Backend::Sim);
    EXPECT_DOUBLE_EQ(c.clockRate, 1.0);
    EXPECT_TRUE(c.socket.empty());
    EXPECT_EQ(c.tray, TrayChoice::Auto);
    EXPECT_EQ(c.series, 12u);
    EXPECT_EQ(c.osMajor, 6u);
    EXPECT_EQ(c.osMinor, 1u);
    EXPECT_EQ(c.langId, 0x0409);
    EXPECT_EQ(c.driverDevice, "dev/Veskio");
    EXPECT_TRUE(c.battery.present);
    EXPECT_EQ(c.battery.ac, AcLine::Online);
    EXPECT_EQ(c.battery.percent, 80);
    EXPECT_TRUE(report.str().empty());
}

TEST(SimMachineConfig, ReadsEveryKeyWithoutRegardToCase) {
    std::ostringstream report;
    MachineConfig c = parseMachineConfig(R"(
; a comment
[PLATFORM]
Backend=host
clock_rate = 60.5
socket=/run/x/nelvo.sock
tray=SIM
[Machine]
SERIES=9
os_major=5
os_minor=2
wow64=yes
lang_id=0x0416
lcid=1046
cpu_level_count=6
processors=2
driver_device=/dev/null
[battery]
present=0
ac=offline
percent=unknown
charging=on
lifetime=5400
design_capacity=50000
full_capacity=40000
[ec]
1033=28
1028=4400
0x10=7
)", report);
    EXPECT_TRUE(report.str().empty()) << report.str();
    EXPECT_EQ(c.backend, Backend::Host);
    EXPECT_DOUBLE_EQ(c.clockRate, 60.5);
    EXPECT_EQ(c.socket, "/run/x/nelvo.sock");
    EXPECT_EQ(c.tray, TrayChoice::Sim);
    EXPECT_EQ(c.series, 9u);
    EXPECT_EQ(c.osMajor, 5u);
    EXPECT_EQ(c.osMinor, 2u);
    EXPECT_TRUE(c.wow64);
    EXPECT_EQ(c.langId, 0x0416);
    EXPECT_EQ(c.lcid, 1046u);
    EXPECT_EQ(c.cpuLevelCount, 6);
    EXPECT_EQ(c.processors, 2);
    EXPECT_EQ(c.driverDevice, "/dev/null");
    EXPECT_FALSE(c.battery.present);
    EXPECT_EQ(c.battery.ac, AcLine::Offline);
    // "unknown" is a legal value that clears the default of 80, so it is not reported as an error.
    EXPECT_FALSE(c.battery.percent.has_value());
    EXPECT_TRUE(c.battery.charging);
    EXPECT_EQ(c.battery.lifetime, 5400u);
    EXPECT_EQ(c.battery.designCapacity, 50000u);
    EXPECT_EQ(c.battery.fullCapacity, 40000u);
    // Register numbers may be decimal or hexadecimal, so 0x10 becomes key 16. The map sorts its
    // keys, which is why the order differs from the text.
    EXPECT_EQ(c.ecRegisters, (std::map<uint32_t, uint32_t>{{16, 7}, {1028, 4400}, {1033, 28}}));
}

// Each bad value sits on a known line of the text, counted from 1. Range limits are probed just
// outside: 101 percent, and 0x10000 and 65536, which are one more than 16 bits hold.
TEST(SimMachineConfig, BadValuesKeepTheDefaultAndAreReportedByLine) {
    std::ostringstream report;
    MachineConfig c = parseMachineConfig(
        "[platform]\nbackend=cloud\nclock_rate=0\n"
        "[machine]\nseries=twelve\nlang_id=0x10000\n"
        "[battery]\npercent=101\nac=maybe\nlifetime=-1\n"
        "[ec]\n70000=1\n5=65536\n"
        "[other]\nanything=goes\n[machine]\nunknown_key=1\n[platform]\ntray=systray\n",
        report, "test.ini");
    EXPECT_EQ(c.backend, Backend::Sim);
    EXPECT_DOUBLE_EQ(c.clockRate, 1.0);
    EXPECT_EQ(c.series, 12u);
    EXPECT_EQ(c.langId, 0x0409);
    EXPECT_EQ(c.battery.percent, 80);
    EXPECT_EQ(c.battery.ac, AcLine::Online);
    EXPECT_FALSE(c.battery.lifetime.has_value());
    // A bad register number (70000) and a bad register value (65536) each drop the whole entry;
    // nothing is clamped or truncated.
    EXPECT_TRUE(c.ecRegisters.empty());
    EXPECT_EQ(c.tray, TrayChoice::Auto);

    std::string text = report.str();
    for (const char* expected : {"test.ini:2:", "test.ini:3:", "test.ini:5:", "test.ini:6:",
                                 "test.ini:8:", "test.ini:9:", "test.ini:10:", "test.ini:12:",
                                 "test.ini:13:", "test.ini:19:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    // Unknown sections and unknown keys are passed over silently, unlike known keys with bad
    // values.
    EXPECT_EQ(text.find("anything"), std::string::npos);
    EXPECT_EQ(text.find("unknown_key"), std::string::npos);
}

// A description that is damaged says so in one line and names the file: text
// that is no setting is ignored (the settings around it hold), a file that is
// no text gives the default machine.
TEST(SimMachineConfig, DamagedDescriptionsAreReportedInOneLine) {
    const struct {
        const char* what;
        std::string text;
        uint32_t series;
        const char* report;
    } cases[] = {
        {"text that is no setting", "[machine]\nseries=7\nthis is not\n\x01\x02\n[ec\n", 7,
         "m.ini:3: not a setting (a [section], a key=value or a ; comment), nor are 2 more lines; ignored\n"},
        {"one such line", "garbage\n[machine]\nseries=7\n", 7,
         "m.ini:1: not a setting (a [section], a key=value or a ; comment); ignored\n"},
        {"binary", std::string("[machine]\nseries=7\n\x89PNG") + '\0' + "\x01=2\n", 12,
         "m.ini: not a text file (a NUL byte on line 3); using the default machine\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream report;
        EXPECT_EQ(parseMachineConfig(c.text, report, "m.ini").series, c.series) << c.what;
        EXPECT_EQ(report.str(), c.report) << c.what;
    }
}

TEST(SimMachineConfig, AnUnreadableDescriptionSaysWhy) {
    const std::string file = ::testing::TempDir() + "machine-over-the-cap.ini";
    // 1 << 20 semicolons are exactly 1 MB, and the 19 bytes before them push the file over the
    // cap. The filler would be a valid comment, so size is the only reason to refuse it. The
    // temporary stream closes at the end of this statement, so the file is complete before it is
    // loaded.
    std::ofstream(file) << "[machine]\nseries=7\n" << std::string(1 << 20, ';');
    std::ostringstream report;
    EXPECT_EQ(loadMachineConfig(file, report).series, 12u);
    EXPECT_EQ(report.str(), "cannot read " + file + ": it is larger than 1 MB; using the default machine\n");
    std::remove(file.c_str());
}

TEST(SimMachineConfig, IniReaderSkipsCommentsAndMalformedLines) {
    // Only the first and last lines survive. A key before any section gets an empty section name,
    // the carriage return is dropped, and spaces around names and values are trimmed. The split is
    // at the first equals sign, so the value "v = w" keeps the second one.
    auto entries = parseSimpleIni("key=before any section\r\n[ s ]\n;x=1\n# y=2\nno equals sign\n=novalue\n k = v = w \n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].section, "");
    EXPECT_EQ(entries[0].value, "before any section");
    EXPECT_EQ(entries[1].section, "s");
    EXPECT_EQ(entries[1].key, "k");
    EXPECT_EQ(entries[1].value, "v = w");
    // Skipped lines still count, so messages can point at the right place in the file.
    EXPECT_EQ(entries[1].line, 7);
}

TEST(SimMachineConfig, InstalledMachineIniParsesCleanly) {
    std::ifstream in(NELVO_SOURCE_DIR "/src/platform/sim/machine.ini");
    std::stringstream text;
    text << in.rdbuf();
    std::ostringstream report;
    MachineConfig c = parseMachineConfig(text.str(), report);
    EXPECT_TRUE(report.str().empty()) << report.str();
    EXPECT_EQ(c.backend, Backend::Sim);
    EXPECT_EQ(c.series, 12u);
    EXPECT_EQ(c.battery.ac, AcLine::Online);
    EXPECT_EQ(c.battery.percent, 80);
    EXPECT_TRUE(c.socket.empty());  // nelvo-sim and the tests rely on the default socket
    // The development tree reads no file of the user's or the system's.
    EXPECT_FALSE(c.readSystemFile);
    EXPECT_FALSE(c.readUserFile);
    // The built-in register map is empty, so at() would throw if the file had not been found and
    // the defaults had been parsed instead.
    EXPECT_EQ(c.ecRegisters.at(1028), 4400u);
}

TEST(SimMachineConfig, SocketPathComesFromTheConfigOrTheRuntimeFolder) {
    MachineConfig c;
    c.socket = "run/ctl.sock";
    // A relative socket path is taken from the program folder; an absolute one, below, is used
    // unchanged.
    EXPECT_EQ(controlSocketPath(c, "/opt/nelvo"), "/opt/nelvo/run/ctl.sock");
    c.socket = "/abs/ctl.sock";
    EXPECT_EQ(controlSocketPath(c, "/opt/nelvo"), "/abs/ctl.sock");

    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string because the pointer from getenv may not survive the setenv call that
    // follows. The old state, including "not set at all", is put back at the end for the tests
    // that share this process.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    std::string dir = ::testing::TempDir() + "sim-config-xdg";
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    // An empty socket setting selects the runtime folder, and the program folder then plays no
    // part.
    EXPECT_EQ(controlSocketPath(MachineConfig{}, "/opt/nelvo"),
              std::filesystem::path(dir) / "nelvo-sim.sock");
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

// An installation with a program folder, a system file and a user file.
class LayeredMachineConfig : public ::testing::Test {
protected:
    // Declared first because the three paths below are built from it. program is a folder, while
    // system and user are the files themselves.
    test::TempFolder root{"layers"};
    std::filesystem::path program = root / "opt";
    std::filesystem::path system = root / "etc/machine.ini";
    std::filesystem::path user = root / "home/machine.ini";

    // Works the list out anew on every call, so a test must write the program folder's file before
    // calling it.
    std::vector<std::filesystem::path> files() const { return machineConfigFiles(program, system, user); }
};

// Runs machineConfigFiles on pairs of files and identifies each listed file by its parent folder's
// name. etc/machine.ini is never written here but still appears in the list, so being listed does
// not depend on the file existing.
TEST_F(LayeredMachineConfig, OnlyTheProgramFoldersFileNamesWhatOverridesIt) {
    struct Case {
        const char* overrides;  // in the program folder's file
        const char* userOverrides;  // in the user's file
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"", "", {"opt"}},  // the development tree: its own file only
        {"overrides=none", "overrides=system,user", {"opt"}},  // a later file cannot add itself
        {"overrides=system,user", "", {"opt", "etc", "home"}},
        {"overrides=user", "overrides=system", {"opt", "home"}},
        {"OVERRIDES = System User", "", {"opt", "etc", "home"}},
    };
    for (const Case& c : cases) {
        root.write("opt/machine.ini", std::string("[platform]\n") + c.overrides + "\n");
        root.write("home/machine.ini", std::string("[platform]\n") + c.userOverrides + "\n");
        std::vector<std::string> read;
        for (const auto& file : files()) read.push_back(file.parent_path().filename().string());
        EXPECT_EQ(read, c.read) << c.overrides;
    }
}

// Traces single keys through three layers: clock_rate goes 2, 5, 60, while percent stays at 40
// because no later file mentions it. Registers merge one by one, so 1028 changes from 4400 to 100
// without removing 1026.
TEST_F(LayeredMachineConfig, LaterFilesOverrideSingleKeys) {
    root.write("opt/machine.ini",
               "[platform]\nbackend=host\noverrides=system,user\nclock_rate=2\n"
               "[battery]\npercent=40\n[ec]\n1026=4800\n1028=4400\n");
    root.write("etc/machine.ini", "[platform]\nbackend=sim\nclock_rate=5\n[ec]\n1028=100\n");
    root.write("home/machine.ini", "; the user's own\n[platform]\nclock_rate=60\n");
    std::ostringstream report;
    MachineConfig c = loadMachineConfig(files(), report);
    EXPECT_TRUE(report.str().empty()) << report.str();
    EXPECT_EQ(c.backend, Backend::Sim);           // the system file over the package's
    EXPECT_DOUBLE_EQ(c.clockRate, 60.0);          // the user's over both
    EXPECT_EQ(c.battery.percent, 40);             // set only by the first
    EXPECT_EQ(c.ecRegisters.at(1026), 4800u);     // one register overridden, the other kept
    EXPECT_EQ(c.ecRegisters.at(1028), 100u);
}

TEST_F(LayeredMachineConfig, AMissingLaterFileIsSilentAndABadOneChangesNothing) {
    root.write("opt/machine.ini", "[platform]\nbackend=host\noverrides=system,user\n");
    {
        std::ostringstream report;
        // Neither override exists yet, though both are named, and that alone must not produce a
        // message.
        EXPECT_EQ(loadMachineConfig(files(), report).backend, Backend::Host);
        EXPECT_EQ(report.str(), "");
    }
    // No text: none of its keys, even those before the NUL byte, apply.
    root.write("etc/machine.ini", std::string("[platform]\nbackend=sim\n") + '\0');
    // Creates a directory under the user file's own name, so the path exists but cannot be read as
    // a file.
    std::filesystem::create_directories(user);  // a folder, not a file
    std::ostringstream report;
    MachineConfig c = loadMachineConfig(files(), report);
    EXPECT_EQ(c.backend, Backend::Host);
    // The wording differs from the single-file case: a bad override loses only its own settings,
    // and what the earlier files set stays in force rather than the default machine.
    EXPECT_EQ(report.str(), system.string() + ": not a text file (a NUL byte on line 3); its settings are ignored\n"
                            "cannot read " + user.string() +
                            ": it cannot be opened or is not a regular file; its settings are ignored\n");
}

TEST_F(LayeredMachineConfig, TheLogLineNamesTheFilesInOrder) {
    root.write("opt/machine.ini", "[platform]\noverrides=system,user\n");
    // An empty file still counts as there, so only the system file is marked as missing in the
    // line.
    root.write("home/machine.ini", "");
    EXPECT_EQ(describeMachineConfigFiles(files()),
              "read in this order, later keys overriding earlier ones: " + (program / "machine.ini").string() +
                  ", then " + system.string() + " (not there), then " + user.string());
    EXPECT_EQ(describeMachineConfigFiles({program / "machine.ini"}), "read " + (program / "machine.ini").string());
}

TEST_F(LayeredMachineConfig, HostSwitchesAreLayeredToo) {
    root.write("opt/machine.ini", "[host]\nnetwork=networkmanager\naudio=mute\n");
    root.write("etc/machine.ini", "[host]\nnetwork=none\n");
    root.write("home/machine.ini", "[host]\naudio=none\nnetwork=networkmanager\nlcd=bright\n");
    std::ostringstream errors;
    // The list is spelled out because the program folder's file has no overrides key here, so
    // files() would return that file alone.
    HostMapping m = loadHostMapping({program / "machine.ini", system, user}, errors);
    // network goes networkmanager, none, networkmanager, and audio goes mute, none: the last file
    // that sets a switch decides it.
    EXPECT_TRUE(m.networkManager);
    EXPECT_FALSE(m.audioMute);
    // "bright" is rejected and no other file sets lcd, so the switch keeps its default, which is
    // on.
    EXPECT_TRUE(m.lcdBacklight);
    EXPECT_EQ(errors.str(), user.string() + " line 4: lcd is backlight or none, not 'bright'\n");
}

TEST(SimMachineConfig, ThePackageDefaultsRunOnThisComputerAndReadBothOverrides) {
    // The build tree holds the program folder and the package files side by side.
    std::ifstream in(NELVO_PROGRAM_DIR "/../packaging/machine.ini");
    // Stops here if the file is absent, because an empty text would parse without any report and
    // hide the real cause.
    ASSERT_TRUE(in) << "the package's machine.ini was not generated";
    std::stringstream text;
    text << in.rdbuf();
    std::ostringstream report;
    MachineConfig c = parseMachineConfig(text.str(), report);
    EXPECT_TRUE(report.str().empty()) << report.str();
    EXPECT_EQ(c.backend, Backend::Host);
    EXPECT_TRUE(c.readSystemFile);
    EXPECT_TRUE(c.readUserFile);
    // The simulated machine one line away keeps its description, with a
    // driver device that is there without an empty file in the package.
    EXPECT_EQ(c.ecRegisters.at(1028), 4400u);
    EXPECT_EQ(c.driverDevice, "/dev/null");
}

// A path that does not exist is no fatal error when it is the only file: the caller still gets a
// usable machine.
TEST(SimMachineConfig, MissingFileGivesTheDefaults) {
    MachineConfig c = loadMachineConfig("/nonexistent/machine.ini");
    EXPECT_EQ(c.series, 12u);
}

}  // namespace
}  // namespace nelvo
