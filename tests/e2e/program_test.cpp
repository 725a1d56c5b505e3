// The built program on the simulated machine, started as a user starts it and
// driven through nelvo-sim.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "support/program_runner.h"

namespace nelvo::test {
namespace {

class ProgramTest : public ::testing::Test {
protected:
    void startReady() {
        pid_ = runner_.start();
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(runner_.waitReady()) << runner_.output() << runner_.log();
    }
    ProgramRunner runner_;
    pid_t pid_ = -1;
};

TEST_F(ProgramTest, QuitEndsTheProgramAndLogsItsWholeLife) {
    startReady();
    CommandResult quit = runner_.sim({"quit"});
    EXPECT_EQ(quit.exitCode, 0) << quit.output;
    EXPECT_EQ(runner_.waitExit(pid_), 0);

    std::string log = runner_.log();
    for (const char* line : {"\tver.dwMajorVersion = 6\r\n", "\tSeries 12\r\n", "\tWMI Release\r\n\r\n"}) {
        EXPECT_EQ(countOf(log, line), 1) << line << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "\tInit TickCount = "), 1) << log;
    // Every line is "hh:mm:ss<TAB>text<CR><LF>".
    EXPECT_EQ(countOf(log, "\n"), countOf(log, "\r\n"));
    EXPECT_EQ(log.substr(2, 1) + log.substr(5, 1) + log.substr(8, 1), "::\t");
    // The control socket went with the program.
    EXPECT_FALSE(std::filesystem::exists(runner_.runtimeDir() / "nelvo-sim.sock"));
}

TEST_F(ProgramTest, ASecondCopyEndsAtOnceAndSilently) {
    startReady();
    pid_t second = runner_.start("second.out");
    EXPECT_EQ(runner_.waitExit(second), 0);
    EXPECT_EQ(runner_.output("second.out"), "");
    EXPECT_TRUE(runner_.running(pid_));
    EXPECT_EQ(countOf(runner_.log(), "ver.dwMajorVersion"), 1) << "the second copy logs nothing";
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
}

// Without a lock file there is no telling whether another copy runs: the
// program says why and ends with a failure.
TEST_F(ProgramTest, ALockFileThatCannotBeCreatedIsReportedWithAFailure) {
    // Something in the lock file's place (as root, permissions would not stop it).
    const std::filesystem::path lock = runner_.configDir() / "nelvo" / "CTamberApp.lock";
    std::filesystem::create_directories(lock);
    pid_ = runner_.start();
    ASSERT_GT(pid_, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 1);
    const std::string output = runner_.output();
    EXPECT_NE(output.find("cannot create the lock file"), std::string::npos) << output;
    EXPECT_NE(output.find(lock.string()), std::string::npos) << output;
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lock does not live in the runtime folder: once that folder is emptied
// (a /tmp cleaner, the end of another login) a second copy is still refused,
// and the first keeps the control socket and the machine's kept state.
TEST(SingleCopy, ASecondCopyIsRefusedAfterTheRuntimeFolderWasEmptied) {
    // The control socket, and the kept state beside it, in the program folder:
    // the first copy stays reachable once its runtime folder is gone.
    std::string ini = fileBytes(std::filesystem::path(NELVO_PROGRAM_DIR) / "machine.ini");
    const std::string socketLine = ";socket=/run/user/1000/nelvo-sim.sock";
    ASSERT_NE(ini.find(socketLine), std::string::npos);
    ini.replace(ini.find(socketLine), socketLine.size(), "socket=nelvo-sim.sock");
    ProgramRunner runner(ini);
    const pid_t first = runner.start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(runner.waitReady()) << runner.output();
    ASSERT_EQ(runner.sim({"ui", "click", "Audio"}).exitCode, 0);
    ASSERT_EQ(runner.sim({"ui", "click", "Apply"}).exitCode, 0);
    const std::filesystem::path state = runner.programDir() / "nelvo-sim.state";
    const std::string stateBefore = fileBytes(state);
    ASSERT_NE(stateBefore, "");
    const std::string settingsBefore = fileBytes(runner.configDir() / "nelvo" / "registry.reg");

    // Emptied, and made again as the session would.
    std::filesystem::remove_all(runner.runtimeDir());
    std::filesystem::create_directories(runner.runtimeDir());
    std::filesystem::permissions(runner.runtimeDir(), std::filesystem::perms::owner_all);
    const pid_t second = runner.start("second.out");
    ASSERT_GT(second, 0);
    EXPECT_EQ(runner.waitExit(second, std::chrono::seconds(20)), 0) << "the second copy still runs";
    EXPECT_EQ(runner.output("second.out"), "");

    // The first copy runs on, as it was, and alone.
    EXPECT_TRUE(runner.running(first));
    EXPECT_EQ(fileBytes(state), stateBefore);
    EXPECT_EQ(fileBytes(runner.configDir() / "nelvo" / "registry.reg"), settingsBefore);
    EXPECT_EQ(countOf(runner.log(), "ver.dwMajorVersion"), 1) << runner.log();
    CommandResult audio = runner.sim({"ec", "read", "1112"});
    EXPECT_NE(std::stoul(audio.output) & 0x04u, 0u) << audio.output;
    EXPECT_NE(runner.sim({"ui", "state"}).output.find("\n1038 checkbox visible=1 enabled=1 checked=1"),
              std::string::npos);
    EXPECT_EQ(runner.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner.waitExit(first), 0);
}

// A refused second copy does not open the settings, so it neither rewrites a
// damaged file nor copies it aside.
TEST_F(ProgramTest, ARefusedSecondCopyLeavesADamagedSettingsFileAlone) {
    startReady();
    const std::filesystem::path folder = runner_.configDir() / "nelvo";
    const std::filesystem::path settings = folder / "registry.reg";
    const std::string damaged = fileBytes(settings) + "\"broken\"=dword:xyz\n";
    {
        std::ofstream out(settings, std::ios::binary | std::ios::trunc);
        out << damaged;
    }
    pid_t second = runner_.start("second.out");
    EXPECT_EQ(runner_.waitExit(second), 0);
    EXPECT_EQ(runner_.output("second.out"), "");
    EXPECT_EQ(fileBytes(settings), damaged);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("registry.reg.corrupt-"), std::string::npos)
            << entry.path();
    EXPECT_TRUE(runner_.running(pid_));
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
}

TEST_F(ProgramTest, SessionSignalsShutDownOnce) {
    struct Case {
        int signal;
        bool endSession;
    };
    for (const Case& c : {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGINT, false}}) {
        ProgramRunner runner;
        pid_t pid = runner.start();
        ASSERT_TRUE(runner.waitReady()) << runner.output();
        ASSERT_EQ(::kill(pid, c.signal), 0);
        EXPECT_EQ(runner.waitExit(pid), 0) << strsignal(c.signal);
        std::string log = runner.log();
        EXPECT_EQ(countOf(log, "\tWMI Release\r\n"), 1) << strsignal(c.signal) << "\n" << log;
        EXPECT_EQ(countOf(log, "\tOnEndSession\r\n"), c.endSession ? 1 : 0) << strsignal(c.signal);
    }
}

