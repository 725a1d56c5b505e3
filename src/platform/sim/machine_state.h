#pragma once
// What the simulated machine keeps between program runs, as a real embedded
// controller keeps its registers: the register file and the histories of the
// program's controller writes and WMI calls. A small text file:
//
//   # comment
//   [ec]
//   1026=192          register=byte, only registers that are not 0
//   [ec writes]
//   WriteEC 1144 132 0
//   [wmi calls]
//   GetLong32 4352 0
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

struct MachineState {
    std::vector<uint8_t> registers = std::vector<uint8_t>(0x10000, 0);
    std::vector<std::string> ecWrites;
    std::vector<std::string> wmiCalls;
};

// At most this many calls of each history are kept in the file (the newest).
inline constexpr std::size_t kMaxKeptCalls = 10000;

std::string formatMachineState(const MachineState& state);

// nullopt, with the line and the reason in `why`, for a text that is not such
// a file: an unknown section, a register outside 0..65535 or a value outside
// 0..255, a line outside every section, a control character.
std::optional<MachineState> parseMachineState(std::string_view text, std::string& why);

}  // namespace nelvo
