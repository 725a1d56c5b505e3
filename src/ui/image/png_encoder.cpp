/*
 * Packs 8-bit RGB rows into a PNG held in memory. encodePngRgb checks the sizes and owns the
 * output string, and encodeRows drives libpng, which hands its bytes to appendToString piece by
 * piece. A libpng error goes through failQuietly back to the setjmp in encodeRows, so it ends as
 * nullopt and the partly written string is dropped.
 */
#include "ui/image/png_encoder.h"

#include <png.h>

#include <csetjmp>

namespace nelvo {

namespace {

void appendToString(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}
void noFlush(png_structp) {}
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// The libpng part: an error jumps back over libpng's frames, so only plain
// locals live here; the output string belongs to the caller.
bool encodeRows(std::string* out, int width, int height, const std::uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The first pass gets 0 and goes on; a jump from failQuietly arrives here with 1. Both structs
    // exist by then, so one call frees them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToString, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::string> encodePngRgb(int width, int height, std::span<const std::uint8_t> rgb) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // encodeRows steps through the rows without checks of its own, so this exact match keeps its
    // reads inside the span: 2 x 2 pixels need 12 bytes.
    if (rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return std::nullopt;
    std::string out;
    if (!encodeRows(&out, width, height, rgb.data())) return std::nullopt;
    return out;
}

}  // namespace nelvo
