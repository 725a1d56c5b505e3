// The control socket's command lines: any bytes a client sends are cut into
// lines as a connection cuts them, and each line runs through the command
// table with commands that read their words as the real ones do (numbers,
// control names, tray command names). Every reply ends with exactly one status
// line, no reply line holds a line break, and no line kept is over the limit.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "control/command_args.h"
#include "control/command_names.h"
#include "control/command_registry.h"
#include "control/control_line_reader.h"

namespace {

constexpr std::size_t kMaxLineBytes = 4096;  // as the server's

// Made once and kept for the whole run (a registry holds a mutex: it is not
// copied).
const nelvo::CommandRegistry& makeCommands() {
    using nelvo::CommandArgs;
    using nelvo::CommandResult;
    static nelvo::CommandRegistry commands;
    commands.add("ec write", [](const CommandArgs& args) {
        if (args.size() < 2) return CommandResult::fail("ec write: REG VALUE");
        auto reg = nelvo::parseCommandNumber(args[0], 0xFFFF);
        auto value = nelvo::parseCommandNumber(args[1], 0xFFFF);
        if (!reg || !value) return CommandResult::fail("ec write: REG and VALUE must be 0..65535");
        return CommandResult::ok({std::to_string(*reg) + "=" + std::to_string(*value)});
    }, "REG VALUE");
    commands.add("ec read", [](const CommandArgs& args) {
        if (args.size() != 1 || !nelvo::parseCommandNumber(args[0], 0xFFFF))
            return CommandResult::fail("ec read: REG must be 0..65535");
        return CommandResult::ok({"0"});
    }, "REG");
    commands.add("ui click", [](const CommandArgs& args) {
        if (args.size() != 1) return CommandResult::fail("ui click: CONTROL");
        auto control = nelvo::controlByNameOrNumber(args[0]);
        if (!control) return CommandResult::fail("ui click: no control '" + nelvo::printable(args[0]) + "'");
        return CommandResult::ok({nelvo::describeControl(*control)});
    }, "CONTROL");
    commands.add("tray choose", [](const CommandArgs& args) {
        if (args.size() != 1) return CommandResult::fail("tray choose: COMMAND");
        std::string why;
        auto command = nelvo::trayCommandByNameOrNumber(args[0], args[0].size() % 2 == 0, why);
        if (!command) return CommandResult::fail(why);
        return CommandResult::ok({nelvo::describeTrayCommand(*command)});
    }, "COMMAND");
    // Output that looks like a status line, and line breaks inside a line.
    commands.add("echo", [](const CommandArgs& args) { return CommandResult::ok(args); });
    commands.add("raw", [](const CommandArgs& args) {
        std::string all;
        for (const auto& a : args) all += a + "\n";
        return CommandResult::ok({all, "ok", "error: x"});
    });
    commands.add("fail", [](const CommandArgs& args) {
        return CommandResult::fail(args.empty() ? std::string("x\ny") : args[0] + "\r\n" + args.back());
    });
    commands.add("throw", [](const CommandArgs&) -> CommandResult { throw std::runtime_error("boom"); });
    return commands;
}

void check(const nelvo::CommandResult& result) {
    const auto lines = nelvo::replyLines(result);
    if (lines.empty()) __builtin_trap();
    const std::string& status = lines.back();
    if (status != "ok" && !status.starts_with("error: ")) __builtin_trap();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('\n') != std::string::npos || lines[i].find('\r') != std::string::npos) __builtin_trap();
        if (i + 1 < lines.size() && (lines[i] == "ok" || lines[i].starts_with("error:"))) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const nelvo::CommandRegistry& commands = makeCommands();
    nelvo::ControlLineReader reader(kMaxLineBytes);
    auto onLine = [&](const nelvo::ControlLine& line) {
        if (line.text.size() > kMaxLineBytes) __builtin_trap();
        if (line.text.find('\n') != std::string::npos) __builtin_trap();
        check(line.tooLong ? nelvo::CommandResult::fail("line longer than 4096 bytes") : commands.run(line.text));
        return true;
    };
    // The bytes arrive in two pieces, as they may from a socket: the cut must
    // not change the lines.
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    reader.feed(all.substr(0, cut), onLine);
    reader.feed(all.substr(cut), onLine);
    reader.finish(onLine);
    return 0;
}
