/*
 * Checks that the readers take the first byte as the lowest for unsigned and char buffers alike
 * and work at compile time, and that WriteLe32 round-trips edge values through ReadLe32.
 */
#include "framework/LittleEndian.h"

#include <gtest/gtest.h>

TEST(LittleEndian, ReadsTheLowByteFirstFromBytesOfEitherSignedness) {
    const std::uint8_t bytes[] = {0x01, 0x80, 0xFF, 0x7F};
    const char text[] = "\x01\x80\xFF\x7F";
    EXPECT_EQ(ReadLe16(bytes), 0x8001u);
    EXPECT_EQ(ReadLe16(bytes + 2), 0x7FFFu);
    EXPECT_EQ(ReadLe32(bytes), 0x7FFF8001u);
    EXPECT_EQ(ReadLe32(text), 0x7FFF8001u);
    static_assert(ReadLe32("RIFF") == 0x46464952u);

    for (const std::uint32_t value : {0u, 0x80u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu}) {
        std::uint8_t written[4];
        WriteLe32(written, value);
        EXPECT_EQ(written[0], std::uint8_t(value));
        EXPECT_EQ(ReadLe32(written), value);
    }
}
