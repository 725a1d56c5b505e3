#include "monitor/processor_load.h"

namespace nelvo {

void lookUpProcessorTimeQuery() {
    // Filled in with its feature: finds the processor-time query the load sampler uses.
}

void resetLoadHistory() {
    // Filled in with its feature: clears the processor-load history.
}

void sampleProcessorLoad() {
    // Filled in with its feature: takes one processor-load sample.
}

}  // namespace nelvo
