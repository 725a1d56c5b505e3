// MediaList.txt, the list of player programs, read from the program folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string>

#include "monitor/dvd_detection.h"

namespace {
bool prepared = false;

// A folder of its own as the current directory, where "tamber.log" is a
// folder and the user's state folder lies below a plain file: the list's log
// lines are dropped instead of filling a file. Without the second, every
// line went to the user's own log, and the writing, not the list, set the
// pace.
void prepare() {
    char folder[] = "/tmp/nelvo-fuzz-media-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0 || ::mkdir("tamber.log", 0700) != 0) std::abort();
    const std::string noFolder = std::string(folder) + "/not-a-folder";
    if (!std::ofstream(noFolder) || ::setenv("XDG_STATE_HOME", noFolder.c_str(), 1) != 0) std::abort();
    prepared = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!prepared) prepare();
    std::ofstream("MediaList.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nelvo::loadPlayerList();
    const auto names = nelvo::playerListNames();
    if (names.size() > nelvo::kPlayerListCapacity) __builtin_trap();
    return 0;
}
