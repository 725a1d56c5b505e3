#pragma once
// One decoded picture: a top-down bitmap of 32-bit (blue, green, red, straight
// alpha) or 24-bit (blue, green, red) pixels that the window's drawing blends
// onto its off-screen picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nelvo {

// Pictures wider or taller than this are refused by the loaders and by
// createImage32/createImage24. It is what the window can show (the
// background's size is the window's size, and no screen shows a window
// larger): the window's pictures are a few hundred pixels, and the bound keeps
// a hostile file from asking for gigabytes (at most 64 MB a picture).
inline constexpr int32_t kMaxImageSide = 4096;

// What a file's header announces: the size and the bits per pixel of the
// record it would decode into. Wider than int32_t: a header may say anything.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bitsPerPixel = 32;
};

// A rectangle of a record's pixels; right and bottom are outside it.
struct PixelBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const PixelBounds&) const = default;
};

struct ImageRecord {
    // 32 or 24 once created or loaded; 0 when empty.
    int32_t bitsPerPixel = 0;
    // Rows top to bottom, `imageStride` bytes apart; empty when the record is.
    std::vector<std::uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    // The size the caption of a button is laid out over; equal to width and
    // height after every create or load.
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    // Added to the drawing position by blendImage; 0 after every create or load.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // Pixels of this record per pixel of the window's layout: 1 for the
    // pictures the layout measures; the screen's device pixel ratio for the
    // window's off-screen picture on a HiDPI screen and for the pictures drawn
    // into it. 1 after every create or load.
    double scale = 1.0;
    // The same picture at the off-screen picture's scale, which the window's
    // drawing takes in its place (scaled_drawing.h); none at scale 1.
    std::unique_ptr<ImageRecord> atScale;
    // While set, drawing into this record (blendImage, stretchCopy, the focus
    // ring) changes only the pixels inside it: a repaint of part of the
    // window draws each step as the whole paint would, there and nowhere
    // else. Unset after every create or load.
    std::optional<PixelBounds> clip;

    ImageRecord() = default;
    // A picture is owned by one control or window and never copied.
    ImageRecord(const ImageRecord&) = delete;
    ImageRecord& operator=(const ImageRecord&) = delete;
    // Moving hands the pixels over and leaves the source empty.
    ImageRecord(ImageRecord&& other) noexcept;
    ImageRecord& operator=(ImageRecord&& other) noexcept;
    ~ImageRecord() = default;
};

// The part of `record` drawing may change: its clip within its own bounds
// (empty when the clip lies outside).
PixelBounds drawableBounds(const ImageRecord& record);

// Bytes from one row to the next: width × bits per pixel / 8, rounded up to a
// multiple of 4 (so a 24-bit row 3 pixels wide takes 12 bytes).
std::size_t imageStride(int32_t width, int32_t bitsPerPixel);

// Empties the record: no pixels, every field 0.
void clearImage(ImageRecord& record);
// Gives the pixel memory back and leaves the record empty, so that it is never
// drawn again. The destructor frees the memory as well.
void releaseImage(ImageRecord& record);

// Makes the record a new picture of that size, every byte 0, with the display
// size equal to it and no offset. A side of 0, a negative one or one over
// kMaxImageSide, or memory that cannot be had, leaves the record empty and
// returns false.
bool createImage32(int32_t width, int32_t height, ImageRecord& record);
bool createImage24(int32_t width, int32_t height, ImageRecord& record);

}  // namespace nelvo
