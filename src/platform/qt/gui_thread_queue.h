#pragma once
// Work handed to the GUI thread from other threads (the monitor thread, the
// control socket, the signal watcher). The calls wait in a queue guarded by a
// std::mutex and the GUI thread is woken through an eventfd its event loop
// watches, so every hand-over is an ordinary lock the thread sanitizer sees
// (Qt's own cross-thread events synchronise inside Qt, out of its sight).
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

namespace nelvo {

class GuiThreadQueue : public QObject {
public:
    // Create on the GUI thread, after the application object.
    GuiThreadQueue();
    ~GuiThreadQueue() override;
    GuiThreadQueue(const GuiThreadQueue&) = delete;
    GuiThreadQueue& operator=(const GuiThreadQueue&) = delete;

    // From any thread: `fn` runs on the GUI thread, after the calls posted
    // before it, once the event loop runs.
    void post(std::function<void()> fn);

private:
    // GUI thread: runs everything queued so far.
    void drain();
    // Makes the event loop (the innermost, when loops are nested) call drain().
    void wake();

    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    int wakeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nelvo
