// The blend rule on eight pixels at a time, chosen at run time on processors
// with AVX2: the lane arithmetic of the SSE2 loop in 256-bit registers, with
// a masked load and store for the end of a row.
#include "ui/image/blend_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NELVO_BLEND_AVX2 1
#endif

namespace nelvo::detail {

#if defined(NELVO_BLEND_AVX2)

// Everything below is built for AVX2 and only runs once the processor has been
// asked. Library headers come before this line, so no shared inline function
// is compiled with AVX2 instructions and picked by the linker for other callers.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

template <bool FullStrength>
inline __m256i blendHalves(__m256i s, __m256i d, __m256i a, __m256i keep, __m256i opacity) {
    const __m256i scaled = FullStrength ? s : _mm256_srli_epi16(_mm256_mullo_epi16(s, opacity), 7);
    const __m256i drawn = _mm256_srli_epi16(_mm256_mullo_epi16(scaled, a), 7);
    const __m256i kept = _mm256_srli_epi16(_mm256_mullo_epi16(d, keep), 7);
    return _mm256_min_epu16(_mm256_add_epi16(drawn, kept), _mm256_set1_epi16(255));
}

template <bool FullStrength>
inline __m256i blendEight(__m256i s, __m256i d, __m256i opacity) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i a = _mm256_avg_epu16(_mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16)), _mm256_setzero_si256());
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(128), a);
    const __m256i even = blendHalves<FullStrength>(_mm256_and_si256(s, lowBytes), _mm256_and_si256(d, lowBytes), a,
                                                   keep, opacity);
    const __m256i odd = blendHalves<FullStrength>(_mm256_srli_epi16(s, 8), _mm256_srli_epi16(d, 8), a, keep, opacity);
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

template <bool FullStrength>
void blendRow(const std::uint8_t* source, std::uint8_t* destination, int32_t width, __m256i opacity) {
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
        // Fully transparent pixels leave the destination as it is.
        if (_mm256_testz_si256(s, alphaBytes)) continue;
        __m256i* out = reinterpret_cast<__m256i*>(destination + 4 * i);
        // At full strength, fully opaque pixels replace it.
        if (FullStrength && _mm256_testc_si256(s, alphaBytes)) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, blendEight<FullStrength>(s, _mm256_loadu_si256(out), opacity));
    }
    if (i == width) return;
    // The last one to seven pixels through masked loads and stores, which
    // neither touch nor fault on the lanes left out.
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(width - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + 4 * i), lanes);
    int* out = reinterpret_cast<int*>(destination + 4 * i);
    _mm256_maskstore_epi32(out, lanes, blendEight<FullStrength>(s, _mm256_maskload_epi32(out, lanes), opacity));
}

template <bool FullStrength>
void blendAllRows(const BlendRows& rows) {
    const __m256i opacity = _mm256_set1_epi16(static_cast<short>(rows.opacity));
    for (int32_t row = 0; row < rows.height; ++row) {
        blendRow<FullStrength>(rows.source + row * rows.sourceStride,
                               rows.destination + row * rows.destinationStride, rows.width, opacity);
    }
}

}  // namespace

void blendRowsAvx2(const BlendRows& rows) {
    if (rows.opacity == 128) {
        blendAllRows<true>(rows);
    } else {
        blendAllRows<false>(rows);
    }
}

#pragma GCC pop_options

#else

void blendRowsAvx2(const BlendRows& rows) { blendRowsScalar(rows); }

#endif

}  // namespace nelvo::detail
