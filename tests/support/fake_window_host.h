#pragma once
// The window host, recorded. One fake for every test of the window's port:
//   - calls that matter for ordering go to a trace, oldest first ("create
//     window", "show", "hide", "bringToFront", "resize 640 480", "SetTimer 1
//     1000", "KillTimer 1", "PostQuitMessage 0", "wait cursor", "present 640
//     480", "setCapture"...): the trace handed to the constructor, else `calls`;
//   - every posted message is kept (posted(), postedCount(), postedLines());
//   - timers are kept, so timerActive() answers as a window would;
//   - the presented picture is kept as rows of width × 4 bytes, patched with
//     the changed rectangles of each present as a screen would be, and each
//     present's rectangles are kept;
//   - `windowThread` says what invokeAndWait does with its call: queue it for
//     runMessageLoop (the default: the loop runs on the calling thread, as the
//     real loop runs on the window's thread), run it at once as if the caller
//     were the window's thread, or fail the test (code that must never wait
//     for the window). Once `loopEnded` is set, or the loop has returned, it
//     refuses the call as the real host does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ports/call_history.h"
#include "platform/ports/canvas.h"
#include "platform/ports/window_host.h"

namespace nelvo::test {

enum class WindowThread {
    Loop,       // queued for runMessageLoop
    Inline,     // run at once on the calling thread
    Forbidden,  // refused, and the test fails
};

class FakeWindowHost : public WindowHost {
public:
    FakeWindowHost() : trace_(calls) {}
    explicit FakeWindowHost(CallHistory& trace) : trace_(trace) {}

    void create(WindowProcedure* proc) override {
        trace_.record("create window");
        proc_ = proc;
    }
    void destroy() override {
        trace_.record("destroy window");
        proc_ = nullptr;
    }
    void show(bool on) override {
        trace_.record(on ? "show" : "hide");
        visible = on;
    }
    void bringToFront() override {
        trace_.record("bringToFront");
        ++broughtToFront;
    }
    void resize(int w, int h) override { trace_.record("resize " + std::to_string(w) + " " + std::to_string(h)); }
    void setTimer(int id, uint32_t ms) override {
        trace_.record("SetTimer " + std::to_string(id) + " " + std::to_string(ms));
        std::lock_guard lock(timersMutex_);
        timers_[id] = ms;
    }
    void killTimer(int id) override {
        trace_.record("KillTimer " + std::to_string(id));
        std::lock_guard lock(timersMutex_);
        timers_.erase(id);
    }
    bool timerActive(int id) override {
        std::lock_guard lock(timersMutex_);
        return timers_.count(id) != 0;
    }
    void postMessage(const WindowMessage& msg) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(msg);
        if (windowThread == WindowThread::Loop) {
            queue_.push_back({msg, nullptr});
            cv_.notify_all();
        }
    }
    bool invokeAndWait(const std::function<void()>& fn) override {
        if (windowThread == WindowThread::Forbidden) {
            ADD_FAILURE() << "this code must never wait for the window's thread";
            return false;
        }
        if (loopEnded) return false;
        if (windowThread == WindowThread::Inline) {
            ++invoked;
            fn();
            return true;
        }
        std::unique_lock lock(mutex_);
        if (loopEnded) return false;
        bool done = false;
        queue_.push_back({{}, [&] {
                              ++invoked;
                              fn();
                              std::lock_guard inner(mutex_);
                              done = true;
                              cv_.notify_all();
                          }});
        cv_.notify_all();
        cv_.wait(lock, [&] { return done || loopEnded; });
        return done;
    }
    void postQuitMessage(int code) override {
        trace_.record("PostQuitMessage " + std::to_string(code));
        std::lock_guard lock(mutex_);
        quitCode_ = code;
        cv_.notify_all();
    }
    // Handles queued messages and calls until the quit message, with nothing
    // left in the queue.
    int runMessageLoop() override {
        if (onLoopStart) onLoopStart();
        std::unique_lock lock(mutex_);
        for (;;) {
            if (queue_.empty() && quitCode_) break;
            cv_.wait(lock, [&] { return !queue_.empty() || quitCode_; });
            if (queue_.empty()) break;
            Item item = queue_.front();
            queue_.pop_front();
            lock.unlock();
            if (item.call) item.call();
            else dispatch(item.msg);
            lock.lock();
        }
        loopEnded = true;
        cv_.notify_all();
        return *quitCode_;
    }
    void setWaitCursor(bool on) override { trace_.record(on ? "wait cursor" : "arrow cursor"); }
    // Keeps the picture as a screen would: all of it the first time (or at a
    // new size), afterwards only the changed rectangles.
    void present(const CanvasTarget& frame, std::span<const WindowRect> changed) override {
        trace_.record("present " + std::to_string(frame.width) + " " + std::to_string(frame.height));
        presentedRegions.emplace_back(changed.begin(), changed.end());
        const bool whole =
            presentedWidth != frame.width || presentedHeight != frame.height || presentedScale != frame.scale;
        presentedWidth = frame.width;
        presentedHeight = frame.height;
        presentedScale = frame.scale;
        if (!frame.pixels) return;
        presented.resize(static_cast<size_t>(frame.width) * frame.height * 4);
        auto copy = [&](int x0, int y0, int x1, int y1) {
            for (int y = std::max(y0, 0); y < std::min(y1, frame.height); ++y) {
                const int from = std::max(x0, 0), to = std::min(x1, frame.width);
                if (from >= to) continue;
                const uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.stride + from * 4;
                std::copy(row, row + (to - from) * 4, presented.begin() + (static_cast<size_t>(y) * frame.width + from) * 4);
            }
        };
        if (whole) {
            copy(0, 0, frame.width, frame.height);
            return;
        }
        // The rectangles are logical: every picture pixel they touch.
        const double s = frame.scale;
        for (const WindowRect& r : changed)
            copy(static_cast<int>(std::floor(r.x * s)), static_cast<int>(std::floor(r.y * s)),
                 static_cast<int>(std::ceil((r.x + r.width) * s)), static_cast<int>(std::ceil((r.y + r.height) * s)));
    }
    void trackMouseLeave() override { trace_.record("trackMouseLeave"); }
    void setCapture() override { trace_.record("setCapture"); }
    void releaseCapture() override { trace_.record("releaseCapture"); }
    void startWindowDrag() override { trace_.record("startWindowDrag"); }

