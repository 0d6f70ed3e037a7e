/*
 * Pins Frame's Dab and Stroke down pixel by pixel. Dab is checked with exact values for one brush,
 * light and zero intensities, the smallest brush sizes, erase mode and clipping at each edge.
 * Stroke is checked against the same dabs laid one at a time by Dabs, covering the dab spacing for
 * each size and intensity and the row or column chosen for each slope and direction.
 */
#include "doc/Brush.h"
#include "doc/Frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A frame of the given size filled with one value.
struct Canvas {
    // A failed Create is recorded as a test failure, but construction still goes on to Fill.
    Canvas(int width, int height, std::uint8_t fill = 255) {
        EXPECT_TRUE(frame.Create(width, height));
        frame.Fill(fill);
    }
    // Pixels are row-major, one byte each, at y * width + x; the size_t product avoids int
    // overflow, and returning a reference lets tests write pixels too.
    std::uint8_t& At(int x, int y) { return frame.GetPixels()[std::size_t(y) * std::size_t(frame.GetWidth()) + x]; }
    std::vector<int> Bytes() const {
        const std::uint8_t* p = frame.GetPixels();
        return {p, p + PixelCount(frame.GetWidth(), frame.GetHeight())};
    }
    Frame frame;
};

} // namespace

// Dabbing an 8 by 8 white canvas at (4, 4) may change only the 4 by 4 block from (2, 2) to (5, 5);
// every other pixel must stay 255, and Dab must return 1.
TEST(Dab, WorkedExampleAtFullAndLightIntensity) {
    const Brush brush(5, 20);
    struct Case {
        int intensity;
        int rows[4][4]; // rows 2 to 5, columns 2 to 5
    };
    const Case cases[] = {
        {255, {{242, 212, 195, 212}, {212, 126, 81, 126}, {195, 81, 26, 81}, {212, 126, 81, 126}}},
        {100, {{250, 238, 231, 238}, {238, 204, 187, 204}, {231, 187, 165, 187}, {238, 204, 187, 204}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        // A fresh canvas for each case, so the second intensity does not paint over the first.
        Canvas canvas(8, 8);
        EXPECT_EQ(canvas.frame.Dab(brush, 4, 4, 0, c.intensity), 1);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
                EXPECT_EQ(canvas.At(x, y), inside ? c.rows[y - 2][x - 2] : 255) << x << "," << y;
            }
        }
    }
}

// These four intensities all have a low byte of 0, and each must leave the canvas untouched by
// both a dab and a stroke.
TEST(Dab, IntensityWithLowByteZeroPaintsNothing) {
    const Brush brush(10, 0);
    for (int intensity : {0, 256, 512, -256}) {
        Canvas canvas(16, 16, 128);
        const auto before = canvas.Bytes();
        canvas.frame.Dab(brush, 8, 8, 0, intensity);
        canvas.frame.Stroke(brush, 0, 0, 15, 9, 0, intensity);
        EXPECT_EQ(canvas.Bytes(), before) << intensity;
    }
}

TEST(Dab, SizeOneBrushPaintsNothing) {
    Canvas canvas(8, 8);
    const auto before = canvas.Bytes();
    canvas.frame.Dab(Brush(1, 0), 4, 4, 0, 255);
    EXPECT_EQ(canvas.Bytes(), before);
}

// Only index 3 * 8 + 3 changes, which is pixel (3, 3) for a dab at (4, 4): 190 at full intensity,
// 254 at intensity 2, unchanged at intensity 1.
TEST(Dab, SizeTwoBrushChangesOnePixelBelowAndLeftOfThePoint) {
    const Brush brush(2, 20);
    struct Case {
        int intensity;
        int expected;
    };
    // At intensity 1 the scale stretches the sample off the mask's ink.
    for (const Case c : {Case{255, 190}, Case{2, 254}, Case{1, 255}}) {
        Canvas canvas(8, 8);
        canvas.frame.Dab(brush, 4, 4, 0, c.intensity);
        std::vector<int> expected(64, 255);
        expected[3 * 8 + 3] = c.expected;
        EXPECT_EQ(canvas.Bytes(), expected) << c.intensity;
    }
}

