#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <sys/types.h>

#include "control/command_registry.h"

namespace nelvo {

// The simulated machine's control channel: a Unix socket (mode 0600) on which
// nelvo-sim and the tests send command lines. Each line is one command; the
// reply is its output lines and then "ok" or "error: <why>". Only this user's
// processes (and root) may talk to it.
//
// A thread accepts connections and each connection is served on a thread of
// its own, so an idle client cannot hold up the others. No client can hold a
// place for ever either: a line must arrive whole within a deadline, a reply
// must be taken within a deadline, and when every place is taken a newcomer
// takes the place of the client that has made no progress longest. Commands that need the
// window's thread use WindowHost::invokeAndWait, which gives up once the loop
// has ended; stop() therefore belongs after the message loop (or on a thread
// that no command waits for), never inside a window message handler.
class ControlServer {
public:
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxConnections = 16;

    // A client makes progress when a whole line of it arrives and when it has
    // taken a whole reply; bytes that trickle in are none.
    struct Limits {
        // From a line's first byte to its line end; a client that takes longer
        // is told so and let go.
        std::chrono::milliseconds lineDeadline{5000};
        // From a reply being ready to its last byte taken by the client; a
        // client that does not read its replies is let go.
        std::chrono::milliseconds writeDeadline{5000};
        // When every place is taken, a new client takes the place of the one
        // that has made no progress longest, once that is this long: idle,
        // trickling and non-reading clients cannot lock everybody else out,
        // and an interactive nelvo-sim keeps its connection while nobody else
        // needs it.
        std::chrono::milliseconds idleGrace{2000};
        // A client without progress this long is let go in any case.
        std::chrono::milliseconds idleTimeout{10 * 60 * 1000};
    };

    ControlServer();
    explicit ControlServer(Limits limits);
    ~ControlServer();  // stop()
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // See CommandRegistry::add. Commands may be added before or after start().
    void addCommand(std::string name, CommandHandler handler, std::string usage = {});
    CommandRegistry& commands() { return commands_; }

    // Listens on `socketPath`. A stale socket left there by an ended server is
    // replaced; anything else (a file, a live server) is left alone and
    // start() fails. False, with the reason on standard error, on failure.
    bool start(const std::filesystem::path& socketPath);
    // Ends every connection and the accepting thread, removes the socket file.
    void stop();
    bool running() const { return listenFd_ >= 0; }
    const std::filesystem::path& socketPath() const { return path_; }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
        std::atomic<bool> evicted{false};       // set by the accepting thread
        std::atomic<int64_t> lastProgressMs{0}; // steady clock; the maximum while a command runs
    };

    void acceptLoop();
    void serve(int fd, Connection& connection);
    // With every place taken: marks the client without progress longest for
    // closing; false when every one has made progress within idleGrace.
    bool evictIdleLocked();
    // Sends all of `data` within the write deadline; false when the peer went
    // away, did not take it in time, was let go, or the server stops.
    bool sendAll(int fd, const std::string& data, const Connection& connection);
    void reapFinished();  // joins connection threads that have ended

    const Limits limits_;
    CommandRegistry commands_;
    std::filesystem::path path_;
    std::pair<dev_t, ino_t> socketFile_{};  // the file bind() made, to remove only that one
    int listenFd_ = -1;
    int stopFd_ = -1;  // an eventfd, readable once stop() begins
    std::thread acceptThread_;

    std::mutex connectionsMutex_;
    std::list<Connection> connections_;
};

}  // namespace nelvo
