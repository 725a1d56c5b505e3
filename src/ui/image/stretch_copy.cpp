/*
 * Scales one pixel buffer onto a rectangle of another by picking nearest pixels. The target is
 * first cut to the drawable bounds; then a column table is built once and reused for every row,
 * while the source row is worked out per destination row. Source positions are measured from the
 * uncut target, so a clipped copy picks the same pixels as a whole one.
 */
#include "ui/image/stretch_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nelvo {

namespace {

bool copiable(const ImageRecord& record) {
    return (record.bitsPerPixel == 32 || record.bitsPerPixel == 24) && !record.pixels.empty();
}

}  // namespace

void stretchCopy(ImageRecord& destination, const ControlRect& target, const ImageRecord& source) {
    if (!copiable(destination) || !copiable(source)) return;
    if (target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0) return;
    // Only the destination's drawable part (all of it, or its clip) changes.
    const PixelBounds bounds = drawableBounds(destination);
    const int x0 = std::max(target.x, bounds.left);
    const int y0 = std::max(target.y, bounds.top);
    // Added in 64 bits because x + width can pass the int range; the smaller of the sum and the
    // bound fits an int again.
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(target.x) + target.width, bounds.right));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(target.y) + target.height, bounds.bottom));
    if (x0 >= x1 || y0 >= y1) return;

    const int fromBytes = source.bitsPerPixel / 8;
    const int toBytes = destination.bitsPerPixel / 8;
    const std::size_t sourceStride = imageStride(source.width, source.bitsPerPixel);
    const std::size_t destinationStride = imageStride(destination.width, destination.bitsPerPixel);
    // The source column of every destination column, worked out once.
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        // x - target.x is at most target.width - 1, so the result stays below source.width: 2
        // source pixels over 5 columns give 0, 0, 0, 1, 1.
        columns[x - x0] = static_cast<int>(static_cast<long long>(x - target.x) * source.width / target.width);
    }
    for (int y = y0; y < y1; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y - target.y) * source.height / target.height);
        const std::uint8_t* from = source.pixels.data() + static_cast<std::size_t>(sy) * sourceStride;
        std::uint8_t* to = destination.pixels.data() + static_cast<std::size_t>(y) * destinationStride;
        if (fromBytes == toBytes) {
            for (int x = x0; x < x1; ++x)
                std::memcpy(to + x * toBytes, from + columns[x - x0] * fromBytes, static_cast<std::size_t>(toBytes));
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            // Blue, green and red come first in both depths, so three bytes carry the colour
            // either way.
            std::memcpy(to + x * toBytes, from + columns[x - x0] * fromBytes, 3);
            // A 24-bit pixel has no alpha: it lands opaque.
            if (toBytes == 4) to[x * 4 + 3] = 0xFF;
        }
    }
}

}  // namespace nelvo
