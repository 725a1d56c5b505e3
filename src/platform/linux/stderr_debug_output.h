#pragma once
#include <mutex>

#include "platform/ports/debug_output.h"

namespace nelvo {

// Debugger output goes to standard error (the journal, under a session manager).
class StderrDebugOutput : public DebugOutput {
public:
    void write(std::u16string_view text) override;

private:
    std::mutex mutex_;
};

}  // namespace nelvo
