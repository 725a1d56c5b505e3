/*
 * Resizes a picture by averaging the source area under each output pixel. taps works out the
 * overlaps along one axis; resampleByArea calls it for columns and for rows, and the product of
 * two shares is the weight of one source pixel.
 */
#include "ui/image/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nelvo {

namespace {

struct Tap {
    int from;
    double weight;
};

// For each of `to` output pixels along one axis, the source pixels under it
// and the share of each (the shares of one output pixel add up to 1).
std::vector<std::vector<Tap>> taps(int from, int to) {
    std::vector<std::vector<Tap>> out(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * step;
        const double end = start + step;
        // From 3 pixels to 2 the step is 1.5: output 0 spans 0 to 1.5 and takes 2/3 of source 0
        // and 1/3 of source 1. The bound on s holds when rounding pushes end past the last pixel.
        for (int s = static_cast<int>(std::floor(start)); s < end && s < from; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(start, s);
            // Drops slivers that come only from rounding at a pixel edge.
            if (covered > 1e-9) out[i].push_back({s, covered / step});
        }
    }
    return out;
}

}  // namespace

bool resampleByArea(const ImageRecord& source, int32_t width, int32_t height, ImageRecord& out) {
    // This runs before source is read, so out must be a different record.
    clearImage(out);
    const int bytes = source.bitsPerPixel / 8;
    if ((bytes != 4 && bytes != 3) || source.pixels.empty() || source.width <= 0 || source.height <= 0) return false;
    if (!(bytes == 4 ? createImage32(width, height, out) : createImage24(width, height, out))) return false;
    const std::vector<std::vector<Tap>> columns = taps(source.width, width);
    const std::vector<std::vector<Tap>> rows = taps(source.height, height);
    const std::size_t fromStride = imageStride(source.width, source.bitsPerPixel);
    const std::size_t toStride = imageStride(width, out.bitsPerPixel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colour weighed by alpha (premultiplied), then divided out again.
            double sum[4] = {0, 0, 0, 0};
            for (const Tap& row : rows[y]) {
                const std::uint8_t* line = source.pixels.data() + static_cast<std::size_t>(row.from) * fromStride;
                for (const Tap& column : columns[x]) {
                    const std::uint8_t* p = line + static_cast<std::size_t>(column.from) * bytes;
                    const double w = row.weight * column.weight;
                    const double a = bytes == 4 ? p[3] / 255.0 : 1.0;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a * w;
                    sum[3] += a * w;
                }
            }
            std::uint8_t* q = out.pixels.data() + static_cast<std::size_t>(y) * toStride + static_cast<std::size_t>(x) * bytes;
            // An opaque 200 and a transparent 50 in equal parts sum to 100 with alpha 0.5, giving
            // back 200 with alpha 128. A zero alpha sum leaves no colour to recover, so 0 is
            // stored instead of dividing.
            for (int c = 0; c < 3; ++c)
                q[c] = sum[3] > 0 ? static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L)) : 0;
            if (bytes == 4) q[3] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3] * 255.0), 0L, 255L));
        }
    }
    return true;
}

}  // namespace nelvo
