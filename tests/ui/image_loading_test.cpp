#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/image_files.h"
#include "support/temp_folder.h"
#include "ui/image_loading.h"

namespace nelvo {
namespace {

using test::Bytes;

// A 2x1 PNG: one opaque red pixel, one half-transparent blue one.
Bytes smallPng() {
    test::PngSpec spec = test::pngSpec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    spec.rows = {{255, 0, 0, 255, 0, 0, 255, 128}};
    return test::writePng(spec);
}

// A 1x1 32-bit BMP of a different size, so a load shows which file it took.
Bytes smallBmp() { return test::writeBmp({1, 1, 32, 0, {9, 8, 7, 6}}); }

class ImageLoadingTest : public ::testing::Test {
protected:
    // The current directory is a fresh folder, as the program folder is at run time.
    test::TempFolder dir_{"images", test::TempFolder::Enter::Yes};
};

TEST_F(ImageLoadingTest, TheLastThreeCharactersChooseTheLoader) {
    std::filesystem::create_directory("image");
    test::writeFile("image/CH.png", smallPng());
    test::writeFile("image/CH.PNG", smallPng());
    test::writeFile("pic.Bmp", smallBmp());
    test::writeFile("bmp", smallBmp());
    test::writeFile("picpng", smallPng());
    test::writeFile("png.bmp", smallPng());
    test::writeFile("bmp.png", smallBmp());
    test::writeFile("pic.gif", smallPng());
    struct Case {
        std::u16string path;
        int result;
        int32_t width;
    };
    const Case cases[] = {
        {u"image\\CH.png", 1, 2},
        {u"image/CH.PNG", 1, 2},
        {u".\\image\\CH.png", 1, 2},
        {u"pic.Bmp", 1, 1},
        {u"bmp", 1, 1},       // no dot needed
        {u"picpng", 1, 2},
        {u"png.bmp", 0, 0},   // PNG bytes sent to the BMP reader
        {u"bmp.png", 0, 0},   // and the other way round
        {u"pic.gif", 0, 0},
        {u"missing.bmp", 0, 0},
        {u"mp", 0, 0},
        {u"", 0, 0},
    };
    for (const Case& c : cases) {
        ImageRecord image;
        EXPECT_EQ(loadImageFile(c.path, image), c.result) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(image.width, c.width) << std::string(c.path.begin(), c.path.end());
    }
    // A path from elsewhere is taken as it is.
    ImageRecord image;
    const std::u16string absolute = (dir_.path() / "pic.Bmp").u16string();
    EXPECT_EQ(loadImageFile(absolute, image), 1);
}

TEST_F(ImageLoadingTest, LoadedPicturesAreThirtyTwoBitBlueGreenRedAlpha) {
    test::writeFile("pic.png", smallPng());
    ImageRecord image;
    ASSERT_EQ(loadPngFile(u"pic.png", image), 1);
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 128}));
}

TEST_F(ImageLoadingTest, AFailedLoadLeavesThePictureAsItWas) {
    test::writeFile("good.png", smallPng());
    Bytes cut = smallPng();
    cut.resize(cut.size() - 5);
    test::writeFile("cut.png", cut);
    test::writeFile("bitfields.bmp", test::writeBmp({1, 1, 32, 3, {1, 2, 3, 4}}));
    std::filesystem::create_directory("folder.png");
    ASSERT_EQ(::mkfifo("fifo.bmp", 0600), 0);
    // Larger than any picture of the window; sparse, so it costs no disk.
    test::writeFile("huge.bmp", smallBmp());
    std::filesystem::resize_file("huge.bmp", 65u << 20);

    ImageRecord image;
    ASSERT_EQ(loadImageFile(u"good.png", image), 1);
    image.offsetX = 3;
    const std::vector<std::uint8_t> before = image.pixels;
    for (const char16_t* path : {u"cut.png", u"bitfields.bmp", u"folder.png", u"fifo.bmp", u"huge.bmp", u"none.png"}) {
        EXPECT_EQ(loadImageFile(path, image), 0) << std::string(path, path + std::char_traits<char16_t>::length(path));
        EXPECT_EQ(image.pixels, before);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.offsetX, 3);
    }
}

// A grey PNG of that size, every pixel 0: a small file of a large picture.
Bytes greyPng(uint32_t width, uint32_t height) {
    test::PngSpec spec = test::pngSpec(width, height, PNG_COLOR_TYPE_GRAY, 8);
    spec.rows.assign(height, Bytes(width, 0));
    return test::writePng(spec);
}

std::string logText() {
    std::ifstream in("tamber.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture larger than the window can show is refused from its header, before
// anything is decoded, and the log names the file and why.
TEST_F(ImageLoadingTest, PicturesLargerThanTheWindowCanShowAreRefusedWithALogLine) {
    Bytes claims = smallPng();
    test::setPngSize(claims, 16384, 16384);  // a tiny file announcing a gigabyte
    test::writeFile("claims.png", claims);
    test::writeFile("wide.png", greyPng(kMaxImageSide + 1, 1));
    test::writeFile("tall.bmp", test::writeBmp({1, -(kMaxImageSide + 1), 24, 0, Bytes(4 * (kMaxImageSide + 1), 0)}));
    test::writeFile("largest.png", greyPng(kMaxImageSide, 1));
    struct Case {
        const char16_t* path;
        const char* logged;  // empty: loaded
    };
    const Case cases[] = {
        {u"claims.png", "Picture claims.png: 16384x16384 is larger than the 4096x4096 a picture may be; not loaded"},
        {u"wide.png", "Picture wide.png: 4097x1 is larger than the 4096x4096 a picture may be; not loaded"},
        {u"tall.bmp", "Picture tall.bmp: 1x4097 is larger than the 4096x4096 a picture may be; not loaded"},
        {u"largest.png", ""},
    };
    for (const Case& c : cases) {
        const std::string name(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        std::filesystem::remove("tamber.log");
        ImageRecord image;
        EXPECT_EQ(loadImageFile(c.path, image), *c.logged ? 0 : 1) << name;
        if (*c.logged) {
            EXPECT_EQ(image.width, 0) << name;
            EXPECT_NE(logText().find(c.logged), std::string::npos) << name << ": " << logText();
        } else {
            EXPECT_EQ(image.width, kMaxImageSide) << name;
            EXPECT_EQ(logText(), "") << name;
        }
    }
}

// Pictures are taken from one budget; one that would overdraw it is refused
// before it is decoded, and the pictures already loaded stay.
TEST_F(ImageLoadingTest, PicturesPastTheBudgetAreRefusedWithALogLine) {
    test::writeFile("a.png", greyPng(512, 512));  // 1 MB decoded
    test::writeFile("b.bmp", test::writeBmp({512, 512, 32, 0, Bytes(512 * 512 * 4, 7)}));
    PictureBudget budget(3u << 19);  // 1.5 MB
    ImageRecord a, b;
    ASSERT_EQ(loadImageFile(u"a.png", a, &budget), 1);
    EXPECT_EQ(budget.left(), 1u << 19);
    EXPECT_EQ(loadImageFile(u"b.bmp", b, &budget), 0);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(a.width, 512);
    EXPECT_NE(logText().find("Picture b.bmp: 1024 KB decoded is more than the 512 KB left of the 1 MB for all "
                             "pictures; not loaded"),
              std::string::npos)
        << logText();
    // Without a budget only the size limit holds.
    EXPECT_EQ(loadImageFile(u"b.bmp", b), 1);
    // The window's pictures all come from one such budget.
    EXPECT_EQ(PictureBudget().total(), kPictureBudgetBytes);
}

}  // namespace
}  // namespace nelvo
