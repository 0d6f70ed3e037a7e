/*
 * Checks the three per-frame sequence writers and the sequence file-name builder. Each writer is
 * called through one function-pointer signature taking a frame, a path and a prompt. The
 * file-based tests check header bytes, sizes, pixel order, what ImageMagick and ffmpeg read back,
 * and the one prompt message shown on each kind of write failure. WriteSequencePicture is driven
 * into a MemorySink to check the bytes and the refusals without touching the disk. The fixture
 * gives each test a 12 by 5 asymmetric frame, a scripted prompt and a temporary folder.
 */
#include "export/ExportTestSupport.h"
#include "support/DocFixture.h"
#include "support/MemorySink.h"
#include "support/ScriptedPrompt.h"

#include "export/SequenceWriters.h"

#include <filesystem>

namespace {

using Writer = bool (*)(const Frame&, const std::string&, CPrompt&);

// One row per writer: `name` also serves as a file name where no extension is needed, `format`
// selects what WriteSequencePicture writes, and `extension` is added where readers are handed the
// path.
struct WriterCase {
    const char* name;
    ExportFormat format;
    Writer write;
    const char* extension;
};
// The reader test picks these rows by index 0, 1 and 2, so reordering them mismatches its expected
// identify strings.
const WriterCase kWriters[] = {
    {"DrawingSequence", ExportFormat::DrawingSequence, WriteDrawingSequenceFrame, ".vdw"},
    {"GrayTarga", ExportFormat::GrayTarga, WriteGrayTargaFrame, ".tga"},
    {"TrueColorTarga", ExportFormat::TrueColorTarga, WriteTrueColorTargaFrame, ".tga"},
};

// The first 18 bytes, the fixed Targa header; clamped so a short file gives a short, unequal
// result instead of a read past its end.
std::vector<std::uint8_t> Header(const std::vector<std::uint8_t>& file) {
    return {file.begin(), file.begin() + std::ptrdiff_t(std::min<std::size_t>(file.size(), 18))};
}

class SequenceWriters : public ::testing::Test {
protected:
    SequenceWriters() {
        EXPECT_TRUE(small.Create(12, 5)); // wider than tall, so a swap of the sides shows
        FillAsymmetric(small);
    }
    // 12 x 5 = 60 pixel bytes, the count several tests use directly.
    Frame small;
    ScriptedPrompt prompt;
    TempDir dir;
};

} // namespace

