#pragma once
// Drawing one picture over another with the source's alpha and an opacity.
#include <cstdint>

#include "ui/image_record.h"

namespace nelvo {

// Draws `source` onto `destination` with its top left at (x, y) plus the
// source's offset, clipped to the destination. Only 32-bit records with pixels
// take part; anything else draws nothing. Per channel (blue, green, red and
// alpha alike), with S the source pixel and D the destination pixel:
//   a = (S.alpha + 1) >> 1                         (0..128)
//   D.c = min(255, (((S.c * opacity) >> 7) * a >> 7) + ((D.c * (128 - a)) >> 7))
// so opacity 128 draws the source at full strength, less darkens it, and the
// source's alpha alone decides how much of the destination remains. Opacity is
// taken in 0..255; values outside are clamped to it.
void blendImage(ImageRecord& destination, const ImageRecord& source, int32_t x, int32_t y, int32_t opacity);

// The implementations of the same rule, bit for bit. blendImage uses the
// fastest one the processor has; tests and benchmarks pick one by name.
enum class BlendPath { Scalar, Sse2, Avx2 };

bool blendPathAvailable(BlendPath path);
// The path blendImage takes on this processor.
BlendPath fastestBlendPath();
// blendImage through the given path; an unavailable path draws with the scalar one.
void blendImageWith(BlendPath path, ImageRecord& destination, const ImageRecord& source, int32_t x, int32_t y,
                    int32_t opacity);

}  // namespace nelvo
