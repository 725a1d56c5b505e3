// The blend rule on four pixels at a time in 16-bit lanes: every product of
// the rule is below 2^16, so a low-half multiply and a logical shift by 7 give
// exactly the scalar values, and the saturating pack is the min(255, ...).
#include <cstring>

#include "ui/blend_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelvo::detail {

#if defined(__SSE2__)

namespace {

// Two pixels widened to 16 bits a channel.
template <bool FullStrength>
inline __m128i blendTwo(__m128i s, __m128i d, __m128i opacity) {
    // Each pixel's alpha in its four lanes, then (alpha + 1) >> 1 as an average with 0.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i a = _mm_avg_epu16(alpha, _mm_setzero_si128());
    // At opacity 128, (s * 128) >> 7 is s.
    const __m128i scaled = FullStrength ? s : _mm_srli_epi16(_mm_mullo_epi16(s, opacity), 7);
    const __m128i drawn = _mm_srli_epi16(_mm_mullo_epi16(scaled, a), 7);
    const __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(128), a)), 7);
    return _mm_add_epi16(drawn, kept);
}

template <bool FullStrength>
inline __m128i blendFour(__m128i s, __m128i d, __m128i opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blendTwo<FullStrength>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), opacity);
    const __m128i high = blendTwo<FullStrength>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), opacity);
    return _mm_packus_epi16(low, high);
}

// The alpha bytes of four pixels in a byte-compare mask.
constexpr int kAlphaBytes = 0x8888;

template <bool FullStrength>
void blendRow(const std::uint8_t* source, std::uint8_t* destination, int32_t width, __m128i opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(-1);
    int32_t i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
        // Fully transparent pixels leave the destination as it is.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) & kAlphaBytes) == kAlphaBytes) continue;
        __m128i* out = reinterpret_cast<__m128i*>(destination + 4 * i);
        // At full strength, fully opaque pixels replace it.
        if (FullStrength && (_mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & kAlphaBytes) == kAlphaBytes) {
            _mm_storeu_si128(out, s);
            continue;
        }
        _mm_storeu_si128(out, blendFour<FullStrength>(s, _mm_loadu_si128(out), opacity));
    }
    if (i == width) return;
    // The last one to three pixels go through a whole block in local memory,
    // so nothing past the row is read or written.
    alignas(16) std::uint8_t s[16] = {};
    alignas(16) std::uint8_t d[16] = {};
    const std::size_t bytes = static_cast<std::size_t>(width - i) * 4;
    std::memcpy(s, source + 4 * i, bytes);
    std::memcpy(d, destination + 4 * i, bytes);
    _mm_store_si128(reinterpret_cast<__m128i*>(d),
                    blendFour<FullStrength>(_mm_load_si128(reinterpret_cast<const __m128i*>(s)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(d)), opacity));
    std::memcpy(destination + 4 * i, d, bytes);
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
