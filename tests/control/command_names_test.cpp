// Controls and tray commands by name as well as by number, each edition's
// tray menu, and what "help" lists.
#include "control/command_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nelvo {
namespace {

// Lookup ignores letter case, and a number may be decimal or hex: 0x3EA is 3*256 + 14*16 + 10 =
// 1002. A name must match whole, so "Apply2" does not fall back to "Apply", and empty or negative
// text gives no control.
TEST(CommandNames, ControlsByNameOrNumber) {
    struct Case {
        const char* text;
        std::optional<int> control;
    };
    const Case cases[] = {
        {"HighPerformance", 1002}, {"highperformance", 1002}, {"PowerSaving", 1000}, {"DynamicSwitching", 1004},
        {"Apply", 1050},           {"Default", 1052},         {"Close", 1005},       {"Manual", 1046},
        {"Audio", 1038},           {"LVDS10", 1042},          {"ACDCswitch", 1060},  {"Hibernate", 1028},
        {"1002", 1002},            {"0x3EA", 1002},           {"77", 77},            {"Apply2", std::nullopt},
        {"", std::nullopt},        {"-5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(controlByNameOrNumber(c.text), c.control) << c.text;
}

// A name means the item of this machine's menu; a number must be a command
// of one of the two menus.
TEST(CommandNames, TrayCommandsFollowTheEditionsMenu) {
    struct Case {
        const char* text;
        // Selects the menu for names only: "Default" is 32784 when false and 32794 when true.
        // Numbers pass for either value, so 32791, the simple menu's Exit, is accepted with false.
        bool simple;
        std::optional<int> command;
        // The exact refusal text, or empty when the lookup succeeds.
        const char* why;
    };
    const Case cases[] = {
        {"Default", false, 32784, ""},
        {"Default", true, 32794, ""},
        {"exit", false, 32771, ""},
        {"Exit", true, 32791, ""},
        {"Show", false, 32772, ""},
        {"Normal", false, 32779, ""},
        {"Audio", true, 32798, ""},
        {"LANall", true, 32806, ""},
        {"32791", false, 32791, ""},
        {"32784", true, 32784, ""},
        {"Show", true, std::nullopt, "the simple edition's tray menu has no Show"},
        {"Audio", false, std::nullopt, "the full edition's tray menu has no Audio"},
        {"1", false, std::nullopt, "1 is not a command of either tray menu (help lists them)"},
        {"32783", true, std::nullopt, "32783 is not a command of either tray menu (help lists them)"},
        {"x", false, std::nullopt, "expected COMMAND, a tray menu command's name or number (help lists them)"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by an earlier refusal cannot show up in a row that
        // expects none.
        std::string why;
        EXPECT_EQ(trayCommandByNameOrNumber(c.text, c.simple, why), c.command) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    // No edition is passed here, so a number found only in the simple menu must still get its
    // name.
    EXPECT_EQ(describeTrayCommand(32798), "32798 (Audio)");
    EXPECT_EQ(describeControl(1002), "1002 (HighPerformance)");
    // A number without a name is printed bare, with no empty brackets.
    EXPECT_EQ(describeControl(1029), "1029");
}

TEST(CommandNames, HelpListsEveryNameWithItsNumber) {
    const std::vector<std::string> help = namedNumbersHelp();
    // Stops the test here on a mismatch, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(help.size(), 3u);
    for (const NamedNumber& n : namedNumbers()) {
        if (n.kind == NamedKind::Control) {
            // The leading space ties the match to the start of a name, so the tail of a longer
            // name does not count.
            EXPECT_NE(help[0].find(" " + n.name + "=" + std::to_string(n.number)), std::string::npos) << n.name;
        }
        // Zero means the full menu lacks this entry. One entry can carry both numbers, as Default
        // does, and is then looked for in both tray lines.
        if (n.number && n.kind == NamedKind::TrayCommand) {
            EXPECT_NE(help[1].find(" " + n.name + "=" + std::to_string(n.number)), std::string::npos) << n.name;
        }
        if (n.simpleNumber) {
            EXPECT_NE(help[2].find(" " + n.name + "=" + std::to_string(n.simpleNumber)), std::string::npos) << n.name;
        }
    }
    // No two controls or two commands share a name.
    for (const NamedNumber& a : namedNumbers())
        EXPECT_EQ(std::count_if(namedNumbers().begin(), namedNumbers().end(),
                                [&](const NamedNumber& b) { return a.kind == b.kind && a.name == b.name; }),
                  1)
            << a.name;
}

}  // namespace
}  // namespace nelvo
