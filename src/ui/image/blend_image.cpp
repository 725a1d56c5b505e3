/*
 * Blends one 32-bit picture into another at a given position and opacity. Both public blend
 * functions go through blendThrough, which checks the pictures, clips the source to the drawable
 * part of the destination and passes the remaining rectangle to a row function. They differ only
 * in the choice of that function: blendImage keeps the fastest one this processor can run, while
 * blendImageWith takes the path its caller names.
 */
#include "ui/image/blend_image.h"

#include <algorithm>

#include "ui/image/blend_rows.h"

namespace nelvo {

namespace detail {

// Rows are stepped by stride, not by width, because a clipped rectangle is narrower than the
// pictures' own rows.
void blendRowsScalar(const BlendRows& rows) {
    for (int32_t row = 0; row < rows.height; ++row) {
        blendPixelsScalar(rows.source + row * rows.sourceStride, rows.destination + row * rows.destinationStride,
                          rows.width, rows.opacity);
    }
}

}  // namespace detail

namespace {

bool drawable(const ImageRecord& image) {
    // A record whose fields were changed by hand to claim more pixels than it
    // holds is not drawn: the loops would run past its memory.
    return image.bitsPerPixel == 32 && image.width > 0 && image.height > 0 &&
           image.pixels.size() >= imageStride(image.width, 32) * static_cast<std::size_t>(image.height);
}

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Asked of the processor at run time, unlike SSE2 below, which is settled when the program is
    // built.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool cpuHasSse2() {
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

using RowsFunction = void (*)(const detail::BlendRows&);

RowsFunction rowsFunction(BlendPath path) {
    // A path this processor lacks falls back to the scalar loop, as running its instructions would
    // crash the program.
    if (!blendPathAvailable(path)) return detail::blendRowsScalar;
    switch (path) {
        case BlendPath::Avx2: return detail::blendRowsAvx2;
        case BlendPath::Sse2: return detail::blendRowsSse2;
        case BlendPath::Scalar: break;
    }
    return detail::blendRowsScalar;
}

void blendThrough(RowsFunction blendRows, ImageRecord& destination, const ImageRecord& source, int32_t x,
                  int32_t y, int32_t opacity) {
    if (!drawable(destination) || !drawable(source)) return;
    // 64-bit positions: a large offset added to a large position must not wrap.
    const int64_t left = int64_t{x} + source.offsetX;
    const int64_t top = int64_t{y} + source.offsetY;
    // Only the destination's drawable part (all of it, or its clip) changes.
    const PixelBounds bounds = drawableBounds(destination);
    // Leaves when the pictures do not overlap. The sizes computed below rely on this: without an
    // overlap they would be zero or negative.
    if (left >= bounds.right || top >= bounds.bottom || left + source.width <= bounds.left ||
        top + source.height <= bounds.top)
        return;

    // The source pixels cut off on each side. A picture 20 wide at left -3, with bounds 0 to 10,
    // skips 3 and loses 7 on the right, leaving a width of 10.
    const int64_t skipX = std::max<int64_t>(0, bounds.left - left);
    const int64_t skipY = std::max<int64_t>(0, bounds.top - top);
    const int64_t pastRight = std::max<int64_t>(0, left + source.width - bounds.right);
    const int64_t pastBottom = std::max<int64_t>(0, top + source.height - bounds.bottom);
    const std::size_t sourceStride = imageStride(source.width, 32);
    const std::size_t destinationStride = imageStride(destination.width, 32);

    detail::BlendRows rows{};
    rows.source = source.pixels.data() + static_cast<std::size_t>(skipY) * sourceStride +
                  static_cast<std::size_t>(skipX) * 4;
    rows.sourceStride = sourceStride;
    // Adding the skipped part brings a negative left or top up to the bounds' edge before the cast
    // to an unsigned type.
    rows.destination = destination.pixels.data() + static_cast<std::size_t>(top + skipY) * destinationStride +
                       static_cast<std::size_t>(left + skipX) * 4;
    rows.destinationStride = destinationStride;
    rows.width = static_cast<int32_t>(source.width - pastRight - skipX);
    rows.height = static_cast<int32_t>(source.height - pastBottom - skipY);
    // Clamped before the cast, since a negative opacity would turn into a huge unsigned number.
    rows.opacity = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
    blendRows(rows);
}

}  // namespace

bool blendPathAvailable(BlendPath path) {
    switch (path) {
        case BlendPath::Scalar: return true;
        case BlendPath::Sse2: return cpuHasSse2();
        case BlendPath::Avx2: return cpuHasAvx2();
    }
    return false;
}

BlendPath fastestBlendPath() {
    // Worked out on the first call and kept, so the processor is not asked again.
    static const BlendPath fastest = blendPathAvailable(BlendPath::Avx2)   ? BlendPath::Avx2
                                     : blendPathAvailable(BlendPath::Sse2) ? BlendPath::Sse2
                                                                           : BlendPath::Scalar;
    return fastest;
}

void blendImage(ImageRecord& destination, const ImageRecord& source, int32_t x, int32_t y, int32_t opacity) {
    static const RowsFunction fastest = rowsFunction(fastestBlendPath());
    blendThrough(fastest, destination, source, x, y, opacity);
}

void blendImageWith(BlendPath path, ImageRecord& destination, const ImageRecord& source, int32_t x, int32_t y,
                    int32_t opacity) {
    blendThrough(rowsFunction(path), destination, source, x, y, opacity);
}

}  // namespace nelvo
