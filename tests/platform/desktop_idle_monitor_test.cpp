// Where the session's idleness comes from: the desktop's idle monitor on a
// Wayland desktop; "now" (never idle) when nothing can tell.
#include <gtest/gtest.h>

#include "platform/dbus_fixture.h"
#include "platform/linux/desktop_idle_monitor.h"
#include "platform/linux/host_input_idle.h"
#include "platform/linux/steady_clock.h"

namespace nelvo {
namespace {

constexpr const char* kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kCore = "/org/gnome/Mutter/IdleMonitor/Core";

class DesktopIdle : public DbusFixture {
protected:
    void SetUp() override {
        DbusFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session_ = DbusConnection::openSession();
        ASSERT_NE(session_, nullptr);
    }
    void TearDown() override { session_.reset(); }
    std::unique_ptr<DbusConnection> session_;
    SteadyClock clock_;
};

TEST_F(DesktopIdle, OnWaylandTheDesktopsMonitorTellsTheIdleTime) {
    DesktopIdleMonitor monitor(*session_);
    HostInputIdle input(clock_, nullptr, &monitor, /*wayland=*/true);
    // No monitor yet: never idle, so the panel is never cut blind.
    EXPECT_FALSE(input.known());
    uint32_t before = clock_.tickCount();
    EXPECT_GE(input.lastInputTick(), before);

    ASSERT_TRUE(bus_->startMock("mutter", kMonitor, {kMonitor, kCore, kMonitor})) << bus_->failure();
    mockCall(kMonitor, kCore, "org.freedesktop.DBus.Mock.AddMethod",
             {kMonitor, "GetIdletime", "", "t", "ret = 4000"});
    EXPECT_TRUE(input.known());
    before = clock_.tickCount();
    const uint32_t last = input.lastInputTick();
    const uint32_t after = clock_.tickCount();
    EXPECT_GE(last, before - 4000);
    EXPECT_LE(last, after - 4000);
}

}  // namespace
}  // namespace nelvo
