#pragma once
// The names nelvo-sim accepts beside numbers: the main window's controls
// ("ui click HighPerformance") and the tray menus' commands ("tray choose
// Default"), in one table built from the mode table, the control numbers and
// the tray command numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

enum class NamedKind { Control, TrayCommand };

struct NamedNumber {
    NamedKind kind;
    std::string name;
    // A control's number, or the command's number in the full edition's tray
    // menu; 0 where that menu lacks the command.
    int number = 0;
    // The command's number in the simple edition's tray menu; 0 where it lacks
    // it. Controls: 0.
    int simpleNumber = 0;
};

// Every named control and tray command.
const std::vector<NamedNumber>& namedNumbers();

// A control given by number (decimal or 0x hex) or by name (any letter case).
// nullopt for a text that is neither; the number is not checked against the
// dialog (the click itself refuses a number the window lacks).
std::optional<int> controlByNameOrNumber(std::string_view text);

// A tray command by number or by name, for the edition's menu (`simple`).
// Numbers must be tray menu commands of either edition. On failure `why` says
// what is wrong.
std::optional<int> trayCommandByNameOrNumber(std::string_view text, bool simple, std::string& why);

// "1002 (HighPerformance)", or just the number when it has no name.
std::string describeControl(int control);
std::string describeTrayCommand(int command);

// The lines "help" adds: the names with their numbers.
std::vector<std::string> namedNumbersHelp();

}  // namespace nelvo
