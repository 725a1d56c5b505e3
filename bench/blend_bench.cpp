// One frame of the window's drawing: an opaque 800x500 background and 40
// pictures from 16x16 to 120x90 with mixed alpha, drawn by the blend rule
// (scalar, SSE2, AVX2 and whatever blendImage picks), beside the same frame
// drawn by pixman (OVER, premultiplied sources) and by QPainter (SourceOver),
// and beside a plain copy of the background's bytes.
//
// Every frame draws the background first, as the window's paint does, so the
// destination starts from the same pixels each time.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ui/image/blend_image.h"

namespace {

using namespace nelvo;

// The random sizes and positions in frame() rest on these: a picture may be up to 120x90, so a
// frame smaller than that would leave an empty range for its position.
constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 500;
constexpr int kPictures = 40;
// The four idle mode buttons are drawn darker; everything else at full strength.
constexpr int kDimmedPictures = 4;
// Opacity runs to 128 for full strength, so 100 is 100/128, about 0.78.
constexpr int32_t kDimmed = 100;

// The pixels are straight alpha, blue first. An opacity other than 128 must be kDimmed, because
// pixmanOver has one mask for all dimmed pictures.
struct Placed {
    ImageRecord image;
    int32_t x = 0;
    int32_t y = 0;
    int32_t opacity = 128;
};

// Pictures overlap, so their order in the vector is the drawing order and has to be the same for
// every renderer.
struct Frame {
    ImageRecord background;
    std::vector<Placed> pictures;
};

// The alpha of the window's kinds of picture: round icons with a soft edge on
// a clear ground, opaque panels, and soft shadows that are translucent all over.
std::uint8_t alphaOf(int kind, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Kinds run from 0 to 3 (index modulo 4). Kinds 0 and 1 both reach the soft-edged disc at the
    // end, so half of the pictures are round icons.
    if (kind == 2) return 255;
    // The half puts the sample at the pixel's centre and maps the width to -1..1: at width 16, x =
    // 0 gives -0.9375 and x = 15 gives 0.9375.
    const double dx = (x + 0.5) / width * 2 - 1;
    const double dy = (y + 0.5) / height * 2 - 1;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (kind == 3) return static_cast<std::uint8_t>(std::clamp(1.0 - r, 0.0, 1.0) * 160);
    // The edge is one pixel of the shorter side in units of r. For 16x16 it is 0.125, so r =
    // 0.9375 gives half coverage and an alpha of 127, while r of 1 or more is clear.
    const double edge = 2.0 / std::min(width, height);
    return static_cast<std::uint8_t>(std::clamp((1.0 - r) / edge, 0.0, 1.0) * 255);
}

// Built on the first call and shared unchanged by the benchmarks. Each of them reaches this before
// its timed loop, so the building stays out of the figures.
const Frame& frame() {
    static const Frame made = [] {
        Frame f;
        // The fixed seed gives the same frame on every run with one standard library. All the
        // draws share this generator, so adding or reordering one changes everything after it. The
        // distributions' results may differ between library implementations.
        std::mt19937 random(20240610);
        std::uniform_int_distribution<int> noise(0, 31);
        createImage32(kFrameWidth, kFrameHeight, f.background);
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                // Rows are packed without padding, four bytes a pixel: x = 2, y = 1 starts at byte
                // (800 + 2) * 4 = 3208.
                std::uint8_t* p = &f.background.pixels[(static_cast<std::size_t>(y) * kFrameWidth + x) * 4];
                // The sums stay inside a byte: blue is 180 to 195, and the two gradients reach at
                // most 199 + 7 = 206.
                p[0] = static_cast<std::uint8_t>(180 + noise(random) / 2);
                p[1] = static_cast<std::uint8_t>(x * 200 / kFrameWidth + noise(random) / 4);
                p[2] = static_cast<std::uint8_t>(y * 200 / kFrameHeight + noise(random) / 4);
                p[3] = 255;
            }
        }
        std::uniform_int_distribution<int32_t> width(16, 120);
        std::uniform_int_distribution<int32_t> height(16, 90);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < kPictures; ++i) {
            Placed placed;
            const int32_t w = width(random), h = height(random);
            createImage32(w, h, placed.image);
            const int kind = i % 4;
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    std::uint8_t* p = &placed.image.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                    // Colour is drawn without regard to alpha and may exceed it, which only
                    // straight alpha allows. Premultiplied pixels have to be derived from these.
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(byte(random));
                    p[3] = alphaOf(kind, x, y, w, h);
                }
            }
            // The upper bound is inclusive and keeps the whole picture inside the frame: a width
            // of 120 allows x from 0 to 680.
            placed.x = std::uniform_int_distribution<int32_t>(0, kFrameWidth - w)(random);
            placed.y = std::uniform_int_distribution<int32_t>(0, kFrameHeight - h)(random);
            // The first four indexes are also kinds 0 to 3, so one picture of each kind is dimmed.
            placed.opacity = i < kDimmedPictures ? kDimmed : 128;
            f.pictures.push_back(std::move(placed));
        }
        return f;
    }();
    return made;
}

