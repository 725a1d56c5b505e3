#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>

#include <filesystem>

#include "app/tamber_dlg.h"
#include "control/command_registry.h"
#include "control/ui_commands.h"
#include "control/ui_state_report.h"
#include "modes/slider_movement.h"
#include "base/global_state.h"
#include "base/wide_text.h"
#include "support/picture_fixtures.h"
#include "ui/control_ids.h"
#include "ui/image_loading.h"
#include "ui/main_window_surface.h"
#include "ui/window_pictures.h"
#include "ui/ui_fixture.h"

namespace nelvo {
namespace {

class UiCommandsTest : public test::UiFixture {
protected:
    UiCommandsTest() {
        platform.window = &window;
        addUiCommands(commands, platform);
    }
    std::vector<std::string> ok(const std::string& line) {
        CommandResult r = commands.run(line);
        EXPECT_FALSE(r.error) << line << ": " << r.error.value_or("");
        return r.lines;
    }
    std::string error(const std::string& line) {
        CommandResult r = commands.run(line);
        EXPECT_TRUE(r.error) << line;
        return r.error.value_or("");
    }
    std::string stateOf(int control) {
        for (const std::string& line : ok("ui state"))
            if (line.rfind(std::to_string(control) + " ", 0) == 0) return line;
        return "";
    }

    Platform platform;
    CommandRegistry commands;
};

TEST_F(UiCommandsTest, StateListsEveryControlInNumberOrder) {
    model().update([](ControlTable& t) {
        t.setInUse(1000, true);
        t.setSliderRange(kBrightnessSlider, 0, 7);
        t.setSliderPos(kBrightnessSlider, 3);
        t.setText(kBrightnessLabel, u"level 3");
        for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) t.addListItem(kModeList, name);
        t.setListSelection(kModeList, 2);
        t.enableWindow(kApplyButton, false);
    });
    std::vector<std::string> lines = ok("ui state");
    ASSERT_EQ(lines.size(), 62u);
    EXPECT_EQ(lines[0], "window shown=0");
    EXPECT_EQ(lines[1], "1000 modebutton visible=1 enabled=1 inuse=1 pressed=0");
    EXPECT_EQ(lines.back(), "1061 label shown=1 text=\"Ver.\"");
    EXPECT_EQ(stateOf(1005), "1005 windowbutton visible=1 enabled=1 inuse=0 pressed=0");
    EXPECT_EQ(stateOf(1012), "1012 progressbar visible=1 enabled=1 drawn=never");
    EXPECT_EQ(stateOf(1023), "1023 slider visible=1 enabled=1 range=0..7 pos=3 shown=1");
    EXPECT_EQ(stateOf(1029), "1029 label shown=1 text=\"level 3\"");
    EXPECT_EQ(stateOf(1035), "1035 list selection=2 items=5 drawn=never");
    EXPECT_EQ(stateOf(1036), "1036 checkbox visible=1 enabled=1 checked=0 text=\"Power off LCD panel\"");
    EXPECT_EQ(stateOf(1050), "1050 systembutton visible=1 enabled=0 pressed=0 text=\"Apply\"");
    EXPECT_EQ(stateOf(1054), "1054 image visible=0 enabled=1 shown=1");
    EXPECT_GT(window.invoked, 0) << "read on the window's thread";
}

TEST_F(UiCommandsTest, TextsAreQuotedAsOneLineOfUtf8) {
    EXPECT_EQ(quotedText(u"say \"hi\"\\n"), R"("say \"hi\"\\n")");
    EXPECT_EQ(quotedText(u"a\nb\tc\x01"), R"("a\nb\tc\x01")");
    EXPECT_EQ(quotedText(u"Economia de energia \u00e9 \u7701\u96fb"), "\"Economia de energia \xc3\xa9 \xe7\x9c\x81\xe9\x9b\xbb\"");
    model().update(&ControlTable::setText, 1014, u"2\\n\"h\"");
    EXPECT_EQ(stateOf(1014), R"(1014 label shown=1 text="2\\n\"h\"")");
}

TEST_F(UiCommandsTest, ClickAndSlideChangeTheWindow) {
    model().update(&ControlTable::setSliderRange, kSleepSlider, 0, 15);
    // By number or by name; each says what changed.
    EXPECT_EQ(ok("ui click 1037"), (std::vector<std::string>{"ui click: 1037 (ODD) is now ticked"}));
    EXPECT_EQ(ok("ui click odd"), (std::vector<std::string>{"ui click: 1037 (ODD) is now cleared"}));
    ok("ui click ODD");
    // Control numbers may be hexadecimal; positions are decimal.
    EXPECT_EQ(error("ui slide 1027 0x5"),
              "ui slide: expected CONTROL POSITION, a slider's name or number and a whole number");
    EXPECT_EQ(ok("ui slide 0x403 4"), (std::vector<std::string>{"ui slide: 1027 (Sleep) stands at 4"}));
    EXPECT_TRUE(model().read(&ControlTable::checked, 1037));
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kSleepSlider), 4);
    EXPECT_EQ(model().read(&ControlTable::text, kSleepLabel), test::keyText(u"5mins"));
}

