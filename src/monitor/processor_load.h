#pragma once
// The processor load from the system's processor times, and its running
// average over the last eight samples.
#include <atomic>
#include <cstdint>

namespace nelvo {


// The current average load in percent (cpuLoadAverage); 0 at start. Written
// on the monitor thread, read on both.
int32_t averageProcessorLoad();

// Finds the processor-time query the load sampler uses (the platform's
// ProcessorTimes). Without it every sample is 0.
void lookUpProcessorTimeQuery();
// Clears the sampler (no previous sample) and the average (ring empty,
// cpuLoadAverage 0): the start-up's step before its first sample.
void clearLoadHistory();
// Takes one processor-load sample: the percentage of processor time not spent
// idle since the last successful sample, rounded, not clamped. 0 for the
// first successful sample and for any failed query (which leaves the previous
// sample in place, so the next one spans both intervals).
int32_t sampleProcessorLoad();
// Adds a sample to the ring of eight and recomputes cpuLoadAverage.
void addLoadSample(int32_t sample);

}  // namespace nelvo
