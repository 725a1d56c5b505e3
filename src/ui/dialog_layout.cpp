#include "ui/dialog_layout.h"

#include <algorithm>
#include <array>

namespace nelvo {

namespace {

using K = ControlKind;
constexpr bool kShown = true;
constexpr bool kHidden = false;

// Dialog resource 102, in control-number order.
constexpr std::array kControls = std::to_array<DialogControl>({
    {1000, K::ModeButton, {7, 17, 49, 50}, u"", kShown},
    {1001, K::ModeButton, {95, 17, 49, 50}, u"", kShown},
    {1002, K::ModeButton, {178, 17, 49, 50}, u"", kShown},
    {1003, K::ModeButton, {277, 17, 49, 50}, u"", kShown},
    {1004, K::ModeButton, {355, 17, 49, 50}, u"", kShown},
    {1005, K::WindowButton, {422, 7, 16, 15}, u"", kShown},
    // The setting rows: caption, icon, slider and value text share the row's
    // centre line (the slider's, 12 pixels below its top). The layout moves
    // the later rows to the brightness row's columns, 35 pixels apart; the
    // caption has room up to the icon for the longest language's words.
    {1006, K::Label, {7, 90, 32, 8}, u"brightness ", kHidden},
    {1007, K::Label, {7, 109, 40, 9}, u"CPU speed ", kHidden},
    {1008, K::Label, {7, 129, 32, 8}, u"LCD off", kHidden},
    {1009, K::Label, {7, 149, 32, 9}, u"HDD off", kHidden},
    {1010, K::Label, {7, 169, 32, 9}, u"Sleep", kHidden},
    {1011, K::Label, {7, 189, 32, 10}, u"Hibernate", kHidden},
    // Shown by the resource; the status refresh hides it for good.
    {1012, K::ProgressBar, {217, 241, 44, 7}, u"", kShown},
    {1013, K::Label, {7, 259, 35, 8}, u"Battery", kHidden},
    // The status card below its line, top to bottom: the charge, the charging
    // time (two lines), and on battery the time left under its own caption.
    // The figures stand in one column right of the captions, or under them.
    {1014, K::Label, {177, 187, 81, 12}, u"0 hour(s) and 0 min(s)", kHidden},
    {1015, K::Label, {174, 171, 66, 9}, u"Battery life time :", kHidden},
    {1016, K::Label, {174, 137, 66, 15}, u"Charging Time:", kHidden},
    {1017, K::Label, {174, 118, 55, 11}, u"Battery Status :", kHidden},
    {1018, K::Label, {7, 247, 28, 8}, u"Normal", kHidden},
    // Left of the resource's 252: "100%" drawn from there ran past the middle
    // card into the device column.
    {1019, K::Label, {240, 118, 15, 8}, u"0%", kHidden},
    {1020, K::Label, {7, 234, 27, 10}, u"(charging)", kHidden},
    {1021, K::Label, {174, 85, 36, 14}, u"CPU Load :", kHidden},
    {1022, K::Label, {240, 85, 23, 12}, u"0 %", kHidden},
    {1023, K::Slider, {68, 88, 44, 12}, u"", kShown},
    {1024, K::Slider, {68, 108, 44, 12}, u"", kShown},
    {1025, K::Slider, {68, 132, 44, 12}, u"", kShown},
    {1026, K::Slider, {68, 154, 44, 12}, u"", kShown},
    {1027, K::Slider, {68, 171, 44, 12}, u"", kShown},
    {1028, K::Slider, {68, 190, 44, 12}, u"", kShown},
    {1029, K::Label, {114, 90, 48, 12}, u"level 0", kHidden},
    {1030, K::Label, {114, 110, 48, 12}, u"level 0", kHidden},
    {1031, K::Label, {114, 125, 48, 12}, u"0 mins", kHidden},
    {1032, K::Label, {114, 149, 48, 12}, u"0 mins", kHidden},
    {1033, K::Label, {114, 170, 48, 12}, u"0 mins", kHidden},
    {1034, K::Label, {114, 189, 48, 12}, u"0 mins", kHidden},
    {1035, K::ModeList, {381, 270, 57, 12}, u"", kHidden},
    {1036, K::CheckBox, {273, 82, 69, 8}, u"Power off LCD panel", kShown},
    {1037, K::CheckBox, {273, 94, 73, 8}, u"Power off DVD drive", kShown},
    {1038, K::CheckBox, {273, 106, 68, 8}, u"Power off Voice device", kShown},
    {1039, K::CheckBox, {273, 118, 69, 8}, u"Power off LAN/ WLAN/ HDMI", kShown},
    {1040, K::CheckBox, {273, 130, 67, 8}, u"Power off LAN/ WLAN/ HDMI/Bluetooth", kShown},
    {1041, K::CheckBox, {364, 83, 44, 8}, u"Enable advanced power saving engine", kShown},
    {1042, K::CheckBox, {364, 93, 53, 8}, u"Power off LCD panel (T)", kShown},
    {1043, K::CheckBox, {364, 103, 60, 8}, u"Long Bat Life mode(T)", kShown},
    {1044, K::CheckBox, {364, 111, 47, 8}, u"Power off HDMI", kShown},
    {1046, K::WindowButton, {405, 7, 16, 15}, u"", kShown},
    // The image statics that report mouse input for their tooltips.
    {1047, K::ImageStatic, {7, 210, 39, 9}, u"", kShown},
    {1048, K::ImageStatic, {378, 175, 26, 15}, u"", kShown},
    {1049, K::ImageStatic, {252, 259, 14, 11}, u"", kShown},
    // Apply, Cancel and Default: wide and high enough for every language's
    // caption, and left of the resource's places so Default ends before the
    // auto-switch box.
    {1050, K::SystemButton, {118, 225, 41, 12}, u"Apply", kShown},
    {1051, K::SystemButton, {166, 225, 41, 12}, u"Cancel", kShown},
    {1052, K::SystemButton, {214, 225, 41, 12}, u"Default", kShown},
    {1053, K::ImageStatic, {225, 202, 19, 12}, u"", kShown},
    // Row icons: hidden windows, drawn by the paint when their flag is set.
    // Right of the resource's 45, so the longest caption ("Suspender") ends
    // well before them; on the row's centre line with the slider.
    {1054, K::ImageStatic, {56, 88, 13, 12}, u"", kHidden},
    {1055, K::ImageStatic, {56, 110, 13, 12}, u"", kHidden},
    {1056, K::ImageStatic, {56, 131, 13, 12}, u"", kHidden},
    {1057, K::ImageStatic, {56, 150, 13, 12}, u"", kHidden},
    {1058, K::ImageStatic, {56, 170, 13, 12}, u"", kHidden},
    {1059, K::ImageStatic, {56, 187, 13, 12}, u"", kHidden},
    // Below the device column's eighth box and right of Default: at the
    // resource's (282, 167) a full column (eight boxes, 30 pixels apart from
    // y 154) would run into it.
    {1060, K::CheckBox, {297, 211, 116, 8}, u"Remove AC-in, auto switch to          mode ", kShown},
    {1061, K::Label, {329, 243, 80, 12}, u"Ver.", kHidden},
});

static_assert(std::is_sorted(kControls.begin(), kControls.end(),
                             [](const DialogControl& a, const DialogControl& b) { return a.id < b.id; }),
              "the control table is searched by number");

// units * base / 4 (x) or units * base / 8 (y), rounded half away from zero as
// the dialog manager's MulDiv does.
int scaleRounded(int units, int numerator, int denominator) {
    long long n = static_cast<long long>(units) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(n >= 0 ? (n + half) / denominator : -((-n + half) / denominator));
}

}  // namespace

int dialogUnitsToPixelsX(int units) { return scaleRounded(units, 7, 4); }
int dialogUnitsToPixelsY(int units) { return scaleRounded(units, 15, 8); }

ControlRect dialogUnitsToPixels(const ControlRect& u) {
    return {dialogUnitsToPixelsX(u.x), dialogUnitsToPixelsY(u.y), dialogUnitsToPixelsX(u.width),
            dialogUnitsToPixelsY(u.height)};
}

std::span<const DialogControl> dialogControls() { return kControls; }

const DialogControl* findDialogControl(int id) {
    auto it = std::lower_bound(kControls.begin(), kControls.end(), id,
                               [](const DialogControl& c, int n) { return c.id < n; });
    return it != kControls.end() && it->id == id ? &*it : nullptr;
}

}  // namespace nelvo
