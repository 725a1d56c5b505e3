/*
 * Registers commands that change what the simulated machine reports: its running programs and two
 * battery figures in the embedded controller. Each handler checks its arguments first, then calls
 * the process table or the machine, and turns the result into one reply line. The handlers keep
 * pointers to both objects, so these must outlive the registry.
 */
#include "control/monitor_commands.h"

#include <string>

#include "base/wide_text.h"
#include "control/command_args.h"
#include "control/command_registry.h"
#include "platform/sim/sim_battery_devices.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_processes.h"

namespace nelvo {

namespace {

// A program file name, as the system allows one: no folder, not "." or "..",
// at most 255 bytes.
constexpr size_t kProgramNameMaxBytes = 255;

// The size is counted in bytes of the argument as typed, before fromUtf8 converts it. A slash
// would make the name a path, and a NUL cannot stand in a file name.
bool isProgramFileName(const std::string& name) {
    return !name.empty() && name.size() <= kProgramNameMaxBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// The references are turned into pointers because the handlers run after this function has
// returned; a pointer captured by value stays usable then.
void addMonitorCommands(CommandRegistry& commands, SimProcesses& processes, SimMachine& machine) {
    SimProcesses* table = &processes;
    SimMachine* m = &machine;

    commands.add("process start", [table](const CommandArgs& args) {
        if (args.size() != 1 || !isProgramFileName(args[0]))
            return CommandResult::fail("process start: expected one program file name (no folder, at most 255 bytes)");
        uint32_t id = table->start(fromUtf8(args[0]));
        return CommandResult::ok({std::to_string(id)});
    }, "NAME");

    commands.add("process stop", [table](const CommandArgs& args) {
        if (args.size() != 1) return CommandResult::fail("process stop: expected one program file name");
        // stop() returns false when it found nothing to end, and the reply names the program
        // through printable().
        if (!table->stop(fromUtf8(args[0])))
            return CommandResult::fail("process stop: no process of " + printable(args[0]) + " runs");
        return CommandResult::ok({"process stop: " + printable(args[0]) + " ended"});
    }, "NAME");

    commands.add("process fail", [table](const CommandArgs& args) {
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
            return CommandResult::fail("process fail: expected on or off");
        table->setFailing(args[0] == "on");
        return CommandResult::ok({args[0] == "on" ? "process fail: the process list cannot be read"
                                                  : "process fail: the process list is read again"});
    }, "on|off");

    // Builds the handler for one register, so both battery commands share the range check and the
    // reply. The name is kept as a bare pointer, so pass a string literal. With "battery current
    // 1500" the register holds 1500; 65536 is refused.
    auto setWord = [m](const char* name, unsigned reg) {
        return [m, name, reg](const CommandArgs& args) {
            auto value = args.size() == 1 ? parseCommandNumber(args[0], 0xFFFF) : std::nullopt;
            if (!value) return CommandResult::fail(std::string(name) + ": N must be 0..65535");
            // The last argument asks for a word write, since a value up to 65535 does not fit one
            // byte.
            m->setRegister(reg, static_cast<uint32_t>(*value), true);
            return CommandResult::ok({std::string(name) + ": register " + std::to_string(reg) + " = " +
                                      std::to_string(*value)});
        };
    };
    commands.add("battery current", setWord("battery current", kChargingCurrentRegister), "N");
    commands.add("battery remaining", setWord("battery remaining", kRemainingCapacityRegister),
                 "N");
}

}  // namespace nelvo
