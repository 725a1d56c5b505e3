#include "platform/ports/null_ports.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ports/call_history.h"
#include "platform/ports/canvas.h"
#include "platform/ports/clock.h"
#include "platform/ports/platform.h"
#include "platform/ports/popup_menu.h"
#include "platform/ports/power_actions.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/process_list.h"
#include "platform/ports/processor_times.h"
#include "platform/ports/settings_registry.h"
#include "platform/ports/shell.h"
#include "platform/ports/single_instance.h"
#include "platform/ports/tray_icon.h"
#include "platform/ports/vesk_backend.h"
#include "platform/ports/window_host.h"

namespace nelvo {
namespace {

// A platform filled by nobody reaches a stand-in through every port, so a
// test (or a machine) that sets only some ports never hands out null.
TEST(NullPorts, AnUnfilledPlatformHoldsAStandInForEveryPort) {
    const Platform p;
    const std::vector<std::pair<const void*, const void*>> ports = {
        {p.singleInstance, null_port::singleInstance()}, {p.programFolder, null_port::programFolder()},
        {p.systemInfo, null_port::systemInfo()},         {p.clock, null_port::clock()},
        {p.powerStatus, null_port::powerStatus()},       {p.registry, null_port::registry()},
        {p.vesk, null_port::vesk()},                     {p.libraries, null_port::libraries()},
        {p.inputIdle, null_port::inputIdle()},           {p.processList, null_port::processList()},
        {p.batteryDevices, null_port::batteryDevices()}, {p.processorTimes, null_port::processorTimes()},
        {p.displayPower, null_port::displayPower()},     {p.window, null_port::window()},
        {p.debugOutput, null_port::debugOutput()},       {p.canvas, null_port::canvas()},
        {p.trayIcon, null_port::trayIcon()},             {p.popupMenu, null_port::popupMenu()},
        {p.tooltips, null_port::tooltips()},             {p.shell, null_port::shell()},
        {p.aboutBox, null_port::aboutBox()},             {p.pluginCalls, null_port::pluginCalls()},
        {p.powerActions, null_port::powerActions()},     {p.accessibility, null_port::accessibility()},
    };
    static_assert(sizeof(Platform) == 24 * sizeof(void*), "a new port needs its stand-in and a row here");
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_NE(ports[i].first, nullptr) << "port " << i;
        EXPECT_EQ(ports[i].first, ports[i].second) << "port " << i;
    }

    Platform& chosen = platform();
    setPlatform(nullptr);
    EXPECT_EQ(platform().window, null_port::window()) << "no platform chosen is an unfilled one";
    setPlatform(&chosen);
}

// The answers the callers rely on: a missing facility says so where the user
// can tell, and otherwise does nothing without failing in a way that counts.
TEST(NullPorts, StandInsAnswerNone) {
    WindowHost& window = *null_port::window();
    EXPECT_FALSE(window.exists());
    bool ran = false;
    EXPECT_FALSE(window.invokeAndWait([&ran] { ran = true; }));
    EXPECT_FALSE(ran) << "a window that is not there runs nothing";
    window.setTimer(1, 100);
    EXPECT_FALSE(window.timerActive(1));

    Clock& clock = *null_port::clock();
    EXPECT_FALSE(clock.exists());
    clock.sleepMs(60000);  // returns at once
    EXPECT_EQ(clock.tickCount(), 0u);

    SettingsRegistry& registry = *null_port::registry();
    EXPECT_FALSE(registry.exists());
    EXPECT_FALSE(registry.setValue(u"Software\\Nelvo", u"a", RegValue::dword(1)));
    EXPECT_EQ(registry.queryValue(u"Software\\Nelvo", u"a"), std::nullopt);

    EXPECT_FALSE(null_port::processorTimes()->exists());
    EXPECT_FALSE(null_port::trayIcon()->exists());
    EXPECT_FALSE(null_port::trayIcon()->add(1, u"tip", 0x8001));
    EXPECT_FALSE(null_port::popupMenu()->exists());
    EXPECT_EQ(null_port::popupMenu()->track({MenuItem{7, u"Quit"}}, MenuAlign::Left), 0u);
    EXPECT_FALSE(null_port::shell()->open("manual.pdf"));
    EXPECT_FALSE(null_port::singleInstance()->acquire("CTamberApp"));
    EXPECT_EQ(null_port::singleInstance()->failure(), "") << "ends silently, as a second copy";
    EXPECT_EQ(null_port::vesk()->init(), -1);
    EXPECT_EQ(null_port::vesk()->openDriverDevice(), -1);
    EXPECT_FALSE(null_port::powerActions()->setPowerProfile("performance"));
    EXPECT_FALSE(null_port::powerActions()->canHibernate());

    // A failed read leaves the status as it was: the callers' "unknown".
    SystemPowerStatus status;
    status.acLineStatus = 1;
    EXPECT_FALSE(null_port::powerStatus()->read(status));
    EXPECT_EQ(status.acLineStatus, 1);

    // No process list is an empty one, not a failed one (a failure counts as
    // a player running).
    std::vector<uint32_t> ids{4};
    EXPECT_TRUE(null_port::processList()->processIds(ids));
    EXPECT_TRUE(ids.empty());

    CallHistory& calls = *null_port::pluginCalls();
    EXPECT_FALSE(calls.recording());
    calls.record("SetGlobals 1");
    calls.assign({"pwrApply 2"});
    EXPECT_TRUE(calls.lines().empty());
    EXPECT_TRUE(CallHistory().recording());

    // The canvas draws nothing but keeps the font protocol: each select
    // hands back the font it replaces.
    Canvas& canvas = *null_port::canvas();
    const FontSpec bold{u"Arial", 14, 700};
    const FontSpec before = canvas.selectFont(bold);
    EXPECT_EQ(canvas.selectFont(before), bold);
    EXPECT_EQ(canvas.measureText(u"text"), TextSize{});
}

}  // namespace
}  // namespace nelvo
