// The simple tray menu and the about box as they look (golden pictures, exact
// pixels under the offscreen platform), the about box's modal run, and the
// nested loops that menus and dialogs run the window's messages in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/qt_about_box.h"
#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_window_host.h"

namespace nelvo {
namespace {

const std::filesystem::path kIcons = std::filesystem::path(NELVO_PROGRAM_DIR) / "icon";

// Compares `actual` with tests/qt/golden/<name>; with NELVO_UPDATE_GOLDEN=1 in
// the environment it writes the picture there instead (for intended changes).
// The look tests run twice: at a device pixel ratio of 1, and under
// QT_SCALE_FACTOR=2 (ctest's QtLook.AtScaleFactor2), where the pictures are
// "<name>-2x.png".
void expectGolden(const QImage& actual, std::string name) {
    if (const qreal ratio = qApp->devicePixelRatio(); ratio != 1.0) {
        EXPECT_EQ(actual.devicePixelRatio(), ratio) << name << " drawn at the screen's ratio";
        name.insert(name.rfind('.'), "-" + std::to_string(static_cast<int>(ratio)) + "x");
    }
    const std::filesystem::path golden = std::filesystem::path(NELVO_SOURCE_DIR) / "tests/qt/golden" / name;
    const QString goldenPath = QString::fromStdString(golden.string());
    if (const char* update = std::getenv("NELVO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(actual.save(goldenPath, "PNG")) << golden;
        return;
    }
    const QImage expected(goldenPath);
    ASSERT_FALSE(expected.isNull()) << golden << " is missing: run the test with NELVO_UPDATE_GOLDEN=1";
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    if (a == e) return;
    const std::filesystem::path saved = std::filesystem::temp_directory_path() / ("actual-" + name);
    a.save(QString::fromStdString(saved.string()), "PNG");
    ADD_FAILURE() << name << " differs from the golden picture (" << a.width() << "x" << a.height() << " against "
                  << e.width() << "x" << e.height() << "); this run's picture: " << saved;
}

MenuItem ownerItem(uint32_t command, const char16_t* text, int icon) {
    return {.command = command, .text = text, .ownerDrawn = true, .width = 130, .height = 22, .normalIcon = icon,
            .highlightIcon = icon};
}

// The simple menu of a series-3 machine, the pointer on its second item.
TEST(TrayMenuLook, SimpleMenuMatchesItsGoldenPicture) {
    const std::vector<MenuItem> items = {
        ownerItem(32794, u"Defaults", 166),     ownerItem(32798, u"Audio off", 168),
        ownerItem(32799, u"Long battery", 168), ownerItem(32800, u"Video saver", 166),
        ownerItem(32803, u"Idle LCD off", 168), ownerItem(32805, u"HDMI off", 168),
        ownerItem(32791, u"Exit", 168),         ownerItem(32795, u"About Nelvo", 168),
    };
    QtPopupMenu popup(kIcons);
    QtItemMenu menu(items, [&](int number) { return popup.icon(number); });
    menu.adjustSize();
    menu.setActiveAction(menu.actions()[1]);
    const QImage picture = menu.grab().toImage();
    EXPECT_EQ(menu.actionGeometry(menu.actions()[7]).height(), 22);
    expectGolden(picture, "simple_menu.png");
}

// The full menu of the tray (plain items: Quit, Show, About, the modes with
// Normal ticked, Default), the pointer on Show.
TEST(TrayMenuLook, FullMenuMatchesItsGoldenPicture) {
    std::vector<MenuItem> items;
    for (const auto& [command, text] : std::vector<std::pair<uint32_t, const char16_t*>>{
             {32771, u"Quit"}, {32772, u"Show"}, {32773, u"About Nelvo"}, {32774, u"Power Saving"},
             {32775, u"Normal"}, {32776, u"High Performance"}, {32777, u"DVD"}, {32778, u"Dynamic Switching"},
             {32779, u"Default"}})
        items.push_back({.command = command, .text = text});
    items[0].isDefault = true;
    items[4].checked = true;
    QtPopupMenu popup(kIcons);
    QtItemMenu menu(items, [&](int number) { return popup.icon(number); });
    menu.adjustSize();
    menu.setActiveAction(menu.actions()[1]);
    expectGolden(menu.grab().toImage(), "full_menu.png");
}

// Each icon has its picture at twice the size beside it: a screen of ratio 2
// gets those pixels, not the 1x picture enlarged.
TEST(IconLook, TwiceTheSizeComesFromTheTwinFile) {
    for (const auto& [number, plain] : {std::pair{166, 20}, {128, 24}}) {
        SCOPED_TRACE(number);
        const QIcon icon = loadNumberedIcon(kIcons, number);
        const QImage twin(QString::fromStdString((kIcons / (std::to_string(number) + "@2x.png")).string()));
        ASSERT_EQ(twin.size(), QSize(2 * plain, 2 * plain));
        const QImage drawn = icon.pixmap(QSize(plain, plain), 2.0).toImage();
        EXPECT_EQ(drawn.size(), twin.size());
        // Compared premultiplied, as a pixmap holds its pixels.
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  twin.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

TEST(AboutBoxLook, AboutBoxMatchesItsGoldenPicture) {
    auto dialog = makeAboutDialog(QStringLiteral("Nelvo version: NV12-A, 1.0.0"), loadNumberedIcon(kIcons, 128));
    EXPECT_EQ(dialog->size(), QSize(338, 84));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Nelvo"));
    dialog->show();
    expectGolden(dialog->grab().toImage(), "about_box.png");
}

// A line wider than its field is elided, the whole line in its tooltip.
TEST(AboutBoxLook, LongVersionLineIsElidedWithTheWholeLineAsTooltip) {
    const QString line = QStringLiteral("Nelvo version: ") + QString(100, QChar('W')) + QStringLiteral(", 1.0");
    auto dialog = makeAboutDialog(line, QIcon());
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("versionLine"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), line);
    auto fits = makeAboutDialog(QStringLiteral("Nelvo-AIO version: NV3-A, 1.0.0"), QIcon());
    EXPECT_EQ(fits->findChild<QLabel*>(QStringLiteral("versionLine"))->text(),
              QStringLiteral("Nelvo-AIO version: NV3-A, 1.0.0"));
    EXPECT_TRUE(fits->findChild<QLabel*>(QStringLiteral("versionLine"))->toolTip().isEmpty());
}

// Messages behind one that opens a nested loop run inside that loop, in order;
// the program's exit ends every loop.
class NestedLoopProcedure : public WindowProcedure {
public:
    explicit NestedLoopProcedure(QtWindowHost& host) : host_(host) {}
    bool preTranslateMessage(const WindowMessage&) override { return false; }
    intptr_t windowProc(const WindowMessage& msg) override {
        if (msg.message != WM_COMMAND) return 0;
        if (msg.wParam == 1) {
            seen.push_back("open");
            host_.runModalLoop();
            seen.push_back("closed");
        } else if (msg.wParam == 2) {
            seen.push_back("inside");
            host_.endModalLoop();
        } else {
            seen.push_back("after");
        }
        return 0;
    }
    std::vector<std::string> seen;

private:
    QtWindowHost& host_;
};

TEST(QtNestedLoops, MessagesBehindANestedLoopRunInsideItInOrder) {
    QtWindowHost host;
    NestedLoopProcedure proc(host);
    host.create(&proc);
    // Fails rather than hangs when the loop never sees the messages.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    host.postMessage({WM_COMMAND, 1, 0});
    host.postMessage({WM_COMMAND, 2, 0});
    host.postMessage({WM_COMMAND, 3, 0});
    host.postQuitMessage(0);
    EXPECT_EQ(host.runMessageLoop(), 0);
    EXPECT_EQ(proc.seen, (std::vector<std::string>{"open", "inside", "closed", "after"}));

    // An exit while a nested loop runs ends it too.
    proc.seen.clear();
    host.postMessage({WM_COMMAND, 1, 0});
    host.postQuitMessage(0);
    EXPECT_EQ(host.runMessageLoop(), 0);
    EXPECT_EQ(proc.seen, (std::vector<std::string>{"open", "closed"}));
    host.destroy();
}

// The box runs modally with the line, the window's messages go on meanwhile,
// and close() ends the run as OK does.
TEST(QtAboutBoxTest, RunsModallyUntilClosed) {
    QtWindowHost host;
    NestedLoopProcedure proc(host);
    host.create(&proc);
    QtAboutBox box(kIcons);
    std::string shownLine;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(box.dialog(), nullptr);
        EXPECT_TRUE(box.dialog()->isModal());
        shownLine = box.dialog()->findChild<QLabel*>(QStringLiteral("versionLine"))->text().toStdString();
        host.postMessage({WM_COMMAND, 3, 0});
        QTimer::singleShot(0, [&] { box.close(); });
    });
    box.run(u"Nelvo version: NV12-A, 1.0.0");
    EXPECT_EQ(box.dialog(), nullptr);
    EXPECT_EQ(shownLine, "Nelvo version: NV12-A, 1.0.0");
    EXPECT_EQ(proc.seen, (std::vector<std::string>{"after"}));
    box.close();  // none open: nothing
    host.destroy();
}

}  // namespace
}  // namespace nelvo
