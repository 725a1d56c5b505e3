/*
 * Converts a MachineState to its text form and back, working on strings only. Writing leaves out
 * zero registers and old calls; reading starts from zeroed registers, so the gaps fill themselves.
 * The reader goes line by line under the current section and gives up at the first line it can't
 * accept, returning no partial state.
 */
#include "platform/sim/machine_state.h"

#include <charconv>

namespace nelvo {

namespace {

// Each line starts with '#', so parseMachineState skips the header.
constexpr std::string_view kHeader =
    "# Nelvo's simulated machine: its embedded-controller registers and the calls the program made,\n"
    "# kept across runs. machine.ini is the power-on state; \"nelvo-sim reset\" (or removing this file\n"
    "# while Nelvo is not running) powers the machine on afresh.\n";

void appendHistory(std::string& out, std::string_view section, const std::vector<std::string>& lines) {
    out += "[";
    out += section;
    out += "]\n";
    // The oldest lines are dropped: of 10003 calls, writing starts at index 3.
    const std::size_t first = lines.size() > kMaxKeptCalls ? lines.size() - kMaxKeptCalls : 0;
    for (std::size_t i = first; i < lines.size(); ++i) out += lines[i] + "\n";
}

std::optional<uint32_t> number(std::string_view text, uint32_t max) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || value > max) return std::nullopt;
    return value;
}

}  // namespace

std::string formatMachineState(const MachineState& state) {
    std::string out(kHeader);
    out += "[ec]\n";
    for (std::size_t reg = 0; reg < state.registers.size(); ++reg)
        if (state.registers[reg] != 0) out += std::to_string(reg) + "=" + std::to_string(state.registers[reg]) + "\n";
    appendHistory(out, "ec writes", state.ecWrites);
    appendHistory(out, "wmi calls", state.wmiCalls);
    return out;
}

std::optional<MachineState> parseMachineState(std::string_view text, std::string& why) {
    MachineState state;
    enum class Section { None, Registers, EcWrites, WmiCalls } section = Section::None;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        // lineNumber is captured by reference, so the message names the line being read when the
        // check failed.
        why = "line " + std::to_string(lineNumber) + ": " + reason;
        return std::nullopt;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The newline is removed with its line; left in place it would be found again at position
        // 0 and the loop would never end. A last line without a newline takes all that remains.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // control characters. Tabs and carriage returns are refused, so a line such as "[ec]" with
        // a CRLF ending fails.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return fail("a control character");
        if (line.front() == '[') {
            if (line == "[ec]") section = Section::Registers;
            else if (line == "[ec writes]") section = Section::EcWrites;
            else if (line == "[wmi calls]") section = Section::WmiCalls;
            else return fail("unknown section " + std::string(line));
            continue;
        }
        switch (section) {
        case Section::None: return fail("a line before the first section");
        case Section::Registers: {
            const std::size_t equals = line.find('=');
            auto reg = equals == std::string_view::npos ? std::nullopt : number(line.substr(0, equals), 0xFFFF);
            auto value = equals == std::string_view::npos ? std::nullopt : number(line.substr(equals + 1), 0xFF);
            if (!reg || !value) return fail("expected REGISTER=BYTE (0..65535, 0..255)");
            // The limit of 0xFFFF keeps the index inside the 0x10000 registers. A register named
            // twice keeps its last value.
            state.registers[*reg] = static_cast<uint8_t>(*value);
            break;
        }
        case Section::EcWrites: state.ecWrites.emplace_back(line); break;
        case Section::WmiCalls: state.wmiCalls.emplace_back(line); break;
        }
    }
    return state;
}

}  // namespace nelvo
