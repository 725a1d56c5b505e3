// The blend rule on eight pixels at a time, chosen at run time on processors
// with AVX2. The same lane arithmetic as the SSE2 loop; the unpacks, shuffles
// and pack work within each 128-bit half, so pixels come back in order.
#include <cstring>

#include "ui/blend_rows.h"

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
inline __m256i blendFour(__m256i s, __m256i d, __m256i opacity) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i a = _mm256_avg_epu16(alpha, _mm256_setzero_si256());
    const __m256i scaled = FullStrength ? s : _mm256_srli_epi16(_mm256_mullo_epi16(s, opacity), 7);
    const __m256i drawn = _mm256_srli_epi16(_mm256_mullo_epi16(scaled, a), 7);
    const __m256i kept =
        _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(128), a)), 7);
    return _mm256_add_epi16(drawn, kept);
}

template <bool FullStrength>
inline __m256i blendEight(__m256i s, __m256i d, __m256i opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        blendFour<FullStrength>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), opacity);
    const __m256i high =
        blendFour<FullStrength>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), opacity);
    return _mm256_packus_epi16(low, high);
}

constexpr uint32_t kAlphaBytes = 0x88888888u;

inline uint32_t byteMask(__m256i equal) { return static_cast<uint32_t>(_mm256_movemask_epi8(equal)); }

template <bool FullStrength>
void blendRow(const std::uint8_t* source, std::uint8_t* destination, int32_t width, __m256i opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(-1);
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
        if ((byteMask(_mm256_cmpeq_epi8(s, zero)) & kAlphaBytes) == kAlphaBytes) continue;
        __m256i* out = reinterpret_cast<__m256i*>(destination + 4 * i);
        if (FullStrength && (byteMask(_mm256_cmpeq_epi8(s, ones)) & kAlphaBytes) == kAlphaBytes) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, blendEight<FullStrength>(s, _mm256_loadu_si256(out), opacity));
    }
    if (i == width) return;
    alignas(32) std::uint8_t s[32] = {};
    alignas(32) std::uint8_t d[32] = {};
    const std::size_t bytes = static_cast<std::size_t>(width - i) * 4;
    std::memcpy(s, source + 4 * i, bytes);
    std::memcpy(d, destination + 4 * i, bytes);
    _mm256_store_si256(reinterpret_cast<__m256i*>(d),
                       blendEight<FullStrength>(_mm256_load_si256(reinterpret_cast<const __m256i*>(s)),
                                                _mm256_load_si256(reinterpret_cast<const __m256i*>(d)), opacity));
    std::memcpy(destination + 4 * i, d, bytes);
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
