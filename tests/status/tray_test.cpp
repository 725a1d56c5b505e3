// The tray icon's tooltip and clicks, the two tray menus and the about box's
// version line, on the recording platform.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "base/wide_text.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "platform/ports/mouse_messages.h"
#include "status/battery_status.h"
#include "status/tray_icon.h"
#include "status/tray_menus.h"
#include "support/fake_popup_menu.h"
#include "ui/about_box.h"
#include "ui/window_visibility.h"
#include "status/status_fixture.h"
#include "status/status_state.h"

namespace nelvo::test {
namespace {

class TrayTest : public ::testing::Test {
protected:
    TrayTest() {
        writeLanguage("pwrSource=Source %s\n");
        // A battery (4000 of 4400 mWh, no status figures, named BAT) or an empty slot.
        battery.information.designedCapacity = 4400;
        battery.information.fullChargedCapacity = 4000;
        battery.status = BatteryStatus{};
        battery.deviceName = battery.manufacturer = u"BAT";
        fp.platform.batteryDevices = &battery;
        fp.trace_.clear();
    }

    // A language file with short texts; `extra` adds or replaces lines.
    void writeLanguage(const std::string& extra) {
        std::ofstream file(fp.folder() / "lang.ini");
        file << "[dynamic]\n" << extra
             << "AC=AC\nBattery=Bat\nBattery Charge :%d%%=Charge %d%%\nBatteryLifeTimeA=Left %d:%d\n"
                "BatteryLifeTimeB=Not used\nQuit=Exit\nShow=Open\nAbout=About\nDefault=Defaults\n"
                "PowerSaving=Saving\nNormal=Normal\nHighPerformance=High\nDVDplayback=DVD\n"
                "DynamicSwitching=Dynamic\ncutAudio=Audio off\nLongBattery=Long\nVID=Video\ncutODD=DVD off\n"
                "cutLVDS03=LCD off\ncutLVDS10=Idle LCD\ncutLAN01=LAN off\ncutLAN02=HDMI off\n"
                "cutLANall=All off\n";
        const std::u16string name = fromUtf8((fp.folder() / "lang").string());
        std::fill(std::begin(globalState.LanguageName), std::end(globalState.LanguageName), u'\0');
        std::copy(name.begin(), name.end(), globalState.LanguageName);
    }
    void setPower(uint8_t acLine, uint8_t percent, uint32_t lifeTime = SystemPowerStatus::kUnknownLifeTime) {
        fp.powerStatus.status = {acLine, 0, percent, lifeTime, SystemPowerStatus::kUnknownLifeTime};
    }
    void notify(uint32_t mouse) { onTrayNotify(static_cast<intptr_t>(mouse)); }
    std::string tooltip() const { return toUtf8(fp.trayIcon.tooltip); }
    // The menu lines FakePopupMenu recorded for the last track.
    std::vector<std::string> lastMenu() const {
        std::vector<std::string> lines;
        for (const MenuItem& item : fp.popupMenu.menus.back()) lines.push_back(FakePopupMenu::describe(item));
        return lines;
    }
    // The messages posted to the window, handled here by a recording procedure.
    std::vector<std::string> postedCommands() {
        struct Recorder : WindowProcedure {
            bool preTranslateMessage(const WindowMessage&) override { return false; }
            intptr_t windowProc(const WindowMessage& m) override {
                if (m.message == WM_COMMAND) commands.push_back("WM_COMMAND " + std::to_string(m.wParam));
                return 0;
            }
            std::vector<std::string> commands;
        } recorder;
        fp.window.create(&recorder);
        fp.window.postQuitMessage(0);
        fp.window.runMessageLoop();
        return recorder.commands;
    }

