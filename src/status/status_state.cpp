#include "status/status_state.h"

#include <cstdio>
#include <cstdlib>

namespace nelvo {

namespace {
StatusState* attached = nullptr;
}  // namespace

StatusState& statusState() {
    if (attached == nullptr) {
        std::fputs("nelvo: the status display's state is used with no program object\n", stderr);
        std::abort();
    }
    return *attached;
}

void attachStatusState(StatusState* state) { attached = state; }

}  // namespace nelvo
