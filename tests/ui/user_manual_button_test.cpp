// The help button opens the manual the language names, from the program folder.
#include "ui/user_manual_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/global_state.h"
#include "support/fake_shell.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/control_input.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

// Clicks the help button and compares what the fake shell was asked to open with the manual name
// held in globalState. The fixture puts a Platform with that shell in place and installs the
// handler; each case then clears the shell's record, sets a name and clicks.
class UserManualButtonTest : public test::UiFixture {
protected:
    UserManualButtonTest() {
        platform_.window = &window;
        platform_.shell = &shell;
        setPlatform(&platform_);
        installUserManualHandler();
    }
    // Zeroes the whole array first, because the copy adds no terminator and a shorter name would
    // keep the tail of a longer one. The name must be shorter than the array.
    void setManual(std::u16string_view name) {
        std::fill(std::begin(globalState.UserManualName), std::end(globalState.UserManualName), u'\0');
        std::copy(name.begin(), name.end(), globalState.UserManualName);
    }
    test::FakeShell shell;
    Platform platform_;
};

TEST_F(UserManualButtonTest, AClickOpensTheNamedManualFromTheProgramFolder) {
    const std::filesystem::path here = std::filesystem::current_path();
    struct Case {
        std::u16string name;
        std::vector<std::string> opened;
    };
    // A backslash in the name counts as a folder step: the second case expects Nelvo_PT.pdf inside
    // Manuals.
    const Case cases[] = {
        {u"Nelvo User Manual.pdf", {"open " + (here / "Nelvo User Manual.pdf").string()}},
        {u"Manuals\\Nelvo_PT.pdf", {"open " + (here / "Manuals" / "Nelvo_PT.pdf").string()}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        shell.calls.clear();
        setManual(c.name);
        ASSERT_FALSE(clickControl(kManualButton));
        EXPECT_EQ(shell.lines(), c.opened);
    }
    // A missing file is not reported.
    shell.result = false;
    setManual(u"gone.pdf");
    EXPECT_FALSE(clickControl(kManualButton));
}

}  // namespace
}  // namespace nelvo