    FakePlatform fp;
    FakeBatteryDevices battery;
};

// The three lines by power source: on battery the remaining time (0:0 while
// the system has no estimate), on mains the fixed text, otherwise nothing.
TEST_F(TrayTest, TooltipShowsSourceChargeAndRemainingTime) {
    struct Case {
        uint8_t acLine;
        uint8_t percent;
        uint32_t lifeTime;
        const char* expected;
    };
    const Case cases[] = {
        {0, 55, 5400 + 17 * 60 + 30, "Source Bat\n Charge 55%\n Left 1:47"},
        {0, 40, SystemPowerStatus::kUnknownLifeTime, "Source Bat\n Charge 40%\n Left 0:0"},
        {1, 80, SystemPowerStatus::kUnknownLifeTime, "Source AC\n Charge 80%\n Not used"},
        {255, 255, SystemPowerStatus::kUnknownLifeTime, "\n Charge 255%\n "},
    };
    ASSERT_TRUE(addTrayIcon());
    for (const Case& c : cases) {
        setPower(c.acLine, c.percent, c.lifeTime);
        notify(WM_MOUSEMOVE);
        EXPECT_EQ(tooltip(), c.expected);
    }
    // The tooltip updates the remaining time the window shows too.
    setPower(0, 50, 2 * 3600 + 5 * 60);
    notify(WM_MOUSEMOVE);
    EXPECT_EQ(statusState().lifeHours.load(), 2);
    EXPECT_EQ(statusState().lifeMinutes.load(), 5);
}

// The icon is added with the figures of the moment ("Nelvo" without a
// battery); without a battery later refreshes leave the tooltip as it is.
TEST_F(TrayTest, IconCarriesTheFiguresFromTheStartAndKeepsThemWithoutABattery) {
    setPower(1, 80);
    EXPECT_TRUE(addTrayIcon());
    EXPECT_EQ(fp.trayIcon.lines().front(),
              "add 128 \"Source AC\\n Charge 80%\\n Not used\" " + std::to_string(trayNotifyMessage()));
    battery.present = false;
    setPower(0, 30, 600);
    notify(WM_MOUSEMOVE);
    EXPECT_EQ(tooltip(), "Source AC\n Charge 80%\n Not used");
    removeTrayIcon();
    removeTrayIcon();
    EXPECT_EQ(fp.trayIcon.lines().back(), "remove");
    EXPECT_EQ(fp.trayIcon.lines().size(), 2u) << "removed once";

    // The icon forgotten, as a new program starts.
    statusState().iconAdded = false;
    statusState().tooltipShown.clear();
    fp.trayIcon.calls.clear();
    EXPECT_TRUE(addTrayIcon());
    EXPECT_EQ(fp.trayIcon.lines().front(), "add 128 \"Nelvo\" " + std::to_string(trayNotifyMessage()));
    fp.trayIcon.areaExists = false;
    EXPECT_FALSE(addTrayIcon()) << "no notification area is reported";
}

// Within two seconds of a left click, and while the full menu is open, the
// tooltip keeps its text.
TEST_F(TrayTest, TooltipHoldsAfterALeftClickAndWhileTheFullMenuIsOpen) {
    setPower(1, 80);
    addTrayIcon();
    notify(WM_LBUTTONDOWN);
    setPower(1, 81);
    fp.clock.advance(kTrayClickHoldOffMs - 1);
    notify(WM_MOUSEMOVE);
    EXPECT_EQ(tooltip(), "Source AC\n Charge 80%\n Not used");
    fp.clock.advance(1);
    notify(WM_MOUSEMOVE);
    EXPECT_EQ(tooltip(), "Source AC\n Charge 81%\n Not used");

    // The refresh arrives while the menu is open; after it closes it applies.
    setPower(1, 82);
    fp.popupMenu.choose = [&](const std::vector<MenuItem>&) {
        notify(WM_MOUSEMOVE);
        EXPECT_EQ(statusState().trayMenuOpen.load(), 1);
        return 0u;
    };
    notify(WM_RBUTTONDOWN);
    EXPECT_EQ(tooltip(), "Source AC\n Charge 81%\n Not used");
    EXPECT_EQ(statusState().trayMenuOpen.load(), 0);
    notify(WM_MOUSEMOVE);
    EXPECT_EQ(tooltip(), "Source AC\n Charge 82%\n Not used");
}

// Long language texts: the tooltip is cut to 127 characters.
TEST_F(TrayTest, TooltipIsCutTo127Characters) {
    writeLanguage("pwrSource=" + std::string(150, 'x') + " %s\n");
    setPower(1, 80);
    addTrayIcon();
    EXPECT_EQ(fp.trayIcon.tooltip.size(), kTrayTooltipChars);
    EXPECT_EQ(tooltip(), std::string(127, 'x'));
}

// The status pass stands in for the pointer over the icon: it posts the
// icon's own message, and on mains power timer 1 does so every tenth tick.
TEST_F(TrayTest, RefreshRequestsArriveAsThePointerOverTheIcon) {
    requestTrayTooltipRefresh();
    for (int tick = 0; tick < 20; ++tick) onMainsTimerForTooltip();
    struct Recorder : WindowProcedure {
        bool preTranslateMessage(const WindowMessage&) override { return false; }
        intptr_t windowProc(const WindowMessage& m) override {
            seen.push_back(m);
            return 0;
        }
        std::vector<WindowMessage> seen;
    } recorder;
    fp.window.create(&recorder);
    fp.window.postQuitMessage(0);
    fp.window.runMessageLoop();
    ASSERT_EQ(recorder.seen.size(), 3u);
    for (const WindowMessage& m : recorder.seen) {
        EXPECT_EQ(m.message, trayNotifyMessage());
        EXPECT_EQ(m.wParam, 128u);
        EXPECT_EQ(m.lParam, WM_MOUSEMOVE);
    }
}

// A left click opens the window on a full-series machine (the Show command
// once, while it is hidden), and nothing on a simple-series one.
TEST_F(TrayTest, LeftClickShowsTheWindowOnlyOnTheFullSeries) {
    notify(WM_LBUTTONDOWN);
    EXPECT_EQ(fp.trace(), (std::vector<std::string>{"bringToFront", "show", "bringToFront"}));
    EXPECT_EQ(globalState.windowShown.load(), 1);
    notify(WM_LBUTTONDOWN);
    notify(WM_LBUTTONDBLCLK);
    notify(WM_LBUTTONUP);
    EXPECT_EQ(postedCommands(), (std::vector<std::string>{"WM_COMMAND " + std::to_string(kShowCommand)}));

    fp.trace_.clear();
    globalState.windowShown = 0;
    globalState.SimpleSeries = 1;
    notify(WM_LBUTTONDOWN);
    EXPECT_TRUE(fp.trace().empty());
    EXPECT_EQ(globalState.windowShown.load(), 0);
    EXPECT_TRUE(postedCommands().empty());
}

// The full menu: its items, texts and default item; the check mark on the
// stored mode, whatever the auto-switch's battery mode holds; a chosen item
// reaches the window as its command.
TEST_F(TrayTest, FullMenuMarksTheStoredModeAndPostsTheChoice) {
    fp.popupMenu.choice = 32779;
    notify(WM_RBUTTONDOWN);
    EXPECT_EQ(fp.popupMenu.lines().front(), "track right");
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{
                              "item 32771 \"Exit\" default", "item 32772 \"Open\"", "item 32785 \"About\"",
                              "item 32778 \"Saving\"", "item 32779 \"Normal\"", "item 32780 \"High\"",
                              "item 32781 \"DVD\"", "item 32782 \"Dynamic\"", "item 32784 \"Defaults\""}));
    EXPECT_EQ(postedCommands(), (std::vector<std::string>{"WM_COMMAND 32779"}));
    EXPECT_FALSE(lastTrayMenu().open);

