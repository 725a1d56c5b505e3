/*
 * Lets command lines play the part of the simulated machine's surroundings and hardware: mains and
 * battery, key input, EC registers and hardware events, and reads back the calls that were
 * recorded. Each handler checks its arguments before it touches the machine, so a line rejected
 * for them changes nothing, and then answers with output lines or a reason for failing. The
 * handlers keep plain pointers to the machine and the platform, so both must outlive the commands.
 */
#include "control/machine_commands.h"

#include <string>
#include <vector>

#include "control/command_args.h"
#include "control/command_registry.h"
#include "platform/ports/call_history.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "platform/ports/window_messages.h"
#include "platform/sim/sim_machine.h"

namespace nelvo {

namespace {

CommandResult usage(const std::string& name, const std::string& expected) {
    return CommandResult::fail(name + ": expected " + expected);
}

// An optional "byte" or "word" at args[index]; nullopt when it is something else.
std::optional<bool> widthIsWord(const CommandArgs& args, size_t index, bool byDefault) {
    // The missing argument is tested first, so args[index] is not read past the end. A bad word
    // gives nullopt while "byte" gives a set optional holding false, so callers must test the
    // optional before they look at its value.
    if (args.size() <= index) return byDefault;
    if (args[index] == "byte") return false;
    if (args[index] == "word") return true;
    return std::nullopt;
}

CommandResult historyLines(CallHistory& history) { return CommandResult::ok(history.lines()); }

}  // namespace

void addMachineCommands(CommandRegistry& commands, SimMachine& machine, Platform& platform) {
    SimMachine* m = &machine;
    Platform* p = &platform;

    commands.add("ac", [m](const CommandArgs& args) {
        if (args.size() == 1) {
            // A word that matches none of the three returns from inside the chain, so the answer
            // below names only a state that was really set.
            if (args[0] == "online") m->setAcLine(AcLine::Online);
            else if (args[0] == "offline") m->setAcLine(AcLine::Offline);
            else if (args[0] == "unknown") m->setAcLine(AcLine::Unknown);
            else return usage("ac", "online, offline or unknown");
            return CommandResult::ok({"ac: the mains line is " + args[0]});
        }
        return usage("ac", "online, offline or unknown");
    }, "online|offline|unknown");

    commands.add("battery present", [m](const CommandArgs& args) {
        if (!args.empty()) return usage("battery present", "no arguments");
        m->setBatteryPresent(true);
        return CommandResult::ok({"battery: present"});
    });
    commands.add("battery absent", [m](const CommandArgs& args) {
        if (!args.empty()) return usage("battery absent", "no arguments");
        m->setBatteryPresent(false);
        return CommandResult::ok({"battery: absent"});
    });

    commands.add("battery percent", [m](const CommandArgs& args) {
        // "unknown" has to be handled before the number is parsed: nullopt from the parser means a
        // bad argument, while nullopt handed to the setter means an unknown charge.
        if (args.size() == 1 && args[0] == "unknown") {
            m->setBatteryPercent(std::nullopt);
            return CommandResult::ok({"battery: the charge is unknown"});
        }
        auto percent = args.size() == 1 ? parseCommandNumber(args[0], 100) : std::nullopt;
        if (!percent) return CommandResult::fail("battery percent: N must be 0..100 or unknown");
        m->setBatteryPercent(static_cast<int>(*percent));
        return CommandResult::ok({"battery: " + std::to_string(*percent) + "% charged"});
    }, "N|unknown");

    commands.add("battery charging", [m](const CommandArgs& args) {
        // With everything but "on" and "off" turned away here, the comparisons below can take
        // anything that is not "on" as "off".
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
            return usage("battery charging", "on or off");
        m->setBatteryCharging(args[0] == "on");
        return CommandResult::ok({args[0] == "on" ? "battery: charging" : "battery: not charging"});
    }, "on|off");

    commands.add("battery lifetime", [m](const CommandArgs& args) {
        if (args.size() == 1 && args[0] == "unknown") {
            m->setBatteryLifetime(std::nullopt);
            return CommandResult::ok({"battery: the time left is unknown"});
        }
        // The limit is one below the largest 32-bit value: 4294967294 is taken, 4294967295 is
        // refused, and the cast to uint32_t further down loses nothing.
        auto seconds = args.size() == 1 ? parseCommandNumber(args[0], 0xFFFFFFFEu) : std::nullopt;
        if (!seconds)
            return CommandResult::fail("battery lifetime: SECONDS must be 0..4294967294 or unknown");
        m->setBatteryLifetime(static_cast<uint32_t>(*seconds));
        return CommandResult::ok({"battery: " + std::to_string(*seconds) + " s left"});
    }, "SECONDS|unknown");

    commands.add("input", [m](const CommandArgs& args) {
        if (!args.empty()) return usage("input", "no arguments");
        m->input();
        return CommandResult::ok({"input: a key press; the input counters went up"});
    });

    commands.add("ec read", [m](const CommandArgs& args) {
        if (args.empty() || args.size() > 2) return usage("ec read", "REG [byte|word]");
        auto reg = parseCommandNumber(args[0], 0xFFFF);
        if (!reg) return CommandResult::fail("ec read: REG must be 0..65535");
        // Without a width this reads a byte, whereas "ec write" picks its width from the value.
        // After "ec write 5 300", which writes a word, reading the whole value back takes "ec read
        // 5 word".
        auto word = widthIsWord(args, 1, false);
        if (!word) return CommandResult::fail("ec read: the width must be byte or word");
        uint32_t value = m->readEC(static_cast<uint32_t>(*reg), *word ? 1 : 0);
        return CommandResult::ok({std::to_string(value)});
    }, "REG [byte|word]");

    // The hardware changing its own register: not one of the program's writes.
    commands.add("ec write", [m](const CommandArgs& args) {
        if (args.size() < 2 || args.size() > 3) return usage("ec write", "REG VALUE [byte|word]");
        auto reg = parseCommandNumber(args[0], 0xFFFF);
        if (!reg) return CommandResult::fail("ec write: REG must be 0..65535");
        auto value = parseCommandNumber(args[1], 0xFFFF);
        if (!value) return CommandResult::fail("ec write: VALUE must be 0..65535");
        // Without a width, a value that fits a byte writes a byte, a larger one a word.
        auto word = widthIsWord(args, 2, *value > 0xFF);
        if (!word) return CommandResult::fail("ec write: the width must be byte or word");
        // Only a width given as "byte" can fail here, since the default already follows the value:
        // "ec write 5 300" becomes a word and passes, "ec write 5 300 byte" is refused, and "ec
        // write 5 1 word" writes 1 as a word.
        if (!*word && *value > 0xFF)
            return CommandResult::fail("ec write: VALUE must be 0..255 for a byte");
        m->setRegister(static_cast<uint32_t>(*reg), static_cast<uint32_t>(*value), *word);
        return CommandResult::ok({"ec write: register " + std::to_string(*reg) + " = " + std::to_string(*value) +
                                  (*word ? " (word)" : " (byte)")});
    }, "REG VALUE [byte|word]");

    // Also run by nelvo-sim itself (removing the file) when Nelvo is not running.
    commands.add("reset", [m](const CommandArgs& args) {
        if (!args.empty()) return usage("reset", "no arguments");
        m->powerOnAfresh();
        return CommandResult::ok(
            {"reset: the machine is powered on afresh: registers from machine.ini, no recorded calls"});
    });

    commands.add("ec writes", [m](const CommandArgs& args) {
        if (!args.empty()) return usage("ec writes", "no arguments");
        return historyLines(m->ecWrites());
    });

    commands.add("wmi calls", [m](const CommandArgs& args) {
        if (!args.empty()) return usage("wmi calls", "no arguments");
        return historyLines(m->wmiCalls());
    });

    commands.add("plugin calls", [p](const CommandArgs& args) {
        if (!args.empty()) return usage("plugin calls", "no arguments");
        // Without this check an empty list would look as if the plug-in had made no calls. It is
        // asked on each run, not once when the command is added.
        if (!p->pluginCalls->recording()) return CommandResult::fail("plugin calls: the plug-in's calls are not recorded");
        return historyLines(*p->pluginCalls);
    });

    commands.add("event", [m](const CommandArgs& args) {
        // The 32-bit limit keeps the value within uintptr_t on 32-bit builds as well as 64-bit
        // ones.
        auto wParam = args.size() == 1 ? parseCommandNumber(args[0], 0xFFFFFFFFu) : std::nullopt;
        if (!wParam) return CommandResult::fail("event: WPARAM must be 0..4294967295 (decimal or 0x hex)");
        if (!m->raiseEvent(static_cast<uintptr_t>(*wParam)))
            return CommandResult::fail("event: nobody subscribed to hardware events; the event was dropped");
        // The argument is echoed as it was typed, so "event 0x10" answers "event: 0x10 delivered"
        // and not the decimal 16.
        return CommandResult::ok({"event: " + args[0] + " delivered"});
    }, "WPARAM");
}

}  // namespace nelvo
