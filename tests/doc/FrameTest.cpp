/*
 * Checks the Frame buffer lifecycle. A default frame has no pixels and a zero size. Free and a
 * failed Create both drop the buffer but keep the last width and height. HandOver gives the same
 * buffer pointer and size to another frame and leaves the source with no pixels.
 */
#include "doc/Frame.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Frame, StartsEmptyAndFillWithoutBufferDoesNothing) {
    Frame frame;
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetWidth(), 0);
    EXPECT_EQ(frame.GetHeight(), 0);
    frame.Fill(0); // no buffer: nothing to write
    EXPECT_EQ(frame.GetPixels(), nullptr);
}

TEST(Frame, FreeKeepsTheSize) {
    Frame frame;
    ASSERT_TRUE(frame.Create(8, 3));
    frame.Fill(7);
    // Index 23 is the last byte of an 8 x 3 buffer, so Fill reached the whole area.
    EXPECT_EQ(frame.GetPixels()[23], 7);
    frame.Free();
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetWidth(), 8);
    EXPECT_EQ(frame.GetHeight(), 3);
}

TEST(Frame, FailedCreateKeepsNoBufferAndTheOldSize) {
    Frame frame;
    ASSERT_TRUE(frame.Create(8, 3));
    EXPECT_FALSE(frame.Create(INT_MAX, INT_MAX));
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetWidth(), 8);
    EXPECT_EQ(frame.GetHeight(), 3);
}

TEST(Frame, HandOverMovesTheBufferWithoutCopying) {
    Frame from;
    Frame to;
    ASSERT_TRUE(from.Create(4, 2));
    std::uint8_t* buffer = from.GetPixels();
    from.HandOver(to);
    EXPECT_EQ(to.GetPixels(), buffer);
    EXPECT_EQ(to.GetWidth(), 4);
    EXPECT_EQ(to.GetHeight(), 2);
    EXPECT_EQ(from.GetPixels(), nullptr);
}
