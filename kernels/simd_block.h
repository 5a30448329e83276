// What the SIMD families' blocks have in common. A block loads 16 columns of the three lines and yields
// the 14 pixels that have both neighbours among them. Every average of two rounds half up, and an
// average of four is an average of the two vertical averages.
//
// The phase of a block is the row type that its line shows from the load column. In word form a vector
// holds eight samples of one column parity, each in the low byte of a 16-bit lane.
//
// Each family compiles the shared SIMD headers for its own instruction set. They therefore keep
// everything in an unnamed namespace and call nothing but intrinsics: the linker must find no function
// of one family that it could use for another.
#pragma once

#include "kernels/row_contract.h"

#include <emmintrin.h>

namespace tesmar {
namespace {

// Byte k of each line is the sample at the load column + k.
struct tLines {
    __m128i prev, cur, next;
};

// Of a block, byte j of each plane is the pixel at the load column + 1 + j, exact up to byte 13.
struct tPlanes {
    __m128i red, green, blue;
};

template <class Operation>
tPlanes eachPlane(Operation operation, const tPlanes& planes)
{
    return {operation(planes.red), operation(planes.green), operation(planes.blue)};
}

template <class Operation>
tPlanes eachPlane(Operation operation, const tPlanes& first, const tPlanes& second)
{
    return {operation(first.red, second.red), operation(first.green, second.green),
            operation(first.blue, second.blue)};
}

// Byte j of the result is byte j + bytes; zeros come in.
template <int bytes>
__m128i movedDown(__m128i vector)
{
    return _mm_srli_si128(vector, bytes);
}

template <int bytes>
tPlanes movedDown(const tPlanes& planes)
{
    return eachPlane([](__m128i plane) { return movedDown<bytes>(plane); }, planes);
}

template <int bytes>
__m128i movedUp(__m128i vector)
{
    return _mm_slli_si128(vector, bytes);
}

inline __m128i twoColumnsOn(__m128i vector)
{
    return movedDown<2>(vector);
}

inline __m128i oddSamples(__m128i line)
{
    return _mm_srli_epi16(line, 8);
}

// Each byte becomes the mean of itself and the byte two columns on: the value of the column between.
inline __m128i meanAcross(__m128i vector)
{
    return _mm_avg_epu8(vector, twoColumnsOn(vector));
}

inline tLines loadLines(const tRowWindow& window, uint32_t column)
{
    const auto load = [&](const uint8_t* line) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + column));
    };
    return {load(window.prevLine), load(window.curLine), load(window.nextLine)};
}

template <tRowType rowType>
__m128i gainPairOf(const tRowKernelContext& context)
{
    const tLanes& pair = rowType == eRowBGBG   ? context.gainsBGBG
                         : rowType == eRowGBGB ? context.gainsGBGB
                         : rowType == eRowGRGR ? context.gainsGRGR
                                               : context.gainsRGRG;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&pair));
}

// Lane i of the gains scales bytes i and i + 8. Packing saturates at 255.
inline __m128i scaledBy(__m128i gains, __m128i line)
{
    const auto scale = [&](__m128i words) {
        return _mm_srli_epi16(_mm_mullo_epi16(words, gains), kFractionBits);
    };
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(scale(_mm_unpacklo_epi8(line, zero)), scale(_mm_unpackhi_epi8(line, zero)));
}

template <tRowType phase>
tLines loadGainedLines(const tRowKernelContext& context, const tRowWindow& window, uint32_t column)
{
    const tLines raw = loadLines(window, column);
    if (!context.gainsActive)
        return raw;
    const __m128i outer = gainPairOf<kRowTypeNext[phase]>(context);
    return {scaledBy(outer, raw.prev), scaledBy(gainPairOf<phase>(context), raw.cur),
            scaledBy(outer, raw.next)};
}

// Lane selection for the families that have no blend instruction.
struct tMaskLogic {
    static __m128i select(__m128i mask, __m128i whereSet, __m128i whereClear)
    {
        return _mm_or_si128(_mm_and_si128(mask, whereSet), _mm_andnot_si128(mask, whereClear));
    }

    static __m128i selectBySign(__m128i value, __m128i negative, __m128i nought, __m128i positive)
    {
        const __m128i zero = _mm_setzero_si128();
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(zero, value), negative),
                                         _mm_and_si128(_mm_cmpeq_epi16(value, zero), nought)),
                            _mm_and_si128(_mm_cmpgt_epi16(value, zero), positive));
    }
};

