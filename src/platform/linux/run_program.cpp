/*
 * Runs a child with its standard output on a pipe, gathers that output until end of file or the
 * deadline, then reaps the child and judges it by its exit status. SpawnSetup supplies the signal,
 * process group and standard input settings, and the output redirections are added to it here. The
 * PATH lookup is separate and starts nothing: it tests one folder after another.
 */
#include "platform/linux/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/linux/spawn_setup.h"

extern char** environ;

namespace nelvo {

namespace {

constexpr size_t kOutputLimit = 64 * 1024;

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        // A signal that interrupts the wait is no result, so it waits again. Real failures give
        // -1.
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

std::optional<std::string> runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    if (argv.empty()) return std::nullopt;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    // posix_spawnp takes pointers to mutable characters, so they point into this copy, which must
    // stay unchanged until the start.
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);

    SpawnSetup setup;
    // The duplicate on standard output survives exec, while O_CLOEXEC closes both original pipe
    // ends in the child.
    posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // The parent's write end is closed right after this, whatever the result: read() reports end
    // of file only once no write end is open.
    const int started = ::posix_spawnp(&child, args[0], &setup.actions, &setup.attributes, args.data(), environ);
    ::close(pipeFds[1]);
    if (started != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        // Recomputed each round, so interruptions and small reads cannot extend the deadline. Less
        // than a whole millisecond left truncates to 0 and counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Past the limit the pipe is still drained, or the child would block on a full pipe. The
        // last append may overshoot: 65535 bytes held plus 4096 read makes 69631, cut back after
        // the loop.
        if (output.size() < kOutputLimit) output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    if (timedOut) ::kill(child, SIGKILL);
    const int status = waitFor(child);
    if (timedOut || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    if (output.size() > kOutputLimit) output.resize(kOutputLimit);
    return output;
}

bool programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // Empty entries, as between the colons of "/usr/bin::/bin", are skipped.
        if (!folder.empty()) {
            const std::string candidate = std::string(folder) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return true;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace nelvo
