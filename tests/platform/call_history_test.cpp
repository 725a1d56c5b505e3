#include "platform/ports/call_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelvo {
namespace {

// A history keeps only its latest calls, so a long run stays bounded.
TEST(CallHistory, KeepsOnlyTheLatestCalls) {
    CallHistory history(3);
    for (int i = 1; i <= 5; ++i) history.record("call " + std::to_string(i));
    EXPECT_EQ(history.lines(), (std::vector<std::string>{"call 3", "call 4", "call 5"}));
    history.clear();
    EXPECT_TRUE(history.lines().empty());

    CallHistory standard;
    for (size_t i = 0; i <= CallHistory::kDefaultCapacity; ++i) standard.record(std::to_string(i));
    const auto lines = standard.lines();
    ASSERT_EQ(lines.size(), CallHistory::kDefaultCapacity);
    EXPECT_EQ(lines.front(), "1");
}

}  // namespace
}  // namespace nelvo