// The steps of a block in word form, over a family's own evenSamples, absolute, select and selectBySign.
template <class Family>
struct tBlockSteps {
    static __m128i absDifference(__m128i a, __m128i b) { return Family::absolute(_mm_sub_epi16(a, b)); }

    // Lane i of each argument is a neighbour of the i-th red or blue site.
    static __m128i edgeDirectedGreen(__m128i up, __m128i down, __m128i left, __m128i right)
    {
        const __m128i vertical = _mm_avg_epu8(up, down);
        const __m128i horizontal = _mm_avg_epu8(left, right);
        const __m128i verticalExcess = _mm_sub_epi16(absDifference(up, down), absDifference(right, left));
        return Family::selectBySign(verticalExcess, vertical, _mm_avg_epu8(vertical, horizontal), horizontal);
    }

    // Lane i of each argument belongs to the i-th green site, whose right diagonals are in lane i + 1.
    static __m128i greenEqualise(__m128i native, __m128i upLeft, __m128i downLeft)
    {
        const __m128i spread =
            _mm_max_epi16(absDifference(upLeft, downLeft), absDifference(twoColumnsOn(upLeft), upLeft));
        const __m128i flat = _mm_cmpgt_epi16(_mm_set1_epi16(kGreenFlatThreshold), spread);
        const __m128i diagonals = meanAcross(_mm_avg_epu8(upLeft, downLeft));
        return Family::select(flat, _mm_avg_epu8(diagonals, native), native);
    }

    template <Kind kind, tRowType phase>
    static __m128i greenPlane(const tLines& lines)
    {
        if constexpr (kStartsWithGreen<phase>) {
            // Even bytes are red or blue sites, odd bytes green sites.
            const __m128i greens = Family::evenSamples(lines.cur);
            const __m128i up = oddSamples(lines.prev);
            const __m128i down = oddSamples(lines.next);
            const __m128i native = kind == Kind::eEqualising
                                       ? movedUp<1>(greenEqualise(twoColumnsOn(greens), up, down))
                                       : movedDown<1>(greens);
            return _mm_or_si128(edgeDirectedGreen(up, down, greens, twoColumnsOn(greens)), native);
        } else {
            // Even bytes are green sites, odd bytes red or blue sites.
            const __m128i greens = oddSamples(lines.cur);
            const __m128i upLeft = Family::evenSamples(lines.prev);
            const __m128i downLeft = Family::evenSamples(lines.next);
            const __m128i native =
                kind == Kind::eEqualising ? greenEqualise(greens, upLeft, downLeft) : greens;
            const __m128i interpolated =
                edgeDirectedGreen(twoColumnsOn(upLeft), twoColumnsOn(downLeft), greens, twoColumnsOn(greens));
            return _mm_or_si128(native, movedUp<1>(interpolated));
        }
    }

    // The plane of a colour that a line has at its even columns: means in the even bytes, samples in the odd.
    static __m128i planeFromEvenColumns(__m128i line)
    {
        const __m128i samples = Family::evenSamples(line);
        return _mm_or_si128(meanAcross(samples), movedDown<1>(samples));
    }

    // The plane of a colour that a line has at its odd columns: samples in the even bytes, means in the odd.
    static __m128i planeFromOddColumns(__m128i line)
    {
        const __m128i samples = oddSamples(line);
        return _mm_or_si128(samples, movedUp<1>(meanAcross(samples)));
    }

    // The current line gives one of red and blue; the mean of the outer lines gives the other, from the
    // columns of the other parity.
    template <Kind kind, tRowType phase>
    static tPlanes planes(const tLines& lines)
    {
        const __m128i outer = _mm_avg_epu8(lines.prev, lines.next);
        const __m128i green = greenPlane<kind, phase>(lines);
        if constexpr (kStartsWithGreen<phase>)
            return byColour<phase>(planeFromOddColumns(lines.cur), green, planeFromEvenColumns(outer));
        else
            return byColour<phase>(planeFromEvenColumns(lines.cur), green, planeFromOddColumns(outer));
    }

    template <tRowType phase>
    static tPlanes byColour(__m128i lineColour, __m128i green, __m128i crossColour)
    {
        return kCarriesRed<phase> ? tPlanes{lineColour, green, crossColour}
                                  : tPlanes{crossColour, green, lineColour};
    }
};

} // namespace
} // namespace tesmar
