#pragma once
// The user-interface language, its texts and the captions of the controls
// named in the control-name table.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
//
// Where the program folder cannot be written (an installed copy), the
// recorded default goes to the user's own Language.ini (userLanguageIni()),
// whose keys are then read in preference to the shipped file's.
void ChooseLanguage();

// $XDG_CONFIG_HOME/nelvo/Language.ini (default ~/.config/nelvo); empty
// without a home folder.
std::filesystem::path userLanguageIni();

// The chosen language text file, "<LanguageName>.ini" (either separator).
std::filesystem::path languageTextFile();

// The largest language file read; texts for every control fit in a fraction.
inline constexpr std::size_t kMaxLanguageFileBytes = std::size_t{4} << 20;

// The text of `key` in section [dynamic] of the language text file, cut at
// kLanguageTextChars; empty when the key is missing. A file that cannot be
// used (missing, unreadable, larger than kMaxLanguageFileBytes, empty, or
// without a [dynamic] section of texts) gives the built-in English
// texts instead, said once in the log (and so on standard error). Keys match
// as the profile files match them (blanks around the key are not part of it).
// The file is parsed once and again only when it changes (size, time or
// identity).

std::u16string GetLanguageText(std::u16string_view key);

// The caption of an image check box or image static when it is attached: the
// language text of the first name the control-name table gives its number
// (empty when the language file lacks it); nullopt when the number is not in
// the table, so the control keeps its own caption.
std::optional<std::u16string> controlCaption(int32_t controlNumber);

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
