// What the host must put back, as xrandr shows it and as the state file keeps
// it: read defensively, so that a damaged file or odd xrandr output is never
// acted on and never handed to xrandr as an option.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/host_devices_state.h"
#include "platform/linux/xrandr_layout.h"

namespace nelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fills OutputLayout by position; the last, empty member is the scale, which tests set afterwards
// where they need it. An empty mode and rate stand for an output whose current mode is not known.
OutputLayout layout(std::string name, std::string mode, std::string rate, int x, int y, std::string rotation,
                    bool primary) {
    return {std::move(name), std::move(mode), std::move(rate), x, y, std::move(rotation), primary, {}};
}

TEST(XrandrQuery, ReadsEachShowingOutputsModePositionRotationAndPrimary) {
    // DP-1 and DP-2 have no geometry on their header line, so neither is showing and neither is
    // expected. HDMI-1 is turned left: its header gives the rotated size 1080x1920, so the mode
    // must come from the line whose rate has the star, 1920x1080 at 50.00. The marks "*" and "+"
    // are not part of the rate. HDMI-2 ends its lines with CR and names no rotation, which reads
    // as normal.
    const std::string query =
        "Screen 0: minimum 320 x 200, current 4920 x 1920, maximum 16384 x 16384\n"
        "eDP-1 connected 1920x1080+0+840 (normal left inverted right x axis y axis) 344mm x 194mm\n"
        "   1920x1080     60.02*+  59.97\n"
        "   1280x720      60.00\n"
        "HDMI-1 connected primary 1080x1920+1920+0 left X axis (normal left inverted right x axis y axis) 527mm x 296mm\n"
        "   1920x1080     60.00 +  50.00*   59.94\n"
        "   1280x1024     75.02\n"
        "DP-1 disconnected (normal left inverted right x axis y axis)\n"
        "DP-2 connected (normal left inverted right x axis y axis)\n"
        "   2560x1440     59.95 +\n"
        "DP-3 connected 1920x1200+3000+0 inverted (normal left inverted right x axis y axis) 0mm x 0mm\n"
        "HDMI-2 connected 1280x720+10+20\r\n"
        "   1280x720i     60.00*\r\n";
    EXPECT_THAT(parseXrandrQuery(query),
                ElementsAre(layout("eDP-1", "1920x1080", "60.02", 0, 840, "normal", false),
                            layout("HDMI-1", "1920x1080", "50.00", 1920, 0, "left", true),
                            // Showing, but no mode marked current: back with --auto.
                            layout("DP-3", "", "", 3000, 0, "inverted", false),
                            layout("HDMI-2", "1280x720i", "60.00", 10, 20, "normal", false)));
}

TEST(XrandrQuery, LeavesOutWhatDoesNotReadAsXrandrs) {
    // Most entries break one thing in an otherwise good line, so that check alone must reject it.
    // The entry cut with substr keeps just "HDMI-", output that stops inside a name. The
    // 1000-character name has a valid geometry after it, so its length is what counts.
    const std::vector<std::string> odd = {
        "--output connected 1920x1080+0+0\n   1920x1080 60.00*\n",      // a name taken for an option
        "HDMI;rm connected 1920x1080+0+0\n",                           // a name xrandr never prints
        "HDMI-1 connected 1920x1080+99999+0\n",                        // off any screen
        "HDMI-1 connected 1920x1080-5+0\n",                            // negative position
        "HDMI-1 connected 1920x1080+1+2+3garbage\n",
        "HDMI-1 connected sideways 1920x1080\n",
        "HDMI-1\n",
        "",
        std::string("HDMI-1 connected 1920x1080+0+0\n   --rate 60.00*\n").substr(0, 5),
        std::string(1000, 'x') + " connected 1x1+0+0\n",
        "   1920x1080     60.00*\n",                                   // a mode line of no output
    };
    for (const std::string& text : odd) EXPECT_THAT(parseXrandrQuery(text), IsEmpty()) << text;
    // A current mode that is no mode name: the output still comes back, by --auto.
    EXPECT_THAT(parseXrandrQuery("HDMI-1 connected 1920x1080+0+0\n   --evil     60.00*\n"),
                ElementsAre(layout("HDMI-1", "", "", 0, 0, "normal", false)));
}

