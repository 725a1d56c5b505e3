// The main window's screen side: mouse input reaches the window procedure as
// the window's mouse messages, and a presented picture is what the window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ports/canvas.h"
#include "platform/ports/key_messages.h"
#include "platform/ports/mouse_messages.h"
#include "platform/qt/qt_window_host.h"
#include "recording_procedure.h"

namespace nelvo {
namespace {

using test::RecordingProcedure;

class QtWindowInputTest : public ::testing::Test {
protected:
    QtWindowInputTest() {
        host.create(&proc);
        host.resize(120, 80);
        host.widget()->move(100, 100);
        host.show(true);
    }
    ~QtWindowInputTest() override { host.destroy(); }

    // Sends a mouse event at client point `at` as the window system would.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* w = host.widget();
        QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, keys);
        QApplication::sendEvent(w, &event);
    }
    // Runs the loop until the messages posted so far are handled.
    void handlePosted() {
        host.postQuitMessage(0);
        host.runMessageLoop();
    }

    RecordingProcedure proc;
    QtWindowHost host;
};

TEST_F(QtWindowInputTest, MouseInputArrivesAsTheWindowsMouseMessages) {
    struct Case {
        const char* what;
        QEvent::Type type;
        QPoint at;
        Qt::MouseButton button;
        Qt::MouseButtons held;  // after the event
        Qt::KeyboardModifiers keys;
        uint32_t message;
        uintptr_t wParam;
    };
    const Case cases[] = {
        {"move", QEvent::MouseMove, {5, 7}, Qt::NoButton, Qt::NoButton, Qt::NoModifier, WM_MOUSEMOVE, 0},
        {"left press", QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         WM_LBUTTONDOWN, MK_LBUTTON},
        {"drag", QEvent::MouseMove, {119, 79}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, WM_MOUSEMOVE,
         MK_LBUTTON},
        {"left release", QEvent::MouseButtonRelease, {11, 21}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
         WM_LBUTTONUP, 0},
        {"second press of a double click", QEvent::MouseButtonDblClick, {11, 21}, Qt::LeftButton,
         Qt::LeftButton, Qt::NoModifier, WM_LBUTTONDOWN, MK_LBUTTON},
        {"right press with shift and control", QEvent::MouseButtonPress, {30, 40}, Qt::RightButton,
         Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, WM_RBUTTONDOWN,
         MK_RBUTTON | MK_SHIFT | MK_CONTROL},
        {"right release", QEvent::MouseButtonRelease, {30, 40}, Qt::RightButton, Qt::NoButton, Qt::NoModifier,
         WM_RBUTTONUP, 0},
        // Captured moves left of and above the window carry negative coordinates.
        {"outside while captured", QEvent::MouseMove, {-3, -40}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier,
         WM_MOUSEMOVE, MK_LBUTTON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        proc.received.clear();
        mouse(c.type, c.at, c.button, c.held, c.keys);
        ASSERT_EQ(proc.received.size(), 1u);
        const WindowMessage& m = proc.received[0];
        EXPECT_EQ(m.message, c.message);
        EXPECT_EQ(m.wParam, c.wParam);
        EXPECT_EQ(mouseX(m.lParam), c.at.x());
        EXPECT_EQ(mouseY(m.lParam), c.at.y());
    }
}

// Each request gives one WM_MOUSELEAVE: when the mouse leaves, or at once
// when it is already outside.
TEST_F(QtWindowInputTest, MouseLeaveIsReportedOncePerRequest) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(host.widget(), &leave);
    handlePosted();
    EXPECT_TRUE(proc.received.empty()) << "no leave without a request";

    mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    host.trackMouseLeave();
    proc.received.clear();
    QApplication::sendEvent(host.widget(), &leave);
    QApplication::sendEvent(host.widget(), &leave);
    ASSERT_EQ(proc.received.size(), 1u);
    EXPECT_EQ(proc.received[0].message, uint32_t{WM_MOUSELEAVE});

    // The mouse is outside now: the next request is answered at once.
    proc.received.clear();
    host.trackMouseLeave();
    handlePosted();
    ASSERT_EQ(proc.received.size(), 1u);
    EXPECT_EQ(proc.received[0].message, uint32_t{WM_MOUSELEAVE});
}

