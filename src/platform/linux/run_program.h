#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nelvo {

// Runs a program found on PATH with its arguments (posix_spawnp, never a
// shell) and waits for it at most `timeout`; a program still running then is
// killed. Its standard output (at most 64 KiB) comes back when it exits with
// status 0; nullopt when it cannot start, fails or takes too long.
std::optional<std::string> runProgram(const std::vector<std::string>& argv,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(3));

// Whether a program of that name is on PATH.
bool programOnPath(const std::string& name);

}  // namespace nelvo
