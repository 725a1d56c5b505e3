/*
 * Paints the keyboard focus ring straight into the pixels of a 32-bit picture. The control's
 * rectangle is first scaled to the target's resolution, then widened by the gap and the ring's
 * width, and the loops visit only the part inside the drawable bounds.
 */
#include "ui/focus_ring_drawing.h"

#include <algorithm>
#include <cstdint>

#include "ui/scaled_drawing.h"

namespace nelvo {

namespace {

// The art's accent (#3584e4), as blue, green, red, alpha bytes.
constexpr uint8_t kRingColour[4] = {0xE4, 0x84, 0x35, 0xFF};

}  // namespace

void drawFocusRing(const ControlRect& logical, ImageRecord& target) {
    if (target.bitsPerPixel != 32 || target.pixels.empty() || logical.width <= 0 || logical.height <= 0) return;
    const ControlRect control = deviceRect(logical, target.scale);
    // A small scale could round the width down to nothing; one pixel is the least drawn.
    const int ringWidth = std::max(1, devicePixel(kFocusRingWidth, target.scale));
    const int outset = devicePixel(kFocusRingGap, target.scale) + ringWidth;
    const int left = control.x - outset;
    const int top = control.y - outset;
    const int right = control.x + control.width + outset;  // one past the ring
    const int bottom = control.y + control.height + outset;
    const std::size_t stride = imageStride(target.width, 32);
    const PixelBounds bounds = drawableBounds(target);
    for (int y = std::max(top, bounds.top); y < std::min(bottom, bounds.bottom); ++y) {
        const int dy = std::min(y - top, bottom - 1 - y);
        for (int x = std::max(left, bounds.left); x < std::min(right, bounds.right); ++x) {
            // Distances to the nearest side, counted from 0. With a width of 2, the corner pixels
            // (0,0), (1,0) and (0,1) are skipped and (1,1) is drawn.
            const int dx = std::min(x - left, right - 1 - x);
            // On the ring, less the outermost pixels of each corner.
            if (std::min(dx, dy) >= ringWidth || dx + dy < ringWidth) continue;
            std::copy(kRingColour, kRingColour + 4, &target.pixels[y * stride + x * 4]);
        }
    }
}

}  // namespace nelvo
