#include "tests/support/reference.h"

namespace tesmar::test {
namespace {

TEST(Reference, GivesTheHandWorkedPixels)
{
    constexpr int kRedCentre = 0, kGreenInRedLine = 1, kGreenInBlueLine = 2, kBlueCentre = 3;
    constexpr std::array<int16_t, 9> kSaturating{90, -12, -12, -12, 90, -12, -12, -12, 90};
    constexpr std::array<int16_t, 9> kRotating{0, 64, 0, 0, 0, 64, 64, 0, 0};
    const struct {
        const char* what;
        tRecipe recipe;
        std::vector<uint8_t> around;
        tRgb expected;
    } cases[] = {
        {"a tie takes all four", {.pattern = kRedCentre}, {1, 30, 1, 10, 9, 20, 1, 40, 2}, {9, 25, 1}},
        {"horizontal edge", {.pattern = kBlueCentre}, {8, 0, 8, 10, 9, 12, 8, 100, 8}, {8, 11, 9}},
        {"vertical edge", {.pattern = kRedCentre}, {0, 30, 0, 0, 9, 100, 0, 33, 0}, {9, 31, 0}},
        {"green site", {.pattern = kGreenInBlueLine}, {0, 1, 0, 10, 9, 13, 0, 2, 0}, {1, 9, 11}},
        {"rounded tie",
         {.pattern = kRedCentre, .roundsUp = true},
         {0, 10, 0, 30, 9, 41, 1, 21, 0},
         {9, 26, 1}},
        {"vertical pairs first",
         {.pattern = kRedCentre, .roundsUp = true},
         {0, 0, 1, 0, 0, 0, 0, 0, 3},
         {0, 0, 1}},
        {"flat at 6",
         {.pattern = kGreenInRedLine, .equalises = true},
         {100, 2, 106, 4, 100, 4, 94, 2, 0},
         {4, 87, 2}},
        {"not flat at 7",
         {.pattern = kGreenInRedLine, .equalises = true},
         {100, 2, 107, 4, 100, 4, 94, 2, 0},
         {4, 100, 2}},
        {"rounded equalisation",
         {.pattern = kGreenInRedLine, .roundsUp = true, .equalises = true},
         {100, 0, 94, 0, 120, 0, 106, 0, 200},
         {0, 123, 0}},
        {"gains",
         {.pattern = kGreenInRedLine, .gains = {96, 255, 65}},
         {0, 63, 0, 100, 255, 100, 0, 63, 0},
         {150, 255, 63}},
        {"matrix on grey", {.matrix = kSaturating}, std::vector<uint8_t>(9, 100), {103, 103, 103}},
        {"matrix clamps",
         {.pattern = kRedCentre, .matrix = kSaturating},
         {0, 0, 0, 0, 255, 0, 0, 0, 0},
         {255, 0, 0}},
        {"matrix rows", {.pattern = kRedCentre, .matrix = kRotating}, {3, 2, 3, 2, 1, 2, 3, 2, 3}, {2, 3, 1}},
        {"nearest at red", {Method::eNearestNeighbor, kRedCentre}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {5, 4, 1}},
        {"nearest at green",
         {Method::eNearestNeighbor, kGreenInBlueLine},
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {2, 5, 4}},
        {"bilinear ignores edges",
         {Method::eBilinear, kRedCentre},
         {0, 0, 0, 10, 9, 12, 0, 101, 0},
         {9, 30, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(referencePixel({3, 3, c.around}, c.recipe, 1, 1), c.expected) << c.what;
}

} // namespace
} // namespace tesmar::test
