/*
 * Shows and hides the main window through messages to the dialog, a click on the close button and
 * the simulator's ui commands. The outcome is read from the fake window's visible mark and from
 * globalState.windowShown, which have to agree. The fixture installs the visibility handlers
 * first, since the close button's click depends on them.
 */
#include "ui/window_visibility.h"

#include <gtest/gtest.h>

#include "app/tamber_dlg.h"
#include "base/global_state.h"
#include "control/command_registry.h"
#include "control/ui_commands.h"
#include "ui/control_ids.h"
#include "ui/control_input.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

class WindowVisibilityTest : public test::UiFixture {
protected:
    WindowVisibilityTest() : dialog(window) { installWindowVisibilityHandlers(); }

    bool shown() const { return globalState.windowShown != 0; }

    CTamberDlg dialog;
};

TEST_F(WindowVisibilityTest, ShowCommandShowsRaisesAndSetsTheFlag) {
    // One paint goes through first and takes its mark, so the repaint found pending later was
    // asked for by the show command.
    model().invalidate();
    dialog.windowProc({WM_PAINT, 0, 0});
    dialog.windowProc({WM_COMMAND, kShowCommand, 0});
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(shown());
    EXPECT_EQ(window.broughtToFront, 1);
    EXPECT_TRUE(model().repaintPending()) << "figures drawn as they are now";
    // Showing a shown window only raises it again.
    dialog.windowProc({WM_COMMAND, kShowCommand, 0});
    EXPECT_TRUE(shown());
    EXPECT_EQ(window.broughtToFront, 2);
}

// The close button and the window menu's close hide the window; the program
// goes on in the tray, so nothing of the shutdown runs.
TEST_F(WindowVisibilityTest, CloseButtonAndWindowMenuCloseOnlyHide) {
    // Windows keeps the low four bits of a WM_SYSCOMMAND code for itself, so SC_CLOSE | 0x2 must
    // still count as a close.
    const struct {
        const char* how;
        std::function<void()> hide;
    } cases[] = {
        {"close button", [] { EXPECT_FALSE(clickControl(kCloseButton)); }},
        {"SC_CLOSE", [this] { dialog.windowProc({WM_SYSCOMMAND, SC_CLOSE, 0}); }},
        {"SC_CLOSE with the low bits the system sets", [this] { dialog.windowProc({WM_SYSCOMMAND, SC_CLOSE | 0x2, 0}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Shown anew for each case, so that the hide starts from a visible window and not from the
        // last case's result.
        dialog.windowProc({WM_COMMAND, kShowCommand, 0});
        c.hide();
        EXPECT_FALSE(window.visible);
        EXPECT_FALSE(shown());
        EXPECT_EQ(globalState.ShuttingDown, 0);
    }
}

TEST_F(WindowVisibilityTest, OtherWindowMenuCommandsLeaveTheWindowAlone) {
    dialog.windowProc({WM_COMMAND, kShowCommand, 0});
    const uintptr_t SC_MINIMIZE = 0xF020, SC_MOVE = 0xF010;
    for (uintptr_t command : {SC_MINIMIZE, SC_MOVE}) dialog.windowProc({WM_SYSCOMMAND, command, 0});
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(shown());
}

TEST_F(WindowVisibilityTest, SimulatorShowAndHideGoThroughTheDialog) {
    CommandRegistry commands;
    Platform simPlatform;
    simPlatform.window = &window;
    addUiCommands(commands, simPlatform);
    // Runs the command again on each call, so it gives the state of that moment.
    auto firstStateLine = [&] { return commands.run("ui state").lines.at(0); };

    EXPECT_EQ(firstStateLine(), "window shown=0");
    EXPECT_FALSE(commands.run("ui show").error);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(firstStateLine(), "window shown=1");
    EXPECT_FALSE(commands.run("ui hide").error);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(firstStateLine(), "window shown=0");
    // A command that wrongly succeeds has no error; value_or turns that into an empty text, which
    // fails the comparison.
    EXPECT_EQ(commands.run("ui show now").error.value_or(""), "ui show: expected no arguments");
    // With the message loop over, the command has to answer with an error instead of reporting
    // success.
    window.loopEnded = true;
    EXPECT_EQ(commands.run("ui hide").error.value_or(""), "ui hide: the window's message loop has ended");
}

}  // namespace
}  // namespace nelvo
