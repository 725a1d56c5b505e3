#include "ui/image/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace nelvo {

namespace {

// The file as libpng reads it, front to back.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// Where the decoded rows go. `prepare` runs once the header is known and
// returns the row addresses, or null to give up; it never throws.
struct RowTarget {
    std::uint8_t** (*prepare)(RowTarget& target, uint32_t width, uint32_t height);
    void* owner;
};

// A read past the end is an error: rows of a cut file must never be made up
// of whatever the buffer held.
void readFromMemory(png_structp png, png_bytep out, std::size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->position) png_error(png, "file ends early");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// Errors end the decoding without a word: the caller goes on without the picture.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Deflate cannot shrink data by more than 1032 to 1, so a file announcing more
// pixel bytes than that cannot hold them: refusing it up front keeps a few
// hundred bytes from claiming a gigabyte of memory.
bool pixelDataCanFit(png_structp png, png_infop info, std::size_t fileSize) {
    const uint64_t rowBits = uint64_t{png_get_image_width(png, info)} * png_get_channels(png, info) *
                             png_get_bit_depth(png, info);
    const uint64_t packed = (rowBits + 7) / 8 * png_get_image_height(png, info);
    return packed <= uint64_t{fileSize} * 1032 + 1024;
}

// The libpng part. An error jumps back to the setjmp below, over this
// function's frames and libpng's, so nothing here may need a destructor:
// only plain locals, and the C++ buffers live with the caller.
bool decodeRows(MemoryReader* reader, RowTarget* target) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_read_fn(png, reader, readFromMemory);
    png_set_sig_bytes(png, 4);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    if (!pixelDataCanFit(png, info, reader->size)) png_error(png, "more pixels than the file can hold");

    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Whatever the file held, a row must now be 4 bytes a pixel, or the rows
    // would not fit the picture they are read into.
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != std::size_t{width} * 4)
        png_error(png, "unexpected row layout");

    std::uint8_t** rows = target->prepare(*target, width, height);
    if (rows == nullptr) png_error(png, "no memory for the picture");
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The picture and the row addresses libpng writes through.
struct DecodedPicture {
    ImageRecord image;
    std::vector<std::uint8_t*> rows;
};

std::uint8_t** preparePicture(RowTarget& target, uint32_t width, uint32_t height) {
    auto& picture = *static_cast<DecodedPicture*>(target.owner);
    if (!createImage32(static_cast<int32_t>(width), static_cast<int32_t>(height), picture.image)) return nullptr;
    try {
        picture.rows.resize(height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const std::size_t stride = imageStride(picture.image.width, 32);
    for (uint32_t row = 0; row < height; ++row) picture.rows[row] = picture.image.pixels.data() + row * stride;
    return picture.rows.data();
}

}  // namespace

std::optional<PictureSize> pngPictureSize(std::span<const std::uint8_t> file) {
    // The signature (8 bytes), then the header chunk: length (4), "IHDR",
    // width and height (4 each, big-endian).
    constexpr std::size_t kWidthAt = 16;
    if (file.size() < kWidthAt + 8 || png_sig_cmp(file.data(), 0, 8) != 0 ||
        std::memcmp(file.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 |
               uint32_t{file[at + 3]};
    };
    return PictureSize{be32(kWidthAt), be32(kWidthAt + 4), 32};
}

std::optional<ImageRecord> decodePng(std::span<const std::uint8_t> file) {
    // The first four bytes of the signature; libpng checks the other four.
    if (file.size() < 4 || png_sig_cmp(file.data(), 0, 4) != 0) return std::nullopt;
    MemoryReader reader{file.data(), file.size(), 4};
    DecodedPicture picture;
    RowTarget target{preparePicture, &picture};
    if (!decodeRows(&reader, &target)) return std::nullopt;
    return std::move(picture.image);
}

}  // namespace nelvo
