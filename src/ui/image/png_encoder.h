#pragma once
// Writing a picture as PNG bytes (the window's screenshots).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace nelvo {

// An 8-bit RGB PNG of `width` x `height` pixels from rows of red, green, blue
// bytes, top to bottom, with no gap between rows. Nullopt when the sizes do
// not match the bytes, a side is 0 or negative, or libpng fails.
std::optional<std::string> encodePngRgb(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace nelvo
