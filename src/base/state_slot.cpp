/*
 * Reports the owner on standard error and aborts, so a slot's get() never yields a null reference.
 */
#include "base/state_slot.h"

#include <cstdio>
#include <cstdlib>

namespace nelvo {

void stateUsedWithoutProgram(const char* owner) {
    std::fprintf(stderr, "nelvo: %s is used with no program object\n", owner);
    std::abort();
}

}  // namespace nelvo
