#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/runtime_dir.h"
#include "control/control_server.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// --- The registry, without a socket ---

CommandHandler answer(std::string text) {
    return [text](const CommandArgs& args) {
        Lines out{text};
        for (const auto& a : args) out.push_back(a);
        return CommandResult::ok(out);
    };
}

TEST(SimCommandRegistry, TheLongestMatchingNameWins) {
    CommandRegistry r;
    r.add("ec", answer("ec"));
    r.add("ec write", answer("write"));
    r.add("ec writes", answer("writes"));
    EXPECT_EQ(r.run("ec writes").lines, (Lines{"writes"}));
    EXPECT_EQ(r.run("  ec\twrite  5 1 ").lines, (Lines{"write", "5", "1"}));
    EXPECT_EQ(r.run("ec read 5").lines, (Lines{"ec", "read", "5"}));
    EXPECT_FALSE(r.run("ec writes").error);
}

TEST(SimCommandRegistry, UnknownAndIncompleteCommandsFailWithAReason) {
    CommandRegistry r;
    r.add("battery present", answer("p"));
    r.add("battery percent", answer("n"));
    r.add("ac", answer("ac"));
    EXPECT_EQ(r.run("xyz").error, "unknown command 'xyz'");
    EXPECT_EQ(r.run("xyz 1\x1b[2J").error, "unknown command 'xyz 1?[2J'");  // no terminal escapes echoed
    EXPECT_EQ(r.run("battery").error, "battery: expected one of percent, present");
    EXPECT_EQ(r.run("battery full").error, "battery: expected one of percent, present");
    EXPECT_EQ(r.run("   ").error, "empty command");
    EXPECT_EQ(r.run("ACx").error, "unknown command 'ACx'");
}

TEST(SimCommandRegistry, AHandlerThatThrowsFailsOnlyItsCommand) {
    CommandRegistry r;
    r.add("boom", [](const CommandArgs&) -> CommandResult { throw std::runtime_error("it broke"); });
    EXPECT_EQ(r.run("boom now").error, "boom: it broke");
}

TEST(SimCommandRegistry, ANameCanBeAddedOnlyOnce) {
    CommandRegistry r;
    r.add("ec  read", answer("a"));
    EXPECT_THROW(r.add("ec read", answer("b")), std::logic_error);
    EXPECT_THROW(r.add("   ", answer("c")), std::logic_error);
}

TEST(SimCommandRegistry, RepliesEndWithOneStatusLineAndKeepTheProtocolIntact) {
    EXPECT_EQ(replyLines(CommandResult::ok()), (Lines{"ok"}));
    EXPECT_EQ(replyLines(CommandResult::ok({"a", "b\r\nc"})), (Lines{"a", "b", "c", "ok"}));
    EXPECT_EQ(replyLines(CommandResult::fail("bad\nthing")), (Lines{"error: bad thing"}));
    // Output that looks like a status line cannot end the reply early.
    EXPECT_EQ(replyLines(CommandResult::ok({"ok", "error: no", "okay"})),
              (Lines{" ok", " error: no", "okay", "ok"}));
    // A lone CR ends a line too, so "ok\r" cannot read as the status line to
    // a client that takes CR for a line end.
    EXPECT_EQ(replyLines(CommandResult::ok({"ok\rerror: x", "a\r\rb"})),
              (Lines{" ok", " error: x", "a", "", "b", "ok"}));
}

// --- The server over a real socket ---

struct Reply {
    Lines output;
    std::string status;  // "ok" or "error: ..."; empty when the connection ended
};