TEST_F(ProgramTest, EndSessionCommandShutsDown) {
    startReady();
    EXPECT_EQ(runner_.sim({"end-session"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
    EXPECT_EQ(countOf(runner_.log(), "\tOnEndSession\r\n"), 1);
    EXPECT_EQ(countOf(runner_.log(), "\tWMI Release\r\n"), 1);
}

TEST_F(ProgramTest, ExitFromTheTrayMenuShutsDownOnce) {
    startReady();
    CommandResult bad = runner_.sim({"tray", "choose", "x"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("error: tray choose: expected COMMAND"), std::string::npos) << bad.output;
    CommandResult unknown = runner_.sim({"tray", "choose", "1"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("error: tray choose: 1 is not a command of either tray menu"), std::string::npos)
        << unknown.output;
    CommandResult exit = runner_.sim({"tray", "choose", "Exit"});
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_EQ(exit.output, "tray choose: 32771 (Exit) chosen\n");
    EXPECT_EQ(runner_.waitExit(pid_), 0);
    EXPECT_EQ(countOf(runner_.log(), "\tWMI Release\r\n"), 1) << runner_.log();
}

TEST_F(ProgramTest, MachineCommandsReachTheProgram) {
    startReady();
    // A hardware event of family 1 is logged with its whole parameter; others are not.
    EXPECT_EQ(runner_.sim({"event", "0x01010000"}).exitCode, 0);
    EXPECT_EQ(runner_.sim({"event", "0x02000001"}).exitCode, 0);
    // The start-up's power-scheme calls, in order, with the stored mode's timeouts.
    CommandResult calls = runner_.sim({"plugin", "calls"});
    EXPECT_EQ(calls.exitCode, 0);
    std::vector<std::string> order = {"SetGlobals\n", "RefreshPwrSchemes ", "GetPwrSchemesStatus\n",
                                      "SetupPowerPolicy\n", "EnableHiber\n"};
    size_t at = 0;
    for (const auto& call : order) {
        size_t found = calls.output.find(call, at);
        EXPECT_NE(found, std::string::npos) << call << " in\n" << calls.output;
        if (found != std::string::npos) at = found;
    }
    // The embedded controller answers what the hardware itself holds.
    EXPECT_EQ(runner_.sim({"ec", "write", "200", "0x5A"}).exitCode, 0);
    CommandResult read = runner_.sim({"ec", "read", "200"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, "90\n");
    // Several commands on one connection; a bad one fails the run.
    CommandResult batch = runner_.sim({}, "ac offline\nbattery percent 40\nbattery percent 140x\n");
    EXPECT_EQ(batch.exitCode, 1) << batch.output;
    EXPECT_NE(batch.output.find("error: "), std::string::npos) << batch.output;
    CommandResult unknown = runner_.sim({"fly", "away"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("error: unknown command"), std::string::npos) << unknown.output;

    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
    EXPECT_EQ(countOf(runner_.log(), "\tOnWMINotify wParam =16842752 \r\n"), 1) << runner_.log();
    EXPECT_EQ(countOf(runner_.log(), "OnWMINotify"), 1);
}

TEST_F(ProgramTest, TheControlSocketIsTheOwnersAlone) {
    startReady();
    struct stat info{};
    ASSERT_EQ(::stat((runner_.runtimeDir() / "nelvo-sim.sock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
}

TEST_F(ProgramTest, FirstStartFillsTheSettingsAndTheSecondLeavesThemAlone) {
    const auto registry = runner_.configDir() / "nelvo" / "registry.reg";
    startReady();
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
    std::string first = fileBytes(registry);
    EXPECT_NE(first.find("[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber\\HighPerformance]"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\"InstallStatus\"="), std::string::npos) << first;

    startReady();
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
    EXPECT_EQ(fileBytes(registry), first);
    EXPECT_EQ(countOf(runner_.log(), "\tSeries 12\r\n"), 2);
}

TEST_F(ProgramTest, TheSimpleEditionStartsFromItsOwnSeriesFiles) {
    std::string ini = fileBytes(std::filesystem::path(NELVO_PROGRAM_DIR) / "machine.ini");
    size_t at = ini.find("series=12");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, 9, "series=3");
    ProgramRunner simple(ini);
    pid_t pid = simple.start();
    ASSERT_TRUE(simple.waitReady()) << simple.output();
    CommandResult calls = simple.sim({"plugin", "calls"});
    EXPECT_EQ(simple.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(simple.waitExit(pid), 0);
    EXPECT_EQ(countOf(simple.log(), "\tSeries 3\r\n"), 1) << simple.log();
    // No power-scheme call is made for a mode on the simple edition.
    EXPECT_EQ(countOf(calls.output, "RefreshPwrSchemes"), 0) << calls.output;
    EXPECT_EQ(countOf(calls.output, "pwrApply"), 0) << calls.output;
    EXPECT_EQ(countOf(calls.output, "EnableHiber"), 1) << calls.output;
}

// On this computer without a system bus, an X display or a battery, Nelvo
// still runs, says what it lacks, answers its window and tray commands and
// ends cleanly; the simulated machine's commands are refused with the reason.
TEST_F(ProgramTest, OnABareComputerTheHostBackendRunsWithWhatThereIs) {
    TempFolder sys("bare-sys");
    const std::string bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (sys.path() / "no-bus").string()).c_str(), 1);
    ProgramRunner host("[platform]\nbackend=host\n[host]\nsysfs=" + sys.path().string() + "\n");
    pid_t pid = host.start();
    const bool ready = host.waitReady();
    if (bus.empty()) ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
    ASSERT_TRUE(ready) << host.output() << host.log();
    EXPECT_EQ(host.sim({"ui", "click", "1002"}).exitCode, 0);
    CommandResult simulated = host.sim({"ec", "writes"});
    EXPECT_NE(simulated.exitCode, 0);
    EXPECT_NE(simulated.output.find("backend=host"), std::string::npos) << simulated.output;
    EXPECT_EQ(host.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(host.waitExit(pid), 0) << host.output();
    const std::string log = host.log();
    EXPECT_EQ(countOf(log, "Series 12"), 1) << log;
    EXPECT_EQ(countOf(log, "Host: system bus no, logind no, UPower no, power profiles no, NetworkManager no, BlueZ no"), 1)
        << log;
    // Each missing facility is named once, however often it was asked for.
    EXPECT_EQ(countOf(log, "Host: processor speed unsupported"), 1) << log;
    EXPECT_EQ(countOf(log, "WMI Release"), 1) << log;
}

// The simulated machine keeps its registers and the program's calls across
// runs, so a user can see that the devices were put back; "reset" powers it
// on afresh, with Nelvo running or not.
TEST_F(ProgramTest, TheMachineRemembersAcrossRunsUntilReset) {
    startReady();
    runner_.sim({"ui", "click", "Audio"});
    runner_.sim({"ui", "click", "Apply"});
    const std::string firstRun = runner_.sim({"ec", "writes"}).output;
    EXPECT_NE(firstRun.find("WriteEC "), std::string::npos) << firstRun;
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
    EXPECT_TRUE(std::filesystem::exists(runner_.runtimeDir() / "nelvo-sim.state"));

    startReady();
    const std::string secondRun = runner_.sim({"ec", "writes"}).output;
    EXPECT_EQ(secondRun.rfind(firstRun, 0), 0u) << "the first run's writes come first\n" << secondRun;
    CommandResult reset = runner_.sim({"reset"});
    EXPECT_EQ(reset.exitCode, 0);
    EXPECT_EQ(runner_.sim({"ec", "writes"}).output, "");
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);

    // Without Nelvo, reset removes the kept state.
    CommandResult offline = runner_.sim({"reset"});
    EXPECT_EQ(offline.exitCode, 0) << offline.output;
    EXPECT_NE(offline.output.find("reset: removed "), std::string::npos) << offline.output;
    EXPECT_FALSE(std::filesystem::exists(runner_.runtimeDir() / "nelvo-sim.state"));
}

// help names the controls and tray commands with their numbers.
TEST_F(ProgramTest, HelpListsTheNames) {
    startReady();
    const std::string help = runner_.sim({"help"}).output;
    for (const char* part : {"HighPerformance=1002", "Apply=1050", "Default=32784", "Audio=32798", "rusage"})
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
    const std::string usage = runner_.sim({"rusage"}).output;
    EXPECT_TRUE(std::regex_match(usage, std::regex("voluntary=[0-9]+ involuntary=[0-9]+ user=[0-9]+\\.[0-9]{6} "
                                                   "system=[0-9]+\\.[0-9]{6}\n")))
        << usage;
    EXPECT_EQ(runner_.sim({"quit"}).exitCode, 0);
    EXPECT_EQ(runner_.waitExit(pid_), 0);
}

}  // namespace
}  // namespace nelvo::test
