/*
 * Builds small PNG files from computed samples, decodes them and compares each pixel with a value
 * worked out separately. The sample function feeds both sides: the rows packed into the file, and
 * the expected pixel, which never looks at the file or the decoder. The later tests damage, resize
 * or cut such files and require the decoder to return nothing. A change to the sample formula
 * therefore changes input and expectation together.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <functional>
#include <string>

#include "support/image_files.h"
#include "ui/image/png_decoder.h"

namespace nelvo {
namespace {

using test::Bytes;
using Bgra = std::array<std::uint8_t, 4>;

// Seven pixels below 8 bits do not end on a byte boundary, so padding bits are exercised. With at
// least five columns and five rows, all seven passes of an interlaced file hold pixels.
constexpr uint32_t kWidth = 7;
constexpr uint32_t kHeight = 5;

// Grey and palette images share the default: a palette pixel is stored as a single index, whatever
// colour it stands for.
int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

// A sample of the file's depth that differs from pixel to pixel and channel
// to channel; a 16-bit sample has a low byte unlike its high one, so keeping
// the wrong byte shows.
uint32_t sampleAt(uint32_t x, uint32_t y, int channel, int depth) {
    // Pixel (0, 0) gives 11, 70 and 129 for its first three channels, which are also the values of
    // the colour key at 8 bits.
    const uint32_t mixed = (x * 37 + y * 101 + static_cast<uint32_t>(channel) * 59 + 11) & 0xFF;
    // The exclusive or with a value that is not zero makes the low byte differ from the high one
    // for any sample: 0x0B becomes 0x0BAE.
    if (depth == 16) return mixed << 8 | (mixed ^ 0xA5);
    return mixed & ((1u << depth) - 1);
}

// Rows packed as the format packs them: samples below 8 bits from the high
// bit down, 16-bit samples big-endian.
std::vector<Bytes> packedRows(int colorType, int depth) {
    std::vector<Bytes> rows;
    const int channels = channelsOf(colorType);
    for (uint32_t y = 0; y < kHeight; ++y) {
        // The bit count is rounded up to whole bytes: seven 2-bit samples are 14 bits and take 2
        // bytes. The row must start zeroed, because small samples are merged in with an or.
        Bytes row((kWidth * channels * depth + 7) / 8, 0);
        std::size_t bit = 0;
        for (uint32_t x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c, bit += depth) {
                const uint32_t v = sampleAt(x, y, c, depth);
                if (depth == 16) {
                    row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
                    row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
                } else {
                    // The second 2-bit sample starts at bit 2 and is shifted left by 4, just below
                    // the first. At 8 bits the shift is 0.
                    row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - depth - bit % 8));
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// A sample widened to 8 bits the way the decoder must: grey below 8 bits
// scaled to 0..255, 16 bits by their high byte.
std::uint8_t widened(uint32_t sample, int depth) {
    if (depth == 16) return static_cast<std::uint8_t>(sample >> 8);
    // The division is exact at each depth used, since 1, 3, 15 and 255 all divide 255. A 4-bit 11
    // becomes 187.
    return static_cast<std::uint8_t>(sample * 255 / ((1u << depth) - 1));
}

// One file layout to convert. For a palette image colorKey asks for alpha values on the palette
// entries instead of a key colour.
struct ConversionCase {
    std::string name;
    int colorType;
    int depth;
    bool interlaced;
    bool colorKey;  // a transparency chunk naming the colour of pixel (0, 0)
};

// The palette of the palette cases: entry i is (i, 255 - i, 3i), and entries
// below 40 carry alpha 6i.
Bytes testPalette() {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        // The product wraps above entry 85, as 86 gives 258 and is stored as 2. The expected pixel
        // uses the same cast, so both sides agree.
        palette.push_back(static_cast<std::uint8_t>(3 * i));
    }
    return palette;
}

Bytes testPaletteAlpha() {
    Bytes alpha;
    // The largest value is 6 * 39 = 234, so none wraps. Later entries have no alpha of their own
    // and must come out opaque.
    for (int i = 0; i < 40; ++i) alpha.push_back(static_cast<std::uint8_t>(6 * i));
    return alpha;
}

// Gives the pixel the decoder should produce, with blue first, so channels 2 and 0 change places
// against the order in the file.
Bgra expectedPixel(const ConversionCase& c, uint32_t x, uint32_t y) {
    auto s = [&](int channel) { return sampleAt(x, y, channel, c.depth); };
    // A pixel equal to the key becomes fully transparent and others stay opaque. Samples are
    // compared at the file's depth, before widening, so two 16-bit colours that differ in the low
    // byte alone are not confused.
    auto keyed = [&](bool equalsKey) { return static_cast<std::uint8_t>(c.colorKey && equalsKey ? 0 : 255); };
    switch (c.colorType) {
        case PNG_COLOR_TYPE_GRAY: {
            const std::uint8_t g = widened(s(0), c.depth);
            return {g, g, g, keyed(s(0) == sampleAt(0, 0, 0, c.depth))};
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const std::uint8_t g = widened(s(0), c.depth);
            return {g, g, g, widened(s(1), c.depth)};
        }
        case PNG_COLOR_TYPE_RGB: {
            const bool key = s(0) == sampleAt(0, 0, 0, c.depth) && s(1) == sampleAt(0, 0, 1, c.depth) &&
                             s(2) == sampleAt(0, 0, 2, c.depth);
            return {widened(s(2), c.depth), widened(s(1), c.depth), widened(s(0), c.depth), keyed(key)};
        }
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return {widened(s(2), c.depth), widened(s(1), c.depth), widened(s(0), c.depth), widened(s(3), c.depth)};
        default: {  // palette
            // The sample is the palette index itself and is not widened. With 4 bits it reaches at
            // most 15, so each index finds an alpha value when the table is present.
            const uint32_t i = s(0);
            const Bytes alpha = c.colorKey ? testPaletteAlpha() : Bytes{};
            return {static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i),
                    i < alpha.size() ? alpha[i] : std::uint8_t{255}};
        }
    }
}

Bytes fileOf(const ConversionCase& c) {
    test::PngSpec spec = test::pngSpec(kWidth, kHeight, c.colorType, c.depth);
    spec.interlaced = c.interlaced;
    spec.rows = packedRows(c.colorType, c.depth);
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        spec.palette = testPalette();
        // A palette holds three bytes for each of the 2^depth indexes, which makes 48 bytes at 4
        // bits.
        spec.palette.resize(3u << c.depth);
        if (c.colorKey) {
            spec.paletteAlpha = testPaletteAlpha();
            // The format allows no more alpha values than palette entries, so 40 are cut to 16 at
            // 4 bits and to 4 at 2 bits.
            if (spec.paletteAlpha.size() > (1u << c.depth)) spec.paletteAlpha.resize(1u << c.depth);
        }
    } else if (c.colorKey) {
        spec.hasColorKey = true;
        // Grey and red both come from channel 0, so one branch serves grey and RGB files. The key
        // is written at the file's own depth.
        spec.keyGrey = spec.keyRed = static_cast<uint16_t>(sampleAt(0, 0, 0, c.depth));
        spec.keyGreen = static_cast<uint16_t>(sampleAt(0, 0, 1, c.depth));
        spec.keyBlue = static_cast<uint16_t>(sampleAt(0, 0, 2, c.depth));
    }
    return test::writePng(spec);
}

TEST(PngDecoderTest, EveryLayoutBecomesBlueGreenRedAlpha) {
    const ConversionCase cases[] = {
        {"RGB without alpha: alpha 255", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"palette with a transparency chunk: the palette's alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette without one", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"RGB with a colour key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey with a key", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"4-bit grey with a key", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"16-bit grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"16-bit RGB with a colour key", PNG_COLOR_TYPE_RGB, 16, false, true},
        {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"interlaced RGB", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"interlaced RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"interlaced grey", PNG_COLOR_TYPE_GRAY, 8, true, false},
        {"interlaced 16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
        {"interlaced 2-bit palette", PNG_COLOR_TYPE_PALETTE, 2, true, true},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = fileOf(c);
        // A file that could not be written stops the test here and is not mistaken for a decoding
        // failure.
        ASSERT_FALSE(file.empty());
        const auto image = decodePng(file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->bitsPerPixel, 32);
        ASSERT_EQ(image->width, static_cast<int32_t>(kWidth));
        ASSERT_EQ(image->height, static_cast<int32_t>(kHeight));
        EXPECT_EQ(image->displayWidth, image->width);
        EXPECT_EQ(image->offsetX, 0);
        ASSERT_EQ(image->pixels.size(), kWidth * kHeight * 4);
        int wrong = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Four-byte pixels leave no padding between rows, so a row is 28 bytes and pixel
                // (2, 1) starts at byte 36.
                const std::uint8_t* p = image->pixels.data() + (y * kWidth + x) * 4;
                const Bgra got{p[0], p[1], p[2], p[3]};
                const Bgra want = expectedPixel(c, x, y);
                // The counter rises just for wrong pixels, and three are described per layout, so
                // a broken conversion does not flood the output with all 35.
                if (got != want && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got[0]) << " " << int(got[1])
                                  << " " << int(got[2]) << " " << int(got[3]) << ", want " << int(want[0]) << " "
                                  << int(want[1]) << " " << int(want[2]) << " " << int(want[3]);
                }
            }
        }
    }
}

Bytes plainRgba() { return fileOf({"", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}); }

TEST(PngDecoderTest, FilesThatCannotBeDecodedFail) {
    struct Case {
        std::string name;
        std::function<Bytes()> file;
    };
    // Each case starts from a file that decodes and spoils one thing. The header checksum case
    // flips a bit at byte 29, which follows the 8-byte signature, 8 bytes of chunk length and
    // type, and 13 bytes of header data.
    const Case cases[] = {
        {"empty", [] { return Bytes{}; }},
        {"another signature", [] { Bytes f = plainRgba(); f[1] = 'Q'; return f; }},
        {"signature's second half wrong", [] { Bytes f = plainRgba(); f[6] = 0; return f; }},
        {"header checksum wrong", [] { Bytes f = plainRgba(); f[29] ^= 1; return f; }},
        {"bit depth 3", [] { Bytes f = plainRgba(); test::setPngBitDepth(f, 3); return f; }},
        {"16-bit palette", [] { Bytes f = fileOf({"", PNG_COLOR_TYPE_PALETTE, 8, false, false}); test::setPngBitDepth(f, 16); return f; }},
        {"width 0", [] { Bytes f = plainRgba(); test::setPngSize(f, 0, kHeight); return f; }},
        {"pixel data damaged", [] { Bytes f = plainRgba(); f[f.size() - 20] ^= 0x40; return f; }},
        {"wider than the limit", [] {
             test::PngSpec spec = test::pngSpec(kMaxImageSide + 1, 1, PNG_COLOR_TYPE_GRAY, 8);
             // The rows are really present, so the width is the one reason left to refuse the
             // file.
             spec.rows = {Bytes(kMaxImageSide + 1, 0)};
             return test::writePng(spec);
         }},
        {"taller than the limit", [] {
             test::PngSpec spec = test::pngSpec(1, kMaxImageSide + 1, PNG_COLOR_TYPE_GRAY, 8);
             spec.rows.assign(kMaxImageSide + 1, Bytes(1, 0));
             return test::writePng(spec);
         }},
        {"largest size announced by a tiny file", [] {
             Bytes f = plainRgba();
             // This size is within the limit, so the refusal has to come from the pixel data being
             // far too short.
             test::setPngSize(f, kMaxImageSide, kMaxImageSide);
             return f;
         }},
        {"more rows announced than stored", [] {
             Bytes f = plainRgba();
             test::setPngSize(f, kWidth, kHeight + 1);
             return f;
         }},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodePng(c.file())) << c.name;
}

TEST(PngDecoderTest, EveryCutOfAFileFails) {
    // The second file adds interlacing and 16-bit samples, so cuts also fall inside its separate
    // passes.
    for (const Bytes& file : {plainRgba(), fileOf({"", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false})}) {
        // The whole file has to decode first, otherwise the failures below would prove nothing
        // about the cuts.
        ASSERT_TRUE(decodePng(file));
        // Sizes run from 0 to one byte short of the full file, so even a file that lacks just its
        // last byte must be refused.
        for (std::size_t size = 0; size < file.size(); ++size) {
            // A copy of exactly that size, so a read past it is caught by the sanitizers.
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(decodePng(cut)) << "cut to " << size << " of " << file.size() << " bytes";
        }
    }
}

}  // namespace
}  // namespace nelvo
