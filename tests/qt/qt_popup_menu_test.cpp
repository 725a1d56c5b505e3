/*
 * Checks how a list of menu items becomes a Qt menu, and which command comes back from it. Two
 * tests build the menu widget directly and inspect its actions, its layout and the pixels it
 * paints. The last one runs the blocking popup call, with key presses queued beforehand to choose
 * an item or dismiss the menu. Command 0 stands for no choice throughout, so no real item may use
 * it.
 */
#include "platform/qt/qt_popup_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <filesystem>

namespace nelvo {
namespace {

// Gives a null icon for every number, so painted items show their bare colours and the pixel
// checks don't depend on a picture.
QIcon noIcon(int) { return {}; }

std::string text(const QAction* a) { return a->text().toStdString(); }

// The full tray menu's kinds of item reach QMenu as Qt shows them.
TEST(QtPopupMenuTest, PlainItemsCarryTextCheckDefaultAndGrayed) {
    const std::vector<MenuItem> items = {
        {.command = 32771, .text = u"Exit", .isDefault = true},
        {.command = 32772, .text = u"Show"},
        {.text = u"", .separator = true},
        {.command = 32778, .text = u"PowerSaving", .checked = true},
        {.command = 32779, .text = u"Normal", .grayed = true},
    };
    QtItemMenu menu(items, noIcon);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 5);

    EXPECT_EQ(text(actions[0]), "Exit");
    EXPECT_EQ(QtItemMenu::commandOf(actions[0]), 32771u);
    EXPECT_TRUE(actions[0]->font().bold()) << "the default item is bold";
    EXPECT_FALSE(actions[1]->font().bold());
    // Checkable is set only together with checked: compare the fourth item, which is both.
    EXPECT_FALSE(actions[0]->isCheckable()) << "an unchecked item shows no empty box";

    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(QtItemMenu::commandOf(actions[2]), 0u);

    EXPECT_EQ(text(actions[3]), "PowerSaving");
    EXPECT_TRUE(actions[3]->isCheckable());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_TRUE(actions[3]->isEnabled());

    EXPECT_EQ(QtItemMenu::commandOf(actions[4]), 32779u);
    EXPECT_FALSE(actions[4]->isEnabled());
    // A null action is accepted and gives 0, the same answer as a separator.
    EXPECT_EQ(QtItemMenu::commandOf(nullptr), 0u);
}

// Owner-drawn items take their measured size and are painted by the
// program's rule: the icon column and the item background, or while
// highlighted a black frame around the highlight colour.
TEST(QtPopupMenuTest, OwnerDrawnItemsHaveTheirSizeAndAreDrawnByTheRule) {
    const std::vector<MenuItem> items = {
        {.command = 32794, .text = u"Default", .ownerDrawn = true, .width = 130, .height = 22,
         .normalIcon = 168, .highlightIcon = 168},
        {.command = 32791, .text = u"Quit", .ownerDrawn = true, .width = 155, .height = 22,
         .normalIcon = 168, .highlightIcon = 168},
    };
    QtItemMenu menu(items, noIcon);
    // Forces the layout, so that the item rectangles read below are final.
    menu.adjustSize();
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 2);
    const QRect first = menu.actionGeometry(actions[0]);
    const QRect second = menu.actionGeometry(actions[1]);
    EXPECT_EQ(first.height(), 22);
    EXPECT_EQ(second.height(), 22);
    // The widths asked for are 130 and 155; the wider one sets both rows, while the height stays
    // 22 as given.
    EXPECT_GE(first.width(), 130);  // items of one menu share its widest width
    EXPECT_EQ(second.width(), first.width());
    EXPECT_GE(menu.width(), 155);

    // Paints the menu anew on each call, so a later change of the active item shows up. Points are
    // in menu coordinates, as actionGeometry gives them, and match image pixels at a device pixel
    // ratio of 1.
    auto colour = [&](QPoint p) { return QColor(menu.grab().toImage().pixel(p)).rgb(); };
    const QRgb mark = qRgb(219, 216, 209), background = qRgb(249, 248, 247), highlight = qRgb(177, 185, 207);
    // No icon file here and no icon given: the mark column shows plainly.
    EXPECT_EQ(colour(first.topLeft() + QPoint(3, 10)), mark);
    // Pins the edge of the icon column: offsets 0 to 24 belong to it, and the item background
    // starts at 25.
    EXPECT_EQ(colour(first.topLeft() + QPoint(24, 0)), mark);
    EXPECT_EQ(colour(first.topLeft() + QPoint(25, 0)), background);
    EXPECT_EQ(colour(QPoint(first.right() - 2, first.top() + 3)), background);

    menu.setActiveAction(actions[1]);
    // Two opposite corners stand for the black frame; the points further in must show the
    // highlight, which also covers the icon column.
    EXPECT_EQ(colour(second.topLeft()), qRgb(0, 0, 0));
    EXPECT_EQ(colour(second.bottomRight()), qRgb(0, 0, 0));
    EXPECT_EQ(colour(second.topLeft() + QPoint(3, 10)), highlight);
    EXPECT_EQ(colour(QPoint(second.right() - 2, second.top() + 3)), highlight);
    EXPECT_EQ(colour(first.topLeft() + QPoint(3, 10)), mark) << "the other item is not highlighted";
}

// track() shows the menu and answers the chosen command, or 0 when the menu
// is dismissed.
TEST(QtPopupMenuTest, TrackReturnsTheChosenCommandOrZero) {
    QtPopupMenu popup(std::filesystem::path("/nonexistent"));
    const std::vector<MenuItem> items = {
        {.command = 32771, .text = u"Exit", .isDefault = true},
        {.command = 32772, .text = u"Show"},
        {.command = 32785, .text = u"About"},
    };
    // Must be called before track(), which blocks until the menu closes: the zero timer fires
    // inside the menu's own event loop, when the popup is already active. The values are captured
    // by copy because the lambda runs after this call has returned. A negative index leaves no
    // item active.
    auto pressInOpenMenu = [](int key, int itemIndex) {
        QTimer::singleShot(0, [key, itemIndex] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no menu open";
            if (itemIndex >= 0) menu->setActiveAction(menu->actions().at(itemIndex));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        });
    };
    pressInOpenMenu(Qt::Key_Return, 2);
    EXPECT_EQ(popup.track(items, MenuAlign::Right), 32785u);
    pressInOpenMenu(Qt::Key_Escape, -1);
    EXPECT_EQ(popup.track(items, MenuAlign::Left), 0u);
    // No key press is queued here, so a menu that did open would wait for input and hang the test.
    EXPECT_EQ(popup.track({}, MenuAlign::Left), 0u) << "an empty menu is not shown";
}

}  // namespace
}  // namespace nelvo
