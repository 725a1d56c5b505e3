#include "monitor/processor_load.h"

#include <array>
#include <cmath>
#include <limits>

#include "base/global_state.h"
#include "base/write_log.h"
#include "platform/ports/platform.h"
#include "platform/ports/processor_times.h"
#include "base/relaxed.h"
#include "monitor/monitor_state.h"

namespace nelvo {


namespace {

// Whether the processor-time query was found at start-up.
bool queryAvailable = false;

// The load formula, in floating point, truncated toward zero; kept inside the
// 32-bit range so the conversion is always defined.
int32_t loadPercent(int64_t idleDelta, int64_t timeDelta, uint32_t processors) {
    double load = 100.0 - 100.0 * static_cast<double>(idleDelta) / static_cast<double>(timeDelta) /
                              static_cast<double>(processors) + 0.5;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (!(load >= kMin)) return std::numeric_limits<int32_t>::min();
    if (load >= kMax) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(load));
}

}  // namespace

int32_t averageProcessorLoad() { return monitorState().cpuLoadAverage.load(kRelaxed); }

void lookUpProcessorTimeQuery() { queryAvailable = platform().processorTimes->exists(); }

void clearLoadHistory() {
    MonitorState& s = monitorState();
    s.sampler = {};
    s.loadSamples = {};
    s.cpuLoadAverage.store(0, std::memory_order_relaxed);
}

int32_t sampleProcessorLoad() {
    ProcessorTimes* times = platform().processorTimes;
    if (!queryAvailable) return 0;

    int64_t time = 0;
    if (times->queryTime(time) != ProcessorQueryStatus::Ok) return 0;

    int64_t idle = 0;
    ProcessorQueryStatus status = times->queryIdleTime(idle);
    if (status != ProcessorQueryStatus::Ok) {
        if (status == ProcessorQueryStatus::LengthMismatch) WriteLog(u"0414 getCPU 2 Error_4");
        return 0;
    }

    uint32_t processors = 0;
    if (times->queryProcessorCount(processors) != ProcessorQueryStatus::Ok) return 0;
    // No processors is no answer: counted as a failed query, so nothing is divided by 0.
    if (processors == 0) return 0;
    // Time that has not moved on cannot measure anything; kept like a failed query.
    MonitorState::Sampler& sampler = monitorState().sampler;
    if (sampler.havePrevious && time <= sampler.previousTime) return 0;
    globalState.processorCount = static_cast<int32_t>(processors);

    int32_t load = 0;
    if (sampler.havePrevious) {
        load = loadPercent(idle - sampler.previousIdle, time - sampler.previousTime, processors);
    }
    sampler.havePrevious = true;
    sampler.previousIdle = idle;
    sampler.previousTime = time;
    return load;
}

void addLoadSample(int32_t sample) {
    MonitorState::LoadSamples& ring = monitorState().loadSamples;
    // The sum is kept in 32 bits as the average's state; the arithmetic goes
    // through 64 bits so that extreme samples wrap instead of overflowing.
    auto wrapAdd = [](int32_t a, int64_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + b));
    };
    if (ring.filled) ring.sum = wrapAdd(ring.sum, -static_cast<int64_t>(ring.samples[ring.next]));
    ring.samples[ring.next] = sample;
    ring.sum = wrapAdd(ring.sum, sample);
    ring.next = (ring.next + 1) % MonitorState::kLoadRingSize;
    if (ring.next == 0) ring.filled = true;

    int32_t average;
    if (!ring.filled) {
        average = ring.sum / ring.next;
    } else {
        // An arithmetic shift: a negative sum rounds toward minus infinity.
        average = ring.sum >> 3;
    }
    monitorState().cpuLoadAverage.store(average, std::memory_order_relaxed);
}

}  // namespace nelvo