    // Sends a message straight to the window, as the window system would.
    void dispatch(const WindowMessage& msg) {
        if (proc_ && !proc_->preTranslateMessage(msg)) proc_->windowProc(msg);
    }

    // The trace lines, oldest first.
    std::vector<std::string> lines() const { return trace_.lines(); }
    std::vector<WindowMessage> posted() const {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    int postedCount(uint32_t message) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& m : posted_) n += m.message == message ? 1 : 0;
        return n;
    }
    // Each posted message as "message wParam lParam", in decimal.
    std::vector<std::string> postedLines() const {
        std::vector<std::string> out;
        for (const auto& m : posted())
            out.push_back(std::to_string(m.message) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam));
        return out;
    }

    WindowThread windowThread = WindowThread::Loop;
    std::atomic<bool> loopEnded{false};
    std::atomic<int> invoked{0};
    std::atomic<bool> visible{false};
    std::atomic<int> broughtToFront{0};
    std::function<void()> onLoopStart;
    std::vector<uint8_t> presented;
    // The changed rectangles of every present, oldest first.
    std::vector<std::vector<WindowRect>> presentedRegions;
    int presentedWidth = 0;
    int presentedHeight = 0;
    double presentedScale = 1.0;
    // The screen's device pixel ratio the window reports.
    std::atomic<double> ratio{1.0};
    double devicePixelRatio() const override { return ratio; }
    // The trace when none is handed to the constructor.
    CallHistory calls;

private:
    struct Item {
        WindowMessage msg;
        std::function<void()> call;
    };
    CallHistory& trace_;
    WindowProcedure* proc_ = nullptr;
    std::mutex timersMutex_;
    std::map<int, uint32_t> timers_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::vector<WindowMessage> posted_;
    std::optional<int> quitCode_;
};

}  // namespace nelvo::test
