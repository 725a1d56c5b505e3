/*
 * Ties names to control and tray command numbers in one table and looks them up in both
 * directions. The table is filled on first use from the mode, setting row and device tables plus a
 * few fixed entries. Text from a command is tried as a number first and as a name second. The
 * describe functions go from a number back to its name, and the help lines print the same rows.
 */
#include "control/command_names.h"

#include "base/wide_text.h"
#include "control/command_args.h"
#include "devices/device_features.h"
#include "modes/apply_cancel_default.h"
#include "modes/mode_table.h"
#include "ui/about_box.h"
#include "ui/control_ids.h"
#include "ui/setting_rows.h"
#include "ui/tray_commands.h"
#include "ui/window_visibility.h"

namespace nelvo {

namespace {

// Row order matters: a lookup returns the first match, and help prints in this order. A name may
// appear under both kinds, as "Default" does, because lookups filter by kind.
std::vector<NamedNumber> buildTable() {
    std::vector<NamedNumber> t;
    auto control = [&t](std::string name, int number) { t.push_back({NamedKind::Control, std::move(name), number, 0}); };
    auto command = [&t](std::string name, int full, int simple) {
        t.push_back({NamedKind::TrayCommand, std::move(name), full, simple});
    };

    for (const ModeEntry& mode : modeTable) control(toUtf8(mode.name), mode.button);
    control("Close", kCloseButton);
    control("Manual", kManualButton);
    for (const SettingRow& row : settingRows) control(std::string(row.sliderName), row.slider);
    for (const DeviceFeatureInfo& feature : deviceFeatureTable()) control(toUtf8(feature.name), feature.checkBox);
    control("ACDCswitch", kAcDcSwitchCheckBox);
    control("Apply", kApplyButton);
    control("Cancel", kCancelButton);
    control("Default", kDefaultButton);

    auto number = [](uint32_t command) { return static_cast<int>(command); };
    command("Exit", number(kTrayExitCommand), number(kSimpleExitCommand));
    command("Show", kShowCommand, 0);
    // Mode k gets the first mode command plus k, so the third mode (k = 2) gets that number plus
    // 2: tray numbers follow the mode table's order.
    for (int k = 0; k < kModeCount; ++k) command(toUtf8(modeTable[static_cast<size_t>(k)].name), number(kTrayFirstModeCommand) + k, 0);
    command("Default", kDefaultCommandFullMenu, kDefaultCommandSimpleMenu);
    command("About", kAboutCommandFullMenu, kAboutCommandSimpleMenu);
    for (const DeviceFeatureInfo& feature : deviceFeatureTable()) command(toUtf8(feature.name), 0, feature.trayCommand);
    return t;
}

// Folds only A to Z, so no locale plays a part; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const NamedNumber* byName(NamedKind kind, std::string_view name) {
    for (const NamedNumber& n : namedNumbers())
        if (n.kind == kind && sameName(n.name, name)) return &n;
    return nullptr;
}

// Zero marks a menu that lacks the command, and every control has simpleNumber 0, so a search for
// 0 must match nothing rather than the first such row.
const NamedNumber* byNumber(NamedKind kind, int number) {
    for (const NamedNumber& n : namedNumbers())
        if (n.kind == kind && number != 0 && (n.number == number || n.simpleNumber == number)) return &n;
    return nullptr;
}

}  // namespace

// Built once and constant from then on, so the row pointers the lookups return stay valid.
const std::vector<NamedNumber>& namedNumbers() {
    static const std::vector<NamedNumber> table = buildTable();
    return table;
}

std::optional<int> controlByNameOrNumber(std::string_view text) {
    if (auto n = parseCommandNumber(text, 0xFFFF)) return static_cast<int>(*n);
    if (const NamedNumber* named = byName(NamedKind::Control, text)) return named->number;
    return std::nullopt;
}

std::optional<int> trayCommandByNameOrNumber(std::string_view text, bool simple, std::string& why) {
    // A number passes if either menu has it, whatever `simple` says. "70000" is above the limit,
    // so it falls through to the name lookup and ends with the "expected COMMAND" message.
    if (auto n = parseCommandNumber(text, 0xFFFF)) {
        if (byNumber(NamedKind::TrayCommand, static_cast<int>(*n))) return static_cast<int>(*n);
        why = std::to_string(*n) + " is not a command of either tray menu (help lists them)";
        return std::nullopt;
    }
    const NamedNumber* named = byName(NamedKind::TrayCommand, text);
    if (!named) {
        why = "expected COMMAND, a tray menu command's name or number (help lists them)";
        return std::nullopt;
    }
    // A known name can still be absent from the chosen menu: "Show" has 0 as its simple number and
    // is refused there.
    const int number = simple ? named->simpleNumber : named->number;
    if (number == 0) {
        why = "the " + std::string(simple ? "simple" : "full") + " edition's tray menu has no " + named->name;
        return std::nullopt;
    }
    return number;
}

std::string describeControl(int control) {
    const NamedNumber* named = byNumber(NamedKind::Control, control);
    return std::to_string(control) + (named ? " (" + named->name + ")" : "");
}

std::string describeTrayCommand(int command) {
    const NamedNumber* named = byNumber(NamedKind::TrayCommand, command);
    return std::to_string(command) + (named ? " (" + named->name + ")" : "");
}

std::vector<std::string> namedNumbersHelp() {
    std::string controls = "controls (ui click, ui slide):";
    std::string full = "tray commands, full edition (tray choose):";
    std::string simple = "tray commands, simple edition (tray choose):";
    // A command with a number in both menus is listed on both lines.
    for (const NamedNumber& n : namedNumbers()) {
        if (n.kind == NamedKind::Control) controls += " " + n.name + "=" + std::to_string(n.number);
        if (n.kind == NamedKind::TrayCommand && n.number) full += " " + n.name + "=" + std::to_string(n.number);
        if (n.kind == NamedKind::TrayCommand && n.simpleNumber)
            simple += " " + n.name + "=" + std::to_string(n.simpleNumber);
    }
    return {controls, full, simple};
}

}  // namespace nelvo
