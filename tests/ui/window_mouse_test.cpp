// The mouse on the main window: lighting the image buttons, pressing and
// clicking buttons and check boxes, dragging and paging sliders, and moving
// the window by its background.
#include "ui/window_mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ports/mouse_messages.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/slider_thumb.h"
#include "ui/window_pictures.h"
#include "support/fake_window_host.h"
#include "ui_fixture.h"

namespace nelvo {
namespace {

// The window's requests to the window system, recorded.
class MouseWindow : public test::FakeWindowHost {
public:
    // Each request is recorded by name in call order, so a test can compare the whole sequence.
    void trackMouseLeave() override { requests.push_back("trackMouseLeave"); }
    void setCapture() override { requests.push_back("setCapture"); }
    void releaseCapture() override { requests.push_back("releaseCapture"); }
    void startWindowDrag() override { requests.push_back("startWindowDrag"); }
    std::vector<std::string> requests;
};

// Makes the recording window the platform's window and notes what reaches the handlers: Apply
// clicks in applyClicks, slider ids in moved. Tests either call the mouse functions and check the
// MouseRequests they return, or send messages through handleWindowMouseMessage() and check what
// arrived at host.
class WindowMouseTest : public test::UiFixture {
protected:
    WindowMouseTest() {
        platform_.window = &host;
        setPlatform(&platform_);
        setControlHandler(kApplyButton, [this](int) { ++applyClicks; });
        setSliderMovedHandler([this](int id) { moved.push_back(id); });
    }

