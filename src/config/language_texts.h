#pragma once
// The user-interface language, its texts, the tooltips of the main window and
// the captions of the controls named in the control-name table.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

// The longest text a lookup gives: the callers' 256-character buffers less the
// terminating zero.
inline constexpr std::size_t kLanguageTextChars = 255;
// The longest LanguageName and UserManualName kept.
inline constexpr std::size_t kLanguageNameChars = 127;

// Picks the language from the system's default language id and
// ".\Language\Language.ini": the section named by the id as four lower-case
// hexadecimal digits, recorded as [Language] default when it differs from the
// one recorded; [0409] when that section names no Language file. Sets
// globalState.LanguageName and globalState.UserManualName.
void ChooseLanguage();

// The chosen language text file, "<LanguageName>.ini" (either separator).
std::filesystem::path languageTextFile();

// The largest language file read; texts for every control fit in a fraction.
inline constexpr std::size_t kMaxLanguageFileBytes = std::size_t{4} << 20;

// The text of `key` in section [dynamic] of the language text file, cut at
// kLanguageTextChars; empty when the file or the key is missing (or is larger
// than kMaxLanguageFileBytes). Keys match as the profile files match them
// (blanks around the key are not part of it). The file is parsed once and
// again only when it changes (size, time or identity).

std::u16string GetLanguageText(std::u16string_view key);

// The caption of an image check box or image static when it is attached: the
// language text of the first name the control-name table gives its number
// (empty when the language file lacks it); nullopt when the number is not in
// the table, so the control keeps its own caption.
std::optional<std::u16string> controlCaption(int32_t controlNumber);

// One tool of the main window's tooltip control: a control and the text shown
// when the pointer rests on it.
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

struct Tooltip {
    int32_t control = 0;
    std::u16string text;
};

// The main window's tooltip control as the window shows it.
struct TooltipControl {
    bool created = false;
    bool active = false;
    int32_t maxTipWidth = 0;  // pixels
    std::vector<Tooltip> tools;
};

inline constexpr int32_t kTooltipMaxWidth = 250;

// Creates the tooltip control: active, 250 pixels wide at most, one tool per
// entry of kTooltipKeys with its text looked up now.
void createTooltips();

// A copy of the tooltip control's present state.
TooltipControl tooltipControl();

// Replaces the text of a control's tool (the power-source image's tool on
// every paint); false when the control has no tool.
bool setToolText(int32_t control, std::u16string_view text);

// A language key the program looks up, with the printf conversions its
// callers pass when the text is used as a format ("%d%d": two integers), or
// empty for a text shown as it stands.
struct LanguageKeyUse {
    const char16_t* key;
    const char16_t* conversions;
};

// Every key the program looks up by name, each once. Keys with a trailing
// blank keep it. The captions of controls come from the control-name table
// (controlCaption) and are not listed.
inline constexpr LanguageKeyUse kLanguageKeysUsed[] = {
    // Setting rows, slider values and the panel's buttons.
    {u"brightnessLevel", u"%d"},
    {u"CPUspeed2", u"%d"},
    {u"Never", u""},
    {u"1min", u""},
    {u"2mins", u""},
    {u"3mins", u""},
    {u"5mins", u""},
    {u"10mins", u""},
    {u"15mins", u""},
    {u"20mins", u""},
    {u"25mins", u""},
    {u"30mins", u""},
    {u"45mins", u""},
    {u"1hour", u""},
    {u"2hours", u""},
    {u"3hours", u""},
    {u"4hours", u""},
    {u"5hours", u""},
    {u"6hours", u""},
    {u"IDC_BUTTON_Apply", u""},
    {u"IDC_BUTTON_Cancel", u""},
    {u"IDC_BUTTON_default ", u""},
    // Mode changes and dynamic switching; the mode names also fill the mode
    // list and the tray menu.
    {u"Current Power Configure:", u""},
    {u"Power Saving Mode.", u""},
    {u"Normal Mode.", u""},
    {u"High Performance Mode.", u""},
    {u"DVDplay Mode.", u""},
    {u"Dynamic Switch Mode.", u""},
    {u"PowerSaving", u""},
    {u"Normal", u""},
    {u"HighPerformance", u""},
    {u"DVDplayback", u""},
    {u"DynamicSwitching", u""},
    // Battery status.
    {u"Charging Time:", u""},
    {u"FullCharged", u""},
    {u"No Charging", u""},
    {u"HourMin", u"%d%d"},          // hours, minutes
    {u"chargeTimeM", u"%s%d%d"},    // title, hours, minutes
    {u"chargeTimeFull", u"%s"},     // title
    // Tray menus and the tray tooltip.
    {u"Show", u""},
    {u"Default", u""},
    {u"Quit", u""},
    {u"About", u""},
    {u"cutAudio", u""},
    {u"LongBattery", u""},
    {u"VID", u""},
    {u"cutODD", u""},
    {u"cutLVDS03", u""},
    {u"cutLVDS10", u""},
    {u"cutLAN01", u""},
    {u"cutLAN02", u""},
    {u"cutLANall", u""},
    {u"AC", u""},
    {u"Battery", u""},
    {u"pwrSource", u"%s"},          // the text of "AC" or "Battery"
    {u"BatteryLifeTimeA", u"%d%d"}, // hours, minutes
    {u"BatteryLifeTimeB", u""},
    {u"Battery Charge :%d%%", u"%d"},  // charge percent
    // Tooltips of the main window.
    {u"IDC_BUTTON_bUserManual", u""},
    {u"IDC_BUTTON_BtnClose", u""},
    {u"LVDS_3", u""},
    {u"LVDS_10 ", u""},
    {u"ODDoffItem", u""},
    {u"VoiceOffItem", u""},
    {u"LANoffItem", u""},
    {u"VIDitem", u""},
};

}  // namespace nelvo
