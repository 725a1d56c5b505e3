/*
 * Checks that the file exists, starts the opener on it and leaves the child to a detached thread,
 * so open() returns without waiting.
 */
#include "platform/linux/xdg_open_shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/linux/spawn_setup.h"

extern char** environ;

namespace nelvo {

namespace {

void reapLater(pid_t child) {
    std::thread([child] {
        // A signal can interrupt the wait; without the retry the child would stay unreaped.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

XdgOpenShell::XdgOpenShell(std::string opener) : opener_(std::move(opener)) {}

bool XdgOpenShell::open(const std::filesystem::path& file) {
    if (file.empty()) return false;
    std::error_code error;
    // Absolute, so the argument is a path (never an option) from any directory.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error || !std::filesystem::exists(absolute, error)) return false;
    std::string program = opener_;
    std::string argument = absolute.lexically_normal().string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    SpawnSetup setup;
    pid_t child = 0;
    // posix_spawnp returns the error number itself, so anything but 0 is a failure.
    if (::posix_spawnp(&child, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0) {
        return false;
    }
    reapLater(child);
    // True means the opener was started, not that it could show the file.
    return true;
}

}  // namespace nelvo