TEST(XrandrQuery, InternalPanelsAndXwaylandOutputsAreNotExternal) {
    // Names come with and without a dash before the number, so the check cannot rely on one
    // spelling.
    for (const char* name : {"eDP-1", "eDP1", "LVDS-1", "DSI-1", "XWAYLAND0", "XWAYLAND12"})
        EXPECT_FALSE(externalOutputName(name)) << name;
    for (const char* name : {"HDMI-1", "DP-2", "DVI-I-1", "VGA-1", "HDMI-A-0"}) EXPECT_TRUE(externalOutputName(name)) << name;
}

TEST(XrandrQuery, TheRestoreCommandPutsTheLayoutBack) {
    EXPECT_THAT(outputRestoreCommand(layout("HDMI-1", "1920x1080", "50.00", 1920, 0, "left", true)),
                ElementsAre("xrandr", "--output", "HDMI-1", "--mode", "1920x1080", "--rate", "50.00", "--pos",
                            "1920x0", "--rotate", "left", "--primary"));
    // Without a mode there is no rate to pass either, and --auto lets xrandr choose. An output
    // that is not primary simply gets no --primary.
    EXPECT_THAT(outputRestoreCommand(layout("DP-3", "", "", 3000, 0, "inverted", false)),
                ElementsAre("xrandr", "--output", "DP-3", "--auto", "--pos", "3000x0", "--rotate", "inverted"));
    // A layout a Wayland compositor had: mirrored, scaled (xrandr has no such scale).
    OutputLayout wayland = layout("DP-2", "2560x1440", "59.951", 0, 0, "flipped-90", false);
    wayland.scale = "1.5";
    // xrandr has no single word for a flipped rotation, so "flipped-90" is split into the turn,
    // left, and a reflection along x. The scale of 1.5 leaves no trace in the command.
    EXPECT_THAT(outputRestoreCommand(wayland),
                ElementsAre("xrandr", "--output", "DP-2", "--mode", "2560x1440", "--rate", "59.951", "--pos", "0x0",
                            "--rotate", "left", "--reflect", "x"));
}

TEST(HostDevicesStateFile, WhatIsWrittenReadsBackTheSame) {
    // Wireless is false rather than unset: a switch that was off is written as "off" and must not
    // be confused with one never recorded. DP-3 has no mode or rate, so its line leaves those
    // fields out, and DP-2 covers a flipped rotation with a scale.
    HostDevicesState state;
    state.networking = true;
    state.wireless = false;
    state.bluetooth = true;
    state.muted = true;
    state.outputs = {layout("HDMI-1", "1920x1080", "60.00", 1920, 0, "left", true),
                     layout("DP-3", "", "", 0, 1080, "normal", false),
                     layout("DP-2", "2560x1440", "59.951", 2560, 0, "flipped-270", false)};
    state.outputs.back().scale = "1.25";
    const std::string text = formatHostDevicesState(state);
    // The text is compared literally because the parser is just as strict: any other first line
    // makes the whole file unrecognised.
    EXPECT_EQ(text,
              "nelvo host devices 1\nnetworking on\nwireless off\nbluetooth on\naudio muted\n"
              "output HDMI-1 mode=1920x1080 rate=60.00 pos=1920x0 rotate=left primary\n"
              "output DP-3 pos=0x1080 rotate=normal\n"
              "output DP-2 mode=2560x1440 rate=59.951 pos=2560x0 rotate=flipped-270 scale=1.25\n");
    const ParsedHostDevicesState parsed = parseHostDevicesState(text);
    EXPECT_TRUE(parsed.recognised);
    EXPECT_EQ(parsed.rejectedLines, 0);
    EXPECT_EQ(parsed.state, state);
    EXPECT_TRUE(parseHostDevicesState(formatHostDevicesState({})).state.empty());
}

