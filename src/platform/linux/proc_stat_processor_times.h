#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/ports/processor_times.h"

namespace nelvo {

// The processor times of this computer, from <root>/proc/stat. The idle time
// is the idle and iowait columns of the "cpu" line summed over the processors;
// the time it is measured against is all columns of that line divided by the
// number of processors (the online ones, one "cpuN" line each), so a sample
// comes out as the share of accounted processor time not spent idle, and a
// wall-clock jump or a suspend does not distort it. Times in 100 ns units.
class ProcStatProcessorTimes : public ProcessorTimes {
public:
    // `root` is "/" in the program (a test folder in tests); `ticksPerSecond`
    // is the unit of /proc/stat (USER_HZ); 0 asks the system.
    explicit ProcStatProcessorTimes(std::filesystem::path root = "/", long ticksPerSecond = 0);

    ProcessorQueryStatus queryTime(int64_t& time) override;
    ProcessorQueryStatus queryIdleTime(int64_t& idleTime) override;
    ProcessorQueryStatus queryProcessorCount(uint32_t& count) override;

private:
    struct Stat {
        uint64_t totalTicks = 0;  // all columns of the "cpu" line
        uint64_t idleTicks = 0;   // idle + iowait
        uint32_t processors = 0;  // "cpuN" lines
    };
    std::optional<Stat> read() const;
    // Clock ticks to 100 ns units; nullopt on overflow.
    std::optional<int64_t> toUnits(uint64_t ticks) const;

    std::filesystem::path statFile_;
    uint64_t ticksPerSecond_;
};

}  // namespace nelvo