void drawPictures(BlendPath path, ImageRecord& backBuffer) {
    for (const Placed& p : frame().pictures) blendImageWith(path, backBuffer, p.image, p.x, p.y, p.opacity);
}

void drawFrame(BlendPath path, ImageRecord& backBuffer) {
    blendImageWith(path, backBuffer, frame().background, 0, 0, 128);
    drawPictures(path, backBuffer);
}

// Counts the destination once, 800 * 500 * 4 = 1,600,000 bytes an iteration, however often the
// pictures overdraw it. Call it after the loop, when the iteration count is final, and only where
// the background is drawn too.
void setFrameCounters(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * int64_t{kFrameWidth} * kFrameHeight * 4);
}

void BM_Frame_BlendRule(benchmark::State& state, BlendPath path) {
    // This has to come before the first drawing with the path, since the comparison below already
    // runs its instructions.
    if (!blendPathAvailable(path)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    ImageRecord backBuffer;
    createImage32(kFrameWidth, kFrameHeight, backBuffer);
    // The figures only count when the result is the scalar rule's.
    ImageRecord reference;
    createImage32(kFrameWidth, kFrameHeight, reference);
    // Both buffers get one whole frame before the timing, and every byte must match, alpha
    // included. This also builds the shared frame and touches the back buffer's memory.
    drawFrame(BlendPath::Scalar, reference);
    drawFrame(path, backBuffer);
    if (backBuffer.pixels != reference.pixels) {
        state.SkipWithError("differs from the scalar rule");
        return;
    }
    for (auto _ : state) {
        drawFrame(path, backBuffer);
        // Together these two make the compiler treat the pixels as read, so it cannot drop the
        // drawing as unused.
        benchmark::DoNotOptimize(backBuffer.pixels.data());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK_CAPTURE(BM_Frame_BlendRule, scalar, BlendPath::Scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame_BlendRule, sse2, BlendPath::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame_BlendRule, avx2, BlendPath::Avx2)->Unit(benchmark::kMicrosecond);

// The 40 pictures alone, onto a background drawn once: what the rule costs
// apart from the background's copy.
void BM_PicturesOnly_BlendRule(benchmark::State& state, BlendPath path) {
    if (!blendPathAvailable(path)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    ImageRecord backBuffer;
    createImage32(kFrameWidth, kFrameHeight, backBuffer);
    // Later iterations blend onto the result of the one before, because the background is not
    // drawn again.
    blendImageWith(path, backBuffer, frame().background, 0, 0, 128);
    for (auto _ : state) {
        drawPictures(path, backBuffer);
        benchmark::DoNotOptimize(backBuffer.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_PicturesOnly_BlendRule, sse2, BlendPath::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PicturesOnly_BlendRule, avx2, BlendPath::Avx2)->Unit(benchmark::kMicrosecond);

// Repeats the order of drawFrame through blendImage, so the figure includes whatever blendImage
// does to choose its path.
void BM_Frame_BlendImage(benchmark::State& state) {
    const Frame& f = frame();
    ImageRecord backBuffer;
    createImage32(kFrameWidth, kFrameHeight, backBuffer);
    for (auto _ : state) {
        blendImage(backBuffer, f.background, 0, 0, 128);
        for (const Placed& p : f.pictures) blendImage(backBuffer, p.image, p.x, p.y, p.opacity);
        benchmark::DoNotOptimize(backBuffer.pixels.data());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_Frame_BlendImage)->Unit(benchmark::kMicrosecond);

// pixman wants premultiplied pixels; our straight ones are converted once, outside the timing.
std::vector<uint32_t> premultiplied(const ImageRecord& image) {
    std::vector<uint32_t> out(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        const uint32_t a = p[3];
        // Rounds to the nearest: c = 200 with a = 128 gives (25600 + 127) / 255 = 100. Alpha 255
        // leaves c as it is, alpha 0 gives 0, and the result never exceeds a.
        auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        // Packs a native 32-bit value with alpha on top, as PIXMAN_a8r8g8b8 is defined, so the
        // source's byte 2 lands in the red bits.
        out[i] = a << 24 | scale(p[2]) << 16 | scale(p[1]) << 8 | scale(p[0]);
    }
    return out;
}

void pixmanOver(benchmark::State& state, bool withBackground) {
    const Frame& f = frame();
    // pixman keeps pointers to these pixels without owning them. Growing the outer vector moves
    // the inner ones but leaves their heap buffers in place, so the pointers hold.
    std::vector<std::vector<uint32_t>> storage;
    std::vector<pixman_image_t*> images;
    auto wrap = [&](const ImageRecord& image) {
        storage.push_back(premultiplied(image));
        images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height, storage.back().data(),
                                                  image.width * 4));
    };
    // The background has to be wrapped first: it becomes images[0], and picture i is then images[i
    // + 1].
    wrap(f.background);
    for (const Placed& p : f.pictures) wrap(p.image);
    std::vector<uint32_t> destinationPixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    pixman_image_t* destination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight,
                                                           destinationPixels.data(), kFrameWidth * 4);
    // The dimmed pictures go through a solid mask of 100/128.
    const pixman_color_t dim{0, 0, 0, static_cast<uint16_t>(0xFFFF * kDimmed / 128)};
    // The alpha is 65535 * 100 / 128 = 51199. The colour parts can be zero because an ordinary
    // mask applies only its alpha.
    pixman_image_t* dimMask = pixman_image_create_solid_fill(&dim);

    // Gives the pictures-only run its ground. With the background in the loop, this is merely a
    // first draw outside the timing.
    pixman_image_composite32(PIXMAN_OP_OVER, images[0], nullptr, destination, 0, 0, 0, 0, 0, 0, kFrameWidth,
                             kFrameHeight);
    for (auto _ : state) {
        if (withBackground)
            pixman_image_composite32(PIXMAN_OP_OVER, images[0], nullptr, destination, 0, 0, 0, 0, 0, 0, kFrameWidth,
                                     kFrameHeight);
        for (std::size_t i = 0; i < f.pictures.size(); ++i) {
            const Placed& p = f.pictures[i];
            pixman_image_composite32(PIXMAN_OP_OVER, images[i + 1], p.opacity == 128 ? nullptr : dimMask,
                                     destination, 0, 0, 0, 0, p.x, p.y, p.image.width, p.image.height);
        }
        benchmark::DoNotOptimize(destinationPixels.data());
        benchmark::ClobberMemory();
    }
    if (withBackground) setFrameCounters(state);
    // The images are released while the vectors holding their pixels are still alive.
    pixman_image_unref(dimMask);
    pixman_image_unref(destination);
    for (pixman_image_t* image : images) pixman_image_unref(image);
}
void BM_Frame_PixmanOver(benchmark::State& state) { pixmanOver(state, true); }
BENCHMARK(BM_Frame_PixmanOver)->Unit(benchmark::kMicrosecond);
void BM_PicturesOnly_PixmanOver(benchmark::State& state) { pixmanOver(state, false); }
BENCHMARK(BM_PicturesOnly_PixmanOver)->Unit(benchmark::kMicrosecond);

void qpainterFrame(benchmark::State& state, QImage::Format format) {
    const Frame& f = frame();
    // For ARGB32 no conversion is needed and the QImage keeps pointing at the record's own pixels,
    // which works because the shared frame lives until exit.
    auto toQImage = [format](const ImageRecord& image) {
        // Our byte order (blue, green, red, alpha) is ARGB32 on a little-endian machine.
        return QImage(image.pixels.data(), image.width, image.height, image.width * 4, QImage::Format_ARGB32)
            .convertToFormat(format);
    };
    const QImage background = toQImage(f.background);
    std::vector<QImage> pictures;
    for (const Placed& p : f.pictures) pictures.push_back(toQImage(p.image));
    // The new image's pixels are uninitialized, and the opaque background covers all of them in
    // each iteration.
    QImage destination(kFrameWidth, kFrameHeight, format);
    for (auto _ : state) {
        // The painter is made and ended within the timing, so its setup counts as part of each
        // frame. A new painter also starts at opacity 1, which the background relies on.
        QPainter painter(&destination);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, background);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const Placed& p = f.pictures[i];
            // Set for every picture because the painter keeps its opacity: the dimmed ones come
            // first at 100 / 128 = 0.78125, and the rest must return to 1.
            painter.setOpacity(p.opacity / 128.0);
            painter.drawImage(p.x, p.y, pictures[i]);
        }
        painter.end();
        benchmark::DoNotOptimize(destination.constBits());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}

void BM_Frame_QPainterArgb32(benchmark::State& state) { qpainterFrame(state, QImage::Format_ARGB32); }
BENCHMARK(BM_Frame_QPainterArgb32)->Unit(benchmark::kMicrosecond);

// Qt's own fast format, for reference: premultiplied on both sides.
void BM_Frame_QPainterPremultiplied(benchmark::State& state) {
    qpainterFrame(state, QImage::Format_ARGB32_Premultiplied);
}
BENCHMARK(BM_Frame_QPainterPremultiplied)->Unit(benchmark::kMicrosecond);

// A floor for the frame figures: it moves the same 1,600,000 bytes that setFrameCounters reports,
// with no blending.
void BM_BackgroundMemcpy(benchmark::State& state) {
    const Frame& f = frame();
    std::vector<std::uint8_t> destination(f.background.pixels.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), f.background.pixels.data(), destination.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    setFrameCounters(state);
}
BENCHMARK(BM_BackgroundMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
