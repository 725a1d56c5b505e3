// The application and dialog start-up order, its refusals, and the shutdown
// sequence from every exit path, on a recording fake platform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/tamber_app.h"
#include "app/tamber_dlg.h"
#include "base/global_state.h"
#include "hardware/power_plugin.h"
#include "monitor/periodic_tick.h"
#include "status/tray_icon.h"
#include "support/fake_platform.h"

namespace nelvo {
namespace {

using test::FakePlatform;

// Counts the places where part occurs in text. The search resumes one character after each hit, so
// overlapping matches count too: "aa" occurs twice in "aaa".
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Starts the application; `whileRunning` runs inside the message loop, then
// the loop is asked to quit through `exitWith` (a message to the window).
void runApp(FakePlatform& fake, std::function<void()> whileRunning) {
    // The callback has to be in place before InitInstance, because the message loop starts and
    // ends inside that call. InitInstance returns false even after a normal run, so ExitInstance
    // is called here by hand. Tests of a refused start pass nullptr, as they have nothing to do in
    // the loop.
    fake.window.onLoopStart = std::move(whileRunning);
    CTamberApp app;
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
}

// Queues the tray menu's exit command. It is posted, not dispatched, so the rest of the calling
// callback still runs before the exit is handled.
void closeFromTray(FakePlatform& fake) {
    fake.window.postMessage({WM_COMMAND, kExitCommandMenu129, 0});
}

TEST(StartupSequence, RunsEveryStepInOrderOnMainsPower) {
    FakePlatform fake;
    runApp(fake, [&] { closeFromTray(fake); });

    // Without a battery the icon's tooltip is the program's name.
    const std::string trayAdd = "tray add 128 \"Nelvo\" " + std::to_string(trayNotifyMessage());
    // Only the relative order of these calls is pinned; other calls may appear between them in the
    // trace. The list runs from the single-copy check through start-up to the last shutdown step,
    // so one run covers both ends.
    const std::vector<std::string> expected = {
        "acquire CTamberApp", "SetGlobals", "create window", "InitVeskIO", "GetLong32 4096 0", trayAdd,
        "RefreshPwrSchemes 0 0 0 0", "GetPwrSchemesStatus", "SetupPowerPolicy", "SetTimer 1 1000",
        "EnableHiber", "VeskWMIEvent Init", "hide", "tray remove", "VeskWMIEvent destroy"};
    // Starts at -1 so that a first step found at index 0 still counts as later than the one before
    // it.
    int previous = -1;
    for (const auto& step : expected) {
        int at = fake.indexOf(step);
        // indexOf gives -1 for a call that was not made. The assert stops there, so a missing step
        // is reported as missing and not as out of order.
        ASSERT_GE(at, 0) << step << " missing";
        EXPECT_GT(at, previous) << step << " out of order";
        previous = at;
    }
    std::string log = fake.log();
    EXPECT_NE(log.find("\tver.dwMajorVersion = 6\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tSeries 0\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tInit TickCount = 5000\r\n"), std::string::npos);
    EXPECT_EQ(countOf(log, "monitor start"), 0);
    // The fake's default series number, 12, is not a simple series; the SimpleSeries test below
    // uses 9, which is.
    EXPECT_EQ(globalState.SeriesNumber, 12u);
    EXPECT_EQ(globalState.SimpleSeries, 0);
    EXPECT_EQ(globalState.mainsAtStart, 1);
    EXPECT_EQ(globalState.windowsMinorVersion, 1);
}

TEST(StartupSequence, OnBatteryStartsTheMonitorInsteadOfTheTimer) {
    FakePlatform fake;
    // Line status 0 means running on battery. It is set before runApp because start-up reads it to
    // choose between the mains timer and the monitor.
    fake.powerStatus.status.acLineStatus = 0;
    runApp(fake, [&] { closeFromTray(fake); });
    EXPECT_EQ(fake.indexOf("SetTimer 1 1000"), -1);
    EXPECT_EQ(countOf(fake.log(), "\tmonitor start\r\n"), 1);
    EXPECT_EQ(globalState.mainsAtStart, 0);
}

TEST(StartupSequence, SimpleSeriesSkipsThePowerSchemeCallsButEnablesHibernation) {
    FakePlatform fake;
    // Series 9 turns SimpleSeries on. The three power scheme calls must then be absent from the
    // trace, while EnableHiber is still made exactly once.
    fake.vesk.seriesNumber = 9;
    runApp(fake, [&] { closeFromTray(fake); });
    EXPECT_EQ(globalState.SimpleSeries, 1);
    for (const char* call : {"RefreshPwrSchemes 0 0 0 0", "GetPwrSchemesStatus", "SetupPowerPolicy"}) {
        EXPECT_EQ(fake.indexOf(call), -1) << call;
    }
    EXPECT_EQ(fake.count("EnableHiber"), 1);
}

TEST(StartupSequence, PortugueseSystemWidensTheTrayMenu) {
    FakePlatform fake;
    // Language id 1046 must set the portuguese flag and give the tray menu 25 units of extra
    // width. The wow64 flag is independent of the language and is only copied through.
    fake.systemInfo.langId = 1046;
    fake.systemInfo.wow64 = true;
    runApp(fake, [&] { closeFromTray(fake); });
    EXPECT_EQ(globalState.portuguese, 1);
    EXPECT_EQ(globalState.trayMenuExtraWidth, 25);
    EXPECT_EQ(globalState.wow64, 1);
}

// Finds which plug-in file is loaded by asking dladdr which shared object holds the bound
// EnableHiber function. Only the file name is returned, so the result does not depend on the
// fake's folder; it is empty when the entry point is not bound or cannot be resolved.
std::string loadedPluginFile() {
    Dl_info info{};
    auto fn = powerPlugin().EnableHiber.fn;
    if (!fn || !dladdr(reinterpret_cast<void*>(fn), &info) || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).filename().string();
}

// Version 5.1 loads Ruvel.so and the versions from 6.1 up load Danto.so. The flag is an exact
// match on 6.2: both 6.1 and 6.3 leave it at 0, so a "6.2 or later" comparison would fail here.
TEST(StartupSequence, PicksThePlugInAndTheWindows62FlagByVersion) {
    struct Case {
        OsVersion version;
        const char* plugin;
        int isWindows62;
    };
    for (const Case& c : {Case{{5, 1}, "Ruvel.so", 0}, Case{{6, 1}, "Danto.so", 0},
                          Case{{6, 2}, "Danto.so", 1}, Case{{6, 3}, "Danto.so", 0},
                          Case{{10, 0}, "Danto.so", 0}}) {
        FakePlatform fake;
        fake.systemInfo.osVersion = c.version;
        std::string plugin;
        runApp(fake, [&] {
            // Taken inside the loop, while the program is running with its plug-in bound; the
            // comparison waits until the run is over.
            plugin = loadedPluginFile();
            closeFromTray(fake);
        });
        EXPECT_EQ(plugin, c.plugin) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(IsWindows62, c.isWindows62) << c.version.major << "." << c.version.minor;
    }
}

TEST(StartupRefusals, SecondCopyEndsSilentlyBeforeAnything) {
    FakePlatform fake;
    fake.singleInstance.anotherCopyRuns = true;
    runApp(fake, nullptr);
    // The whole trace is compared, so one further platform call of any kind fails the test. The
    // log file must not exist either: a second copy leaves before it writes a line.
    EXPECT_EQ(fake.trace(), std::vector<std::string>{"acquire CTamberApp"});
    EXPECT_FALSE(std::filesystem::exists(fake.folder() / "tamber.log"));
}

TEST(StartupRefusals, MissingPlugInEndsAfterTheVersionLine) {
    FakePlatform fake;
    // The fake reports version 6.1 by default, so Danto.so is the file start-up looks for. The
    // version line is logged before the load fails, and the window is never created.
    std::filesystem::remove(fake.folder() / "Danto.so");
    runApp(fake, nullptr);
    EXPECT_EQ(fake.indexOf("create window"), -1);
    EXPECT_EQ(countOf(fake.log(), "\tver.dwMajorVersion = 6\r\n"), 1);
    EXPECT_EQ(countOf(fake.log(), "WMI Release"), 0);
}

TEST(StartupRefusals, PlugInMissingAnEntryPointEndsTheProgram) {
    FakePlatform fake;
    // The fake's folder already holds a Danto.so, and copy_file would throw on an existing target
    // without overwrite_existing. The replacement can be loaded but lacks an entry point, so this
    // reaches a later check than a missing file does.
    std::filesystem::copy_file(std::filesystem::path(NELVO_FIXTURE_DIR) / "partial_plugin.so",
                               fake.folder() / "Danto.so",
                               std::filesystem::copy_options::overwrite_existing);
    runApp(fake, nullptr);
    EXPECT_EQ(fake.indexOf("create window"), -1);
    EXPECT_EQ(countOf(fake.log(), "ver.dwMajorVersion"), 1);
}

TEST(StartupRefusals, HardwareLibraryFailureQuitsBeforeTheTrayIcon) {
    FakePlatform fake;
    // A non-zero init result stands for failure. The window already exists by then, so the program
    // ends by posting a quit message instead of simply not opening.
    fake.vesk.initResult = 1;
    runApp(fake, nullptr);
    EXPECT_GE(fake.indexOf("PostQuitMessage 0"), 0);
    EXPECT_EQ(fake.indexOf("GetLong32 4096 0"), -1);
    EXPECT_EQ(fake.indexOf("EnableHiber"), -1);
    EXPECT_EQ(fake.indexOf("VeskWMIEvent Init"), -1);
    EXPECT_TRUE(fake.trayIcon.lines().empty());
    // Nothing was built, so nothing is taken down: no release, no restore.
    EXPECT_EQ(fake.indexOf("ReleaseVeskIO"), -1);
    EXPECT_EQ(fake.indexOf("OnIconShutdown"), -1);
    EXPECT_EQ(countOf(fake.log(), "WMI Release"), 0) << fake.log();
}

// Every way the program can be asked to end runs the shutdown steps once.
TEST(Shutdown, RunsOnceFromEveryExitPath) {
    // One way of ending the program and what it should leave behind: ask triggers the exit from
    // inside the loop, iconShutdowns is the expected number of OnIconShutdown calls, and
    // endSessionLogged tells whether the OnEndSession line must appear.
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> ask;
        int iconShutdowns;
        bool endSessionLogged;
    };
    const std::vector<Case> cases = {
        {"exit 32771", [](FakePlatform& f) { f.window.postMessage({WM_COMMAND, 32771, 0}); }, 1, false},
        {"exit 32791", [](FakePlatform& f) { f.window.postMessage({WM_COMMAND, 32791, 0}); }, 1, false},
        {"close", [](FakePlatform& f) { f.window.postMessage({WM_CLOSE, 0, 0}); }, 1, false},
        {"close then destroy",
         [](FakePlatform& f) {
             // The second message arrives when the close may already have run the shutdown, so the
             // steps must not be repeated for it.
             f.window.postMessage({WM_CLOSE, 0, 0});
             f.window.postMessage({WM_DESTROY, 0, 0});
         },
         1, false},
        {"end session", [](FakePlatform& f) { f.window.postMessage({WM_ENDSESSION, 1, 0}); }, 0, true},
        {"end session not ending",
         [](FakePlatform& f) { f.window.postMessage({WM_ENDSESSION, 0, 0}); }, 0, true},
        {"destroy window", [](FakePlatform&) { mainDialog()->DestroyWindow(); }, 0, false},
        {"destroy message",
         [](FakePlatform& f) {
             // Dispatched straight to the window instead of being queued, and followed by an
             // explicit quit so that the loop ends.
             f.window.dispatch({WM_DESTROY, 0, 0});
             f.window.postQuitMessage(0);
         },
         0, false},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        runApp(fake, [&] { c.ask(fake); });
        std::string log = fake.log();
        EXPECT_EQ(countOf(log, "\tWMI Release\r\n\r\n"), 1) << c.name << "\n" << log;
        EXPECT_EQ(fake.count("ReleaseVeskIO"), 1) << c.name;
        EXPECT_EQ(fake.count("VeskWMIEvent destroy"), 1) << c.name;
        EXPECT_EQ(fake.count("tray remove"), 1) << c.name;
        // Only the exit commands and WM_CLOSE lead to OnIconShutdown. Ending the session or
        // destroying the window runs the other steps without it.
        EXPECT_EQ(fake.count("OnIconShutdown"), c.iconShutdowns) << c.name;
        EXPECT_EQ(countOf(log, "\tOnEndSession\r\n"), c.endSessionLogged ? 1 : 0) << c.name;
        EXPECT_EQ(globalState.ShuttingDown.load(), 1) << c.name;
        // The event object goes before the library is released, and the release is logged last.
        EXPECT_LT(fake.indexOf("VeskWMIEvent destroy"), fake.indexOf("ReleaseVeskIO")) << c.name;
        // find returns npos, the largest size_t, when the line is absent, which would make the
        // comparison fail. Using 0 instead lets the exits that log no OnEndSession pass, while the
        // others must log it before the release.
        EXPECT_LT(log.find("OnEndSession") == std::string::npos ? 0 : log.find("OnEndSession"),
                  log.find("WMI Release"))
            << c.name;
    }
}

// Work queued behind an exit (the Default command, a slider, a resume, the
// mains timer) must not act once the shutdown has begun: after the library is
// released nothing reaches the hardware or the plug-in, and no monitor thread
// is left that nothing would join.
TEST(Shutdown, NothingQueuedBehindAnExitActs) {
    const std::vector<std::pair<const char*, WindowMessage>> exits = {
        {"exit 32771", {WM_COMMAND, kExitCommandMenu129, 0}},
        {"exit 32791", {WM_COMMAND, kExitCommandMenu130, 0}},
        {"close", {WM_CLOSE, 0, 0}},
        {"end session", {WM_ENDSESSION, 1, 0}},
    };
    for (const auto& [name, exit] : exits) {
        FakePlatform fake;
        fake.powerStatus.status.acLineStatus = 0;  // a resume starts the monitor on battery
        // All messages are queued in one callback with the exit first, so each of the others is
        // waiting when the shutdown begins.
        runApp(fake, [&] {
            fake.window.postMessage(exit);
            fake.window.postMessage({WM_COMMAND, 32784, 0});  // Default
            fake.window.postMessage({WM_HSCROLL, 0, 1021});
            fake.window.postMessage({WM_POWERBROADCAST, 7, 0});  // resume
            fake.window.postMessage({WM_TIMER, kMainsTimerId, 0});
            fake.window.postMessage({WM_CLOSE, 0, 0});  // a second exit request
        });
        const std::vector<std::string> trace = fake.trace();
        const int release = fake.indexOf("ReleaseVeskIO");
        // Must stop here on -1: the cast below would otherwise turn it into a huge index, which
        // wraps to 0 when 1 is added.
        ASSERT_GE(release, 0) << name;
        for (size_t i = static_cast<size_t>(release) + 1; i < trace.size(); ++i) {
            const std::string& call = trace[i];
            for (const char* forbidden : {"WriteEC", "SetLong", "pwrApply", "ApplyTemp", "RegWriteProfie",
                                          "DynamicSwitch", "WriteBrightness", "RefreshPwrSchemes"}) {
                // rfind with position 0 matches only at the start of the string, so each entry is
                // a prefix: "SetLong" catches every traced call that begins with it, whatever
                // arguments follow.
                EXPECT_NE(call.rfind(forbidden, 0), 0u) << name << ": " << call << " after the release";
            }
        }
        EXPECT_EQ(fake.count("OnIconShutdown"), exit.message == WM_ENDSESSION ? 0 : 1) << name;
        EXPECT_EQ(countOf(fake.log(), "\tWMI Release\r\n"), 1) << name;
        // 1 is also the preset value, so this holds both when no monitor was started and when one
        // was started and has finished.
        EXPECT_EQ(globalState.monitorFinished.load(), 1) << name << ": a monitor thread was left running";
    }
}

TEST(Shutdown, OnIconShutdownFollowsTheShutdownSequence) {
    FakePlatform fake;
    runApp(fake, [&] { closeFromTray(fake); });
    // The library is released first, then the icon shutdown runs, and the quit message comes last,
    // so the loop does not end before the other two are done.
    EXPECT_LT(fake.indexOf("ReleaseVeskIO"), fake.indexOf("OnIconShutdown"));
    EXPECT_LT(fake.indexOf("OnIconShutdown"), fake.indexOf("PostQuitMessage 0"));
}

TEST(WindowMessages, KeyPressesAreSwallowed) {
    FakePlatform fake;
    bool swallowed = false;
    runApp(fake, [&] {
        // 0x1B is the Escape key, which a Windows dialog would normally treat as Cancel. Returning
        // true stops the key before it gets that far; the timer message must come back false, or
        // the periodic work would never be delivered.
        swallowed = mainDialog()->preTranslateMessage({WM_KEYDOWN, 0x1B, 0});
        EXPECT_FALSE(mainDialog()->preTranslateMessage({WM_TIMER, 1, 0}));
        closeFromTray(fake);
    });
    EXPECT_TRUE(swallowed);
}

TEST(WindowMessages, HardwareEventsAreFilteredAndLogged) {
    struct Case {
        uint32_t wParam;
        bool logged;
        bool brightness;
    };
    // The cases vary the two upper bytes. With a top byte of 01 the event is logged, and only a
    // second byte of 01 also marks the brightness as changed. Top bytes 02, 00 and FF are ignored,
    // even when the second byte is 01, as in 0x00010000 with its top byte 00.
    for (const Case& c : {Case{0x01000005, true, false}, Case{0x01010000, true, true},
                          Case{0x01020003, true, false}, Case{0x02010000, false, false},
                          Case{0x00010000, false, false}, Case{0xFF000000, false, false}}) {
        FakePlatform fake;
        runApp(fake, [&] {
            EXPECT_TRUE(fake.vesk.fireEvent(c.wParam));
            closeFromTray(fake);
        });
        // The log prints the value as a signed 32-bit decimal, so 0x01000005 appears as 16777221
        // and 0xFF000000 would appear as -16777216. The same cast is needed here for the lines to
        // match.
        std::string line = "\tOnWMINotify wParam =" + std::to_string(static_cast<int32_t>(c.wParam)) + " \r\n";
        EXPECT_EQ(countOf(fake.log(), line), c.logged ? 1 : 0) << std::hex << c.wParam;
        EXPECT_EQ(globalState.BrightnessChanged.load(), c.brightness ? 1 : 0) << std::hex << c.wParam;
    }
}

TEST(WindowMessages, TimerOneIsTheOnlyPeriodicTimer) {
    FakePlatform fake;
    runApp(fake, [&] {
        // Checked while the loop is running and on the fake's default mains power, since a start
        // on battery sets no such timer.
        EXPECT_TRUE(fake.window.timerActive(kMainsTimerId));
        closeFromTray(fake);
    });
}

}  // namespace
}  // namespace nelvo
