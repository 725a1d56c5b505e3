/*
 * Runs upowerd against mock devices on a private system bus, using four kinds of child process:
 * the bus, a testbed script, upowerd, and short-lived client tools. The constructor starts the
 * bus, puts its address in this process's environment, and then starts the testbed, so that later
 * children inherit the address. Device calls become text lines sent to the testbed through one
 * pipe and answered through another. Devices go in first, then startDaemon() launches upowerd and
 * asks the bus until its name has an owner. failure_ is shared by these steps, and once it is set
 * startDaemon() refuses to run.
 */
#include "support/upower_daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace nelvo::test {

namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kGdbus = "/usr/bin/gdbus";
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kWrapper = "/usr/bin/umockdev-wrapper";
constexpr const char* kUpowerd = "/usr/libexec/upowerd";
constexpr const char* kUpower = "/usr/bin/upower";
constexpr const char* kTypelib = "/usr/lib/x86_64-linux-gnu/girepository-1.0/UMockdev-1.0.typelib";
constexpr const char* kTestbedScript = NELVO_SOURCE_DIR "/tests/support/umockdev_testbed.py";

// One line from `fd` within `timeout`, without its end; false at the end or on time.
bool readLine(int fd, std::string& line, std::chrono::milliseconds timeout) {
    line.clear();
    // One deadline covers the whole line, so a writer that sends a byte now and then cannot
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        char c;
        // Reading byte by byte leaves whatever follows the newline in the pipe for the next call.
        // When this returns false, line holds the part read so far, which callers put in their
        // failure text.
        if (read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
}

void pause10ms() {
    struct timespec pause = {0, 10'000'000};
    nanosleep(&pause, nullptr);
}

}  // namespace

// Checks in a fixed order and names the first thing lacking, so a machine without several packages
// reports them one run at a time.
std::string UPowerDaemon::missing() {
    if (access(kDaemon, X_OK) != 0) return "dbus-daemon is not installed (package dbus-daemon)";
    if (access(kGdbus, X_OK) != 0) return "gdbus is not installed (package libglib2.0-bin)";
    if (access(kUpowerd, X_OK) != 0) return "upowerd is not installed (package upower)";
    if (access(kWrapper, X_OK) != 0) return "umockdev is not installed (package umockdev)";
    if (access(kTypelib, R_OK) != 0) return "umockdev's introspection data is not installed (package gir1.2-umockdev-1.0)";
    if (access(kPython, X_OK) != 0 || !std::filesystem::exists("/usr/lib/python3/dist-packages/gi/__init__.py"))
        return "python3-gi is not installed for /usr/bin/python3 (package python3-gi)";
    return {};
}

