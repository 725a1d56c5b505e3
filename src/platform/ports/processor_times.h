#pragma once
#include <cstdint>

namespace nelvo {

// What one processor-time query answered.
enum class ProcessorQueryStatus {
    Ok,
    // The query failed for any reason other than the one below.
    Failed,
    // The answer did not fit the buffer the caller offered
    // (STATUS_INFO_LENGTH_MISMATCH): logged by the load sampler.
    LengthMismatch,
};

// The system's processor times (NtQuerySystemInformation): the accumulated
// idle time of all processors, the time it is measured against, and the
// number of processors. Times are in 100 ns units. Each query stands alone;
// its output is left unchanged when it does not answer Ok.
class ProcessorTimes {
public:
    virtual ~ProcessorTimes() = default;
    // False only for the stand-in (null_ports.h): the query is looked up once
    // and missing, every load sample is 0.
    virtual bool exists() const { return true; }
    // The current time (SystemTimeOfDayInformation CurrentTime).
    virtual ProcessorQueryStatus queryTime(int64_t& time) = 0;
    // The idle time summed over the processors (SystemPerformanceInformation
    // IdleProcessTime).
    virtual ProcessorQueryStatus queryIdleTime(int64_t& idleTime) = 0;
    // The number of processors (SystemBasicInformation NumberOfProcessors).
    virtual ProcessorQueryStatus queryProcessorCount(uint32_t& count) = 0;
};

}  // namespace nelvo
