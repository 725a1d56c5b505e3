// The tray icon's clicks, the numbered icons it and the menus show, and the
// main window's tooltips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QEventLoop>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ports/mouse_messages.h"
#include "platform/ports/registered_messages.h"
#include "platform/ports/window_messages.h"
#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_tooltips.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_window_host.h"
#include "support/temp_folder.h"
#include "recording_procedure.h"

namespace nelvo {
namespace {

using test::RecordingProcedure;

// A click on the icon reaches the window as the registered callback message
// with the icon number and the mouse messages of the click; a notification
// area that does not exist is reported, and the icon waits for one.
TEST(QtTrayIconTest, ClicksArePostedToTheWindowAsTheCallbackMessage) {
    RecordingProcedure proc;
    QtWindowHost host;
    host.create(&proc);
    const uint32_t notify = registerWindowMessage(u"WM_TamberNotify");
    EXPECT_GE(notify, 0xC000u);
    EXPECT_EQ(registerWindowMessage(u"WM_TamberNotify"), notify);
    EXPECT_NE(registerWindowMessage(u"SomethingElse"), notify);

    QtTrayIcon tray(host, "/nonexistent");
    EXPECT_EQ(tray.add(128, u"Nelvo", notify), tray.available());
    EXPECT_FALSE(tray.available()) << "the offscreen platform has no notification area";
    ASSERT_NE(tray.qtIcon(), nullptr);
    EXPECT_FALSE(tray.qtIcon()->icon().isNull()) << "a drawn icon stands in for a missing picture";
    tray.modifyTooltip(u"Power source: AC\n Battery Charge :80%\n Fully charged");
    EXPECT_EQ(tray.qtIcon()->toolTip().toStdString(), "Power source: AC\n Battery Charge :80%\n Fully charged");

    tray.deliverActivation(QSystemTrayIcon::Trigger);
    tray.deliverActivation(QSystemTrayIcon::Context);
    host.postQuitMessage(0);
    host.runMessageLoop();
    const std::vector<std::pair<uintptr_t, intptr_t>> expected = {
        {128, WM_LBUTTONDOWN}, {128, WM_LBUTTONUP}, {128, WM_RBUTTONDOWN}, {128, WM_RBUTTONUP}};
    ASSERT_EQ(proc.received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(proc.received[i].message, notify);
        EXPECT_EQ(proc.received[i].wParam, expected[i].first);
        EXPECT_EQ(proc.received[i].lParam, expected[i].second);
    }
    tray.remove();
    EXPECT_EQ(tray.qtIcon(), nullptr);
    host.destroy();
}

// Where the panel draws the menu (Wayland), showing the menu opens no window
// of ours: the items go to the exported menu and track() returns at once. A
// later showing with the same items and separators changes the same entries
// (the panel's open menu keeps its item ids); another shape rebuilds them. An
// entry the panel reports chosen reaches the window as the command, and the
// panel opening the menu asks the program for fresh items as a right click.
TEST(QtTrayIconTest, AnExportedMenuFollowsTheItemsAndPostsTheChosenCommand) {
    RecordingProcedure proc;
    QtWindowHost host;
    host.create(&proc);
    QtTrayIcon tray(host, "/nonexistent");
    tray.setExportsMenu(true);
    QtPopupMenu popup("/nonexistent");
    popup.exportThrough(&tray);
    tray.add(128, u"Nelvo", 0xC123);
    // Before any item is known, the icon asked for them as a right click.
    host.postQuitMessage(0);
    host.runMessageLoop();
    ASSERT_EQ(proc.received.size(), 2u);
    EXPECT_EQ(proc.received[0].lParam, WM_RBUTTONDOWN);
    proc.received.clear();

    const auto item = [](uint32_t command, const char16_t* text) {
        MenuItem entry;
        entry.command = command;
        entry.text = text;
        return entry;
    };
    MenuItem exit = item(32779, u"Exit");
    MenuItem normal = item(32781, u"Normal");
    normal.checked = true;
    MenuItem saving = item(32780, u"Power Saving");
    saving.grayed = true;
    MenuItem separator;
    separator.separator = true;
    MenuItem longBattery = item(32799, u"Long battery");
    longBattery.ownerDrawn = true;
    longBattery.width = 130;
    longBattery.height = 22;
    longBattery.normalIcon = longBattery.highlightIcon = 166;
    EXPECT_EQ(popup.track({exit, separator, normal, saving, longBattery}, MenuAlign::Right), 0u);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << "a window opened for the menu";
    QMenu* menu = tray.exportedMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(tray.qtIcon()->contextMenu(), menu);
    const QList<QAction*> first = menu->actions();
    ASSERT_EQ(first.size(), 5);
    EXPECT_TRUE(first[1]->isSeparator());
    EXPECT_EQ(first[2]->text().toStdString(), "Normal");
    EXPECT_TRUE(first[2]->isChecked());
    EXPECT_FALSE(first[0]->isChecked());
    EXPECT_FALSE(first[3]->isEnabled());
    EXPECT_FALSE(first[4]->icon().isNull()) << "an owner-drawn item keeps its icon";

    // The same shape: the same entries, changed.
    normal.checked = false;
    saving.checked = true;
    saving.grayed = false;
    popup.track({exit, separator, normal, saving, longBattery}, MenuAlign::Right);
    EXPECT_EQ(menu->actions(), first);
    EXPECT_FALSE(first[2]->isChecked());
    EXPECT_TRUE(first[3]->isChecked());
    EXPECT_TRUE(first[3]->isEnabled());
    // Another shape: rebuilt.
    popup.track({exit, normal}, MenuAlign::Right);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text().toStdString(), "Normal");

