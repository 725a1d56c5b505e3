#pragma once
// Runs the built program in a private copy of its folder, with its own runtime
// and settings folders, and drives it with nelvo-sim, as a user would.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace nelvo::test {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

class ProgramRunner {
public:
    // Copies the program folder; `machineIni` replaces machine.ini when not empty.
    explicit ProgramRunner(const std::string& machineIni = {});
    ~ProgramRunner();  // kills a program still running; the folders go with root_
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Starts Nelvo with its output going to the file `outputName` in the
    // test's folder; returns its process id.
    pid_t start(const std::string& outputName = "nelvo.out");
    std::string output(const std::string& outputName = "nelvo.out") const;
    // Waits until start-up has finished and the program answers; false after the timeout.
    bool waitReady(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for `pid` to end; its exit code, or -1 on timeout (the process then still runs),
    // or 128 + signal when a signal ended it.
    int waitExit(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool running(pid_t pid);

    // Runs nelvo-sim with the arguments (or, with `input`, feeds it lines).
    CommandResult sim(const std::vector<std::string>& args, const std::string& input = {});

    std::string log() const;  // tamber.log
    const std::filesystem::path& programDir() const { return programDir_; }
    const std::filesystem::path& runtimeDir() const { return runtimeDir_; }
    const std::filesystem::path& configDir() const { return configDir_; }
    // $XDG_STATE_HOME of the program: its nelvo/ holds host-devices.state.
    const std::filesystem::path& stateDir() const { return stateDir_; }
    pid_t pid() const { return pid_; }

private:
    std::vector<std::string> environment() const;
    pid_t spawn(const std::vector<std::string>& argv, int stdinFd, int outFd);

    TempFolder root_{"e2e"};
    std::filesystem::path programDir_;
    std::filesystem::path runtimeDir_;
    std::filesystem::path configDir_;
    std::filesystem::path stateDir_;
    pid_t pid_ = -1;
    std::vector<pid_t> started_;
};

// Occurrences of `part` in `text`.
int countOf(const std::string& text, const std::string& part);

}  // namespace nelvo::test
