#include "platform/qt/qt_canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qt/qt_fonts.h"

namespace nelvo {
namespace {

// A white, opaque picture in the window's pixel layout, with padding bytes at
// the end of each row that the canvas must leave alone.
struct Picture {
    static constexpr int kPadding = 8;
    static constexpr std::uint8_t kPad = 0x5A;

    Picture(int w, int h) : width(w), height(h), stride(w * 4 + kPadding), bytes(static_cast<size_t>(stride) * h) {
        for (int y = 0; y < h; ++y) {
            std::fill_n(row(y), w * 4, std::uint8_t{0xFF});
            std::fill_n(row(y) + w * 4, kPadding, kPad);
        }
    }
    std::uint8_t* row(int y) { return bytes.data() + static_cast<size_t>(y) * stride; }
    const std::uint8_t* pixel(int x, int y) const { return bytes.data() + static_cast<size_t>(y) * stride + x * 4; }
    CanvasTarget target() { return {bytes.data(), width, height, stride}; }
    bool changed(int x, int y) const {
        const std::uint8_t* p = pixel(x, y);
        return p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF || p[3] != 0xFF;
    }
    bool paddingIntact() const {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* pad = bytes.data() + static_cast<size_t>(y) * stride + width * 4;
            if (std::any_of(pad, pad + kPadding, [](std::uint8_t b) { return b != kPad; })) return false;
        }
        return true;
    }
    // The smallest rectangle holding every changed pixel: left, top, right, bottom (exclusive); empty when none.
    QRect ink() const {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!changed(x, y)) continue;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    int width, height, stride;
    std::vector<std::uint8_t> bytes;
};

const FontSpec kArial16{u"Arial", 16, 400};

// The text lands inside the box measureText reports for it, in the colour
// asked for (blue, green, red byte order), opaque, and nothing is written
// outside the picture's rows.
TEST(QtCanvasTest, TextOutDrawsInsideTheMeasuredBoxInItsColour) {
    QtCanvas canvas;
    canvas.selectFont(kArial16);
    const std::u16string text = u"Apply Hibernate";
    const TextSize size = canvas.measureText(text);
    ASSERT_GT(size.width, 0);

    Picture picture(200, 50);
    canvas.begin(picture.target());
    canvas.textOut(10, 20, text, TextColor{200, 0, 0});
    canvas.end();

    const QRect ink = picture.ink();
    ASSERT_FALSE(ink.isNull()) << "nothing drawn";
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LT(ink.right(), 10 + size.width);
    EXPECT_LT(ink.bottom(), 20 + size.height);
    // The stems are wide enough to hold fully covered pixels of the colour.
    bool fullColour = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            EXPECT_EQ(p[3], 0xFF) << "alpha at " << x << "," << y;
            if (p[0] < 40 && p[1] < 40 && p[2] > 160) fullColour = true;
        }
    }
    EXPECT_TRUE(fullColour) << "no pixel of RGB(200, 0, 0) stored as B, G, R";
    EXPECT_TRUE(picture.paddingIntact());
}

// Fonts are asked for by their cell height (positive) or em size (negative);
// every face becomes the Liberation face of its kind.
TEST(QtCanvasTest, FontsMapToLiberationFacesAndHonourTheHeightConvention) {
    struct Case {
        FontSpec font;
        const char* family;
        int pixelSize;   // -1: not checked
        int cellHeight;  // -1: not checked
    };
    const Case cases[] = {
        {dialogFont(), "Liberation Sans", 12, -1},
        {{u"Arial", 16, 400}, "Liberation Sans", -1, 16},
        {{u"Arial", 12, 400}, "Liberation Sans", -1, 12},
        {{u"arial", -14, 700}, "Liberation Sans", 14, -1},
        {{u"Times New Roman", 16, 400}, "Liberation Serif", -1, 16},
        {{u"Courier New", -12, 400}, "Liberation Mono", 12, -1},
        {{u"Some Face Nobody Has", 0, 0}, "Liberation Sans", 12, -1},
    };
    for (const Case& c : cases) {
        QtCanvas canvas;
        canvas.selectFont(c.font);
        const QFontInfo info(canvas.qtFont());
        SCOPED_TRACE(c.family);
        EXPECT_EQ(info.family().toStdString(), c.family);
        if (c.pixelSize > 0) {
            EXPECT_EQ(info.pixelSize(), c.pixelSize);
        }
        if (c.cellHeight > 0) {
            EXPECT_EQ(canvas.measureText(u"Xy").height, c.cellHeight);
        }
    }
}

