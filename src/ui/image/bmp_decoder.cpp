#include "ui/image/bmp_decoder.h"

#include <cstring>

namespace nelvo {

namespace {

// Byte offsets of the header fields the reader uses.
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::size_t kWidthField = 18;
constexpr std::size_t kHeightField = 22;
// The bit count (16 bits) and the low half of the compression field read as
// one 32-bit value: only uncompressed files match 24 or 32.
constexpr std::size_t kDepthField = 28;
constexpr std::size_t kHeaderBytes = kDepthField + 4;

uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

std::optional<PictureSize> bmpPictureSize(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes) return std::nullopt;
    const uint32_t depth = readLe32(file, kDepthField);
    if (depth != 24 && depth != 32) return std::nullopt;
    const auto width = static_cast<int32_t>(readLe32(file, kWidthField));
    if (width <= 0) return std::nullopt;
    const auto height = static_cast<int32_t>(readLe32(file, kHeightField));
    // INT32_MIN has no positive form; its magnitude as unsigned is right.
    const uint32_t rows = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    return PictureSize{static_cast<uint32_t>(width), rows, static_cast<int32_t>(depth)};
}

std::optional<ImageRecord> decodeBmp(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes) return std::nullopt;
    const uint32_t pixelOffset = readLe32(file, kPixelOffsetField);
    const auto width = static_cast<int32_t>(readLe32(file, kWidthField));
    const auto rawHeight = static_cast<int32_t>(readLe32(file, kHeightField));
    const uint32_t depth = readLe32(file, kDepthField);
    if (depth != 24 && depth != 32) return std::nullopt;

    // A negative height marks rows stored top-down, a valid form of the format
    // that any picture viewer shows; it is read as such rather than refused.
    const bool topDown = rawHeight < 0;
    if (rawHeight == INT32_MIN) return std::nullopt;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || width > kMaxImageSide || height <= 0 || height > kMaxImageSide) return std::nullopt;

    // Every row is read whole, padding included; the sizes are bounded above,
    // so this sum cannot wrap.
    const std::size_t stride = imageStride(width, static_cast<int32_t>(depth));
    const uint64_t end = uint64_t{pixelOffset} + uint64_t{stride} * static_cast<uint64_t>(height);
    if (end > file.size()) return std::nullopt;

    ImageRecord image;
    const bool created = depth == 24 ? createImage24(width, height, image) : createImage32(width, height, image);
    if (!created) return std::nullopt;
    const std::uint8_t* rows = file.data() + pixelOffset;
    for (int32_t row = 0; row < height; ++row) {
        // Bottom-up data: the picture's first row is the file's last.
        const int32_t fileRow = topDown ? row : height - 1 - row;
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(row) * stride,
                    rows + static_cast<std::size_t>(fileRow) * stride, stride);
    }
    return image;
}

}  // namespace nelvo
