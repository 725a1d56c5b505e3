#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports/process_list.h"

namespace nelvo {

// The simulated machine's process table: programs started and stopped by the
// control commands (or tests), and a switch that makes the process list
// unreadable. Guarded by one mutex, so the program's threads and the control
// commands may use it at once. Starts empty.
class SimProcesses : public ProcessList {
public:
    // ProcessList: the ids in start order; false while failing.
    bool processIds(std::vector<uint32_t>& out) override;
    std::optional<std::u16string> programName(uint32_t id) override;

    // Starts a process of program file `name`; returns its id.
    uint32_t start(std::u16string name);
    // Ends the most recently started process of program file `name` (exact
    // name); false when none runs.
    bool stop(std::u16string_view name);
    // While set, the process list cannot be read.
    void setFailing(bool failing);

    // The running processes, id and program name, in start order.
    std::vector<std::pair<uint32_t, std::u16string>> processes();

private:
    std::mutex mutex_;
    std::vector<std::pair<uint32_t, std::u16string>> processes_;
    uint32_t nextId_ = 1000;
    bool failing_ = false;
};

}  // namespace nelvo
