// The golden-picture tests draw with Qt's text: they need an application
// object, on the offscreen platform so every machine draws the same pixels.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/qt_fonts.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setFont(nelvo::qtDialogFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
