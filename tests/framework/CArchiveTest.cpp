/*
 * Tests CArchive writing values in little-endian order and reading them back, both into an
 * in-memory byte vector and through a FILE*. Reads must follow the order of the writes. A read
 * past the end fails, leaves its target as it was, and leaves the archive failed. The file test
 * reads records that cross the archive's read buffer.
 */
#include "framework/CArchive.h"

#include "support/DocFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(CArchive, WritesLittleEndianAndReadsItBack) {
    std::vector<std::uint8_t> bytes;
    {
        // The archive writes into bytes, and the inner scope ends it before the bytes are
        // compared.
        CArchive ar(bytes);
        ar.WriteInt32(-2);
        ar.WriteUInt32(0x01020304u);
        ar.WriteRun(0xFF, 63000);
        ar.WriteByte(7);
    }
    // -2 is FE FF FF FF, and 0x01020304 is stored low byte first. The run is the value byte FF
    // followed by its count, 63000 = 0xF618, as four bytes 18 F6 00 00, so a run takes five bytes.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0xFF, 0x18, 0xF6, 0, 0, 7}));

    CArchive in(bytes.data(), bytes.size());
    std::int32_t i = 0;
    std::uint32_t u = 0;
    std::uint8_t value = 0;
    std::uint32_t count = 0;
    std::uint8_t b = 0;
    // && stops at the first read that fails, so a single assert covers the whole sequence.
    ASSERT_TRUE(in.ReadInt32(i) && in.ReadUInt32(u) && in.ReadRun(value, count) && in.ReadByte(b));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(value, 0xFF);
    EXPECT_EQ(count, 63000u);
    EXPECT_EQ(b, 7);
    EXPECT_FALSE(in.Failed());
}

TEST(CArchive, ReadPastTheEndFailsWithoutTouchingTheTargetAndStaysFailed) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    CArchive ar(bytes, sizeof bytes);
    std::int32_t value = 0;
    ASSERT_TRUE(ar.ReadInt32(value));
    value = 99;
    EXPECT_FALSE(ar.ReadInt32(value)); // only two bytes left
    // A failed read leaves the target untouched rather than half-filled.
    EXPECT_EQ(value, 99);
    EXPECT_TRUE(ar.Failed());
    std::uint8_t b = 0;
    EXPECT_FALSE(ar.ReadByte(b)); // the two bytes are not handed out after a failure
}

TEST(CArchive, FileArchiveReadsAcrossItsBufferBoundary) {
    TempDir dir;
    const std::string path = dir.Path("runs.bin");
    // 20000 five-byte runs: 100000 bytes, so runs straddle the 64 KiB read buffer.
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        CArchive ar(f, CArchive::Mode::Store);
        for (std::uint32_t i = 0; i < 20000; ++i) {
            // The count equals i, so each record read back can be checked against its position.
            ar.WriteRun(std::uint8_t(i), i);
        }
        ASSERT_TRUE(ar.Flush());
        std::fclose(f);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    CArchive ar(f, CArchive::Mode::Load);
    for (std::uint32_t i = 0; i < 20000; ++i) {
        std::uint8_t value;
        std::uint32_t count;
        ASSERT_TRUE(ar.ReadRun(value, count)) << i;
        ASSERT_EQ(value, std::uint8_t(i));
        ASSERT_EQ(count, i);
    }
    std::uint8_t extra;
    // After the last run the file is exhausted, so not even one more byte can be read.
    EXPECT_FALSE(ar.ReadByte(extra));
    std::fclose(f);
}
