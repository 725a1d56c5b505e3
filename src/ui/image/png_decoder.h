#pragma once
// Decoding a PNG file held in memory into a 32-bit picture.
#include <cstdint>
#include <optional>
#include <span>

#include "ui/image_record.h"

namespace nelvo {

// The picture of a whole PNG file as 32-bit blue, green, red, straight alpha,
// or nothing when the file cannot be decoded. Every colour type and depth is
// widened to that layout: palette and grey become colour, a transparency chunk
// becomes alpha, pixels without alpha get 255, 16-bit samples keep their high
// byte, interlaced files are put back together. A file that ends early, fails
// a check, is wider or taller than kMaxImageSide, or announces far more pixel
// data than it can hold fails. Any input is safe: this is the entry a fuzzer
// drives.
std::optional<ImageRecord> decodePng(std::span<const std::uint8_t> file);

// The width and height the file's header announces, read without decoding
// anything; nothing when the file does not begin with a PNG header. The
// figures are as stored, not checked against any limit.
std::optional<PictureSize> pngPictureSize(std::span<const std::uint8_t> file);

}  // namespace nelvo
