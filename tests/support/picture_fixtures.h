#pragma once
// Small solid pictures for the draw-routine tests: each picture of a control
// gets its own colour, so the pixel a routine leaves shows which picture it
// drew and at which opacity.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "ui/image/blend_image.h"
#include "ui/image_record.h"

namespace nelvo::test {

using Bgra = std::array<std::uint8_t, 4>;

inline ImageRecord solidImage(int width, int height, Bgra pixel) {
    ImageRecord image;
    createImage32(width, height, image);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], pixel.data(), 4);
    return image;
}

inline Bgra pixelAt(const ImageRecord& image, int x, int y) {
    Bgra p;
    std::memcpy(p.data(), &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4], 4);
    return p;
}

// What an opaque `colour` drawn at `opacity` over anything leaves: the blend
// rule worked out on a 1 x 1 picture.
inline Bgra drawnAt(Bgra colour, int opacity) {
    ImageRecord target = solidImage(1, 1, {0, 0, 0, 255});
    blendImage(target, solidImage(1, 1, colour), 0, 0, opacity);
    return pixelAt(target, 0, 0);
}

inline std::string show(Bgra p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

inline constexpr Bgra kBackdrop{1, 2, 3, 255};

}  // namespace nelvo::test