// A press the window answers by dragging: the window follows the pointer
// until the release, and the drag's moves and release are not the window's
// input (where the window manager cannot move it, as offscreen).
TEST_F(QtWindowInputTest, DraggingByTheBackgroundMovesTheWindowWithThePointer) {
    proc.onMessage = [this](const WindowMessage& m) {
        if (m.message == WM_LBUTTONDOWN) host.startWindowDrag();
    };
    const QPoint start = host.widget()->pos();
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    proc.onMessage = nullptr;
    // Moves are given relative to the window's place when the drag began.
    QWidget* w = host.widget();
    auto moveTo = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    const QPoint pressedAt = start + QPoint(10, 10);
    moveTo(QEvent::MouseMove, pressedAt + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w->pos(), start + QPoint(40, 25));
    moveTo(QEvent::MouseButtonRelease, pressedAt + QPoint(-15, 5), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(w->pos(), start + QPoint(-15, 5));
    ASSERT_EQ(proc.received.size(), 1u) << "only the press reached the window";

    // After the release the window's input is its own again.
    mouse(QEvent::MouseMove, {3, 4}, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(w->pos(), start + QPoint(-15, 5));
    ASSERT_EQ(proc.received.size(), 2u);
    EXPECT_EQ(proc.received[1].message, uint32_t{WM_MOUSEMOVE});
}

TEST_F(QtWindowInputTest, NoDragWithoutAPressInTheWindow) {
    const QPoint start = host.widget()->pos();
    host.startWindowDrag();
    mouse(QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(host.widget()->pos(), start);
    ASSERT_EQ(proc.received.size(), 1u);
    EXPECT_EQ(proc.received[0].message, uint32_t{WM_MOUSEMOVE});
}

// On a screen of any ratio (QtLook.AtScaleFactor2 runs this at 2) a picture
// of the screen's pixels is shown one to one: a checkerboard of single
// device pixels comes back as it went, neither doubled nor smoothed, and the
// window has the picture's logical size. A present of a changed (logical)
// rectangle then changes every screen pixel under it and no other.
TEST_F(QtWindowInputTest, PresentedPictureLooksOneToOneAtTheScreensRatio) {
    const double ratio = qApp->devicePixelRatio();
    const int w = static_cast<int>(40 * ratio), h = static_cast<int>(30 * ratio), stride = w * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h);
    auto paint = [&](uint8_t red) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &pixels[static_cast<size_t>(y) * stride + x * 4];
                p[0] = (x + y) % 2 ? 0xFF : 0x00, p[1] = static_cast<uint8_t>(x), p[2] = red, p[3] = 0xFF;
            }
    };
    auto expected = [&](int x, int y, uint8_t red) { return qRgb(red, static_cast<uint8_t>(x), (x + y) % 2 ? 0xFF : 0); };
    paint(0x10);
    const WindowRect all{0, 0, 40, 30};
    host.present({pixels.data(), w, h, stride, ratio}, {&all, 1});
    QWidget* widget = host.widget();
    EXPECT_EQ(widget->size(), QSize(40, 30));
    QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(w, h));
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differing += shown.pixel(x, y) != expected(x, y, 0x10);
    EXPECT_EQ(differing, 0) << "at ratio " << ratio;

    paint(0x90);
    const WindowRect changed{5, 6, 10, 4};
    host.present({pixels.data(), w, h, stride, ratio}, {&changed, 1});
    QApplication::processEvents();
    shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect under = QRectF(5 * ratio, 6 * ratio, 10 * ratio, 4 * ratio).toAlignedRect();
    differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differing += shown.pixel(x, y) != expected(x, y, under.contains(x, y) ? 0x90 : 0x10);
    EXPECT_EQ(differing, 0) << "after the partial present, at ratio " << ratio;
}

