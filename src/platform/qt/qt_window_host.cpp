#include "platform/qt/qt_window_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace nelvo {

// The dialog's window: frameless, never closed by the window system itself;
// a close request (Alt+F4, the window manager's close) becomes the window
// menu's close for the dialog to decide.
class QtDialogWidget : public QWidget {
public:
    explicit QtDialogWidget(QtWindowHost& host)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), host_(host) {
        setWindowTitle(QStringLiteral("Nelvo"));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        host_.postMessage({WM_SYSCOMMAND, SC_CLOSE, 0});
    }

private:
    QtWindowHost& host_;
};

QtWindowHost::QtWindowHost() = default;
QtWindowHost::~QtWindowHost() = default;

void QtWindowHost::create(WindowProcedure* proc) {
    proc_ = proc;
    widget_ = std::make_unique<QtDialogWidget>(*this);
    widget_->installEventFilter(this);
}

void QtWindowHost::destroy() {
    timers_.clear();
    {
        std::lock_guard lock(timersMutex_);
        activeTimers_.clear();
    }
    proc_ = nullptr;
    if (widget_) {
        widget_->removeEventFilter(this);
        widget_->hide();
        widget_.reset();
    }
}

void QtWindowHost::show(bool visible) {
    if (!widget_) return;
    if (visible) widget_->showNormal();
    else widget_->hide();
}

void QtWindowHost::bringToFront() {
    if (!widget_) return;
    widget_->raise();
    widget_->activateWindow();
}

void QtWindowHost::resize(int width, int height) {
    if (widget_) widget_->setFixedSize(width, height);
}

void QtWindowHost::setTimer(int id, uint32_t intervalMs) {
    {
        std::lock_guard lock(timersMutex_);
        activeTimers_.insert(id);
    }
    // Timers live on the GUI thread; the monitor thread hands its request over.
    onGuiThread([this, id, intervalMs] {
        auto& timer = timers_[id];
        if (!timer) {
            timer = std::make_unique<QTimer>();
            timer->setTimerType(Qt::CoarseTimer);
            QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] {
                dispatch({WM_TIMER, static_cast<uintptr_t>(id), 0});
            });
        }
        timer->start(static_cast<int>(intervalMs));
    });
}

void QtWindowHost::killTimer(int id) {
    {
        std::lock_guard lock(timersMutex_);
        activeTimers_.erase(id);
    }
    onGuiThread([this, id] { timers_.erase(id); });
}

bool QtWindowHost::timerActive(int id) {
    std::lock_guard lock(timersMutex_);
    return activeTimers_.count(id) != 0;
}

void QtWindowHost::onGuiThread(std::function<void()> fn) {
    if (QThread::currentThread() == thread()) fn();
    else queue_.post(std::move(fn));
}

void QtWindowHost::postMessage(const WindowMessage& msg) {
    queue_.post([this, msg] { dispatch(msg); });
}

namespace {

// One call handed to the GUI thread by a thread that waits for it. The waiter
// may give up (the loop has ended) only while the call has not started: it may
// refer to the waiter's stack.
struct WaitedCall {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

}  // namespace

bool QtWindowHost::invokeAndWait(const std::function<void()>& fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return true;
    }
    if (loopEnded_) return false;
    auto call = std::make_shared<WaitedCall>();
    queue_.post([fn, call] {
        {
            std::lock_guard lock(call->mutex);
            if (call->abandoned) return;
            call->started = true;
        }
        fn();
        std::lock_guard lock(call->mutex);
        call->done = true;
        call->finished.notify_all();
    });
    std::unique_lock lock(call->mutex);
    // Never wait for a loop that has ended: the call would never run.
    while (!call->finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return call->done; })) {
        if (loopEnded_ && !call->started) {
            call->abandoned = true;
            return false;
        }
    }
    return true;
}

void QtWindowHost::postQuitMessage(int exitCode) {
    // Queued behind the messages already posted, so they are handled first.
    queue_.post([exitCode] { QCoreApplication::exit(exitCode); });
}

int QtWindowHost::runMessageLoop() {
    int code = QApplication::exec();
    loopEnded_ = true;
    return code;
}

void QtWindowHost::setWaitCursor(bool on) {
    // The cursor belongs to the GUI thread; a device switch on the monitor
    // thread hands the change over.
    onGuiThread([on] {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    });
}

QWidget* QtWindowHost::widget() const { return widget_.get(); }

bool QtWindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (proc_ && watched == widget_.get() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (proc_->preTranslateMessage({WM_KEYDOWN, static_cast<uintptr_t>(key->nativeVirtualKey()), 0})) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtWindowHost::dispatch(const WindowMessage& msg) {
    if (!proc_) return;
    if (proc_->preTranslateMessage(msg)) return;
    proc_->windowProc(msg);
}

}  // namespace nelvo
