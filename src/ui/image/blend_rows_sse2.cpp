// The blend rule on four pixels at a time in 16-bit lanes. Every product of
// the rule is below 2^16, so a low-half multiply and a logical shift by 7 give
// exactly the scalar values. The channels are split without shuffles: the even
// bytes (blue, red) masked in place, the odd ones (green, alpha) shifted down,
// and each pixel's a is its alpha byte copied into both 16-bit halves of its
// 32 bits, (alpha + 1) >> 1 being an average with 0.
#include <cstring>

#include "ui/image/blend_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelvo::detail {

#if defined(__SSE2__)

namespace {

template <bool FullStrength>
inline __m128i blendHalves(__m128i s, __m128i d, __m128i a, __m128i keep, __m128i opacity) {
    // At opacity 128, (s * 128) >> 7 is s.
    const __m128i scaled = FullStrength ? s : _mm_srli_epi16(_mm_mullo_epi16(s, opacity), 7);
    const __m128i drawn = _mm_srli_epi16(_mm_mullo_epi16(scaled, a), 7);
    const __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(d, keep), 7);
    // The sum is at most 763, so the signed minimum is min(255, sum).
    return _mm_min_epi16(_mm_add_epi16(drawn, kept), _mm_set1_epi16(255));
}

template <bool FullStrength>
inline __m128i blendFour(__m128i s, __m128i d, __m128i opacity) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i a = _mm_avg_epu16(_mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)), _mm_setzero_si128());
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(128), a);
    const __m128i even =
        blendHalves<FullStrength>(_mm_and_si128(s, lowBytes), _mm_and_si128(d, lowBytes), a, keep, opacity);
    const __m128i odd = blendHalves<FullStrength>(_mm_srli_epi16(s, 8), _mm_srli_epi16(d, 8), a, keep, opacity);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// The alpha bytes of four pixels in a byte-compare mask.
constexpr int kAlphaBytes = 0x8888;

template <bool FullStrength>
inline void blendBlock(const std::uint8_t* source, std::uint8_t* destination, __m128i opacity) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    // Fully transparent pixels leave the destination as it is.
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_setzero_si128())) & kAlphaBytes) == kAlphaBytes) return;
    __m128i* out = reinterpret_cast<__m128i*>(destination);
    // At full strength, fully opaque pixels replace it.
    if (FullStrength && (_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi8(-1))) & kAlphaBytes) == kAlphaBytes) {
        _mm_storeu_si128(out, s);
        return;
    }
    _mm_storeu_si128(out, blendFour<FullStrength>(s, _mm_loadu_si128(out), opacity));
}

template <bool FullStrength>
void blendRow(const std::uint8_t* source, std::uint8_t* destination, int32_t width, __m128i opacity) {
    const int32_t tail = width % 4;
    if (width < 4) {
        // Too short for a block: one in local memory, so nothing past the row is touched.
        alignas(16) std::uint8_t s[16] = {};
        alignas(16) std::uint8_t d[16] = {};
        const std::size_t bytes = static_cast<std::size_t>(width) * 4;
        std::memcpy(s, source, bytes);
        std::memcpy(d, destination, bytes);
        blendBlock<FullStrength>(s, d, opacity);
        std::memcpy(destination, d, bytes);
        return;
    }
    // The last block overlaps the one before it when the width is not a
    // multiple of 4: it is worked out from the destination as it was and
    // stored last, so the overlapped pixels get the same values twice.
    __m128i last{};
    if (tail != 0) {
        last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + 4 * (width - 4)));
        blendBlock<FullStrength>(source + 4 * (width - 4), reinterpret_cast<std::uint8_t*>(&last), opacity);
    }
    for (int32_t i = 0; i + 4 <= width; i += 4) blendBlock<FullStrength>(source + 4 * i, destination + 4 * i, opacity);
    if (tail != 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * (width - 4)), last);
}

template <bool FullStrength>
void blendAllRows(const BlendRows& rows) {
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(rows.opacity));
    for (int32_t row = 0; row < rows.height; ++row) {
        blendRow<FullStrength>(rows.source + row * rows.sourceStride,
                               rows.destination + row * rows.destinationStride, rows.width, opacity);
    }
}

}  // namespace

void blendRowsSse2(const BlendRows& rows) {
    if (rows.opacity == 128) {
        blendAllRows<true>(rows);
    } else {
        blendAllRows<false>(rows);
    }
}

#else

void blendRowsSse2(const BlendRows& rows) { blendRowsScalar(rows); }

#endif

}  // namespace nelvo::detail
