/*
 * Converts UTF-16 text to UTF-8, then writes and flushes it under a lock so that concurrent
 * messages don't interleave.
 */
#include "platform/linux/stderr_debug_output.h"

#include <cstdio>

#include "base/wide_text.h"

namespace nelvo {

void StderrDebugOutput::write(std::u16string_view text) {
    std::string narrow = toUtf8(text);
    std::lock_guard lock(mutex_);
    std::fwrite(narrow.data(), 1, narrow.size(), stderr);
    std::fflush(stderr);
}

}  // namespace nelvo