TEST_F(UiCommandsTest, RefusalsAndBadArgumentsAreErrors) {
    model().update(&ControlTable::enableWindow, 1036, false);
    EXPECT_EQ(error("ui click 1036"), "ui click: control 1036 (checkbox) is disabled");
    EXPECT_EQ(error("ui click 1029"), "ui click: control 1029 (label) is a hidden window");
    EXPECT_EQ(error("ui click 77"), "ui click: control 77 is not a control of the main window");
    EXPECT_EQ(error("ui slide 1050 3"), "ui slide: control 1050 (systembutton) is not a slider");
    EXPECT_EQ(error("ui click"), "ui click: expected CONTROL, a control's name or number (help lists them)");
    EXPECT_EQ(error("ui click apply2"), "ui click: expected CONTROL, a control's name or number (help lists them)");
    EXPECT_EQ(error("ui slide 1023"),
              "ui slide: expected CONTROL POSITION, a slider's name or number and a whole number");
    EXPECT_EQ(error("ui slide 1023 99999999999"),
              "ui slide: expected CONTROL POSITION, a slider's name or number and a whole number");
    EXPECT_EQ(error("ui state now"), "ui state: expected no arguments");
}

// What the user sees beyond the state: each tool's text, the manual the help
// button opens, and the controls the paint never draws.
TEST_F(UiCommandsTest, StateShowsTooltipsTheManualAndTheControlsNeverDrawn) {
    model().update([](ControlTable& t) {
        t.addTool(1036, u"Switch the panel off.");
        t.setText(1020, u"(charging)");
    });
    std::u16string(u"Nelvo User Manual_PT.pdf").copy(globalState.UserManualName, 24);
    EXPECT_EQ(stateOf(1036),
              "1036 checkbox visible=1 enabled=1 checked=0 text=\"Power off LCD panel\" tip=\"Switch the panel off.\"");
    EXPECT_EQ(stateOf(1046), "1046 windowbutton visible=1 enabled=1 inuse=0 pressed=0 manual=\"Nelvo User Manual_PT.pdf\"");
    EXPECT_EQ(stateOf(1020), "1020 label shown=1 text=\"(charging)\" drawn=never");
    for (int never : {1012, 1013, 1018, 1035, 1049, 1053})
        EXPECT_TRUE(stateOf(never).ends_with(" drawn=never")) << never;
    for (int drawn : {1014, 1015, 1019, 1047, 1048, 1061})
        EXPECT_EQ(stateOf(drawn).find("drawn="), std::string::npos) << drawn;
}

// The simple edition has no main window to show.
TEST_F(UiCommandsTest, TheSimpleEditionRefusesToShowTheWindow) {
    globalState.SeriesNumber = 3;
    globalState.SimpleSeries = 1;
    EXPECT_EQ(error("ui show"),
              "ui show: series 3 is the simple edition, which has no main window; use the tray menu (tray choose)");
    EXPECT_EQ(window.postedCount(WM_COMMAND), 0);
    EXPECT_EQ(globalState.windowShown.load(), 0);
    EXPECT_EQ(ok("ui state")[0], "window shown=0 (simple edition: never shown)");
}

