#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime_dir.h"
#include "control/control_server.h"
#include "support/temp_folder.h"

extern char** environ;

namespace nelvo {
namespace {

namespace fs = std::filesystem;

struct SimRun {
    int status = -1;
    std::string out, err;
};

// Runs the built nelvo-sim from another folder, feeding `input` on its
// standard input, and collects what it prints.
SimRun runNelvoSim(const std::vector<std::string>& args, const std::string& input = {}) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, "/");

    std::string program = NELVO_PROGRAM_DIR "/nelvo-sim";
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    SimRun run;
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }
    // The input is small; the pipe holds it all.
    [[maybe_unused]] ssize_t w = ::write(in[1], input.data(), input.size());
    ::close(in[1]);

    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && ::poll(fds, 2, 20000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class NelvoSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        server_.addCommand("echo", [](const CommandArgs& args) { return CommandResult::ok(args); });
        server_.addCommand("fail", [](const CommandArgs&) { return CommandResult::fail("as asked"); });
    }
    void TearDown() override {
        server_.stop();
        if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    void start() { ASSERT_TRUE(server_.start(runtimeDir() / "nelvo-sim.sock")); }

    test::TempFolder temp_{"sim"};
    const fs::path& dir_ = temp_.path();
    std::optional<std::string> saved_;
    ControlServer server_;
};

// The arguments are one command; its answer goes to standard output and exits
// zero, an error goes to standard error and exits one.
TEST_F(NelvoSimTest, ArgumentsAreOneCommandWhoseAnswerGivesTheExitCode) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"echo", "a", "b"}, 0, "a\nb\n", ""},
        {{"xyz"}, 1, "", "error: unknown command 'xyz'\n"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        SimRun r = runNelvoSim(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(NelvoSimTest, StandardInputLinesAreCommandsInTurn) {
    start();
    SimRun r = runNelvoSim({}, "echo 1\n\n# a comment\n  \nfail\r\necho 2\n");
    EXPECT_EQ(r.status, 1);  // one command failed, the others still ran
    EXPECT_EQ(r.out, "1\n2\n");
    EXPECT_EQ(r.err, "error: as asked\n");

    r = runNelvoSim({}, "echo 1\necho 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1\n2\n");
}

TEST_F(NelvoSimTest, ExitsTwoNamingTheSocketWhenNelvoIsNotRunning) {
    SimRun r = runNelvoSim({"echo", "x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find((dir_ / "nelvo-sim.sock").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is Nelvo running?"), std::string::npos) << r.err;
}

TEST_F(NelvoSimTest, AnArgumentCannotSmuggleASecondCommand) {
    start();
    SimRun r = runNelvoSim({"echo", "a\nfail"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace nelvo