    struct Case {
        const char* name;
        int acdc;  // -1: absent
        int profile, profileAC, profileDC;
        uint8_t acLine;
        int checked;  // command, 0 for none
    };
    const Case cases[] = {
        {"profile", -1, 2, 3, 1, 1, 32780},
        {"switch off", 0, 1, 3, 2, 0, 32779},
        {"switch on, mains", 1, 1, 3, 2, 1, 32781},
        {"switch on, battery", 1, 1, 3, 2, 0, 32778},
        {"switch on, unknown line", 1, 1, 4, 2, 255, 32782},
        {"no stored mode", -1, -1, 3, 2, 1, 0},
        {"out of range", -1, 7, 3, 2, 1, 0},
    };
    for (const Case& c : cases) {
        fp.registry.clear();
        auto put = [&](const char16_t* name, int value) {
            if (value >= 0) fp.registry.putDword(kMainKey, name, static_cast<uint32_t>(value));
        };
        put(u"ACDCswitch", c.acdc);
        put(u"profile", c.profile);
        put(u"profileAC", c.profileAC);
        put(u"profileDC", c.profileDC);
        setPower(c.acLine, 80);
        std::vector<uint32_t> checked;
        for (const MenuItem& item : fullTrayMenu())
            if (item.checked) checked.push_back(item.command);
        EXPECT_EQ(checked, c.checked ? std::vector<uint32_t>{static_cast<uint32_t>(c.checked)}
                                     : std::vector<uint32_t>{})
            << c.name;
    }
}

