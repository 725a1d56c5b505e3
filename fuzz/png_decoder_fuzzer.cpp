// PNG pictures, decoded from memory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/image/png_decoder.h"

// Hands the raw input to the decoder and traps on an impossible picture size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = nelvo::decodePng(std::span<const uint8_t>(data, size));
    // No image is an accepted outcome; one with width 0 traps.
    if (image && (image->width <= 0 || image->height <= 0)) __builtin_trap();
    return 0;
}
