/*
 * Builds the one shared mode lock on first call, thread-safely.
 */
#include "modes/mode_change_lock.h"

namespace nelvo {

std::recursive_mutex& modeChangeMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace nelvo