// The window shows the presented picture at its size, colour only (as a copy
// to the screen), and keeps its own copy: drawing on in the buffer does not
// change the screen until the next present.
TEST_F(QtWindowInputTest, PresentShowsTheBackBufferInOneCopy) {
    constexpr int kW = 40, kH = 30, kStride = kW * 4 + 4;
    std::vector<uint8_t> pixels(kStride * kH);
    auto set = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
        uint8_t* p = &pixels[y * kStride + x * 4];
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (x < kW / 2) set(x, y, 0x30, 0x60, 0x90, 0xFF);      // left: RGB(0x90, 0x60, 0x30)
            else if (y < kH / 2) set(x, y, 0xFF, 0x00, 0x00, 0xFF);  // top right: blue
            else set(x, y, 0x00, 0xC0, 0x00, 0x00);                  // bottom right: green, alpha 0
        }
    }
    const WindowRect all{0, 0, kW, kH};
    host.present({pixels.data(), kW, kH, kStride}, {&all, 1});
    std::fill(pixels.begin(), pixels.end(), uint8_t{0});  // the program draws its next picture

    QWidget* w = host.widget();
    EXPECT_EQ(w->size(), QSize(kW, kH));
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(kW, kH));
    EXPECT_EQ(shown.pixel(3, 3), qRgb(0x90, 0x60, 0x30));
    EXPECT_EQ(shown.pixel(kW / 2 - 1, kH - 1), qRgb(0x90, 0x60, 0x30));
    EXPECT_EQ(shown.pixel(kW - 1, 0), qRgb(0x00, 0x00, 0xFF));
    EXPECT_EQ(shown.pixel(kW - 1, kH - 1), qRgb(0x00, 0xC0, 0x00));
}

// A present of changed rectangles puts only them on the screen: the rest
// keeps the picture presented before, and the window repaints only them.
TEST_F(QtWindowInputTest, APresentOfChangedRectanglesRepaintsOnlyThem) {
    constexpr int kW = 40, kH = 30, kStride = kW * 4;
    std::vector<uint8_t> pixels(kStride * kH);
    auto fill = [&](uint8_t blue) {
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = blue, pixels[i + 1] = pixels[i + 2] = 0;
    };
    fill(0x40);
    const WindowRect all{0, 0, kW, kH};
    host.present({pixels.data(), kW, kH, kStride}, {&all, 1});
    QApplication::processEvents();

    // Every pixel changes in the buffer; only one rectangle is said to have.
    struct PaintRegions : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
        QRegion painted;
    } paints;
    host.widget()->installEventFilter(&paints);
    fill(0xC0);
    const WindowRect changed{5, 6, 10, 4};
    host.present({pixels.data(), kW, kH, kStride}, {&changed, 1});
    QApplication::processEvents();
    host.widget()->removeEventFilter(&paints);
    EXPECT_TRUE(QRegion(5, 6, 10, 4).contains(paints.painted.boundingRect()))
        << "repainted beyond the change: " << paints.painted.boundingRect().width() << "x"
        << paints.painted.boundingRect().height();

    const QImage shown = host.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {QPoint(5, 6), QPoint(14, 9)}) EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0xC0)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(4, 6), QPoint(15, 9), QPoint(5, 10), QPoint(0, 0), QPoint(kW - 1, kH - 1)})
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0x40)) << p.x() << "," << p.y();
}

// A key reaches the dialog's pre-translation as its virtual-key code, with
// Shift held for Shift+Tab however the window system reports it; a key
// without a code is still handed over (and swallowed), as 0.
TEST_F(QtWindowInputTest, KeysArriveAsVirtualKeyCodesWithShift) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        uintptr_t code;
        intptr_t shift;
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, VK_TAB, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, kKeyShiftHeld},
        {Qt::Key_Backtab, Qt::NoModifier, VK_TAB, kKeyShiftHeld},
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, 0},
        {Qt::Key_Space, Qt::NoModifier, VK_SPACE, 0},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, 0},
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT, 0},
        {Qt::Key_Down, Qt::NoModifier, VK_DOWN, 0},
        {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR, 0},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, 0},
        {Qt::Key_Home, Qt::NoModifier, VK_HOME, 0},
        {Qt::Key_End, Qt::NoModifier, VK_END, 0},
        {Qt::Key_A, Qt::NoModifier, 'A', 0},
        {Qt::Key_F4, Qt::AltModifier, VK_F1 + 3, 0},
        {Qt::Key_Print, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        proc.keys.clear();
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(host.widget(), &event);
        ASSERT_EQ(proc.keys.size(), 1u);
        EXPECT_EQ(proc.keys[0].wParam, c.code);
        EXPECT_EQ(proc.keys[0].lParam, c.shift);
    }
}

}  // namespace
}  // namespace nelvo
