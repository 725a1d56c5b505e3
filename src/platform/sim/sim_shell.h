#pragma once
#include "platform/ports/call_history.h"
#include "platform/ports/shell.h"

namespace nelvo {

// The simulated desktop opens nothing: it records each request, oldest first,
// as "open <path>" with the path as the program gave it.
class SimShell : public Shell {
public:
    bool open(const std::filesystem::path& file) override;

    CallHistory& calls() { return calls_; }

private:
    CallHistory calls_;
};

}  // namespace nelvo
