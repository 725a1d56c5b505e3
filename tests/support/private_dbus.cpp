/*
 * Starts a private dbus-daemon, points both bus address variables of this process at it, and runs
 * helper processes against it. Every child goes through spawn, which returns -1 on failure;
 * long-lived ones are kept by process id and ended by stop in the destructor, while run waits for
 * short gdbus commands and collects their output. The bus must be up before a mock starts, because
 * the mock finds it through the variables the constructor sets, and a mock counts as ready once
 * its name has an owner.
 */
#include "support/private_dbus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace nelvo::test {

namespace {
constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kGdbus = "/usr/bin/gdbus";
constexpr const char* kPython = "/usr/bin/python3";  // the system one: a pyenv python lacks dbusmock
const char* const kAddressVariables[] = {"DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
}
}  // namespace

std::string PrivateDbus::missing() {
    if (access(kDaemon, X_OK) != 0) return "dbus-daemon is not installed (package dbus-daemon)";
    if (access(kGdbus, X_OK) != 0) return "gdbus is not installed (package libglib2.0-bin)";
    if (access(kPython, X_OK) != 0 ||
        !std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock/__init__.py"))
        return "python-dbusmock is not installed for /usr/bin/python3 (package python3-dbusmock)";
    return {};
}

PrivateDbus::PrivateDbus() {
    for (const char* name : kAddressVariables) {
        const char* value = getenv(name);
        // A lone NUL byte marks an unset variable. An environment value cannot contain one, so
        // this stays distinct from a variable set to an empty string, which is restored as empty.
        savedEnvironment_.emplace_back(name, value ? value : std::string(1, '\0'));
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    std::string socket = "unix:path=" + (folder_ / "bus").string();
    daemon_ = spawn({kDaemon, "--session", "--nofork", "--print-address", "--address=" + socket}, out[1]);
    // With the parent's copy of the write end closed, a daemon that exits early gives end of file
    // below instead of a wait for the time limit.
    close(out[1]);
    // The daemon prints its address once it listens.
    pollfd ready{out[0], POLLIN, 0};
    std::string line;
    // The address may arrive in pieces, so reading goes on until a newline; the 10 seconds apply
    // to each wait, not to the whole loop. A failed spawn skips the loop and ends in the failure
    // below.
    while (daemon_ > 0 && line.find('\n') == std::string::npos && poll(&ready, 1, 10'000) > 0) {
        char buffer[512];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (line.find('\n') == std::string::npos) {
        failure_ = "dbus-daemon did not start";
        return;
    }
    address_ = line.substr(0, line.find('\n'));
    for (const char* name : kAddressVariables) setenv(name, address_.c_str(), 1);
}

PrivateDbus::~PrivateDbus() {
    for (pid_t pid : mocks_) stop(pid);
    // The test matters: kill with -1 would signal every process this user may signal. mocks_ needs
    // no such test, as ids enter it only after a check for a positive value.
    if (daemon_ > 0) stop(daemon_);
    for (const auto& [name, value] : savedEnvironment_) {
        if (value == std::string(1, '\0')) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
}

pid_t PrivateDbus::spawn(const std::vector<std::string>& argv, int outFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    std::string errors = (folder_ / "errors.txt").string();
    // Children append to one shared file, so their messages do not overwrite each other. When run
    // quotes it after a failure, the text can include messages of earlier commands and of the
    // mocks.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // There is no PATH search here, so argv[0] must be a full path. Failure comes as the return
    // value, and pid is then reset because its content is unspecified.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void PrivateDbus::stop(pid_t pid) {
    kill(pid, SIGTERM);
    // Up to 300 checks 10 ms apart give the process about 3 seconds to end on SIGTERM; waitpid
    // also reaps it, so no zombie is left.
    for (int waited = 0; waited < 300; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        struct timespec pause = {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool PrivateDbus::run(const std::vector<std::string>& argv, std::string* output) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    pid_t pid = spawn(argv, out[1]);
    close(out[1]);
    // Reading to end of file comes before waitpid: a child with more output than the pipe holds
    // would otherwise block on its write while the parent waits for it to exit.
    std::string text = pid > 0 ? readAll(out[0]) : std::string();
    close(out[0]);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    if (output) *output = text;
    bool ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        std::ifstream errors(folder_ / "errors.txt");
        std::stringstream all;
        all << errors.rdbuf();
        failure_ = argv[0] + " failed: " + all.str();
    }
    return ok;
}

bool PrivateDbus::startMock(const std::string& logName, const std::string& busName,
                            const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {kPython, "-m", "dbusmock", "--system", "-l", (folder_ / logName).string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int out = open((folder_ / (logName + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = spawn(argv, out);
    if (out >= 0) close(out);
    if (pid <= 0) {
        failure_ = "cannot start python3 -m dbusmock";
        return false;
    }
    // Recorded before the wait, so the destructor stops the process even when the name never
    // appears.
    mocks_.push_back(pid);
    if (eventually([&] { return hasOwner(busName); })) return true;
    failure_ = busName + " did not appear on the private bus";
    return false;
}

bool PrivateDbus::startSilentOwner(const std::string& busName) {
    // Takes the name and then sleeps: no main loop ever reads a call.
    const std::string script =
        "import dbus, sys, time\n"
        "bus = dbus.bus.BusConnection(sys.argv[1])\n"
        "bus.request_name(sys.argv[2])\n"
        "time.sleep(3600)\n";
    pid_t pid = spawn({kPython, "-c", script, address_, busName}, -1);
    if (pid <= 0) {
        failure_ = "cannot start python3";
        return false;
    }
    mocks_.push_back(pid);
    if (eventually([&] { return hasOwner(busName); })) return true;
    failure_ = busName + " did not appear on the private bus";
    return false;
}

std::string PrivateDbus::callLog(const std::string& logName) const {
    std::ifstream in(folder_ / logName);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool PrivateDbus::call(const std::string& service, const std::string& path, const std::string& method,
                       const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> argv = {kGdbus, "call", "--address", address_, "--dest", service,
                                     "--object-path", path, "--method", method};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, output);
}

bool PrivateDbus::emit(const std::string& path, const std::string& signal, const std::vector<std::string>& arguments,
                       const std::string& destination) {
    std::vector<std::string> argv = {kGdbus, "emit", "--address", address_, "--object-path", path, "--signal", signal};
    if (!destination.empty()) argv.insert(argv.end(), {"--dest", destination});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, nullptr);
}

bool PrivateDbus::hasOwner(const std::string& name) {
    std::string output;
    // gdbus prints the reply as text such as (true,), so a search for the word is enough. A failed
    // call counts as no owner, which lets the polling in startMock try again.
    return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", {name},
                &output) &&
           output.find("true") != std::string::npos;
}

}  // namespace nelvo::test
