/*
 * Serves control commands over a Unix socket. The accepting thread waits for clients, checks who
 * they are and gives each one a thread running serve(), where bytes are cut into lines, each line
 * is run by the command registry, and sendAll() returns the reply. The two kinds of thread talk
 * through atomics in Connection: `evicted` goes to the serving thread, while `done` and the time
 * of last progress come back. Nothing is served before start() succeeds, and stop() undoes it,
 * after which start() may be called again.
 */
#include "control/control_server.h"

#include "control/control_line_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>

namespace nelvo {

namespace {

// False for an empty path or one that leaves no room for the closing zero byte, which the memcpy
// copies along with the text. With Linux's 108-byte sun_path the longest path taken is 107 bytes.
bool fillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof(addr.sun_path)) return false;
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Whether a server still listens at `addr`.
bool someoneListens(const sockaddr_un& addr) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A Unix socket accepts a connect() as soon as its owner listens, even before accept; a file
    // left behind by an ended server refuses it.
    bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return live;
}

// Only this user's processes, and root, may drive the machine.
bool peerAllowed(int fd) {
    ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid() || cred.uid == 0;
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "5 s", or "300 ms" for a span that is no whole number of seconds.
std::string spanText(std::chrono::milliseconds span) {
    if (span.count() % 1000 == 0) return std::to_string(span.count() / 1000) + " s";
    return std::to_string(span.count()) + " ms";
}

// How often a silent connection looks whether it was let go.
constexpr int kIdlePollMs = 200;

void report(const std::filesystem::path& path, const char* what, int err = 0) {
    std::cerr << "nelvo: control socket " << path.string() << ": " << what;
    if (err) std::cerr << ": " << std::strerror(err);
    std::cerr << "\n";
}

}  // namespace

ControlServer::ControlServer() : ControlServer(Limits{}) {}

ControlServer::ControlServer(Limits limits) : limits_(limits) {
    // The handler asks the registry each time help runs, so commands added later are listed too.
    // It keeps `this`, which stays right because a server cannot be copied or moved.
    commands_.add("help", [this](const CommandArgs&) { return CommandResult::ok(commands_.help()); });
}

ControlServer::~ControlServer() { stop(); }

void ControlServer::addCommand(std::string name, CommandHandler handler, std::string usage) {
    commands_.add(std::move(name), std::move(handler), std::move(usage));
}

bool ControlServer::start(const std::filesystem::path& socketPath) {
    if (running()) return false;
    sockaddr_un addr {};
    if (!fillAddress(socketPath, addr)) {
        report(socketPath, "the path is empty or too long for a socket");
        return false;
    }

    struct stat st {};
    // lstat() looks at a symbolic link itself, so a link counts as something in the way even when
    // it leads to a socket.
    if (::lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            report(socketPath, "something that is not a socket is in the way; leaving it alone");
            return false;
        }
        if (someoneListens(addr)) {
            report(socketPath, "another server is listening there");
            return false;
        }
        ::unlink(socketPath.c_str());  // stale, from a server that ended without cleaning up
    }

    // Non-blocking, since a client that poll() reported may be gone by the time of accept4(),
    // which would then block the accepting thread and keep stop() waiting.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        report(socketPath, "cannot create a socket", errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        report(socketPath, "cannot bind", errno);
        ::close(fd);
        return false;
    }
    // Nobody can connect before listen(), so narrowing the mode here leaves no
    // moment in which another user could get in.
    struct stat bound {};
    if (::chmod(socketPath.c_str(), 0600) != 0 || ::lstat(socketPath.c_str(), &bound) != 0 ||
        ::listen(fd, 16) != 0) {
        report(socketPath, "cannot set up the socket", errno);
        ::close(fd);
        ::unlink(socketPath.c_str());
        return false;
    }
    int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        report(socketPath, "cannot create the stop event", errno);
        ::close(fd);
        ::unlink(socketPath.c_str());
        return false;
    }

    path_ = socketPath;
    socketFile_ = {bound.st_dev, bound.st_ino};
    listenFd_ = fd;
    stopFd_ = stopFd;
    // Started last: the thread reads listenFd_ and stopFd_ without a lock, so both must be set
    // before it runs and stay unchanged until stop() has joined it.
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// The order matters. Once the accepting thread is joined no connection can be added, and the
// shared descriptors are closed only after the threads that poll them have ended. A second call
// finds listenFd_ at -1 and returns at once.
void ControlServer::stop() {
    if (listenFd_ < 0) return;
    // Nobody reads the eventfd back, so this one write leaves it readable and wakes the poll() of
    // every thread, not just of the first to notice.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(stopFd_, &one, sizeof(one));
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard lock(connectionsMutex_);
        for (Connection& c : connections_)
            if (c.thread.joinable()) c.thread.join();
        connections_.clear();
    }

    // Remove the socket file only while it is still ours.
    struct stat there {};
    if (::lstat(path_.c_str(), &there) == 0 && S_ISSOCK(there.st_mode) &&
        there.st_dev == socketFile_.first && there.st_ino == socketFile_.second) {
        ::unlink(path_.c_str());
    }
    ::close(listenFd_);
    ::close(stopFd_);
    listenFd_ = -1;
    stopFd_ = -1;
}