// Targa numbers are zero-padded to at least four digits and grow past them without truncation
// (10003 gives walk10003.tga); drawings get the plain number (7 gives walk7.vdw).
TEST(SequenceFileNames, PadTargaNumbersToFourDigitsAndLeaveDrawingsUnpadded) {
    const struct {
        int number;
        const char* targa;
        const char* drawing;
    } cases[] = {
        {0, "/anim/walk0000.tga", "/anim/walk0.vdw"},
        {7, "/anim/walk0007.tga", "/anim/walk7.vdw"},
        {9, "/anim/walk0009.tga", "/anim/walk9.vdw"},
        {10, "/anim/walk0010.tga", "/anim/walk10.vdw"},
        {99, "/anim/walk0099.tga", "/anim/walk99.vdw"},
        {100, "/anim/walk0100.tga", "/anim/walk100.vdw"},
        {120, "/anim/walk0120.tga", "/anim/walk120.vdw"},
        {999, "/anim/walk0999.tga", "/anim/walk999.vdw"},
        {1000, "/anim/walk1000.tga", "/anim/walk1000.vdw"},
        {9999, "/anim/walk9999.tga", "/anim/walk9999.vdw"},
        {10000, "/anim/walk10000.tga", "/anim/walk10000.vdw"},
        {10003, "/anim/walk10003.tga", "/anim/walk10003.vdw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeSequenceFileName("/anim/", "walk", c.number, ExportFormat::GrayTarga), c.targa);
        EXPECT_EQ(MakeSequenceFileName("/anim/", "walk", c.number, ExportFormat::TrueColorTarga), c.targa);
        EXPECT_EQ(MakeSequenceFileName("/anim/", "walk", c.number, ExportFormat::DrawingSequence), c.drawing);
    }
    // Nothing is put between folder and name, and an empty name leaves only the number.
    EXPECT_EQ(MakeSequenceFileName("/", "", 3, ExportFormat::GrayTarga), "/0003.tga");
}

// Sizes are header plus pixels: 724 x 576 = 417024 bytes, so gray is 18 + 417024 = 417042 and
// truecolour 18 + 3 x 417024 = 1251090. An empty prompt shows success gave no message.
TEST_F(SequenceWriters, A724By576FrameGivesTheDocumentedFiles) {
    Frame frame;
    ASSERT_TRUE(frame.Create(724, 576));
    FillAsymmetric(frame);
    for (const WriterCase& w : kWriters) {
        ASSERT_TRUE(w.write(frame, dir.Path(w.name), prompt)) << w.name;
    }
    const auto drawing = ReadBytes(dir.Path("DrawingSequence"));
    const auto gray = ReadBytes(dir.Path("GrayTarga"));
    const auto color = ReadBytes(dir.Path("TrueColorTarga"));
    EXPECT_EQ(Header(gray),
              (std::vector<std::uint8_t>{0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD4, 2, 0x40, 2, 8, 0}));
    EXPECT_EQ(Header(color),
              (std::vector<std::uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD4, 2, 0x40, 2, 24, 0}));
    EXPECT_EQ(gray.size(), 417042u);
    EXPECT_EQ(color.size(), 1251090u);
    ASSERT_EQ(drawing.size(), 417042u);
    // The drawing sequence is the grayscale file but for byte 3.
    EXPECT_EQ(drawing[3], 0x48);
    // Clearing byte 3 must leave exactly the grayscale file, so the rest of the header and all
    // pixels are identical.
    auto unmarked = drawing;
    unmarked[3] = 0;
    EXPECT_EQ(unmarked, gray);
    EXPECT_TRUE(prompt.Shown().empty());
}

// The pixel bytes follow the header in the frame's own memory order, with no flip, so the 60
// stored bytes must appear unchanged after byte 18.
TEST_F(SequenceWriters, PixelsFollowTheHeaderBottomRowFirst) {
    const std::vector<std::uint8_t> pixels(small.GetPixels(), small.GetPixels() + 60);
    MemorySink gray;
    ASSERT_TRUE(WriteSequencePicture(small, ExportFormat::GrayTarga, gray));
    ASSERT_EQ(gray.Bytes().size(), 18u + 60u);
    EXPECT_EQ(std::vector<std::uint8_t>(gray.Bytes().begin() + 18, gray.Bytes().end()), pixels);

    MemorySink color;
    ASSERT_TRUE(WriteSequencePicture(small, ExportFormat::TrueColorTarga, color));
    ASSERT_EQ(color.Bytes().size(), 18u + 180u);
    // Each gray byte is written three times, so all three colour channels of a pixel are equal.
    for (std::size_t k = 0; k < 60; ++k) {
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(color.Bytes()[18 + 3 * k + c], pixels[k]) << k;
        }
    }

    Frame flat;
    ASSERT_TRUE(flat.Create(40000, 1)); // larger than one block of the truecolour expansion
    flat.Fill(200);
    MemorySink all200;
    ASSERT_TRUE(WriteSequencePicture(flat, ExportFormat::TrueColorTarga, all200));
    // 40000 pixels x 3 = 120000 bytes; every byte is checked so a block seam that left stale or
    // zero bytes would show.
    ASSERT_EQ(all200.Bytes().size(), 18u + 120000u);
    EXPECT_TRUE(
        std::all_of(all200.Bytes().begin() + 18, all200.Bytes().end(), [](auto b) { return b == 200; }));
}