    struct Point {
        int x, y;
    };
    // Halves are whole numbers: x = 10 with width 25 gives 10 + 12 = 22.
    Point centre(int id) {
        const ControlRect r = model().control(id).rect;
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Whether a repaint was asked for since the last call; takes it.
    bool repainted() {
        // Read before beginRepaint(), which clears the mark; the other way round this would be
        // false every time.
        const bool pending = model().repaintPending();
        model().beginRepaint();
        return pending;
    }
    bool lit(int id) { return model().control(id).mouseOver; }

    MouseWindow host;
    Platform platform_;
    int applyClicks = 0;
    std::vector<int> moved;
};

TEST_F(WindowMouseTest, AnImageButtonLightsUnderThePointerAndGoesOutWhenItLeaves) {
    const Point normal = centre(1001);
    // The move that lights the button also asks for a leave report. Outside the window no more
    // moves arrive, so without that report the button would stay lit.
    EXPECT_EQ(mouseMove(normal.x, normal.y, false), (MouseRequests{.trackLeave = true}));
    EXPECT_TRUE(lit(1001));
    EXPECT_TRUE(repainted());
    // Further moves over it ask for nothing more.
    EXPECT_EQ(mouseMove(normal.x + 1, normal.y, false), MouseRequests{});
    EXPECT_FALSE(repainted());
    // Straight onto the next button: one goes out, the other lights.
    const Point dvd = centre(1003);
    mouseMove(dvd.x, dvd.y, false);
    EXPECT_FALSE(lit(1001));
    EXPECT_TRUE(lit(1003));
    // Over the background, then out of the window.
    mouseMove(2, 470, false);
    EXPECT_FALSE(lit(1003));
    EXPECT_TRUE(repainted());
    // Lit again first, so that mouseLeave() has something to put out.
    mouseMove(dvd.x, dvd.y, false);
    mouseLeave();
    EXPECT_FALSE(lit(1003));
    // A leave report comes once for each request. Were tracking left set, the next move in would
    // not ask again.
    EXPECT_FALSE(model().control(1003).tracking);
    EXPECT_EQ(mouseMove(dvd.x, dvd.y, false).trackLeave, true) << "back in the window: a new leave report";
}

TEST_F(WindowMouseTest, AReleaseOverThePressedButtonClicksItAndElsewhereDoesNot) {
    const Point apply = centre(kApplyButton);
    mouseMove(apply.x, apply.y, false);
    // Takes the repaint that lighting the button asked for, so the check after the press sees only
    // the press's own.
    repainted();
    // The capture keeps moves and the release coming while the pointer is elsewhere; the release
    // gives it back.
    EXPECT_EQ(mousePress(apply.x, apply.y), (MouseRequests{.capture = true}));
    EXPECT_TRUE(model().control(kApplyButton).pressed);
    EXPECT_TRUE(repainted());
    // Dragged off the button it looks released; back on it, pressed again.
    mouseMove(apply.x, apply.y + 100, true);
    EXPECT_FALSE(model().control(kApplyButton).pressed);
    mouseMove(apply.x, apply.y, true);
    EXPECT_TRUE(model().control(kApplyButton).pressed);
    EXPECT_EQ(mouseRelease(apply.x, apply.y), (MouseRequests{.releaseCapture = true}));
    EXPECT_FALSE(model().control(kApplyButton).pressed);
    EXPECT_TRUE(repainted());
    EXPECT_EQ(applyClicks, 1);

    // The same press, let go 100 pixels lower. The count stays at 1 from the first click, and the
    // press still ends, so no pressed control is left over.
    mousePress(apply.x, apply.y);
    mouseMove(apply.x, apply.y + 100, true);
    mouseRelease(apply.x, apply.y + 100);
    EXPECT_EQ(applyClicks, 1) << "released elsewhere: no click";
    EXPECT_FALSE(pressedControl());
}

TEST_F(WindowMouseTest, AClickOnACheckBoxTogglesItsTick) {
    const Point box = centre(kFirstDeviceCheckBox);
    // Two full clicks: the first ticks the box, the second clears it again.
    for (bool expected : {true, false}) {
        mousePress(box.x, box.y);
        mouseRelease(box.x, box.y);
        EXPECT_EQ(model().control(kFirstDeviceCheckBox).checked, expected);
    }
}

TEST_F(WindowMouseTest, TheBackgroundAndControlsThatTakeNoMouseMoveTheWindow) {
    // Disabled, so that a press at its centre is treated like one on the background; enabled, it
    // would capture the mouse instead.
    model().update(&ControlTable::enableWindow, kApplyButton, false);
    const Point apply = centre(kApplyButton);
    const Point caption = centre(kBrightnessCaption);  // a label: a hidden window
    for (Point p : {Point{3, 470}, apply, caption}) {
        // Capture is given up as the drag starts, because the system's own move loop takes the
        // mouse from there.
        EXPECT_EQ(mousePress(p.x, p.y), (MouseRequests{.releaseCapture = true, .windowDrag = true}));
        EXPECT_FALSE(pressedControl());
    }
    // The drag's release never reaches the window; nothing waits for it.
    EXPECT_EQ(mouseRelease(apply.x, apply.y), MouseRequests{});
    EXPECT_EQ(applyClicks, 0);
}

TEST_F(WindowMouseTest, TheHostCarriesOutTheRequests) {
    const Point apply = centre(kApplyButton);
    // The same steps as window messages: the move and click on Apply give the first three
    // requests, the press on the background at 3, 470 the last two.
    handleWindowMouseMessage({WM_MOUSEMOVE, 0, mouseLParam(apply.x, apply.y)});
    handleWindowMouseMessage({WM_LBUTTONDOWN, MK_LBUTTON, mouseLParam(apply.x, apply.y)});
    handleWindowMouseMessage({WM_LBUTTONUP, 0, mouseLParam(apply.x, apply.y)});
    handleWindowMouseMessage({WM_LBUTTONDOWN, MK_LBUTTON, mouseLParam(3, 470)});
    EXPECT_EQ(host.requests, (std::vector<std::string>{"trackMouseLeave", "setCapture", "releaseCapture",
                                                        "releaseCapture", "startWindowDrag"}));
    EXPECT_EQ(applyClicks, 1);
    EXPECT_FALSE(handleWindowMouseMessage({WM_RBUTTONDOWN, 0, 0}));
}

TEST_F(WindowMouseTest, AThumbFollowsTheDragAndTheTrackPagesTowardThePointer) {
    model().update(&ControlTable::setSliderRange, kSleepSlider, 0, 15);
    model().update(&ControlTable::setSliderPos, kSleepSlider, 5);
    const ControlState slider = model().control(kSleepSlider);
    const ControlRect thumb = sliderThumbRect(slider, windowPictures().slider);
    // A point inside the thumb, 4 right and 5 down from its corner. The drag keeps this offset, so
    // the thumb's left edge goes to the pointer's x minus 4, which is why the moves below add 4.
    const int grabX = thumb.x + 4, grabY = thumb.y + 5;

    mousePress(grabX, grabY);
    EXPECT_TRUE(moved.empty()) << "taking the thumb moves nothing";
    const ControlRect track = sliderTrackRect(slider.rect);
    // The pointer is also 30 below the grab point: the drag goes on off the slider, and only x
    // sets the position.
    mouseMove(track.x + track.width - 13 + 4, grabY + 30, true);  // the thumb's left at the track's end
    EXPECT_EQ(model().control(kSleepSlider).pos, 15);
    mouseMove(track.x + track.width + 50, grabY, true);  // beyond the end: still the maximum
    mouseMove(track.x - 100 + 4, grabY, true);
    EXPECT_EQ(model().control(kSleepSlider).pos, 0);
    mouseRelease(track.x - 100 + 4, grabY);
    // Three moves and a release give three reports: 5 to 15 is one, staying at 15 is none, 15 to 0
    // is the second, and the release adds the last.
    EXPECT_EQ(moved, (std::vector<int>{kSleepSlider, kSleepSlider, kSleepSlider}))
        << "each change, then the end of the drag";

    moved.clear();
    mousePress(track.x + track.width - 1, grabY);  // right of the thumb at 0
    // One page toward the pointer, not a jump to it: 0 + 15 / 5 = 3.
    EXPECT_EQ(model().control(kSleepSlider).pos, 3) << "a page is a fifth of 0..15";
    mouseRelease(track.x + track.width - 1, grabY);
    // One report for the page and one for the release, as at the end of a drag.
    EXPECT_EQ(moved, (std::vector<int>{kSleepSlider, kSleepSlider}));

    model().update(&ControlTable::enableWindow, kSleepSlider, false);
    // The thumb has moved since, but the point is still on the slider, so an enabled one would
    // have taken this press.
    EXPECT_TRUE(mousePress(grabX, grabY).windowDrag) << "a disabled slider takes no mouse";
}

}  // namespace
}  // namespace nelvo
