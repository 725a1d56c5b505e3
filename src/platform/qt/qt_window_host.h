#pragma once
// The main window on Qt: a hidden frameless widget whose messages, timers and
// key presses reach the dialog on the window's (GUI) thread.
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <vector>

#include "platform/ports/window_host.h"
#include "platform/qt/gui_thread_queue.h"

class QEventLoop;
class QMouseEvent;
class QTimer;

namespace nelvo {

class QtDialogWidget;

// A changed part of the window's picture, copied for the screen.
struct QtFramePatch {
    QRect rect;
    QImage pixels;
};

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
    void present(const CanvasTarget& backBuffer, std::span<const WindowRect> changed) override;
    double devicePixelRatio() const override;
    void trackMouseLeave() override;
    void setCapture() override;
    void releaseCapture() override;
    void startWindowDrag() override;
    void runModalLoop() override;
    void endModalLoop() override;

    QWidget* widget() const;
    // The window's icon (for taskbars and window switchers), for the window
    // made now and every one create() makes later.
    void setWindowIcon(const QIcon& icon);

    // The window's mouse input, from its widget.
    void mouseInput(QMouseEvent* event);
    void mouseLeft();
    // The widget may stand on a screen of another ratio now: tells the
    // dialog (WM_DPICHANGED) when the ratio differs from the last one it had.
    void checkDevicePixelRatio();

signals:
    // create() made a new window widget.
    void widgetCreated(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dispatch(const WindowMessage& msg);
    // Follows the mouse while the window is dragged by hand; true while it is.
    bool followDrag(QMouseEvent* event);
    // Runs `fn` now on the GUI thread, or queues it there from another thread.
    void onGuiThread(std::function<void()> fn);

    GuiThreadQueue queue_;  // work from other threads
    WindowProcedure* proc_ = nullptr;
    std::unique_ptr<QtDialogWidget> widget_;
    QIcon icon_;
    QSize presentedSize_;  // of the picture the window shows; none before the first present
    double presentedScale_ = 0;  // its pixels per logical pixel
    std::map<int, std::unique_ptr<QTimer>> timers_;  // GUI thread only
    std::mutex timersMutex_;
    std::set<int> activeTimers_;  // what setTimer/killTimer asked for, from any thread
    std::atomic<bool> loopEnded_{false};
    std::vector<QEventLoop*> modalLoops_;  // GUI thread only, innermost last

    // Mouse state, GUI thread only.
    bool leaveRequested_ = false;
    bool pointerInside_ = false;   // the last mouse message was inside the window
    bool pressingLeft_ = false;    // the left button is down in the window
    QPoint pressGlobal_;           // where it went down, screen coordinates
    bool dragging_ = false;        // moving the window by hand, without the window manager
    QPoint dragStartPos_;          // the window's position when the drag began
    mutable double reportedRatio_ = 0;    // the ratio the dialog last asked for or was told of
};

}  // namespace nelvo