TEST_F(UiCommandsTest, NothingRunsOnceTheLoopHasEnded) {
    window.loopEnded = true;
    EXPECT_EQ(error("ui click 1037"), "ui click: the window's message loop has ended");
    EXPECT_EQ(error("ui state"), "ui state: the window's message loop has ended");
    EXPECT_FALSE(model().read(&ControlTable::checked, 1037));
    platform.window = null_port::window();
    EXPECT_EQ(error("ui slide 1023 1"), "ui slide: there is no window");
}

// The dialog hands slider messages and repaints to the window model.
TEST_F(UiCommandsTest, TheDialogRoutesSliderAndPaintMessages) {
    CTamberDlg dialog(window);
    model().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
    model().update(&ControlTable::setSliderPos, kBrightnessSlider, 6);
    dialog.windowProc(sliderMovedMessage(kBrightnessSlider));
    EXPECT_EQ(model().read(&ControlTable::text, kBrightnessLabel), u"level 6");
    EXPECT_TRUE(model().repaintPending());
    dialog.windowProc({WM_PAINT, 0, 0});
    EXPECT_FALSE(model().repaintPending());
}

// The mouse and keyboard commands and the screenshot.
class UiInputCommandsTest : public UiCommandsTest {
protected:
    UiInputCommandsTest() : dialog(window) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nelvo-shot-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~UiInputCommandsTest() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    CTamberDlg dialog;
    std::filesystem::path folder;
};

TEST_F(UiInputCommandsTest, HoverPressDragAndReleaseGoThroughTheWindowsMouse) {
    EXPECT_EQ(ok("ui hover 1003"), std::vector<std::string>{"pointer at 528 79 over control 1003"});
    EXPECT_TRUE(model().control(1003).mouseOver);
    ok("ui leave");
    EXPECT_FALSE(model().control(1003).mouseOver);

    EXPECT_EQ(error("ui hover 1006"), "ui hover: control 1006 (label) is a hidden window: the mouse cannot reach it");
    EXPECT_EQ(error("ui press 4242"), "ui press: control 4242 is not a control of the main window");
    model().update(&ControlTable::enableWindow, kApplyButton, false);
    EXPECT_EQ(error("ui press 1050"), "ui press: control 1050 (systembutton) is disabled");
    EXPECT_EQ(error("ui release"), "ui release: no control is pressed (ui press CONTROL first)");
    EXPECT_EQ(error("ui drag 1 2"), "ui drag: no control is pressed (ui press CONTROL first)");

    // The sleep slider, pressed on its thumb and dragged to its far end.
    model().update(&ControlTable::setSliderRange, kSleepSlider, 0, 15);
    ok("ui press 1027");
    EXPECT_EQ(error("ui press 1036"), "ui press: the left button already holds control 1027 (ui release first)");
    ok("ui drag 400 320");
    ok("ui release");
    EXPECT_EQ(model().control(kSleepSlider).pos, 15);
    EXPECT_EQ(model().control(kSleepLabel).text, u"5hours text") << "the slider movement rules ran";
}

