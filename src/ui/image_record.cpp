/*
 * Creates, moves, empties and measures pixel records. Creation and moves both rely on clearImage
 * for the one empty state: no pixels, zero sizes, scale 1, no scaled twin and no clip. Allocation
 * takes its row spacing from imageStride, which code that walks the rows must use too.
 */
#include "ui/image_record.h"

#include <algorithm>
#include <new>
#include <utility>

namespace nelvo {

namespace {

bool createImage(int32_t width, int32_t height, int32_t bitsPerPixel, ImageRecord& record) {
    // Cleared first, so every failure below leaves an empty record and a new picture starts
    // without the old offset, scale or clip.
    clearImage(record);
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    try {
        record.pixels.assign(imageStride(width, bitsPerPixel) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set only once the pixels exist, so a failed allocation never leaves a size without memory
    // behind it.
    record.bitsPerPixel = bitsPerPixel;
    record.width = record.displayWidth = width;
    record.height = record.displayHeight = height;
    return true;
}

}  // namespace

ImageRecord::ImageRecord(ImageRecord&& other) noexcept
    : bitsPerPixel(other.bitsPerPixel),
      pixels(std::move(other.pixels)),
      width(other.width),
      height(other.height),
      displayWidth(other.displayWidth),
      displayHeight(other.displayHeight),
      offsetX(other.offsetX),
      offsetY(other.offsetY),
      scale(other.scale),
      atScale(std::move(other.atScale)),
      clip(other.clip) {
    // The numbers and the clip were only copied, so the source would still claim a size without
    // pixels.
    clearImage(other);
}

ImageRecord& ImageRecord::operator=(ImageRecord&& other) noexcept {
    // Without this test a self-move would end with clearImage wiping the picture.
    if (this != &other) {
        bitsPerPixel = other.bitsPerPixel;
        pixels = std::move(other.pixels);
        width = other.width;
        height = other.height;
        displayWidth = other.displayWidth;
        displayHeight = other.displayHeight;
        offsetX = other.offsetX;
        offsetY = other.offsetY;
        scale = other.scale;
        atScale = std::move(other.atScale);
        clip = other.clip;
        clearImage(other);
    }
    return *this;
}

std::size_t imageStride(int32_t width, int32_t bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0) return 0;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) / 8;
    // Adding 3 and dropping the two low bits rounds up: 5 pixels at 24 bits are 15 bytes, then 18,
    // then 16.
    return (bytes + 3) & ~static_cast<std::size_t>(3);
}

void clearImage(ImageRecord& record) {
    record.bitsPerPixel = 0;
    record.pixels.clear();
    record.pixels.shrink_to_fit();
    record.width = record.height = 0;
    record.displayWidth = record.displayHeight = 0;
    record.offsetX = record.offsetY = 0;
    record.scale = 1.0;
    record.atScale.reset();
    record.clip.reset();
}

PixelBounds drawableBounds(const ImageRecord& record) {
    PixelBounds bounds{0, 0, record.width, record.height};
    if (record.clip) {
        bounds.left = std::max(bounds.left, record.clip->left);
        bounds.top = std::max(bounds.top, record.clip->top);
        bounds.right = std::min(bounds.right, record.clip->right);
        bounds.bottom = std::min(bounds.bottom, record.clip->bottom);
    }
    // A clip wholly outside crosses the edges: left 50 on a record 40 wide meets right 40. Raising
    // right to 50 gives width 0, not -10.
    if (bounds.right < bounds.left) bounds.right = bounds.left;
    if (bounds.bottom < bounds.top) bounds.bottom = bounds.top;
    return bounds;
}

void releaseImage(ImageRecord& record) { clearImage(record); }

bool createImage32(int32_t width, int32_t height, ImageRecord& record) {
    return createImage(width, height, 32, record);
}

bool createImage24(int32_t width, int32_t height, ImageRecord& record) {
    return createImage(width, height, 24, record);
}

}  // namespace nelvo
