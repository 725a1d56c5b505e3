#pragma once
// Picture files made in the test: PNGs through libpng's writer, BMPs by hand,
// so every fixture shows in the test what it holds.
#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::test {

using Bytes = std::vector<std::uint8_t>;

struct PngSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Rows exactly as the file format packs them (16-bit samples big-endian).
    std::vector<Bytes> rows;
    // Palette entries as red, green, blue triples.
    Bytes palette;
    // The transparency chunk: alpha per palette entry, or one grey or colour
    // value (16-bit samples) marking the transparent pixels.
    Bytes paletteAlpha;
    bool hasColorKey = false;
    uint16_t keyRed = 0, keyGreen = 0, keyBlue = 0, keyGrey = 0;
};

// A spec of that size and layout with no rows yet.
PngSpec pngSpec(uint32_t width, uint32_t height, int colorType, int bitDepth);

// The PNG file these settings describe; empty if libpng refused it.
Bytes writePng(const PngSpec& spec);

// Rewrites the width and height of a PNG's header chunk and its checksum.
void setPngSize(Bytes& png, uint32_t width, uint32_t height);
// Rewrites the bit depth in a PNG's header chunk and its checksum.
void setPngBitDepth(Bytes& png, uint8_t bitDepth);

struct BmpSpec {
    int32_t width = 0;
    int32_t height = 0;   // negative: rows top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    // The pixel rows in file order, each padded to 4 bytes.
    Bytes pixelData;
};

// A BMP file: 14-byte file header, 40-byte info header, pixel data at 54.
Bytes writeBmp(const BmpSpec& spec);
// A fixed little-endian 32-bit field of a file, for hostile variants.
void putLe32(Bytes& file, std::size_t at, uint32_t value);

void writeFile(const std::string& path, const Bytes& bytes);

}  // namespace nelvo::test