class Client {
public:
    explicit Client(const fs::path& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        timeval timeout {10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    void finishSending() { ::shutdown(fd_, SHUT_WR); }
    // Sends what fits without waiting: a client that floods and never reads.
    void sendWithoutWaiting(const std::string& data) {
        [[maybe_unused]] ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Whether the server closes the connection within 20 s, seen without
    // reading a byte of what it sent.
    bool hungUpWithoutReading() {
        pollfd p{fd_, POLLRDHUP, 0};
        return ::poll(&p, 1, 20000) == 1 && (p.revents & (POLLHUP | POLLRDHUP)) != 0;
    }
    // Reads and drops everything until the server closes the connection; false
    // when it is still open after the receive timeout.
    bool closedByServer() {
        buffer_.clear();
        char chunk[65536];
        while (true) {
            ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }

    void send(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    std::optional<std::string> line() {
        while (true) {
            size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string l = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return l;
            }
            char chunk[1024];
            ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    Reply reply() {
        Reply r;
        while (auto l = line()) {
            if (*l == "ok" || l->starts_with("error:")) {
                r.status = *l;
                break;
            }
            r.output.push_back(*l);
        }
        return r;
    }
    Reply command(const std::string& text) {
        send(text + "\n");
        return reply();
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

// A reply of 100 KB, to fill a client's socket buffer quickly.
const std::string kBigReplyLine(100, 'b');

class ControlServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        path_ = runtimeDir() / "nelvo-sim.sock";
        addCommands(server_);
    }
    static void addCommands(ControlServer& server) {
        server.addCommand("big", [](const CommandArgs&) {
            return CommandResult::ok(Lines(1000, kBigReplyLine));
        });
        server.addCommand("echo", [](const CommandArgs& args) { return CommandResult::ok(args); });
        server.addCommand("length", [](const CommandArgs& args) {
            return CommandResult::ok({std::to_string(args.empty() ? 0 : args[0].size())});
        });
        server.addCommand("ec read", [](const CommandArgs& args) {
            if (args.size() != 1 || args[0] != "1") return CommandResult::fail("ec read: REG must be 0..65535");
            return CommandResult::ok({"42"});
        });
        server.addCommand("ec reads", [](const CommandArgs&) { return CommandResult::ok({"many"}); });
    }
    void TearDown() override {
        server_.stop();
        if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }

    test::TempFolder temp_{"ctl"};
    const fs::path& dir_ = temp_.path();
    fs::path path_;
    std::optional<std::string> saved_;
    ControlServer server_;
};

TEST_F(ControlServerTest, AnswersEachLineWithOutputAndAStatus) {
    ASSERT_TRUE(server_.start(path_));
    Client c(path_);
    ASSERT_TRUE(c.connected());

    Reply r = c.command("echo a b");
    EXPECT_EQ(r.output, (Lines{"a", "b"}));
    EXPECT_EQ(r.status, "ok");
    r = c.command("ec read 1");
    EXPECT_EQ(r.output, (Lines{"42"}));
    EXPECT_EQ(r.status, "ok");
    r = c.command("ec reads");
    EXPECT_EQ(r.output, (Lines{"many"}));
    r = c.command("ec read 70000");
    EXPECT_TRUE(r.output.empty());
    EXPECT_EQ(r.status, "error: ec read: REG must be 0..65535");
    r = c.command("xyz");
    EXPECT_EQ(r.status, "error: unknown command 'xyz'");
    EXPECT_EQ(c.command("echo\r").status, "ok");  // a CRLF line end is accepted

    // Commands sent together are answered in order.
    c.send("echo 1\necho 2\n");
    EXPECT_EQ(c.reply().output, (Lines{"1"}));
    EXPECT_EQ(c.reply().output, (Lines{"2"}));

    r = c.command("help");
    EXPECT_EQ(r.status, "ok");
    EXPECT_NE(std::find(r.output.begin(), r.output.end(), "ec reads"), r.output.end());
}

TEST_F(ControlServerTest, SocketIsPrivateToThisUser) {
    mode_t old = ::umask(0);  // even a careless umask must not widen it
    bool started = server_.start(path_);
    ::umask(old);
    ASSERT_TRUE(started);
    struct stat st {};
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(ControlServerTest, RefusesLinesOverTheLimitAndCarriesOn) {
    ASSERT_TRUE(server_.start(path_));
    Client c(path_);
    std::string exact(ControlServer::kMaxLineBytes - 7, 'x');  // "length " + this = the limit
    Reply r = c.command("length " + exact);
    EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(r.output, (Lines{std::to_string(exact.size())}));

    r = c.command("length " + std::string(ControlServer::kMaxLineBytes, 'y'));
    EXPECT_EQ(r.status, "error: line longer than 4096 bytes");
    r = c.command("echo " + std::string(1 << 20, 'z'));  // far over: dropped, never stored
    EXPECT_EQ(r.status, "error: line longer than 4096 bytes");
    EXPECT_TRUE(r.output.empty());

    r = c.command("echo still here");
    EXPECT_EQ(r.output, (Lines{"still", "here"}));
}

TEST_F(ControlServerTest, AnIdleClientDoesNotHoldUpOthers) {
    ASSERT_TRUE(server_.start(path_));
    Client idle(path_);
    idle.send("echo half a li");  // no line end yet
    Client other(path_);
    EXPECT_EQ(other.command("echo x").output, (Lines{"x"}));
    idle.send("ne\n");
    EXPECT_EQ(idle.reply().output, (Lines{"half", "a", "line"}));
}

// Clients that connect and never send do not lock everybody else out: once
// every place is taken, a newcomer takes the place of the longest-silent
// client, after that one has been silent a while.
TEST_F(ControlServerTest, SilentClientsMakeRoomForANewOne) {
    ASSERT_TRUE(server_.start(path_));
    std::vector<std::unique_ptr<Client>> silent;
    for (size_t i = 0; i < ControlServer::kMaxConnections; ++i) {
        silent.push_back(std::make_unique<Client>(path_));
        ASSERT_TRUE(silent.back()->connected());
    }
    // One of them is in use: it keeps its place.
    EXPECT_EQ(silent.back()->command("echo busy").output, (Lines{"busy"}));
    Client early(path_);
    EXPECT_EQ(early.reply().status, "error: too many connections") << "all of them only just arrived";

    std::this_thread::sleep_for(ControlServer::Limits{}.idleGrace + std::chrono::milliseconds(300));
    EXPECT_EQ(silent.back()->command("echo still").output, (Lines{"still"}));
    Client late(path_);
    EXPECT_EQ(late.command("echo in").output, (Lines{"in"}));
    // The client let go finds its connection closed.
    EXPECT_FALSE(silent.front()->line().has_value());
    EXPECT_EQ(silent.back()->command("echo kept").output, (Lines{"kept"}));
}

// Connects until a client is answered; false when none is within 30 s.
bool newClientGetsAnAnswer(const fs::path& path) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        Client c(path);
        if (c.command("echo in").output == Lines{"in"}) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Every place taken by clients that send a byte now and then and never end
// their line: a newcomer still gets in, and each trickler is told why it is
// let go once its line is overdue.
TEST_F(ControlServerTest, TricklingClientsCannotHoldThePlaces) {
    ControlServer::Limits limits;
    limits.lineDeadline = std::chrono::milliseconds(1500);
    ControlServer server(limits);
    addCommands(server);
    ASSERT_TRUE(server.start(path_));

    std::vector<std::unique_ptr<Client>> tricklers;
    for (size_t i = 0; i < ControlServer::kMaxConnections; ++i) {
        tricklers.push_back(std::make_unique<Client>(path_));
        ASSERT_TRUE(tricklers.back()->connected());
        tricklers.back()->send("echo ");
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (auto& t : tricklers) t->sendWithoutWaiting("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_TRUE(newClientGetsAnAnswer(path_));
    // A trickler still connected is told, then let go.
    Reply told = tricklers.back()->reply();
    EXPECT_EQ(told.status, "error: line not finished within 1500 ms");
    EXPECT_TRUE(tricklers.back()->closedByServer());
    stop = true;
    trickle.join();
    server.stop();
}

// Every place taken by clients that send commands with big replies and never
// read them: a newcomer still gets in, and each of them is let go once its
// reply has waited past the write deadline.
TEST_F(ControlServerTest, ClientsThatDoNotReadCannotHoldThePlaces) {
    ControlServer server{ControlServer::Limits{}};
    addCommands(server);
    ASSERT_TRUE(server.start(path_));

    std::string flood;
    for (int i = 0; i < 40; ++i) flood += "big\n";  // 4 MB of replies
    std::vector<std::unique_ptr<Client>> deaf;
    for (size_t i = 0; i < ControlServer::kMaxConnections; ++i) {
        deaf.push_back(std::make_unique<Client>(path_));
        ASSERT_TRUE(deaf.back()->connected());
        deaf.back()->sendWithoutWaiting(flood);
    }
    EXPECT_TRUE(newClientGetsAnAnswer(path_));
    EXPECT_TRUE(deaf.back()->hungUpWithoutReading()) << "a client that does not read is let go";
    server.stop();
}

// A line that arrives in parts within the deadline is answered; one that
// takes longer is refused with the reason and the connection closed.
TEST_F(ControlServerTest, ALineMustArriveWithinTheDeadline) {
    ControlServer::Limits limits;
    limits.lineDeadline = std::chrono::milliseconds(400);
    ControlServer server(limits);
    addCommands(server);
    ASSERT_TRUE(server.start(path_));

    Client quick(path_);
    quick.send("echo in ");
    quick.send("parts\n");
    EXPECT_EQ(quick.reply().output, (Lines{"in", "parts"}));

    Client slow(path_);
    const auto began = std::chrono::steady_clock::now();
    slow.send("echo sl");
    Reply r;
    std::thread trickle([&] {
        for (int i = 0; i < 40; ++i) {
            slow.sendWithoutWaiting("o");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    r = slow.reply();
    trickle.join();
    EXPECT_EQ(r.status, "error: line not finished within 400 ms");
    EXPECT_GE(std::chrono::steady_clock::now() - began, limits.lineDeadline);
    EXPECT_TRUE(slow.closedByServer());
    // The quick client is untouched.
    EXPECT_EQ(quick.command("echo still").output, (Lines{"still"}));
    server.stop();
}

TEST_F(ControlServerTest, ALastLineWithoutLineBreakIsAnswered) {
    ASSERT_TRUE(server_.start(path_));
    Client c(path_);
    c.send("echo end");
    c.finishSending();
    Reply r = c.reply();
    EXPECT_EQ(r.output, (Lines{"end"}));
    EXPECT_EQ(r.status, "ok");
}

TEST_F(ControlServerTest, CommandsAddedAfterStartAreAvailable) {
    ASSERT_TRUE(server_.start(path_));
    server_.addCommand("late", [](const CommandArgs&) { return CommandResult::ok({"here"}); });
    Client c(path_);
    EXPECT_EQ(c.command("late").output, (Lines{"here"}));
}

TEST_F(ControlServerTest, StopEndsConnectionsAndRemovesTheSocket) {
    ASSERT_TRUE(server_.start(path_));
    Client c(path_);
    EXPECT_EQ(c.command("echo").status, "ok");
    server_.stop();  // returns although the client is still connected
    EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
    EXPECT_FALSE(c.line().has_value());  // the connection was closed
    Client late(path_);
    EXPECT_FALSE(late.connected());
}

TEST_F(ControlServerTest, ReplacesAStaleSocketButNothingElse) {
    {
        ControlServer first;
        ASSERT_TRUE(first.start(path_));
        // A live server keeps its socket.
        ASSERT_FALSE(server_.start(path_));
        EXPECT_TRUE(Client(path_).connected());
    }

    // A socket file left behind by a server that died: no one listens.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(server_.start(path_));
    EXPECT_EQ(Client(path_).command("echo ok2").output, (Lines{"ok2"}));
    server_.stop();

    // A regular file in the way is left alone.
    std::ofstream(path_) << "precious";
    EXPECT_FALSE(server_.start(path_));
    std::ifstream in(path_);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
}

TEST_F(ControlServerTest, RefusesAPathTooLongForASocket) {
    EXPECT_FALSE(server_.start(dir_ / std::string(200, 'p')));
    EXPECT_FALSE(server_.running());
}

TEST_F(ControlServerTest, DropsPeersOfOtherUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_TRUE(server_.start(path_));
    // Open the way on purpose, so only the credential check stands.
    ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        Client c(path_);
        if (!c.connected()) ::_exit(4);
        Reply r = c.command("echo hi");
        ::_exit(r.status.empty() ? 0 : 5);  // dropped without an answer
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // This user is still served.
    EXPECT_EQ(Client(path_).command("echo me").output, (Lines{"me"}));
}

}  // namespace
}  // namespace nelvo
