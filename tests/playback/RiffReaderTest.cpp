// The RIFF chunk reader: chunk bounds, pad bytes, and finding the form among top-level chunks.
#include "playback/RiffReader.h"

#include "support/DocFixture.h"
#include "support/WaveBytes.h"

TEST(RiffReader, ReadsStopAtTheChunkEndAndAscendSkipsThePadByte) {
    TempDir dir;
    const std::string path = dir.Path("a.wav");
    // The "odd " chunk holds five bytes, an odd length, so a pad byte sits between it and "next".
    WriteBytes(path, RiffBytes().Chunk("odd ", {1, 2, 3, 4, 5}).Chunk("next", {9, 8}).Form("WAVE"));
    RiffReader riff;
    ASSERT_TRUE(riff.Open(path));
    RiffChunk wave, odd, next;
    ASSERT_TRUE(riff.FindRiff(FourCC("WAVE"), wave));
    ASSERT_TRUE(riff.Descend(FourCC("odd "), wave, odd));
    std::uint8_t buffer[16] = {};
    // Read stops at the chunk end: asked for 16 bytes it returns 5, and the sixth buffer byte
    // stays zero, so the pad byte was not read.
    EXPECT_EQ(riff.Read(odd, buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0}));
    // At the chunk end a further read returns nothing.
    EXPECT_EQ(riff.Read(odd, buffer, sizeof buffer), 0u);
    riff.Ascend(odd);
    ASSERT_TRUE(riff.Descend(FourCC("next"), wave, next));
    EXPECT_EQ(riff.Read(next, buffer, sizeof buffer), 2u);
    // Reading 9 first shows the position landed past the pad byte.
    EXPECT_EQ(buffer[0], 9);
    // Searching goes on from the read position: nothing named "odd " lies after "next".
    riff.Ascend(next);
    EXPECT_FALSE(riff.Descend(FourCC("odd "), wave, odd));
}

TEST(RiffReader, FindsTheFormAfterOtherTopLevelChunks) {
    TempDir dir;
    const std::string path = dir.Path("a.wav");
    // The AVI form comes first, so FindRiff must pass over a whole top-level chunk to reach the
    // WAVE form appended after it.
    std::vector<std::uint8_t> file = RiffBytes().Chunk("data", {1, 2, 3}).Form("AVI ");
    const std::vector<std::uint8_t> wave = RiffBytes().Chunk("data", {7}).Form("WAVE");
    file.insert(file.end(), wave.begin(), wave.end());
    WriteBytes(path, file);
    RiffReader riff;
    ASSERT_TRUE(riff.Open(path));
    RiffChunk form, data;
    ASSERT_TRUE(riff.FindRiff(FourCC("WAVE"), form));
    ASSERT_TRUE(riff.Descend(FourCC("data"), form, data));
    std::uint8_t sample = 0;
    EXPECT_EQ(riff.Read(data, &sample, 1), 1u);
    // The 7 comes from the WAVE form's data chunk, not the AVI one's.
    EXPECT_EQ(sample, 7);
    EXPECT_FALSE(riff.FindRiff(FourCC("RMID"), form));
}
