/*
 * Checks Brush against fixed tables: the full mask for a soft and a hard brush, plus a table of
 * sizes and hardness values giving the core and the hardness read back.
 */
#include "doc/Brush.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mask is square with side GetSize(); the size times size values are copied row by row and
// widened to int so they compare with literal tables.
std::vector<int> MaskOf(const Brush& brush) {
    const int n = brush.GetSize() * brush.GetSize();
    return {brush.GetMask(), brush.GetMask() + n};
}

} // namespace

TEST(Brush, MaskOfSizeFiveHardnessTwenty) {
    // Size 5, hardness 20: the table has a clear first row and first column, and the ramp is
    // lowest on the four middle pixels.
    const Brush brush(5, 20);
    EXPECT_EQ(brush.GetCore(), 1);
    // clang-format off
    EXPECT_EQ(MaskOf(brush), (std::vector<int>{
        255, 255, 255, 255, 255,
        255, 207, 138, 138, 207,
        255, 138,  27,  27, 138,
        255, 138,  27,  27, 138,
        255, 207, 138, 138, 207,
    }));
    // clang-format on
}

TEST(Brush, HardMaskIsInkInsideTheRadiusAndClearOutside) {
    // Hardness 100 makes every pixel either 0 or 255, and the core equals the size, 4.
    const Brush brush(4, 100);
    EXPECT_EQ(brush.GetCore(), 4);
    // Centre at (2, 2), radius 2: row 0 only touches the circle at distance 2, which is outside.
    // clang-format off
    EXPECT_EQ(MaskOf(brush), (std::vector<int>{
        255, 255, 255, 255,
        255,   0,   0,   0,
        255,   0,   0,   0,
        255,   0,   0,   0,
    }));
    // clang-format on
}

// core is what GetCore must return and readBack is what GetHardness must return for the given size
// and hardness.
struct HardnessCase {
    int size;
    int hardness;
    int core;
    int readBack;
};

// This makes failure messages name each case by its size and hardness instead of printing raw
// bytes.
void PrintTo(const HardnessCase& c, std::ostream* os) { *os << "size " << c.size << " hardness " << c.hardness; }

class BrushHardness : public ::testing::TestWithParam<HardnessCase> {};

TEST_P(BrushHardness, CoreAndReadBack) {
    const HardnessCase c = GetParam();
    const Brush brush(c.size, c.hardness);
    EXPECT_EQ(brush.GetSize(), c.size);
    EXPECT_EQ(brush.GetCore(), c.core);
    EXPECT_EQ(brush.GetHardness(), c.readBack);
}

// Examples from the table: size 3 at hardness 20 has core 0, size 40 at hardness 100 has core 40,
// and hardness 0 reads back as 0.
INSTANTIATE_TEST_SUITE_P(Table, BrushHardness,
                         ::testing::Values(HardnessCase{5, 20, 1, 20}, HardnessCase{3, 20, 0, 20},
                                           HardnessCase{6, 20, 1, 20}, HardnessCase{6, 16, 0, 16},
                                           HardnessCase{25, 0, 0, 0}, HardnessCase{40, 100, 40, 100},
                                           HardnessCase{2, 20, 0, 20}, HardnessCase{7, 42, 2, 42}));

TEST(Brush, SizeTwoMaskHasOneInkPixel) {
    const Brush brush(2, 20);
    // Centre on pixel (1, 1): the ramp is 0 there and 255 at distance 1 and beyond.
    EXPECT_EQ(MaskOf(brush), (std::vector<int>{255, 255, 255, 0}));
}