void ControlServer::reapFinished() {
    std::lock_guard lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        // `done` is the last thing a connection's thread sets, so the join hardly waits. It cannot
        // be left out: destroying a std::thread that is still joinable terminates the process.
        if (it->done.load()) {
            if (it->thread.joinable()) it->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void ControlServer::acceptLoop() {
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;

        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors or memory: the socket stays readable, so wait
            // a little instead of spinning.
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!peerAllowed(fd)) {
            ::close(fd);
            continue;
        }
        // Ended connections keep their list entry until the next client is let in, so they are
        // cleared before the places are counted.
        reapFinished();
        std::lock_guard lock(connectionsMutex_);
        // An evicted client keeps its entry until its thread has ended, so the list may hold more
        // than kMaxConnections for a short while.
        if (connections_.size() >= kMaxConnections && !evictIdleLocked()) {
            static const char kBusy[] = "error: too many connections\n";
            [[maybe_unused]] ssize_t w = ::send(fd, kBusy, sizeof(kBusy) - 1, MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        Connection& c = connections_.emplace_back();
        // Set before the thread starts: the default 0 would read as no progress since the clock
        // began, and the idle timeout could end the connection at once.
        c.lastProgressMs = nowMs();
        // A std::list leaves its elements where they are, so `c` stays valid while other
        // connections come and go; its own entry is erased only after this thread is joined.
        c.thread = std::thread([this, fd, &c] {
            serve(fd, c);
            ::close(fd);
            c.done = true;
        });
    }
}

// The caller holds connectionsMutex_. With a grace of 2000 ms and clients last active 500 and 3000
// ms ago, the second is evicted; had it been 1900 ms, none would be. A client whose command is
// running carries the maximum time, so the difference is far below zero and it keeps its place.
bool ControlServer::evictIdleLocked() {
    Connection* oldest = nullptr;
    for (Connection& c : connections_) {
        if (c.done || c.evicted) continue;
        if (!oldest || c.lastProgressMs < oldest->lastProgressMs) oldest = &c;
    }
    if (!oldest || nowMs() - oldest->lastProgressMs < limits_.idleGrace.count()) return false;
    // It leaves within kIdlePollMs; the new client need not wait for that.
    oldest->evicted = true;
    return true;
}

bool ControlServer::sendAll(int fd, const std::string& data, const Connection& connection) {
    // Set once for the whole reply, so taking a few bytes now and then does not earn a client a
    // fresh span.
    const int64_t deadline = nowMs() + limits_.writeDeadline.count();
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The client is not reading: wait for room, but not past the
            // deadline, and look now and then whether it was let go.
            if (connection.evicted) return false;
            const int64_t left = deadline - nowMs();
            if (left <= 0) return false;
            pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
            // With 4900 ms left this waits 200 ms, with 50 ms left only 50: an eviction is noticed
            // soon and the deadline is not overslept.
            const int wait = static_cast<int>(std::min<int64_t>(left, kIdlePollMs));
            if (::poll(fds, 2, wait) < 0 && errno != EINTR) return false;
            if (fds[1].revents) return false;
            continue;
        }
        return false;
    }
    return true;
}

void ControlServer::serve(int fd, Connection& connection) {
    ControlLineReader reader(kMaxLineBytes);
    std::optional<int64_t> lineStartMs;  // when the pending line's first bytes came

    auto answer = [&](const ControlLine& line) -> bool {
        lineStartMs.reset();
        // A client waiting for its answer is making progress.
        connection.lastProgressMs = std::numeric_limits<int64_t>::max();
        CommandResult result = line.tooLong
            ? CommandResult::fail("line longer than " + std::to_string(kMaxLineBytes) + " bytes")
            : commands_.run(line.text);
        std::string reply;
        for (const std::string& l : replyLines(result)) reply += l + "\n";
        // A command that took long is no fault of the client's; from here on
        // the clock runs until it takes the reply.
        connection.lastProgressMs = nowMs();
        if (!sendAll(fd, reply, connection)) return false;
        connection.lastProgressMs = nowMs();
        return true;
    };

    char buffer[4096];
    while (true) {
        if (connection.evicted) return;
        const int64_t now = nowMs();
        if (now - connection.lastProgressMs >= limits_.idleTimeout.count()) return;
        int wait = kIdlePollMs;
        if (lineStartMs) {
            const int64_t left = *lineStartMs + limits_.lineDeadline.count() - now;
            if (left <= 0) {
                // Said without waiting: a client this slow may not read either.
                const std::string why = "error: line not finished within " + spanText(limits_.lineDeadline) + "\n";
                [[maybe_unused]] ssize_t w = ::send(fd, why.data(), why.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                return;
            }
            wait = static_cast<int>(std::min<int64_t>(left, wait));
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) continue;
        if (fds[1].revents) return;
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return;
        }
        if (n == 0) {
            // A last line without a line break still gets its answer.
            reader.finish(answer);
            return;
        }
        if (!reader.feed(std::string_view(buffer, static_cast<size_t>(n)), answer)) return;
        // One read may end a line and begin the next: "help\nec" answers help, which clears the
        // clock, and starts it here for "ec". A line already timed keeps its first time, so
        // trickling bytes do not prolong it.
        if (reader.pending() && !lineStartMs) lineStartMs = nowMs();
    }
}

}  // namespace nelvo