// The simple menu lists Default, each offered feature in command order, Exit
// and About, owner-drawn with the tick icons; Default carries the ticked icon
// while Long battery is offered unticked.
TEST_F(TrayTest, SimpleMenuListsTheOfferedFeatures) {
    globalState.SimpleSeries = 1;
    GlobalState& g = globalState;
    g.Audio = g.LongBattery = g.VID = g.LAN01 = g.LANall = g.LVDS10 = 1;
    g.ODD = 0;
    auto choice = [](DeviceId id, int32_t value) { deviceFeature(id).storedChoice = value; };
    choice(DeviceId::Audio, kChoiceOfferedOn);
    choice(DeviceId::LongBattery, kChoiceOfferedOn);
    choice(DeviceId::VID, kChoiceOfferedOff);
    deviceFeature(DeviceId::VID).menuTick = 1;
    choice(DeviceId::LAN01, kChoiceOfferedOn);  // LANall takes its place
    choice(DeviceId::LANall, kChoiceOfferedOn);
    choice(DeviceId::LVDS10, kChoiceHiddenOff);
    choice(DeviceId::ODD, kChoiceOfferedOn);  // no optical drive

    fp.popupMenu.choice = 32799;
    notify(WM_RBUTTONDOWN);
    EXPECT_EQ(fp.popupMenu.lines().front(), "track left");
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{
                              "owner 32794 \"Defaults\" 130x22 166/166", "owner 32798 \"Audio off\" 130x22 168/168",
                              "owner 32799 \"Long\" 130x22 168/168", "owner 32800 \"Video\" 130x22 166/166",
                              "owner 32806 \"All off\" 130x22 168/168", "owner 32791 \"Exit\" 130x22 168/168",
                              "owner 32795 \"About\" 130x22 168/168"}));
    EXPECT_EQ(postedCommands(), (std::vector<std::string>{"WM_COMMAND 32799"}));
    EXPECT_EQ(statusState().trayMenuOpen.load(), 0) << "only the full menu holds the tooltip";

    // Ticked Long battery: Default's icon goes back to 168. Portuguese (Brazil)
    // widens every item by 25 pixels.
    deviceFeature(DeviceId::LongBattery).menuTick = 1;
    globalState.trayMenuExtraWidth = 25;
    std::vector<MenuItem> items = simpleTrayMenu();
    EXPECT_EQ(FakePopupMenu::describe(items[0]), "owner 32794 \"Defaults\" 155x22 168/168");
    EXPECT_EQ(FakePopupMenu::describe(items[2]), "owner 32799 \"Long\" 155x22 166/166");

    // Every offered feature is listed, more than five included.
    g.ODD = 1;
    g.LVDS03 = g.LAN02 = 1;
    for (DeviceId id : {DeviceId::LVDS03, DeviceId::LVDS10, DeviceId::LAN02}) choice(id, kChoiceOfferedOff);
    items = simpleTrayMenu();
    std::vector<uint32_t> commands;
    for (const MenuItem& item : items) commands.push_back(item.command);
    EXPECT_EQ(commands, (std::vector<uint32_t>{32794, 32798, 32799, 32800, 32801, 32802, 32803, 32805, 32806,
                                               32791, 32795}));
}

// The version line: its first words follow the driver flag; a missing series
// text leaves the comma; a long line is cut to 127 characters.
TEST(AboutBoxTest, VersionLineFollowsTheDriverFlagAndIsCut) {
    struct Case {
        int driver;
        std::u16string series, script;
        std::u16string expected;
    };
    const std::u16string longSeries(120, u'S');
    const Case cases[] = {
        {1, u"NV12", u"1.0.0", u"Nelvo version: NV12, 1.0.0"},
        {2, u"NV12", u"1.0.0", u"Nelvo version: NV12, 1.0.0"},
        {0, u"NV3-A", u"1.0.0", u"Nelvo-AIO version: NV3-A, 1.0.0"},
        {1, u"", u"2.1", u"Nelvo version: , 2.1"},
        {0, u"NV3", u"", u"Nelvo-AIO version: NV3, "},
        {1, longSeries, u"9.9", (u"Nelvo version: " + longSeries + u", 9.9").substr(0, 127)},
    };
    FakePlatform fp;
    for (const Case& c : cases) {
        globalState.veskMCsupport = c.driver;
        std::fill(std::begin(globalState.versionSeries), std::end(globalState.versionSeries), u'\0');
        std::fill(std::begin(globalState.PWMversion), std::end(globalState.PWMversion), u'\0');
        std::copy(c.series.begin(), c.series.end(), globalState.versionSeries);
        std::copy(c.script.begin(), c.script.end(), globalState.PWMversion);
        EXPECT_EQ(toUtf8(versionLine()), toUtf8(c.expected));
    }
    EXPECT_EQ(versionLine().size(), kVersionLineChars);
}

// Both About commands run the box with the line; an About while it is open
// opens no second box, and close reaches the open one.
TEST(AboutBoxTest, AboutCommandsRunOneModalBox) {
    FakePlatform fp;
    globalState.veskMCsupport = 1;
    installAboutHandlers();
    bool closed = false;
    fp.aboutBox.whileOpen = [&] {
        EXPECT_TRUE(aboutBoxOpen());
        runCommandHandler(kAboutCommandSimpleMenu);
        closed = closeAboutBox();
    };
    EXPECT_TRUE(runCommandHandler(kAboutCommandFullMenu));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(aboutBoxOpen());
    EXPECT_FALSE(closeAboutBox());
    EXPECT_EQ(fp.aboutBox.lines(), (std::vector<std::string>{"run \"Nelvo version: , \"", "close"}));
    fp.aboutBox.whileOpen = nullptr;
    EXPECT_TRUE(runCommandHandler(kAboutCommandSimpleMenu));
    EXPECT_EQ(fp.aboutBox.lines().size(), 3u);
}

}  // namespace
}  // namespace nelvo::test
