/*
 * Plays a press of the brightness key on the simulated machine. The command learns the register
 * from the program's own options, puts the level there and then raises the hardware event. Each
 * step that can fail ends the command with its own reason.
 */
#include "control/status_commands.h"

#include <string>

#include "base/global_state.h"
#include "control/command_args.h"
#include "control/command_registry.h"
#include "platform/ports/controller_registers.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "platform/sim/sim_machine.h"

namespace nelvo {

namespace {
// The largest level that the register's three low bits can hold, also used as the limit when the
// argument is parsed.
constexpr uint32_t kHighestBrightnessLevel = 7;
// The hardware event of a brightness key: kind 1 (bits 24-31), brightness (bits 16-23).
constexpr uintptr_t kBrightnessEvent = 0x01010000;
}  // namespace

void addStatusCommands(CommandRegistry& commands, SimMachine& machine, Platform& platform) {
    SimMachine* m = &machine;
    Platform* p = &platform;
    commands.add("brightness-key", [m, p](const CommandArgs& args) {
        auto level = args.size() == 1 ? parseCommandNumber(args[0], kHighestBrightnessLevel) : std::nullopt;
        if (!level) return CommandResult::fail("brightness-key: expected LEVEL, 0..7");
        if (!p->window->exists()) return CommandResult::fail("brightness-key: the program has no window");
        // The options are read on the window's thread; ask it there.
        int32_t port = 0;
        // Capturing the local by reference is sound because the call waits for the function to
        // finish. False means that it could not run, so port would still be 0.
        if (!p->window->invokeAndWait([&port] { port = globalState.BrightnessPort; }))
            return CommandResult::fail("brightness-key: the program is ending");
        // An option of zero or below, or one above 0xFFFF, is refused before the cast to unsigned.
        if (port <= 0 || port > 0xFFFF)
            return CommandResult::fail("brightness-key: the options file names no BrightnessPort register");
        const uint32_t reg = static_cast<uint32_t>(port);
        const uint32_t byte = m->readEC(reg, 0);
        // Keeps the register's other bits: with 0xA5 in it and level 3, clearing the low three
        // bits leaves 0xA0 and the result is 0xA3. The write comes before the event, so a
        // subscriber that reads the register on the event finds the new level.
        m->setRegister(reg, (byte & ~kBrightnessLevelBits) | static_cast<uint32_t>(*level), false);
        if (!m->raiseEvent(kBrightnessEvent))
            return CommandResult::fail("brightness-key: nobody subscribed to hardware events; the event was dropped");
        return CommandResult::ok({"brightness-key: level " + std::to_string(*level) + " in register " +
                                  std::to_string(reg) + ", the key's event raised"});
    }, "LEVEL");
}

}  // namespace nelvo
