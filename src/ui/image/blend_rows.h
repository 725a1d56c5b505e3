#pragma once
// The pixel loops of blendImage, one per instruction set, over a rectangle
// already clipped to both pictures. Only plain data and plain code here: the
// AVX2 file includes this before it switches its instruction set, so nothing
// shared is ever built for AVX2.
#include <cstddef>
#include <cstdint>

namespace nelvo::detail {

struct BlendRows {
    const std::uint8_t* source;  // first drawn source pixel
    std::size_t sourceStride;
    std::uint8_t* destination;   // where it lands
    std::size_t destinationStride;
    int32_t width;               // pixels per row, at least 1
    int32_t height;              // rows, at least 1
    uint32_t opacity;            // 0..255
};

// One channel by the rule; every intermediate value fits in 16 bits.
inline std::uint8_t blendChannel(uint32_t s, uint32_t d, uint32_t a, uint32_t opacity) {
    const uint32_t drawn = (((s * opacity) >> 7) * a) >> 7;
    const uint32_t kept = (d * (128 - a)) >> 7;
    const uint32_t sum = drawn + kept;
    return static_cast<std::uint8_t>(sum < 255 ? sum : 255);
}

inline void blendPixelsScalar(const std::uint8_t* source, std::uint8_t* destination, int32_t count,
                              uint32_t opacity) {
    for (int32_t i = 0; i < count; ++i, source += 4, destination += 4) {
        const uint32_t a = (source[3] + 1u) >> 1;
        for (int c = 0; c < 4; ++c) destination[c] = blendChannel(source[c], destination[c], a, opacity);
    }
}

void blendRowsScalar(const BlendRows& rows);
void blendRowsSse2(const BlendRows& rows);
void blendRowsAvx2(const BlendRows& rows);

}  // namespace nelvo::detail
