#include "modes/modes_state.h"

#include <cstdio>
#include <cstdlib>

namespace nelvo {

namespace {
ModesState* attached = nullptr;
}  // namespace

ModesState& modesState() {
    if (attached == nullptr) {
        std::fputs("nelvo: the modes' state is used with no program object\n", stderr);
        std::abort();
    }
    return *attached;
}

void attachModesState(ModesState* state) { attached = state; }

}  // namespace nelvo