UPowerDaemon::UPowerDaemon() {
    // The value is copied because the later setenv may invalidate the pointer getenv gave.
    // hadAddress_ tells a variable that was unset from one set to an empty value, so the
    // destructor can restore either state.
    if (const char* old = getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        hadAddress_ = true;
        savedAddress_ = old;
    }
    // A system bus that lets everyone do everything: the test is its only user.
    const std::string socket = (folder_ / "bus").string();
    folder_.write("bus.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" + socket + "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                  "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n    <allow send_destination=\"*\"/>\n"
                  "    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n");
    int out[2];
    // O_CLOEXEC keeps these descriptors out of children; the dup2 in spawn() makes a copy without
    // the flag for the one child that needs it. The testbed pipes rely on this too: if upowerd
    // inherited the writing end of the testbed's input, closing it here would not end that input.
    if (pipe2(out, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    bus_ = spawn({kDaemon, "--config-file=" + (folder_ / "bus.conf").string(), "--nofork", "--print-address"}, {}, -1,
                 out[1]);
    // With this copy closed, a bus that exits early gives end of file at once instead of a
    // ten-second wait.
    close(out[1]);
    std::string line;
    const bool listening = bus_ > 0 && readLine(out[0], line, std::chrono::seconds(10));
    close(out[0]);
    if (!listening) {
        failure_ = "dbus-daemon did not start";
        return;
    }
    address_ = line;
    // Has to come before the next spawn(), which copies environ as it stands at that moment.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);

    int in[2], back[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(back, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    testbed_ = spawn({kWrapper, kPython, kTestbedScript}, {}, in[0], back[1]);
    close(in[0]);
    close(back[1]);
    toTestbed_ = in[1];
    fromTestbed_ = back[0];
    // The testbed's first line must be an absolute path, the root of its device tree; other text
    // counts as a failed start and is quoted in the message.
    if (testbed_ <= 0 || !readLine(fromTestbed_, line, std::chrono::seconds(30)) || line.empty() || line[0] != '/') {
        failure_ = "the umockdev testbed did not start: " + line;
        return;
    }
    root_ = line;
}

UPowerDaemon::~UPowerDaemon() {
    // upowerd goes first, while the testbed and the bus it uses are still there; the bus goes
    // last.
    stop(daemon_);
    if (toTestbed_ >= 0) close(toTestbed_);  // the testbed ends with its input
    if (testbed_ > 0) {
        for (int waited = 0; waited < 300 && waitpid(testbed_, nullptr, WNOHANG) != testbed_; ++waited) pause10ms();
        stop(testbed_);
    }
    if (fromTestbed_ >= 0) close(fromTestbed_);
    stop(bus_);
    if (hadAddress_) setenv("DBUS_SYSTEM_BUS_ADDRESS", savedAddress_.c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// An inFd of -1 means /dev/null, and an outFd of -1 sends standard output to errors.txt. Gives -1
// when the start fails. posix_spawn does not search PATH, so argv[0] must be the program's path.
pid_t UPowerDaemon::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                          int inFd, int outFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inFd >= 0) posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string errors = (folder_ / "errors.txt").string();
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Several children share this file, and O_APPEND makes their writes follow one another instead
    // of overwriting.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Takes the pid by reference and leaves it at -1, so a second call does nothing. The wait is 300
// pauses of 10 ms, about three seconds, before SIGKILL.
void UPowerDaemon::stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 300; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        pause10ms();
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Each line sent is answered by one line, and the reply is read before returning so that replies
// stay matched to their commands. Anything but "ok" sets failure_, which also makes ready() false.
bool UPowerDaemon::command(const std::string& line) {
    if (toTestbed_ < 0) return false;
    const std::string text = line + "\n";
    std::string reply;
    if (write(toTestbed_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        !readLine(fromTestbed_, reply, std::chrono::seconds(10)) || reply != "ok") {
        failure_ = "testbed: " + line + ": " + reply;
        return false;
    }
    return true;
}

bool UPowerDaemon::addDevice(const std::string& subsystem, const std::string& name,
                             const std::vector<std::string>& attributes, const std::vector<std::string>& properties) {
    // For example, subsystem power_supply, name BAT0, attribute type=Battery and property A=1 give
    // "add power_supply BAT0 type=Battery -- A=1". The "--" is left out when there are no
    // properties.
    std::string line = "add " + subsystem + " " + name;
    for (const auto& a : attributes) line += " " + a;
    if (!properties.empty()) line += " --";
    for (const auto& p : properties) line += " " + p;
    return command(line);
}

bool UPowerDaemon::setAttribute(const std::string& name, const std::string& attribute, const std::string& value) {
    return command("attr " + name + " " + attribute + " " + value);
}

bool UPowerDaemon::uevent(const std::string& name, const std::string& action) {
    return command("uevent " + name + " " + action);
}

bool UPowerDaemon::startDaemon() {
    if (!ready()) return false;
    folder_.write("upower.conf", "");
    folder_.folder("history");
    // The preload and the testbed folder go into upowerd's environment alone, so this process and
    // the client tools keep the real /sys.
    daemon_ = spawn({kUpowerd, "-v", "-r"},
                    {"UMOCKDEV_DIR=" + root_.string(), "LD_PRELOAD=libumockdev-preload.so.0",
                     "UPOWER_CONF_FILE_NAME=" + (folder_ / "upower.conf").string(),
                     "UPOWER_HISTORY_DIR=" + (folder_ / "history").string(), "SYSTEMD_DEVICE_VERIFY_SYSFS=0"},
                    -1, -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string output;
    while (std::chrono::steady_clock::now() < deadline) {
        if (daemon_ > 0 && waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
            // Already reaped by waitpid, so the destructor must not signal this number.
            daemon_ = -1;
            break;
        }
        // gdbus prints the answer as "(true,)" or "(false,)", hence the search for the word. A
        // call that fails is simply tried again until the deadline.
        if (run({kGdbus, "call", "--system", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                 "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.UPower"},
                &output) &&
            output.find("true") != std::string::npos)
            return true;
        pause10ms();
    }
    std::ifstream errors(folder_ / "errors.txt");
    std::stringstream all;
    all << errors.rdbuf();
    failure_ = "upowerd did not start: " + all.str();
    return false;
}

// Runs a program to its end and is true only for exit status 0. The output is handed over even on
// failure.
bool UPowerDaemon::run(const std::vector<std::string>& argv, std::string* output) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    const pid_t pid = spawn(argv, {}, -1, out[1]);
    // While this process held a writing end, the read loop below would never see end of file.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // The pipe is drained before waitpid, because a child with more output than the pipe holds
    // would block on writing and never exit.
    for (ssize_t n; pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    if (output) *output = text;
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string UPowerDaemon::dump() {
    std::string output;
    run({kUpower, "--dump"}, &output);
    return output;
}

// The text is gdbus's own form, such as "(<true>,)". When the call fails its message goes to
// errors.txt and not into the result.
std::string UPowerDaemon::property(const std::string& path, const std::string& interface, const std::string& name) {
    std::string output;
    run({kGdbus, "call", "--system", "--dest", "org.freedesktop.UPower", "--object-path", path, "--method",
         "org.freedesktop.DBus.Properties.Get", interface, name},
        &output);
    return output;
}

}  // namespace nelvo::test
