// From planes to pixels in memory, eight at a time. Each store takes bytes 0 to 7 of the three planes.
#pragma once

#include "kernels/block_operation.h"
#include "kernels/row_contract.h"
#include "kernels/simd_block.h"
#include "kernels/variant_table.h"

namespace tesmar {
namespace {

inline void storeUnaligned(uint8_t* dest, __m128i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), bytes);
}

// Writes 24 bytes by two stores that overlap. The comments give each vector's bytes, with . for zero.
inline void packPixelsRGB24(const tPlanes& planes, uint8_t* dest)
{
    const __m128i kRgb24PackMaskA = _mm_setr_epi16(-1, -1, 0, -1, -1, 0, 0, 0);
    const __m128i kRgb24PackMaskB = _mm_setr_epi16(0, -1, -1, 0, 0, 0, 0, 0);

    const __m128i bg = _mm_unpacklo_epi8(planes.blue, planes.green);             // b0 g0 b1 g1 ... b7 g7
    const __m128i rb = movedDown<1>(_mm_unpacklo_epi8(planes.blue, planes.red)); // r0 b1 r1 b2 ... r7 .
    const __m128i gr = _mm_unpacklo_epi8(planes.green, planes.red);              // g0 r0 g1 r1 ... g7 r7
    const __m128i low = _mm_unpacklo_epi16(bg, rb);  // b0 g0 r0 b1 b1 g1 r1 b2 ... b3 g3 r3 b4
    const __m128i high = _mm_unpackhi_epi16(bg, rb); // b4 g4 r4 b5 b5 g5 r5 b6 ... b7 g7 r7 .

    // b0 g0 r0 b1 . . b2 g2 r2 b3 . . . . . .
    const __m128i pixels02 = _mm_and_si128(
        _mm_shuffle_epi32(_mm_shufflehi_epi16(low, _MM_SHUFFLE(3, 2, 0, 1)), _MM_SHUFFLE(3, 2, 2, 0)),
        kRgb24PackMaskA);
    // . . . . g1 r1 . . . . g3 r3 . . . .
    const __m128i pixels13 = _mm_shufflelo_epi16(
        _mm_srli_epi64(_mm_unpacklo_epi16(gr, _mm_setzero_si128()), 16), _MM_SHUFFLE(0, 1, 0, 0));
    // b0 g0 r0 b1 g1 r1 b2 g2 r2 b3 g3 r3 b4 g4 r4 b5
    const __m128i front = _mm_or_si128(_mm_or_si128(pixels02, pixels13), movedUp<12>(high));
    storeUnaligned(dest, front);

    // . . b6 g6 r6 b7 . . and g5 r5 . . . . g7 r7
    const __m128i pixel6 = _mm_and_si128(movedDown<6>(high), kRgb24PackMaskB);
    const __m128i pixels57 = _mm_shufflelo_epi16(movedDown<10>(gr), _MM_SHUFFLE(2, 3, 3, 0));
    // r2 b3 g3 r3 b4 g4 r4 b5 g5 r5 b6 g6 r6 b7 g7 r7
    storeUnaligned(dest + 8, _mm_unpackhi_epi64(front, movedUp<8>(_mm_or_si128(pixel6, pixels57))));
}

struct tEightPixelsBGRX32 {
    __m128i first, second;
};

inline tEightPixelsBGRX32 interleaveBGRX32(const tPlanes& planes)
{
    const __m128i bg = _mm_unpacklo_epi8(planes.blue, planes.green);       // b0 g0 b1 g1 ... b7 g7
    const __m128i rx = _mm_unpacklo_epi8(planes.red, _mm_setzero_si128()); // r0 .  r1 .  ... r7 .
    return {_mm_unpacklo_epi16(bg, rx), _mm_unpackhi_epi16(bg, rx)};
}

// The three ways to write pixels `first` to `first + 7` of a line.

struct tStoreRGB24 {
    static void eightPixels(uint8_t* line, size_t first, const tPlanes& planes)
    {
        packPixelsRGB24(planes, line + first * kBytesPerPixel<Output::eBGR24>);
    }
};

struct tStoreRGB32 {
    static void eightPixels(uint8_t* line, size_t first, const tPlanes& planes)
    {
        uint8_t* const dest = line + first * kBytesPerPixel<Output::eBGRX32>;
        const tEightPixelsBGRX32 pixels = interleaveBGRX32(planes);
        storeUnaligned(dest, pixels.first);
        storeUnaligned(dest + sizeof(__m128i), pixels.second);
    }
};

// Bypasses the caches. Pixel `first` lies on a 16-byte boundary.
struct tStreamRGB32 {
    static void eightPixels(uint8_t* line, size_t first, const tPlanes& planes)
    {
        auto* const dest = reinterpret_cast<__m128i*>(line + first * kBytesPerPixel<Output::eBGRX32>);
        const tEightPixelsBGRX32 pixels = interleaveBGRX32(planes);
        _mm_stream_si128(dest, pixels.first);
        _mm_stream_si128(dest + 1, pixels.second);
    }
};

template <class Store>
void storeSixteenPixels(uint8_t* line, size_t first, const tPlanes& planes)
{
    Store::eightPixels(line, first, planes);
    Store::eightPixels(line, first + 8, movedDown<8>(planes));
}

// How the stand-alone block operations hand out their results. Each buffer lies on a 16-byte boundary.
inline void storeAligned(uint8_t* buffer, __m128i bytes)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(buffer), bytes);
}

inline void storePlanes(const tPlanes& planes, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    storeAligned(red, planes.red);
    storeAligned(green, planes.green);
    storeAligned(blue, planes.blue);
}

template <class Family, Kind kind, tRowType phase>
void storeRowBlock(int32_t column, const tRowKernelContext* context, const tRowWindow* window, uint8_t* red,
                   uint8_t* green, uint8_t* blue)
{
    storePlanes(Family::template rowBlock<kind, phase>(*context, *window, static_cast<uint32_t>(column)), red,
                green, blue);
}

template <class Family, Kind kind>
constexpr tBlockOperation kStoreRowBlock = byRowType([]<tRowType phase> {
    return &storeRowBlock<Family, kind, phase>;
});

} // namespace
} // namespace tesmar
