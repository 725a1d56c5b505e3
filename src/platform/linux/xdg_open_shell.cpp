#include "platform/linux/xdg_open_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace nelvo {

namespace {

// Owns the spawn attributes for one start.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
        // The program blocks its session signals in every thread and the child
        // would inherit that mask: the viewer must stay stoppable.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // Its own process group: Ctrl+C for Nelvo in a terminal leaves the
        // user's document open.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void reapLater(pid_t child) {
    std::thread([child] {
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
    if (::posix_spawnp(&child, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0) {
        return false;
    }
    reapLater(child);
    return true;
}

}  // namespace nelvo
