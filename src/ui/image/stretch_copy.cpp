#include "ui/image/stretch_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nelvo {

void stretchCopy(ImageRecord& destination, const ControlRect& target, const ImageRecord& source) {
    if (destination.bitsPerPixel != 32 || source.bitsPerPixel != 32) return;
    if (destination.pixels.empty() || source.pixels.empty()) return;
    if (target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0) return;
    const int x0 = std::max(target.x, 0);
    const int y0 = std::max(target.y, 0);
    const int x1 = std::min<long long>(static_cast<long long>(target.x) + target.width, destination.width);
    const int y1 = std::min<long long>(static_cast<long long>(target.y) + target.height, destination.height);
    if (x0 >= x1 || y0 >= y1) return;

    const std::size_t sourceStride = imageStride(source.width, 32);
    const std::size_t destinationStride = imageStride(destination.width, 32);
    // The source column of every destination column, worked out once.
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        columns[x - x0] = static_cast<int>(static_cast<long long>(x - target.x) * source.width / target.width);
    }
    for (int y = y0; y < y1; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y - target.y) * source.height / target.height);
        const std::uint8_t* from = source.pixels.data() + static_cast<std::size_t>(sy) * sourceStride;
        std::uint8_t* to = destination.pixels.data() + static_cast<std::size_t>(y) * destinationStride;
        for (int x = x0; x < x1; ++x) std::memcpy(to + x * 4, from + columns[x - x0] * 4, 4);
    }
}

}  // namespace nelvo