// Pixel (2, 2) of the size 5 dab drops from 255 to 242. Each soft size 10 dab lowers corner (0, 0)
// by exactly one level, from 255 to 254 to 253.
TEST(Dab, ClearCornersStillLoseOneLevelPerDab) {
    const Brush brush(5, 20);
    Canvas canvas(8, 8);
    canvas.frame.Dab(brush, 4, 4, 0, 255);
    EXPECT_EQ(canvas.At(2, 2), 242);
    Canvas corners(8, 8);
    // Brush 10 soft: the visited square's corners sample a clear mask.
    const Brush soft(10, 0);
    corners.frame.Dab(soft, 5, 5, 0, 255);
    EXPECT_EQ(corners.At(0, 0), 254);
    corners.frame.Dab(soft, 5, 5, 0, 255);
    EXPECT_EQ(corners.At(0, 0), 253);
}

TEST(Dab, EraseNeverDarkensAndFullEraseWhitensTheInkedCore) {
    // The fixed seed makes the random fill the same on every run; writing 400 bytes covers the
    // whole 20 by 20 canvas.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    const Brush brush(12, 50);
    for (int intensity : {1, 60, 128, 200, 255}) {
        Canvas canvas(20, 20);
        for (int i = 0; i < 400; ++i) {
            canvas.frame.GetPixels()[i] = std::uint8_t(value(random));
        }
        const auto before = canvas.Bytes();
        // Mode 1 erases, and no pixel may end up darker than before at any intensity.
        canvas.frame.Dab(brush, 10, 10, 1, intensity);
        const auto after = canvas.Bytes();
        for (int i = 0; i < 400; ++i) {
            EXPECT_GE(after[i], before[i]) << "intensity " << intensity << " pixel " << i;
        }
        if (intensity == 255) {
            // Core 6 around (9.5, 9.5): the middle pixels sample a mask of 0.
            EXPECT_EQ(canvas.At(9, 9), 255);
            EXPECT_EQ(canvas.At(10, 10), 255);
        }
    }
}

// A dab near or past any edge paints exactly what the same dab paints on a larger frame around it.
TEST(Dab, ClippedAtEveryEdge) {
    const Brush brush(25, 30);
    // The large frame pads the small one by 20 on each side, so dabs that overhang the small
    // frame's edges land fully inside the large one.
    const int w = 12, h = 9, pad = 20;
    // The points include corners, points just past each edge and points far outside, such as (30,
    // 30), that may touch nothing.
    const int points[][2] = {{0, 0},  {11, 8}, {-5, 4}, {16, 4}, {6, -7}, {6, 14},
                             {-12, -12}, {23, 20}, {-13, 4}, {30, 30}, {5, 4}};
    for (const auto& p : points) {
        for (int mode : {0, 1}) {
            Canvas small(w, h, 100);
            Canvas large(w + 2 * pad, h + 2 * pad, 100);
            small.frame.Dab(brush, p[0], p[1], mode, 255);
            large.frame.Dab(brush, p[0] + pad, p[1] + pad, mode, 255);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // ASSERT stops the test at the first mismatch instead of flooding the log.
                    ASSERT_EQ(small.At(x, y), large.At(x + pad, y + pad))
                        << "dab at " << p[0] << "," << p[1] << " mode " << mode << " pixel " << x << "," << y;
                }
            }
        }
    }
}

// Lays the dabs a stroke is expected to lay, one by one.
std::vector<int> Dabs(const Brush& brush, int width, int height, const std::vector<std::pair<int, int>>& points) {
    Canvas canvas(width, height);
    for (const auto& [x, y] : points) {
        canvas.frame.Dab(brush, x, y, 0, 255);
    }
    return canvas.Bytes();
}

// Strokes are always drawn in mode 0; only the intensity can vary.
std::vector<int> StrokeOf(const Brush& brush, int width, int height, int x0, int y0, int x1, int y1,
                          int intensity = 255) {
    Canvas canvas(width, height);
    canvas.frame.Stroke(brush, x0, y0, x1, y1, 0, intensity);
    return canvas.Bytes();
}

// The step for size 25 is (25 >> 2) + 1 = 7, so a 10 pixel run dabs at 0 and 7 and never at the
// end point. Both directions must give the same dabs.
TEST(Stroke, SizeTwentyFiveStepsSevenPixelsFromEitherEnd) {
    const Brush brush(25, 0);
    const auto expected = Dabs(brush, 40, 20, {{0, 0}, {7, 0}});
    EXPECT_EQ(StrokeOf(brush, 40, 20, 0, 0, 10, 0), expected);
    EXPECT_EQ(StrokeOf(brush, 40, 20, 10, 0, 0, 0), expected);
}

