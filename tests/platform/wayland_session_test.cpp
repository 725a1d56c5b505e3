// Our own Wayland connection opens only where $WAYLAND_DISPLAY names a
// compositor that answers, and never takes a socket handed down for the
// window (WAYLAND_SOCKET). On a compositor: tests/wayland.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/linux/steady_clock.h"
#include "platform/linux/wayland_session.h"

namespace nelvo {
namespace {

class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_) ::setenv(name_, value_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(WaylandSession, OpensOnlyWhereACompositorAnswers) {
    SavedVariable display("WAYLAND_DISPLAY"), socket("WAYLAND_SOCKET"), runtime("XDG_RUNTIME_DIR");
    SteadyClock clock;
    ::setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
    ::unsetenv("WAYLAND_SOCKET");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(WaylandSession::open(clock), nullptr) << "an X11 session";
    ::setenv("WAYLAND_DISPLAY", "", 1);
    EXPECT_EQ(WaylandSession::open(clock), nullptr) << "empty";
    ::setenv("WAYLAND_DISPLAY", "nelvo-no-such-compositor", 1);
    EXPECT_EQ(WaylandSession::open(clock), nullptr) << "nobody listens";
    // A socket handed to one client is the window's: never used, never closed.
    ::setenv("WAYLAND_SOCKET", "0", 1);
    EXPECT_EQ(WaylandSession::open(clock), nullptr) << "WAYLAND_SOCKET";
}

}  // namespace
}  // namespace nelvo