TEST(QtCanvasTest, StartsWithTheDialogFontAndSelectFontGivesBackThePreviousOne) {
    QtCanvas canvas;
    const TextSize before = canvas.measureText(u"Normal");
    EXPECT_EQ(QFontInfo(canvas.qtFont()).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(canvas.qtFont()).pixelSize(), 12);

    const FontSpec previous = canvas.selectFont(kArial16);
    EXPECT_EQ(previous, dialogFont());
    EXPECT_NE(canvas.measureText(u"Normal"), before);
    EXPECT_EQ(canvas.selectFont(previous), kArial16);
    EXPECT_EQ(canvas.measureText(u"Normal"), before);
    EXPECT_EQ(canvas.measureText(u"Normal"), before) << "measuring is stable";
    EXPECT_EQ(canvas.measureText(u"").width, 0);
}

// drawText places one line by its flags and never draws outside the rectangle.
TEST(QtCanvasTest, DrawTextAlignsInItsRectangleAndClips) {
    const TextRect rect{20, 10, 180, 40};  // 160 × 30
    struct Case {
        std::uint32_t format;
        const char* name;
    };
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE | DT_VCENTER, "left"},
        {DT_CENTER | DT_SINGLELINE | DT_VCENTER, "center"},
        {DT_RIGHT | DT_SINGLELINE, "right"},
    };
    QtCanvas canvas;
    canvas.selectFont(kArial16);
    const std::u16string text = u"Quit";
    const TextSize size = canvas.measureText(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(200, 50);
        canvas.begin(picture.target());
        canvas.drawText(rect, text, c.format, TextColor{});
        canvas.end();
        const QRect ink = picture.ink();
        ASSERT_FALSE(ink.isNull());
        if (c.format & DT_CENTER) {
            EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, (rect.left + rect.right) / 2.0, 2.0);
        } else if (c.format & DT_RIGHT) {
            EXPECT_LT(ink.right(), rect.right);
            EXPECT_GE(ink.right(), rect.right - 3);
        } else {
            EXPECT_GE(ink.left(), rect.left);
            EXPECT_LE(ink.left(), rect.left + 2);
        }
        if (c.format & DT_VCENTER) {
            // The cell is centred: it starts half the free height down.
            const int cellTop = rect.top + (rect.bottom - rect.top - size.height) / 2;
            EXPECT_GE(ink.top(), cellTop);
            EXPECT_LT(ink.bottom(), cellTop + size.height + 1);
        } else {
            EXPECT_GE(ink.top(), rect.top);
            EXPECT_LT(ink.bottom(), rect.top + size.height);
        }
    }

    // A long text in a small rectangle is cut at its edges.
    Picture picture(200, 50);
    const TextRect small{30, 12, 70, 24};
    canvas.begin(picture.target());
    canvas.drawText(small, u"Enable advanced power saving engine", DT_LEFT | DT_WORDBREAK, TextColor{});
    canvas.end();
    const QRect ink = picture.ink();
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), small.left);
    EXPECT_GE(ink.top(), small.top);
    EXPECT_LT(ink.right(), small.right);
    EXPECT_LT(ink.bottom(), small.bottom);
}

TEST(QtCanvasTest, DrawsNothingWithoutAUsableTarget) {
    QtCanvas canvas;
    Picture picture(40, 20);
    canvas.textOut(0, 0, u"before begin", TextColor{});
    CanvasTarget tooNarrow = picture.target();
    tooNarrow.stride = 40;  // fewer bytes than a row needs
    canvas.begin(tooNarrow);
    canvas.textOut(0, 0, u"narrow", TextColor{});
    canvas.end();
    canvas.begin(CanvasTarget{});
    canvas.textOut(0, 0, u"none", TextColor{});
    canvas.end();
    EXPECT_TRUE(picture.ink().isNull());
}

}  // namespace
}  // namespace nelvo
