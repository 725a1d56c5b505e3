#pragma once
// The main window's tooltips: which control shows which language text. The
// texts live in the window model (each control's tool), where the tooltip
// adapter and the window's paint read them.
#include <cstdint>
#include <string_view>

namespace nelvo {

// One tool: a control and the text shown while the pointer rests on it.
struct TooltipKey {
    int32_t control;
    const char16_t* key;        // looked up in the language file; null for fixedText
    const char16_t* fixedText;  // shown as it stands; null for key
};

// The tools in the order they are added. Keys are exact: "LVDS_10 " has its
// trailing blank.
inline constexpr TooltipKey kTooltipKeys[] = {
    {1000, u"Power Saving Mode.", nullptr},
    {1001, u"Normal Mode.", nullptr},
    {1002, u"High Performance Mode.", nullptr},
    {1003, u"DVDplay Mode.", nullptr},
    {1004, u"Dynamic Switch Mode.", nullptr},
    {1046, u"IDC_BUTTON_bUserManual", nullptr},
    {1005, u"IDC_BUTTON_BtnClose", nullptr},
    {1048, u"Power Saving Mode.", nullptr},
    {1047, nullptr, u"Power Source"},
    {1036, u"LVDS_3", nullptr},
    {1042, u"LVDS_10 ", nullptr},
    {1037, u"ODDoffItem", nullptr},
    {1038, u"VoiceOffItem", nullptr},
    {1039, u"LANoffItem", nullptr},
    {1040, u"LANoffItem", nullptr},
    {1044, u"LANoffItem", nullptr},
    {1041, u"VIDitem", nullptr},
};

inline constexpr int kTooltipMaxWidth = 250;

// Creates the tooltip control in the window model: active, 250 pixels wide at
// most, one tool per entry of kTooltipKeys with its text looked up now (the
// chosen language).
void createTooltips();

// Replaces the text of a control's tool (the power-source image's tool on
// every paint); false when the control has no tool.
bool setToolText(int32_t control, std::u16string_view text);

}  // namespace nelvo
