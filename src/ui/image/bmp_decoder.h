#pragma once
// Reading an uncompressed 24- or 32-bit BMP file held in memory.
#include <cstdint>
#include <optional>
#include <span>

#include "ui/image_record.h"

namespace nelvo {

// The picture of a whole BMP file, or nothing when the file is not one this
// program draws. Accepted: the 32-bit depth field at byte 28 (bit count and
// the low half of the compression) reading 24 or 32, a width of 1 to
// kMaxImageSide, a height of 1 to kMaxImageSide (bottom-up rows) or of -1 to
// -kMaxImageSide (top-down rows), and every padded row inside the file.
// A 24-bit file gives a 24-bit record, a 32-bit one a 32-bit record whose
// fourth byte is taken as alpha. Any input is safe: this is the entry a fuzzer
// drives.
std::optional<ImageRecord> decodeBmp(std::span<const std::uint8_t> file);

// The size and depth the header announces (the height as a positive number),
// read without copying any row; nothing when the header is cut short or its
// depth is not one decodeBmp reads.
std::optional<PictureSize> bmpPictureSize(std::span<const std::uint8_t> file);

}  // namespace nelvo
