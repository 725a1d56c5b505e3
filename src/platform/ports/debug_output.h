#pragma once
#include <string_view>

namespace nelvo {

// The debugger output channel: text for a developer watching the process,
// never shown to the user.
class DebugOutput {
public:
    virtual ~DebugOutput() = default;
    virtual void write(std::u16string_view text) = 0;
};

}  // namespace nelvo
