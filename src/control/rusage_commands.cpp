/*
 * Reports the process's context switches and processor time as a single reply line, read afresh
 * from the kernel on each call.
 */
#include "control/rusage_commands.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "control/command_registry.h"

namespace nelvo {

namespace {

// The microseconds are padded to six digits, because they are a decimal fraction: 1 s and 2500 us
// gives "1.002500", where an unpadded "1.2500" would read as a quarter second. Two 64-bit numbers,
// the point and the end mark need at most 42 bytes.
std::string seconds(const timeval& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%06ld", static_cast<long>(t.tv_sec), static_cast<long>(t.tv_usec));
    return text;
}

}  // namespace

void addRusageCommands(CommandRegistry& commands) {
    // One line: "voluntary=N involuntary=N user=S.ssssss system=S.ssssss".
    // This command's own reply costs the control thread a switch or two.
    commands.add("rusage", [](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("rusage: expected no arguments");
        struct rusage usage {};
        // errno is read straight after the failed call, before another call can change it.
        if (::getrusage(RUSAGE_SELF, &usage) != 0) return CommandResult::fail("rusage: " + errnoText(errno));
        return CommandResult::ok({"voluntary=" + std::to_string(usage.ru_nvcsw) +
                                  " involuntary=" + std::to_string(usage.ru_nivcsw) + " user=" +
                                  seconds(usage.ru_utime) + " system=" + seconds(usage.ru_stime)});
    });
}

}  // namespace nelvo
