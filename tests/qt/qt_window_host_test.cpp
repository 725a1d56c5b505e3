#include "platform/qt/qt_window_host.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "recording_procedure.h"

namespace nelvo {
namespace {

using test::RecordingProcedure;

class QtWindowHostTest : public ::testing::Test {
protected:
    QtWindowHostTest() { host.create(&proc); }
    ~QtWindowHostTest() override { host.destroy(); }

    RecordingProcedure proc;
    QtWindowHost host;
};

// Several threads post at once; every message arrives on the window's thread,
// each thread's in the order it posted them, and a quit posted after them
// all ends the loop only once they are handled.
TEST_F(QtWindowHostTest, MessagesFromOtherThreadsArriveInOrderBeforeTheQuit) {
    constexpr int kThreads = 4, kEach = 500;
    std::thread coordinator([this] {
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t) {
            posters.emplace_back([this, t] {
                for (int i = 0; i < kEach; ++i)
                    host.postMessage({WM_COMMAND, static_cast<uintptr_t>(t * kEach + i), t});
            });
        }
        for (auto& p : posters) p.join();
        host.postQuitMessage(7);
    });
    EXPECT_EQ(host.runMessageLoop(), 7);
    coordinator.join();

    ASSERT_EQ(proc.received.size(), size_t{kThreads * kEach});
    EXPECT_EQ(proc.offThread, 0);
    std::map<intptr_t, uintptr_t> next;
    for (const WindowMessage& m : proc.received) {
        uintptr_t expected = next.count(m.lParam) ? next[m.lParam] : static_cast<uintptr_t>(m.lParam * kEach);
        EXPECT_EQ(m.wParam, expected) << "thread " << m.lParam;
        next[m.lParam] = m.wParam + 1;
    }
}

TEST_F(QtWindowHostTest, InvokeAndWaitRunsOnTheWindowThreadAndReturnsAfterIt) {
    std::atomic<bool> ranOnGuiThread{false};
    bool answer = false;
    int seen = 0;
    std::thread caller([&] {
        for (int i = 0; i < 50; ++i) {
            int value = -1;
            answer = host.invokeAndWait([&] {
                ranOnGuiThread = std::this_thread::get_id() == proc.guiThread;
                value = i;
            });
            if (!answer) break;
            // Written on the window's thread, read here with no lock: only
            // safe because the call has finished when invokeAndWait returns.
            seen += value == i ? 1 : 0;
        }
        host.postQuitMessage(0);
    });
    host.runMessageLoop();
    caller.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(ranOnGuiThread);
    EXPECT_EQ(seen, 50);
}

// Once the loop has ended nothing more runs on the window's thread; a waiter
// must not hang, and its call (which may refer to its stack) never runs later.
TEST_F(QtWindowHostTest, AfterTheLoopEndsInvokeAndWaitFailsWithoutRunning) {
    host.postQuitMessage(0);
    host.runMessageLoop();
    std::atomic<bool> ran{false};
    bool answer = true;
    std::thread caller([&] { answer = host.invokeAndWait([&] { ran = true; }); });
    caller.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
}

// The window carries the program's icon, and so does every window made after.
TEST_F(QtWindowHostTest, TheWindowCarriesItsIconAcrossRecreation) {
    EXPECT_TRUE(host.widget()->windowIcon().isNull());
    QPixmap small(16, 16), large(48, 48);
    small.fill(Qt::red);
    large.fill(Qt::blue);
    QIcon icon(small);
    icon.addPixmap(large);
    host.setWindowIcon(icon);
    EXPECT_EQ(host.widget()->windowIcon().availableSizes(), icon.availableSizes());
    host.destroy();
    host.create(&proc);
    EXPECT_EQ(host.widget()->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {48, 48}}));
}

}  // namespace
}  // namespace nelvo
