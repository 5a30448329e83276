// What byte shuffles and an absolute value make of a block's lane operations. SSE4.1 has them too.
#pragma once

#include <tmmintrin.h>

namespace tesmar {
namespace {

struct tSsse3Lanes {
    static constexpr char kZero = -0x80; // a control byte with its top bit set selects zero

    static __m128i evenSamples(__m128i line)
    {
        const __m128i kShufEvenBytesToWords =
            _mm_setr_epi8(0, kZero, 2, kZero, 4, kZero, 6, kZero, 8, kZero, 10, kZero, 12, kZero, 14, kZero);
        return _mm_shuffle_epi8(line, kShufEvenBytesToWords);
    }

    static __m128i absolute(__m128i words) { return _mm_abs_epi16(words); }

    static __m128i repeatLeftEdge(__m128i plane)
    {
        const __m128i kShufLeftEdgeDup = _mm_setr_epi8(0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
        return _mm_shuffle_epi8(plane, kShufLeftEdgeDup);
    }

    static __m128i repeatRightEdge(__m128i plane)
    {
        const __m128i kShufRightEdgeDup = _mm_setr_epi8(7, 8, 9, 10, 11, 12, 13, 13, kZero, kZero, kZero,
                                                        kZero, kZero, kZero, kZero, kZero);
        return _mm_shuffle_epi8(plane, kShufRightEdgeDup);
    }
};

} // namespace
} // namespace tesmar
