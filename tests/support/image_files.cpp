/*
 * Builds PNG and BMP files in memory and patches chosen fields of finished ones. writePng gathers
 * row and palette pointers, and writeRows drives libpng, whose output callback appends to the
 * caller's byte vector. The PNG setters overwrite header bytes in place and then recompute the
 * header checksum, so a reader gets past the checksum and meets the altered value. PNG numbers are
 * big-endian and BMP numbers little-endian, hence the two sets of put helpers.
 */
#include "support/image_files.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace nelvo::test {

namespace {

// libpng hands over the file in pieces, so each is appended to the vector registered as the io
// pointer.
void appendToBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed explicitly because a null flush callback makes libpng use its stdio flush, which would
// treat the io pointer as a FILE.
void flushNothing(png_structp) {}

// Borrows raw pointers into writePng's vectors, which must outlive the writeRows call. That keeps
// objects with destructors out of the frame a longjmp returns to.
struct WriteJob {
    const PngSpec* spec;
    Bytes* out;
    png_bytepp rows;
    png_colorp palette;
    int paletteSize;
};

// libpng leaves through longjmp on an error: only plain locals here.
bool writeRows(WriteJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in any libpng call below comes back here with a nonzero value. png and info are set
    // before this point and not changed after it, so they are still valid to destroy.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const PngSpec& spec = *job->spec;
    png_set_write_fn(png, job->out, appendToBytes, flushNothing);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (job->paletteSize > 0) png_set_PLTE(png, info, job->palette, job->paletteSize);
    // Palette alpha wins when both kinds of transparency are set; the colour key is then ignored.
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    } else if (spec.hasColorKey) {
        png_color_16 key{};
        key.red = spec.keyRed;
        key.green = spec.keyGreen;
        key.blue = spec.keyBlue;
        key.gray = spec.keyGrey;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Reads spec.height row pointers, so spec.rows needs at least that many rows, each of the full
    // packed length.
    png_write_image(png, job->rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

uint32_t readBe32(const Bytes& bytes, std::size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

void putBe32(Bytes& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The header chunk follows the 8-byte signature: length, "IHDR", 13 data bytes, checksum.
constexpr std::size_t kIhdrType = 12;
constexpr std::size_t kIhdrData = 16;
constexpr std::size_t kIhdrCrc = kIhdrData + 13;

void fixHeaderChecksum(Bytes& png) {
    if (png.size() < kIhdrCrc + 4 || readBe32(png, 8) != 13) throw std::logic_error("not a PNG header chunk");
    // The checksum covers the chunk type and data but not the length: 17 bytes from offset 12,
    // stored at offset 29.
    putBe32(png, kIhdrCrc, static_cast<uint32_t>(crc32(0, png.data() + kIhdrType, 4 + 13)));
}

void putLe16(Bytes& file, std::size_t at, uint16_t value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

PngSpec pngSpec(uint32_t width, uint32_t height, int colorType, int bitDepth) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    return spec;
}

Bytes writePng(const PngSpec& spec) {
    Bytes out;
    std::vector<png_bytep> rows;
    for (const Bytes& row : spec.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    std::vector<png_color> palette;
    // An incomplete last triple is dropped: 7 bytes give 2 entries, since i = 6 fails 8 < 7.
    for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    WriteJob job{&spec, &out, rows.data(), palette.data(), static_cast<int>(palette.size())};
    // Bytes appended before the error are discarded, so a caller never gets half a file.
    if (!writeRows(&job)) return {};
    return out;
}

void setPngSize(Bytes& png, uint32_t width, uint32_t height) {
    putBe32(png, kIhdrData, width);
    putBe32(png, kIhdrData + 4, height);
    fixHeaderChecksum(png);
}

void setPngBitDepth(Bytes& png, uint8_t bitDepth) {
    // Bit depth follows the two 4-byte sizes, at offset 24.
    png[kIhdrData + 8] = bitDepth;
    fixHeaderChecksum(png);
}

void putLe32(Bytes& file, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes writeBmp(const BmpSpec& spec) {
    constexpr uint32_t kPixelOffset = 54;
    // Sized once and filled in place (GCC 12 warns wrongly about an insert at the end).
    Bytes file(kPixelOffset + spec.pixelData.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    // Whole file size: a 2x2 picture at 24 bits has rows of 6 bytes padded to 8, so 54 + 16 = 70.
    putLe32(file, 2, static_cast<uint32_t>(kPixelOffset + spec.pixelData.size()));
    putLe32(file, 10, kPixelOffset);
    putLe32(file, 14, 40);
    putLe32(file, 18, static_cast<uint32_t>(spec.width));
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
    putLe32(file, 22, static_cast<uint32_t>(spec.height));
    putLe16(file, 26, 1);
    putLe16(file, 28, spec.bitCount);
    putLe32(file, 30, spec.compression);
    putLe32(file, 34, static_cast<uint32_t>(spec.pixelData.size()));
    if (!spec.pixelData.empty()) std::memcpy(file.data() + kPixelOffset, spec.pixelData.data(), spec.pixelData.size());
    return file;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace nelvo::test
