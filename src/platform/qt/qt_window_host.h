#pragma once
// The main window on Qt: a hidden frameless widget whose messages, timers and
// key presses reach the dialog on the window's (GUI) thread.
#include <QWidget>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <memory>

#include "platform/ports/window_host.h"
#include "platform/qt/gui_thread_queue.h"

class QTimer;

namespace nelvo {

class QtDialogWidget;

class QtWindowHost : public QObject, public WindowHost {
    Q_OBJECT
public:
    QtWindowHost();
    ~QtWindowHost() override;

    void create(WindowProcedure* proc) override;
    void destroy() override;
    void show(bool visible) override;
    void bringToFront() override;
    void resize(int width, int height) override;
    void setTimer(int id, uint32_t intervalMs) override;
    void killTimer(int id) override;
    bool timerActive(int id) override;
    void postMessage(const WindowMessage& msg) override;
    bool invokeAndWait(const std::function<void()>& fn) override;
    void postQuitMessage(int exitCode) override;
    int runMessageLoop() override;
    void setWaitCursor(bool on) override;

    QWidget* widget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dispatch(const WindowMessage& msg);
    // Runs `fn` now on the GUI thread, or queues it there from another thread.
    void onGuiThread(std::function<void()> fn);

    GuiThreadQueue queue_;  // work from other threads
    WindowProcedure* proc_ = nullptr;
    std::unique_ptr<QtDialogWidget> widget_;
    std::map<int, std::unique_ptr<QTimer>> timers_;  // GUI thread only
    std::mutex timersMutex_;
    std::set<int> activeTimers_;  // what setTimer/killTimer asked for, from any thread
    std::atomic<bool> loopEnded_{false};
};

}  // namespace nelvo
