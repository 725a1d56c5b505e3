#pragma once
// A connection of our own to the X server of the session, for the adapters
// that ask it about input idleness and the monitor's power. Opened on first
// use (XOpenDisplay(nullptr): $DISPLAY); a server that goes away is a lost
// connection, never the end of the program; X errors on it (a request the
// server refuses) are counted, never fatal.
//
// Not locked: each owner keeps one and calls it under its own mutex. libX11
// 1.8 makes itself thread-safe at load, so two such connections on two
// threads need no more.
#include <chrono>
#include <cstdint>

struct _XDisplay;

namespace nelvo {

class X11Connection {
public:
    X11Connection() = default;
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The open display: opened now on first use, again after a failed or lost
    // connection once kRetryInterval has passed; null while there is none.
    _XDisplay* display();
    // Sends what is queued and waits for the server to handle it; false when
    // the connection was lost or the server refused a request since the last
    // call.
    bool sync();
    // Whether the server went away; until display() opens a new connection.
    bool lost() const { return lost_; }

    static constexpr std::chrono::seconds kRetryInterval{30};

private:
    static void onIoError(_XDisplay* display, void* self);
    void close();

    _XDisplay* display_ = nullptr;
    bool tried_ = false;
    bool lost_ = false;
    std::chrono::steady_clock::time_point lastAttempt_{};
};

}  // namespace nelvo
