/*
 * Copies the built program into a temporary folder and runs it and its command-line tool there as
 * child processes. spawn starts each child with the variables from environment() and records its
 * id, so the destructor can kill what is left. start launches the program, waitReady probes it
 * with sim until a command succeeds, and running and waitExit follow its end. Those two share the
 * child's exit status, which the system hands out once, so the first call that sees the end takes
 * it.
 */
#include "support/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace nelvo::test {

namespace fs = std::filesystem;

ProgramRunner::ProgramRunner(const std::string& machineIni) {
    programDir_ = root_ / "program";
    runtimeDir_ = root_ / "run";
    configDir_ = root_ / "config";
    stateDir_ = root_ / "state";
    fs::copy(NELVO_PROGRAM_DIR, programDir_, fs::copy_options::recursive);
    // The copied folder may carry a log from an earlier run; with it gone, log() returns only
    // lines written in this copy.
    fs::remove(programDir_ / "tamber.log");
    fs::create_directories(runtimeDir_);
    fs::permissions(runtimeDir_, fs::perms::owner_all);
    fs::create_directories(configDir_);
    fs::create_directories(stateDir_);
    if (!machineIni.empty()) root_.write("program/machine.ini", machineIni);
}

ProgramRunner::~ProgramRunner() {
    for (pid_t pid : started_) {
        // Signal 0 only asks whether the id still exists. A child that ended but was not waited
        // for also passes, and waitpid then reaps it; one already reaped is skipped.
        if (::kill(pid, 0) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

std::vector<std::string> ProgramRunner::environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        for (const char* name : {"XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "QT_QPA_PLATFORM="}) {
            // The names end in "=" and must match at position 0, so a longer name with the same
            // start is kept. Dropping inherited entries avoids two values for one name in the
            // child.
            if (entry.rfind(name, 0) == 0) entry.clear();
        }
        if (!entry.empty()) env.push_back(entry);
    }
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_.string());
    env.push_back("XDG_CONFIG_HOME=" + configDir_.string());
    env.push_back("XDG_STATE_HOME=" + stateDir_.string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

pid_t ProgramRunner::spawn(const std::vector<std::string>& argv, int stdinFd, int outFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    // The child must see the signals unblocked whatever the test runner blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without this flag posix_spawn ignores the mask set above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // envp holds pointers into env, so env must stay alive and unchanged until posix_spawn
    // returns.
    std::vector<std::string> env = environment();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pid > 0) started_.push_back(pid);
    return pid;
}

pid_t ProgramRunner::start(const std::string& outputName) {
    int out = ::open((root_ / outputName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t pid = spawn({(programDir_ / "Nelvo").string()}, -1, out);
    ::close(out);
    // pid() keeps naming the first program that started; a further start does not change it.
    if (pid_ < 0) pid_ = pid;
    return pid;
}

bool ProgramRunner::waitReady(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The window's thread answers only once start-up has finished.
        if (sim({"ui", "state"}).exitCode == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool ProgramRunner::running(pid_t pid) {
    int status = 0;
    // Zero means the child has not ended. When it has, this call reaps it, and a later waitExit
    // for the same id returns -1.
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

int ProgramRunner::waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // An end by SIGKILL (9), for example, gives 137.
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        // A negative result means there is no such child to wait for, for instance one already
        // reaped. The time check follows waitpid, so even a zero timeout looks once.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

CommandResult ProgramRunner::sim(const std::vector<std::string>& args, const std::string& input) {
    int outPipe[2];
    int inPipe[2];
    // Close-on-exec keeps the child from inheriting the write end of its own input pipe, which
    // would stop it from ever seeing end of file.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(inPipe, O_CLOEXEC) != 0) return {};
    std::vector<std::string> argv{(programDir_ / "nelvo-sim").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawn(argv, inPipe[0], outPipe[1]);
    ::close(outPipe[1]);
    ::close(inPipe[0]);
    if (!input.empty()) {
        ssize_t ignored = ::write(inPipe[1], input.data(), input.size());
        (void)ignored;
    }
    ::close(inPipe[1]);
    CommandResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(outPipe[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
    ::close(outPipe[0]);
    result.exitCode = pid > 0 ? waitExit(pid) : -1;
    return result;
}

std::string ProgramRunner::output(const std::string& outputName) const {
    std::ifstream in(root_ / outputName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProgramRunner::log() const {
    std::ifstream in(programDir_ / "tamber.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    // Moving on by one character counts overlapping matches: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace nelvo::test
