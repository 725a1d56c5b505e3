/*
 * Starts a real daemon on a test's private bus and holds its process until it is stopped. The
 * constructor checks the bus, builds the environment, spawns the program, then waits for its bus
 * name. A step that fails leaves its text in failure_, which running() reads, while pid_ tells
 * stop() whether there is a process to end. Output goes to a file that output() reads back for
 * those texts.
 */
#include "support/system_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace nelvo::test {

std::string SystemDaemon::missing(const std::filesystem::path& binary, const std::string& package) {
    if (access(binary.c_str(), X_OK) != 0) return binary.string() + " is not installed (package " + package + ")";
    return PrivateDbus::missing();
}

SystemDaemon::SystemDaemon(PrivateDbus& bus, const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const std::string& busName,
                           const std::filesystem::path& outputFile)
    : outputFile_(outputFile) {
    if (!bus.running()) {
        failure_ = "the private bus is not running: " + bus.failure();
        return;
    }
    // This process's environment (the bus addresses among it), the extra
    // entries replacing any of the same name.
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        // An entry without '=' counts as all name. Names are compared with their '=', so an extra
        // PATH=/x replaces PATH=/bin but leaves PATHEXT=y alone.
        const std::string name(*e, equals ? static_cast<size_t>(equals - *e) : std::strlen(*e));
        bool replaced = false;
        for (const std::string& extra : environment) replaced = replaced || extra.rfind(name + "=", 0) == 0;
        if (!replaced) entries.emplace_back(*e);
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    // envp points into the strings of entries, so entries must not change between here and the
    // spawn.
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the open of descriptor 1, so that errors land in the same file as the output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) {
        failure_ = "cannot start " + argv[0];
        return;
    }
    bool ended = false;
    const bool appeared = eventually([&] {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) ended = true;
        return ended || bus.hasOwner(busName);
    });
    if (ended) {
        // waitpid has already reaped the process, so its number may be reused; clearing it keeps
        // stop() from signalling a stranger.
        pid_ = -1;
        failure_ = argv[0] + " ended before " + busName + " appeared: " + output();
    } else if (!appeared) {
        // pid_ stays set, since the process may still run and the destructor has to end it.
        failure_ = busName + " did not appear on the private bus: " + output();
    }
}

SystemDaemon::~SystemDaemon() { stop(); }

std::string SystemDaemon::output() const {
    std::ifstream in(outputFile_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool SystemDaemon::stop() {
    if (pid_ <= 0) return false;
    const pid_t pid = pid_;
    pid_ = -1;
    kill(pid, SIGTERM);
    int status = 0;
    // 500 pauses of 10 ms give the daemon about five seconds.
    for (int waited = 0; waited < 500; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) || WIFSIGNALED(status);
        struct timespec pause = {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

}  // namespace nelvo::test