// Damage is handled at two levels. A wrong first line rejects the file as a whole, with an empty
// state and no rejected lines counted. After a good first line each bad line is dropped and
// counted by itself, and the good lines around it still apply.
TEST(HostDevicesStateFile, DamagedContentIsNeverActedOn) {
    struct Case {
        const char* why;
        std::string text;
        bool recognised;
        int rejected;
        HostDevicesState expected;
    };
    HostDevicesState networkOn;
    networkOn.networking = true;
    HostDevicesState oneOutput;
    // The rate is empty because the one good line in that case gives a mode without a rate, which
    // is allowed.
    oneOutput.outputs = {layout("HDMI-1", "1920x1080", "", 0, 0, "normal", false)};
    // The two strings with NUL bytes are built with explicit lengths, 10 and 50, since they would
    // otherwise end at the first NUL; adjust the number when editing the text. "\x7f" stands apart
    // from "ELF" because E would be read as another hex digit. A CR spoils the header here,
    // although the xrandr parser accepts CR line ends. A repeated key is ignored without being
    // counted as rejected. Of the 15 output lines in the bad fields case, 14 fail and the last is
    // kept.
    const std::vector<Case> cases = {
        {"empty", "", false, 0, {}},
        {"no header", "networking on\n", false, 0, {}},
        {"another version", "nelvo host devices 2\nnetworking on\n", false, 0, {}},
        {"binary", std::string("\x7f" "ELF\0\0\x01\xff\n\n", 10), false, 0, {}},
        {"header with CR", "nelvo host devices 1\r\nnetworking on\r\n", false, 0, {}},
        {"cut off mid-line", "nelvo host devices 1\nnetworking on\nwirel", true, 1, networkOn},
        {"bad values", "nelvo host devices 1\nnetworking maybe\nbluetooth\naudio on\nwireless off extra\n", true, 4, {}},
        {"unknown key", "nelvo host devices 1\nbacklight 0\nnetworking on\n", true, 1, networkOn},
        {"twice: the first counts", "nelvo host devices 1\nnetworking on\nnetworking off\n", true, 0, networkOn},
        {"an option for a name",
         "nelvo host devices 1\noutput --off pos=0x0 rotate=normal\noutput HDMI-1 mode=--auto pos=0x0 rotate=normal\n",
         true, 2, {}},
        {"bad output fields",
         "nelvo host devices 1\n"
         "output HDMI-1 pos=0x0\n"                                  // no rotation
         "output HDMI-1 rotate=left\n"                              // no position
         "output HDMI-1 pos=-1x0 rotate=normal\n"
         "output HDMI-1 pos=99999999999x0 rotate=normal\n"
         "output HDMI-1 pos=0x0 rotate=sideways\n"
         "output HDMI-1 pos=0x0 rotate=normal rate=6o\n"
         "output HDMI-1 pos=0x0 rotate=normal colour=blue\n"
         "output HDMI-1 pos=0x0 rotate=normal mode=\n"
         "output HDMI-1 pos=0x0 pos=1x1 rotate=normal\n"
         "output HDMI-1 pos=0x0 rotate=normal scale=0\n"
         "output HDMI-1 pos=0x0 rotate=normal scale=-1\n"
         "output HDMI-1 pos=0x0 rotate=normal scale=17\n"
         "output HDMI-1 pos=0x0 rotate=normal scale=1e1\n"
         "output HDMI-1 pos=0x0 rotate=flipped-45\n"
         "output HDMI-1 mode=1920x1080 pos=0x0 rotate=normal\n",
         true, 14, oneOutput},
        {"NUL inside", std::string("nelvo host devices 1\nnetwor\0king on\nnetworking on\n", 50), true, 1, networkOn},
    };
    // All three results are checked for every case, so a line that is dropped but not counted, or
    // counted but still applied, shows up under the case's name.
    for (const Case& c : cases) {
        const ParsedHostDevicesState parsed = parseHostDevicesState(c.text);
        EXPECT_EQ(parsed.recognised, c.recognised) << c.why;
        EXPECT_EQ(parsed.rejectedLines, c.rejected) << c.why;
        EXPECT_EQ(parsed.state, c.expected) << c.why;
    }
}

}  // namespace
}  // namespace nelvo