// A stroke whose ends coincide lays no dab at all, so all 800 pixels of the 40 by 20 canvas stay
// 255.
TEST(Stroke, ZeroLengthStrokeDabsNothing) {
    const Brush brush(25, 0);
    EXPECT_EQ(StrokeOf(brush, 40, 20, 5, 5, 5, 5), std::vector<int>(800, 255));
}

// Size 2 steps (2 >> 2) + 1 = 1 pixel; the dabs fall at x 2 to 5, and the end point 6 gets none.
TEST(Stroke, SizeTwoStepsOnePixel) {
    const Brush brush(2, 20);
    EXPECT_EQ(StrokeOf(brush, 16, 4, 2, 1, 6, 1), Dabs(brush, 16, 4, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST(Stroke, LightTouchStepsLess) {
    // size 40 at intensity 100: 40 x 100 / 255 = 15, >> 2 = 3, + 1 = 4.
    const Brush brush(40, 0);
    // Dabs at 10, 14 and 18 at the same intensity of 100; the end point 22 gets none.
    EXPECT_EQ(StrokeOf(brush, 64, 64, 10, 10, 22, 10, 100), [&] {
        Canvas canvas(64, 64);
        for (int x : {10, 14, 18}) {
            canvas.frame.Dab(brush, x, 10, 0, 100);
        }
        return canvas.Bytes();
    }());
}

TEST(Stroke, YMajorFallingSegmentWalksFromTheLowerEnd) {
    // From (10, 0) up to (4, 12): dy 12 > dx 6, anti-diagonal; slope 0.5 from x1 = 10 down.
    const Brush brush(10, 0); // step (10 >> 2) + 1 = 3
    // Walking down from x 10 by 0.5 per row gives x 10, 8.5, 7 and 5.5 at rows 0, 3, 6 and 9,
    // truncated to 10, 8, 7 and 5.
    const auto expected = Dabs(brush, 32, 32, {{10, 0}, {8, 3}, {7, 6}, {5, 9}});
    EXPECT_EQ(StrokeOf(brush, 32, 32, 4, 12, 10, 0), expected);
    EXPECT_EQ(StrokeOf(brush, 32, 32, 10, 0, 4, 12), expected);
}

// With dx equal to dy (5 and 5) the y-major walk is taken; step (6 >> 2) + 1 = 2 gives dabs at 1,
// 3 and 5, and none at 6.
TEST(Stroke, ExactDiagonalIsYMajor) {
    const Brush brush(6, 0); // step 2
    EXPECT_EQ(StrokeOf(brush, 16, 16, 1, 1, 6, 6), Dabs(brush, 16, 16, {{1, 1}, {3, 3}, {5, 5}}));
}

TEST(Stroke, XMajorRisingSegmentTruncatesRows) {
    // (0, 0) to (9, 4): slope 4/9, step 3 for size 10: rows trunc(0), trunc(1.33), trunc(2.67).
    const Brush brush(10, 0);
    // Dabs fall at x 0, 3 and 6; the end at 9 gets none.
    EXPECT_EQ(StrokeOf(brush, 32, 32, 0, 0, 9, 4), Dabs(brush, 32, 32, {{0, 0}, {3, 1}, {6, 2}}));
}

TEST(Stroke, XMajorFallingSegmentWalksFromTheHigherEnd) {
    // (0, 4) to (9, 0): dx 9 > dy 4, falling to the right; rows from y1 = 4 down: 4, trunc(2.67), trunc(1.33).
    const Brush brush(10, 0);
    const auto expected = Dabs(brush, 32, 32, {{0, 4}, {3, 2}, {6, 1}});
    // Both directions must give the same dabs.
    EXPECT_EQ(StrokeOf(brush, 32, 32, 0, 4, 9, 0), expected);
    EXPECT_EQ(StrokeOf(brush, 32, 32, 9, 0, 0, 4), expected);
}

TEST(Dab, EraseAtPartialIntensityDividesBy255) {
    // The worked example's brush at intensity 100 lets through 166 at the centre and 251 at the corner;
    // erasing black gives 255 - 166 and 255 - 251 (a divisor of 256 would give 90 and 5).
    Canvas canvas(8, 8, 0);
    // Mode 1 at intensity 100 on an all-black canvas.
    canvas.frame.Dab(Brush(5, 20), 4, 4, 1, 100);
    EXPECT_EQ(canvas.At(4, 4), 89);
    EXPECT_EQ(canvas.At(2, 2), 4);
    EXPECT_EQ(canvas.At(1, 1), 0); // outside the dab
}
