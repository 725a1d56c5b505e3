#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nelvo {

// The running processes and the file names of their programs
// (EnumProcesses, EnumProcessModules and GetModuleBaseNameW).
class ProcessList {
public:
    virtual ~ProcessList() = default;
    // The ids of the running processes, in the system's order. False when the
    // list cannot be read; `out` is then left empty.
    virtual bool processIds(std::vector<uint32_t>& out) = 0;
    // The file name of the process's program, without its folder. nullopt when
    // the process cannot be examined: gone, another user's, a system process,
    // or one without a program file.
    virtual std::optional<std::u16string> programName(uint32_t id) = 0;
};

}  // namespace nelvo
