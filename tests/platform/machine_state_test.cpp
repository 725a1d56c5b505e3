// The simulated machine's state file: what it keeps and what it refuses.
#include "platform/sim/machine_state.h"

#include <gtest/gtest.h>

namespace nelvo {
namespace {

// Writes a state as text and reads it back. The text must hold 1026 and 65535 directly after one
// another: registers that are zero are left out and come back as zero when read.
TEST(MachineState, KeepsNonZeroRegistersAndTheNewestCalls) {
    MachineState state;
    state.registers[1026] = 192;
    state.registers[65535] = 1;
    state.ecWrites = {"WriteEC 1144 132 0", "WriteEC 1144 4 0"};
    // Five calls more than are kept, numbered from 0. The oldest, 0 to 4, are dropped, so the
    // first one read back is number 5.
    for (std::size_t i = 0; i < kMaxKeptCalls + 5; ++i) state.wmiCalls.push_back("GetLong32 4352 " + std::to_string(i));
    const std::string text = formatMachineState(state);
    EXPECT_NE(text.find("\n[ec]\n1026=192\n65535=1\n[ec writes]\n"), std::string::npos) << text.substr(0, 400);

    std::string why;
    std::optional<MachineState> back = parseMachineState(text, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->registers, state.registers);
    EXPECT_EQ(back->ecWrites, state.ecWrites);
    // Stops the test on a wrong size, as front() on an empty list is undefined.
    ASSERT_EQ(back->wmiCalls.size(), kMaxKeptCalls);
    EXPECT_EQ(back->wmiCalls.front(), "GetLong32 4352 5");
}

TEST(MachineState, RefusesADamagedFileWithItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"[ec]\n1026=256\n", "line 2: expected REGISTER=BYTE (0..65535, 0..255)"},
        {"[ec]\n65536=1\n", "line 2: expected REGISTER=BYTE (0..65535, 0..255)"},
        {"[ec]\n1026\n", "line 2: expected REGISTER=BYTE (0..65535, 0..255)"},
        {"[ec]\n-1=2\n", "line 2: expected REGISTER=BYTE (0..65535, 0..255)"},
        {"WriteEC 1 2 0\n", "line 1: a line before the first section"},
        {"# c\n[battery]\n", "line 2: unknown section [battery]"},
        {"[ec writes]\nWriteEC\t1\n", "line 2: a control character"},
    };
    for (const auto& [text, expected] : cases) {
        std::string why;
        EXPECT_FALSE(parseMachineState(text, why)) << text;
        EXPECT_EQ(why, expected) << text;
    }
}

}  // namespace
}  // namespace nelvo