    menu->actions()[1]->trigger();
    emit menu->aboutToShow();
    host.postQuitMessage(0);
    host.runMessageLoop();
    ASSERT_EQ(proc.received.size(), 3u);
    EXPECT_EQ(proc.received[0].message, uint32_t{WM_COMMAND});
    EXPECT_EQ(proc.received[0].wParam, 32781u);
    EXPECT_EQ(proc.received[1].message, 0xC123u);
    EXPECT_EQ(proc.received[1].lParam, WM_RBUTTONDOWN);
    tray.remove();
    host.destroy();
}

// icon/<n>.png and icon/<n>-<size>.png are all taken; a missing or broken
// picture gives a drawn icon rather than none.
TEST(QtIconsTest, NumberedIconsComeFromThePicturesOrAreDrawn) {
    const test::TempFolder folder("icons");
    auto writePng = [&](const std::string& name, int size, QRgb colour) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString((folder.path() / name).string()), "PNG"));
    };
    writePng("128-16.png", 16, qRgb(255, 0, 0));
    writePng("128-32.png", 32, qRgb(0, 0, 255));
    writePng("166.png", 24, qRgb(0, 255, 0));
    std::ofstream(folder.path() / "168.png") << "not a picture";

    const QIcon program = loadNumberedIcon(folder.path(), 128);
    EXPECT_TRUE(program.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(program.availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(program.pixmap(16, 16).toImage().pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(program.pixmap(32, 32).toImage().pixel(8, 8), qRgb(0, 0, 255));

    const QIcon ticked = loadNumberedIcon(folder.path(), 166);
    EXPECT_EQ(ticked.pixmap(24, 24).toImage().pixel(12, 12), qRgb(0, 255, 0));

    for (int missing : {168, 200}) {
        const QIcon drawn = loadNumberedIcon(folder.path(), missing);
        EXPECT_FALSE(drawn.isNull()) << missing;
        EXPECT_FALSE(drawn.pixmap(20, 20).isNull()) << missing;
    }
}

class QtTooltipsTest : public ::testing::Test {
protected:
    QtTooltipsTest() : tips(host) {
        host.create(&proc);
        host.resize(200, 100);
        host.show(true);
    }
    ~QtTooltipsTest() override {
        QToolTip::hideText();
        host.destroy();
    }
    // The mouse rests at `at` (client coordinates).
    void rest(QPoint at) {
        QWidget* w = host.widget();
        QHelpEvent event(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
    }
    std::string shown() const { return QToolTip::isVisible() ? QToolTip::text().toStdString() : ""; }
    // Whether the tip goes away (Qt lets it linger for a moment).
    static bool hides() {
        for (int i = 0; i < 300 && QToolTip::isVisible(); ++i) {
            QEventLoop wait;
            QTimer::singleShot(10, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return !QToolTip::isVisible();
    }

    RecordingProcedure proc;
    QtWindowHost host;
    QtTooltips tips;  // made before the window: it follows the window created later
};

TEST_F(QtTooltipsTest, TheToolUnderTheRestingMouseShowsItsText) {
    tips.addTool(1047, {10, 10, 50, 30}, u"Power source: AC");
    tips.addTool(1048, {40, 20, 80, 40}, u"Mode");  // overlaps 1047; added later, so on top
    EXPECT_EQ(tips.toolAt({10, 10}), 1047);
    EXPECT_EQ(tips.toolAt({49, 29}), 1048);
    EXPECT_EQ(tips.toolAt({50, 10}), -1) << "right edge is outside";
    EXPECT_EQ(tips.toolAt({150, 80}), -1);

    rest({20, 15});
    EXPECT_EQ(shown(), "Power source: AC");
    // Rebuilt while up: the tip shows the new text.
    tips.updateText(1047, u"Power source: Battery");
    EXPECT_EQ(shown(), "Power source: Battery");

    rest({150, 80});
    EXPECT_TRUE(hides()) << "no tool there";

    tips.setToolRect(1048, {100, 60, 160, 90});
    rest({150, 80});
    EXPECT_EQ(shown(), "Mode");

    tips.activate(false);
    EXPECT_TRUE(hides()) << "deactivating hides the tip";
    rest({20, 15});
    EXPECT_EQ(shown(), "");
    tips.activate(true);
    rest({20, 15});
    EXPECT_EQ(shown(), "Power source: Battery");

    // Unknown tools are left alone.
    tips.updateText(9999, u"x");
    tips.setToolRect(9999, {0, 0, 200, 100});
    EXPECT_EQ(tips.toolAt({190, 5}), -1);
}

}  // namespace
}  // namespace nelvo
