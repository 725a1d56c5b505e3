#include "platform/qt/qt_window_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/ports/canvas.h"
#include "platform/ports/key_messages.h"
#include "platform/ports/mouse_messages.h"
#include "platform/qt/x11_window_hints.h"

namespace nelvo {

// The dialog's window: frameless, with no taskbar entry (a tool window, and
// on X11 the window manager's skip-taskbar state, asked for on every show),
// never closed by the window system itself; a close request (Alt+F4, the
// window manager's close) becomes the window menu's close for the dialog to
// decide. It shows the last picture presented, drawn in one piece, and
// passes its mouse input to the host.
class QtDialogWidget : public QWidget {
public:
    explicit QtDialogWidget(QtWindowHost& host)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), host_(host) {
        setWindowTitle(QStringLiteral("Nelvo"));
        setMouseTracking(true);
        // The picture covers every pixel: nothing is erased before it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // A frame of device pixels: the window takes its logical size (rounded,
    // as Qt rounds a window's device size), and Qt shows the frame 1:1 on a
    // screen of its ratio.
    void setFrame(QImage frame) {
        frame_ = std::move(frame);
        const QSize logical = (QSizeF(frame_.size()) / frame_.devicePixelRatio()).toSize();
        if (size() != logical) setFixedSize(logical);
        update();
    }
    // Puts the changed parts (in the frame's pixels) into the kept picture
    // and repaints only them.
    void patchFrame(const std::vector<QtFramePatch>& patches) {
        QRegion changed;
        const qreal ratio = frame_.devicePixelRatio();
        for (const QtFramePatch& patch : patches) {
            const QRect area = patch.rect & frame_.rect();
            if (area.isEmpty()) continue;
            const qsizetype bytes = static_cast<qsizetype>(area.width()) * 4;
            for (int y = 0; y < area.height(); ++y) {
                std::memcpy(frame_.scanLine(area.y() + y) + static_cast<qsizetype>(area.x()) * 4,
                            patch.pixels.constScanLine(y), static_cast<size_t>(bytes));
            }
            changed += ratio == 1.0 ? area
                                    : QRectF(area.x() / ratio, area.y() / ratio, area.width() / ratio,
                                             area.height() / ratio)
                                          .toAlignedRect();
        }
        if (!changed.isEmpty()) update(changed);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        host_.postMessage({WM_SYSCOMMAND, SC_CLOSE, 0});
    }
    bool event(QEvent* event) override {
        // Moved to another screen: the ratio may be another one.
        if (event->type() == QEvent::ScreenChangeInternal) host_.checkDevicePixelRatio();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        if (event->type() == QEvent::DevicePixelRatioChange) host_.checkDevicePixelRatio();
#endif
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        if (frame_.isNull()) {
            painter.fillRect(rect(), palette().window());
            return;
        }
        if (frame_.devicePixelRatio() != devicePixelRatioF()) {
            // A frame of another ratio (the screen's changed under it) is
            // shown scaled smoothly until the one at the new ratio comes.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(rect()), frame_);
            host_.checkDevicePixelRatio();
            return;
        }
        // Only what the window system asks for: after a partial present, the
        // changed rectangles.
        if (frame_.devicePixelRatio() == 1.0) {
            for (const QRect& area : event->region()) painter.drawImage(area.topLeft(), frame_, area);
            return;
        }
        // At another ratio the frame is drawn one to one under the asked
        // region: a logical rectangle need not fall on whole frame pixels.
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, frame_);
    }
    void mousePressEvent(QMouseEvent* event) override { host_.mouseInput(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { host_.mouseInput(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { host_.mouseInput(event); }
    void mouseMoveEvent(QMouseEvent* event) override { host_.mouseInput(event); }
    void leaveEvent(QEvent*) override { host_.mouseLeft(); }

private:
    QtWindowHost& host_;
    QImage frame_;
};

QtWindowHost::QtWindowHost() = default;
QtWindowHost::~QtWindowHost() = default;

void QtWindowHost::create(WindowProcedure* proc) {
    proc_ = proc;
    presentedSize_ = {};
    presentedScale_ = 0;
    widget_ = std::make_unique<QtDialogWidget>(*this);
    if (!icon_.isNull()) widget_->setWindowIcon(icon_);
    widget_->installEventFilter(this);
    emit widgetCreated(widget_.get());
}

void QtWindowHost::destroy() {
    timers_.clear();
    {
        std::lock_guard lock(timersMutex_);
        activeTimers_.clear();
    }
    proc_ = nullptr;
    leaveRequested_ = pointerInside_ = pressingLeft_ = dragging_ = false;
    if (widget_) {
        widget_->removeEventFilter(this);
        widget_->hide();
        widget_.reset();
    }
}

void QtWindowHost::show(bool visible) {
    if (!widget_) return;
    if (visible) {
        // A hidden (withdrawn) window has lost its state with the manager.
        if (!widget_->isVisible()) askNoTaskbarEntry(widget_.get());
        widget_->showNormal();
    } else {
        widget_->hide();
    }
}

void QtWindowHost::setWindowIcon(const QIcon& icon) {
    icon_ = icon;
    if (widget_) widget_->setWindowIcon(icon_);
}

void QtWindowHost::bringToFront() {
    if (!widget_) return;
    widget_->raise();
    widget_->activateWindow();
}

void QtWindowHost::resize(int width, int height) {
    if (widget_) widget_->setFixedSize(width, height);
}

double QtWindowHost::devicePixelRatio() const {
    // Before it is shown, the widget has the ratio of the screen it will open on.
    const double ratio = widget_ ? widget_->devicePixelRatioF() : qApp->devicePixelRatio();
    reportedRatio_ = ratio;
    return ratio;
}

void QtWindowHost::checkDevicePixelRatio() {
    if (!widget_) return;
    const double ratio = widget_->devicePixelRatioF();
    if (ratio == reportedRatio_) return;
    reportedRatio_ = ratio;
    postMessage({WM_DPICHANGED, static_cast<uintptr_t>(std::lround(ratio * 96)), 0});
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

void QtWindowHost::runModalLoop() {
    // The application's exit ends every loop, this one included.
    QEventLoop loop;
    modalLoops_.push_back(&loop);
    loop.exec();
    modalLoops_.pop_back();
}

void QtWindowHost::endModalLoop() {
    if (!modalLoops_.empty()) modalLoops_.back()->exit();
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

namespace {

// A copy of `area` of the picture, as the screen holds one: the caller goes on
// drawing into its buffer. The screen shows colour only, as a copy to a
// window does, so the alpha bytes become opaque.
QImage copyForScreen(const CanvasTarget& picture, const QRect& area) {
    QImage copy(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        uchar* row = copy.scanLine(y);
        std::memcpy(row, picture.pixels + static_cast<size_t>(area.y() + y) * picture.stride + area.x() * 4,
                    static_cast<size_t>(area.width()) * 4);
        for (int x = 0; x < area.width(); ++x) row[x * 4 + 3] = 0xFF;
    }
    return copy;
}

}  // namespace

void QtWindowHost::present(const CanvasTarget& backBuffer, std::span<const WindowRect> changed) {
    if (!backBuffer.pixels || backBuffer.width <= 0 || backBuffer.height <= 0 ||
        backBuffer.stride < backBuffer.width * 4) {
        return;
    }
    const QRect whole(0, 0, backBuffer.width, backBuffer.height);
    const double scale = backBuffer.scale > 0 ? backBuffer.scale : 1.0;
    // Parts only onto a picture of this size and ratio the window already shows.
    if (presentedSize_ == whole.size() && presentedScale_ == scale) {
        std::vector<QtFramePatch> patches;
        for (const WindowRect& r : changed) {
            // The changed rectangles are logical: every picture pixel they touch.
            const QRect area = (scale == 1.0 ? QRect(r.x, r.y, r.width, r.height)
                                             : QRectF(r.x * scale, r.y * scale, r.width * scale, r.height * scale)
                                                   .toAlignedRect()) &
                               whole;
            if (!area.isEmpty()) patches.push_back({area, copyForScreen(backBuffer, area)});
        }
        if (patches.empty()) return;
        onGuiThread([this, patches = std::move(patches)] {
            if (widget_) widget_->patchFrame(patches);
        });
        return;
    }
    presentedSize_ = whole.size();
    presentedScale_ = scale;
    QImage frame = copyForScreen(backBuffer, whole);
    // Device pixels: Qt shows them 1:1 on a screen of this ratio.
    frame.setDevicePixelRatio(scale);
    onGuiThread([this, frame = std::move(frame)]() mutable {
        if (widget_) widget_->setFrame(std::move(frame));
    });
}

void QtWindowHost::trackMouseLeave() {
    if (!widget_) return;
    if (pointerInside_ || widget_->underMouse()) {
        leaveRequested_ = true;
    } else {
        // Already outside: the leave is reported at once.
        leaveRequested_ = false;
        postMessage({WM_MOUSELEAVE, 0, 0});
    }
}

void QtWindowHost::mouseLeft() {
    pointerInside_ = false;
    if (!leaveRequested_) return;
    leaveRequested_ = false;
    dispatch({WM_MOUSELEAVE, 0, 0});
}

void QtWindowHost::setCapture() {
    if (widget_ && widget_->isVisible()) widget_->grabMouse();
}

void QtWindowHost::releaseCapture() {
    if (widget_ && QWidget::mouseGrabber() == widget_.get()) widget_->releaseMouse();
}

void QtWindowHost::startWindowDrag() {
    if (!widget_ || !pressingLeft_) return;
    releaseCapture();
    // The window manager moves the window where it can; otherwise the window
    // follows the pointer's moves until the button is released.
    QWindow* window = widget_->windowHandle();
    if (window && window->startSystemMove()) {
        pressingLeft_ = false;
        return;
    }
    dragging_ = true;
    dragStartPos_ = widget_->pos();
}

bool QtWindowHost::followDrag(QMouseEvent* event) {
    if (!dragging_) return false;
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal_;
    widget_->move(dragStartPos_ + delta);
    if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        dragging_ = false;
        pressingLeft_ = false;
    }
    return true;
}

void QtWindowHost::mouseInput(QMouseEvent* event) {
    if (followDrag(event)) return;
    pointerInside_ = widget_ && widget_->rect().contains(event->position().toPoint());
    const Qt::MouseButton button = event->button();
    uint32_t message = 0;
    switch (event->type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    // The second press of a double click is a press: the window asks for no
    // double clicks.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        message = button == Qt::LeftButton     ? uint32_t{WM_LBUTTONDOWN}
                  : button == Qt::RightButton  ? uint32_t{WM_RBUTTONDOWN}
                  : button == Qt::MiddleButton ? uint32_t{WM_MBUTTONDOWN}
                                               : 0u;
        break;
    case QEvent::MouseButtonRelease:
        message = button == Qt::LeftButton     ? uint32_t{WM_LBUTTONUP}
                  : button == Qt::RightButton  ? uint32_t{WM_RBUTTONUP}
                  : button == Qt::MiddleButton ? uint32_t{WM_MBUTTONUP}
                                               : 0u;
        break;
    default:
        break;
    }
    if (!message) return;
    if (message == WM_LBUTTONDOWN) {
        pressingLeft_ = true;
        pressGlobal_ = event->globalPosition().toPoint();
    } else if (message == WM_LBUTTONUP) {
        pressingLeft_ = false;
    }
    // The buttons still held after this event, as the message reports them.
    const Qt::MouseButtons held = event->buttons();
    uintptr_t keys = 0;
    if (held & Qt::LeftButton) keys |= MK_LBUTTON;
    if (held & Qt::RightButton) keys |= MK_RBUTTON;
    if (held & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    const QPoint at = event->position().toPoint();
    dispatch({message, keys, mouseLParam(at.x(), at.y())});
}

namespace {

// The key's virtual-key code (key_messages.h); 0 for a key the window has no
// code for (it is swallowed all the same).
uintptr_t virtualKey(const QKeyEvent& key) {
    const int k = key.key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<uintptr_t>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + static_cast<uintptr_t>(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

}  // namespace

bool QtWindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (proc_ && watched == widget_.get() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives as Backtab, with or without Shift reported.
        const bool shift = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
        if (proc_->preTranslateMessage({WM_KEYDOWN, virtualKey(*key), shift ? kKeyShiftHeld : 0})) return true;
    }
    return QObject::eventFilter(watched, event);
}

void QtWindowHost::dispatch(const WindowMessage& msg) {
    if (!proc_) return;
    if (proc_->preTranslateMessage(msg)) return;
    proc_->windowProc(msg);
}

}  // namespace nelvo