// ui hover and ui press take a control's name as every other ui command does;
// ui slide refuses a position outside the slider's range, where a drag cannot
// go, as other commands refuse a value out of range.
TEST_F(UiInputCommandsTest, HoverAndPressTakeNamesAndSlidesStayOnTheTrack) {
    model().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
    model().update(&ControlTable::setSliderPos, kBrightnessSlider, 3);
    model().update(&ControlTable::setSliderRange, kSleepSlider, 0, 15);
    struct Case {
        const char* line;
        const char* error;  // null: carried out
    };
    const Case cases[] = {
        {"ui hover DVDplayback", nullptr},
        {"ui hover dvdplayback", nullptr},
        {"ui hover 0x3eb", nullptr},
        {"ui leave", nullptr},
        {"ui hover DVD", "ui hover: expected CONTROL, a control's name or number (help lists them)"},
        {"ui hover", "ui hover: expected CONTROL, a control's name or number (help lists them)"},
        {"ui press Sleep", nullptr},
        {"ui release", nullptr},
        {"ui press NoSuchControl", "ui press: expected CONTROL, a control's name or number (help lists them)"},
        {"ui press Audio", nullptr},
        {"ui release", nullptr},
        {"ui slide Brightness -1", "ui slide: control 1023 (slider) takes 0..7; -1 is out of range"},
        {"ui slide Brightness 8", "ui slide: control 1023 (slider) takes 0..7; 8 is out of range"},
        {"ui slide Sleep 16", "ui slide: control 1027 (slider) takes 0..15; 16 is out of range"},
        {"ui slide Brightness 0", nullptr},
        {"ui slide Brightness 7", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.error) {
            EXPECT_EQ(error(c.line), c.error);
            continue;
        }
        const std::vector<std::string> lines = ok(c.line);
        if (std::string(c.line).rfind("ui hover ", 0) == 0) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(" over control 1003"), std::string::npos) << lines[0];
            EXPECT_TRUE(model().control(1003).mouseOver);
        }
    }
    EXPECT_TRUE(model().read(&ControlTable::checked, 1038)) << "pressed and released by name: clicked";
    EXPECT_EQ(model().read(&ControlTable::sliderPos, kBrightnessSlider), 7) << "no refused slide moved it";
}

// Every key is swallowed before dispatch and worked by the window's keyboard;
// "ui state" shows where the focus is.
TEST_F(UiInputCommandsTest, KeysGoToTheWindowsKeyboardAndAreSwallowed) {
    EXPECT_EQ(ok("ui key Tab"), std::vector<std::string>{"key swallowed"});
    EXPECT_TRUE(model().control(kModeButtonFirst).focused);
    // Back around the end: close, then help.
    ok("ui key shift+TAB");
    EXPECT_EQ(ok("ui key Shift+Tab"), std::vector<std::string>{"key swallowed"});
    const std::vector<std::string> state = ok("ui state");
    const auto helpLine = std::find_if(state.begin(), state.end(), [](const std::string& l) { return l.rfind("1046 ", 0) == 0; });
    ASSERT_NE(helpLine, state.end());
    EXPECT_NE(helpLine->find(" focused=1"), std::string::npos) << *helpLine;
    EXPECT_EQ(std::count_if(state.begin(), state.end(), [](const std::string& l) { return l.find(" focused=1") != std::string::npos; }), 1);

    EXPECT_EQ(ok("ui key a"), std::vector<std::string>{"key swallowed"});
    EXPECT_EQ(ok("ui key F4"), std::vector<std::string>{"key swallowed"});
    EXPECT_EQ(ok("ui key Escape"), std::vector<std::string>{"key swallowed"});
    EXPECT_EQ(window.calls.lines().back(), "hide");
    EXPECT_NE(error("ui key NoSuchKey").find("expected KEY"), std::string::npos);
    EXPECT_NE(error("ui key Shift+").find("expected KEY"), std::string::npos);
}

TEST_F(UiInputCommandsTest, AScreenshotIsTheLastPaintedPictureAsPng) {
    const std::string file = (folder / "shot one.png").string();
    EXPECT_EQ(error("ui screenshot relative.png"),
              "ui screenshot: relative.png is not an absolute path (Nelvo would resolve it against its program "
              "folder, not yours)");
    EXPECT_EQ(error("ui screenshot " + file), "ui screenshot: the window has not been painted yet (ui show paints it)");

    windowPictures().background = test::solidImage(30, 20, {10, 20, 30, 255});
    createBackBuffer();
    globalState.windowShown = 1;
    onPaintMessage();
    EXPECT_EQ(ok("ui screenshot " + file), std::vector<std::string>{"30x20 " + file});
    ImageRecord shot;
    ASSERT_EQ(loadPngFile(fromUtf8(file), shot), 1);
    EXPECT_EQ(shot.width, 30);
    EXPECT_EQ(test::show(test::pixelAt(shot, 29, 19)), "10,20,30,255");

    EXPECT_NE(error("ui screenshot " + (folder / "missing" / "x.png").string()).find("cannot write"),
              std::string::npos);
    EXPECT_EQ(ok("ui paints"), std::vector<std::string>{"paints=1 powersource=1 frame=-1 next=1"});
}

}  // namespace
}  // namespace nelvo
