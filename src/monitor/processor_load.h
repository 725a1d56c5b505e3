#pragma once
// The processor load from the system's processor times.
#include <cstdint>

namespace nelvo {

// Finds the processor-time query the load sampler uses.
void lookUpProcessorTimeQuery();
// Clears the processor-load history.
void resetLoadHistory();
// Takes one processor-load sample.
void sampleProcessorLoad();

}  // namespace nelvo