// identify is given the type by prefix; BottomLeft orientation agrees with bottom-row-first data,
// so ffmpeg's top-down decode must equal TopDown of the frame, tripled for bgr24.
TEST_F(SequenceWriters, ImageMagickAndFfmpegReadEveryFileAsItsFrame) {
    const struct {
        const WriterCase& writer;
        const char* identify;
        const char* pixelFormat;
        int channels;
    } cases[] = {
        {kWriters[0], "TGA 12x5 12x5+0+0 8-bit Grayscale Gray", "gray", 1},
        {kWriters[1], "TGA 12x5 12x5+0+0 8-bit Grayscale Gray", "gray", 1},
        {kWriters[2], "TGA 12x5 12x5+0+0 8-bit sRGB", "bgr24", 3},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(std::string(c.writer.name) + c.writer.extension);
        ASSERT_TRUE(c.writer.write(small, path, prompt));
        // Targa has no signature: the reader is told the type.
        const std::string identified = CommandText("/usr/bin/identify 'tga:" + path + "'");
        EXPECT_NE(identified.find(c.identify), std::string::npos) << identified;
        EXPECT_EQ(CommandText("/usr/bin/identify -format '%[orientation]' 'tga:" + path + "'"), "BottomLeft");
        EXPECT_EQ(DecodeTarga(path, c.pixelFormat), TopDown(small, c.channels)) << c.writer.name;
    }
}

// Two ways to fail the open: a folder that does not exist, and a path through a plain file. Both
// must give the same single message; the prompt is cleared per case so leftovers don't count.
TEST_F(SequenceWriters, EveryWriterReportsAFileItCannotCreate) {
    WriteBytes(dir.Path("plain"), {1});
    const std::string folders[] = {dir.Path("missing/"), dir.Path("plain/")};
    for (const WriterCase& w : kWriters) {
        for (const std::string& folder : folders) {
            prompt.Clear();
            const std::string path = folder + "walk0001" + w.extension;
            EXPECT_FALSE(w.write(small, path, prompt)) << w.name;
            EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Error writing file " + path +
                                                               "!: Disk Full or Write Protected"});
        }
    }
}

// The 724 x 576 frame needs at least 417042 bytes, so a 100000-byte cap stops every writer
// partway; the braces end the FileSizeLimit right after the write, before the checks read the
// file.
TEST_F(SequenceWriters, AFullDiskIsReportedByEveryWriterAndLeavesThePartialFile) {
    Frame frame;
    ASSERT_TRUE(frame.Create(724, 576));
    FillAsymmetric(frame);
    constexpr rlim_t kLimit = 100000;
    for (const WriterCase& w : kWriters) {
        prompt.Clear();
        const std::string path = dir.Path(std::string(w.name) + w.extension);
        bool written;
        {
            FileSizeLimit full(kLimit);
            written = w.write(frame, path, prompt);
        }
        // The grayscale Targa writer too: a short file is a failure, whatever format it has.
        EXPECT_FALSE(written) << w.name;
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{WriteErrorMessage(path)});
        // The partial file is left at exactly the cap.
        EXPECT_EQ(std::filesystem::file_size(path), kLimit) << w.name;
    }
    // /dev/full takes the open but no byte: the failure shows only when the buffer is flushed.
    for (const WriterCase& w : kWriters) {
        prompt.Clear();
        // The small frame's 78 or 198 bytes are taken at open and fail only at flush; the writer
        // must still report it.
        EXPECT_FALSE(w.write(small, "/dev/full", prompt)) << w.name;
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{WriteErrorMessage("/dev/full")});
    }
}

TEST_F(SequenceWriters, ASinkThatRefusesStopsTheWriter) {
    // Limits fall before the header ends (0, 10), exactly at its end (18) and inside the pixels
    // (50, short of gray's 78 and truecolour's 198); each must make the writer return false.
    for (const std::size_t limit : {std::size_t(0), std::size_t(10), std::size_t(18), std::size_t(50)}) {
        for (const WriterCase& w : kWriters) {
            MemorySink sink(limit);
            EXPECT_FALSE(WriteSequencePicture(small, w.format, sink)) << w.name << " " << limit;
        }
    }
}

// The old file is 5000 bytes and the new one 18 + 60 = 78, so any larger size means the old tail
// was kept.
TEST_F(SequenceWriters, RewritingTruncatesTheOldFile) {
    const std::string path = dir.Path("walk0001.tga");
    WriteBytes(path, std::vector<std::uint8_t>(5000, 7));
    ASSERT_TRUE(WriteGrayTargaFrame(small, path, prompt));
    EXPECT_EQ(ReadBytes(path).size(), 78u);
}
