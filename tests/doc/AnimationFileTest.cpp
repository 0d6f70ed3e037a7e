/*
 * Checks the animation file format through the document's Serialize: the run-length coding of
 * frame records, the exact bytes of a new animation, round trips of pictures, brushes and
 * settings, and the refusal of malformed, truncated or oversized files. Store and Load wrap a byte
 * vector in a CArchive for writing or reading, so most tests work in memory and only some go
 * through files on disk. A refused load must leave the open document as it was, which the tests
 * check by storing it again and comparing the bytes with a store taken earlier.
 */
#include "support/Bytes.h"
#include "support/DocFixture.h"

#include "doc/RunLengthCoder.h"
#include "framework/CArchive.h"
#include "framework/Messages.h"

#include <algorithm>
#include <cstring>

namespace {

// The archive is flushed before the vector is returned, so the result holds every byte written.
std::vector<std::uint8_t> Store(COrvaneDoc& doc) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    EXPECT_EQ(doc.Serialize(ar), SerializeStatus::Done);
    ar.Flush();
    return bytes;
}

// Reads straight from the vector; the returned status tells Done apart from BadFormat and
// OutOfMemory.
SerializeStatus Load(COrvaneDoc& doc, const std::vector<std::uint8_t>& bytes) {
    CArchive ar(bytes.data(), bytes.size());
    return doc.Serialize(ar);
}

} // namespace

using AnimationFile = DocFixture;

TEST_F(AnimationFile, FrameRecordIsRunLengthCoded) {
    Frame frame;
    ASSERT_TRUE(frame.Create(4, 1));
    const std::uint8_t pixels[] = {255, 255, 0, 255};
    std::copy(std::begin(pixels), std::end(pixels), frame.GetPixels());
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        frame.Serialize(ar);
    }
    // A record is its width and height as 32-bit values, then one entry per run of equal pixels, a
    // value byte and a 32-bit count: 8 + 3 × 5 = 23 bytes for these four pixels.
    EXPECT_EQ(bytes, Bytes().I32({4, 1}).Run(0xFF, 2).Run(0x00, 1).Run(0xFF, 1).Get());
    EXPECT_EQ(bytes.size(), 23u);
}

TEST_F(AnimationFile, NewAnimationIsWrittenAsTheExpected125Bytes) {
    NewAnimation(250, 250);
    // A 250-wide animation is stored 252 wide: 32 header bytes, an 8-byte record header, one
    // 5-byte run of 63000 pixels and 80 brush bytes make the 125.
    EXPECT_EQ(Store(doc), NewAnimationFile());
}

TEST_F(AnimationFile, FullRunsAreSplitAndNeverReachTheLargestCount) {
    EXPECT_EQ(kMaxRunLength, 0x7FFFFFFEu);
    const std::vector<std::uint8_t> pixels = {9, 9, 9, 9, 9, 9, 9, 1, 1, 9};
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        // With a limit of 3 the seven 9s become runs of 3, 3 and 1, and a full run is not merged
        // with the equal pixels after it.
        WriteRuns(ar, pixels.data(), pixels.size(), 3);
    }
    EXPECT_EQ(bytes, Bytes().Run(9, 3).Run(9, 3).Run(9, 1).Run(1, 2).Run(9, 1).Get());
}

TEST_F(AnimationFile, RoundTripKeepsPicturesCurrentFrameAndBrushChoices) {
    NewAnimation(60, 40);
    MakeFrames(9, 7);
    for (int i = 0; i < 9; ++i) {
        // Each frame gets its own line, so frames swapped or mixed up on loading would show in the
        // comparison.
        DocFields(doc).m_frames[i].Fill(255);
        DocFields(doc).m_frames[i].Stroke(doc.GetBrush(9), 3, 3 + i, 50, 30 - i, 0, 255);
    }
    DocFields(doc).m_nBrush = 3;
    DocFields(doc).m_nEraserBrush = 6;
    DocFields(doc).m_bEraser = 1;
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 9; ++i) {
        pictures.push_back(FrameBytes(i));
    }
    const auto bytes = Store(doc);

    COrvaneDoc other;
    other.SetServices(prompt, dialogs, memory);
    ASSERT_EQ(Load(other, bytes), SerializeStatus::Done);
    EXPECT_EQ(other.FrameCount(), 9);
    EXPECT_EQ(other.CurFrame(), 7);
    // The 60 requested columns are held as 64, and that is the width the pixels are compared over.
    EXPECT_EQ(other.Width(), 64);
    EXPECT_EQ(other.Height(), 40);
    EXPECT_EQ(other.BrushIndex(), 3);
    EXPECT_EQ(other.EraserBrushIndex(), 6);
    EXPECT_EQ(other.EraserOn(), 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(
            std::vector<std::uint8_t>(other.GetFrame(i).GetPixels(), other.GetFrame(i).GetPixels() + 64 * 40),
            pictures[i])
            << i;
    }
    // The slot just past the last frame holds no picture after loading.
    EXPECT_EQ(other.GetFrame(9).GetPixels(), nullptr);
    // Storing the loaded document must give back exactly the bytes it was read from.
    EXPECT_EQ(Store(other), bytes);
}

// Runs of every length from 1 to 33 and of every value through a file, whose records cross the reading
// buffer's end many times; the last runs of each frame end within a word of its end.
TEST_F(AnimationFile, RunsOfEveryLengthComeBackThroughAFile) {
    NewAnimation(360, 200);
    MakeFrames(4, 0);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 4; ++i) {
        Frame& frame = DocFields(doc).m_frames[i];
        const std::size_t size = PixelCount(frame.GetWidth(), frame.GetHeight());
        // Run lengths cycle through 1 to 33, and starting the cycle at the frame number shifts
        // where each frame's runs fall; the last run is cut to what remains of the picture.
        for (std::size_t pos = 0, run = std::size_t(i); pos < size; ++run) {
            const std::size_t length = std::min(size - pos, 1 + run % 33);
            // Values step by 37 modulo 256 from run to run, so neighbouring runs differ and every
            // byte value is used.
            std::memset(frame.GetPixels() + pos, int((run * 37 + std::size_t(i)) % 256), length);
            pos += length;
        }
        pictures.push_back(FrameBytes(i));
    }
    ASSERT_TRUE(doc.OnSaveDocument(dir.Path("runs.anm")));
    // Saving and reopening through a file on disk, not in memory, makes the reads cross the
    // reader's buffer boundaries.
    ASSERT_TRUE(doc.OnOpenDocument(dir.Path("runs.anm")));
    ASSERT_EQ(doc.FrameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(FrameBytes(i) == pictures[std::size_t(i)]) << i;
    }
}

// A file whose brushes hold the hardness read back from the core reads as it always did.
TEST_F(AnimationFile, LoadingRebuildsBrushesFromTheWrittenHardness) {
    // One 252 x 250 frame in a single white run of 63000 pixels, followed by the brushes
    // ReadBackBrushes writes.
    const std::vector<std::uint8_t> file =
        Bytes().I32({1, 0, 0, 252, 250, 0, 0, 9}).I32({252, 250}).Run(0xFF, 63000).ReadBackBrushes();
    ASSERT_EQ(Load(doc, file), SerializeStatus::Done);
    EXPECT_EQ(doc.GetBrush(4).GetSize(), 6);
    EXPECT_EQ(doc.GetBrush(4).GetCore(), 0); // written as 16, which gives core 0
    EXPECT_EQ(doc.GetBrush(4).GetHardness(), 16);
    EXPECT_EQ(doc.GetBrush(3).GetCore(), 1);
    EXPECT_EQ(doc.GetBrush(3).GetHardness(), 20);
    // Storing again gives the same bytes, so the hardness is written back as it was read.
    EXPECT_EQ(Store(doc), file);
}

// Saving and opening never change a brush: every size and hardness comes back as set, with the same
// core and mask, and saves to the same bytes again. (Files hold sizes 2 to 40, as Brush Settings allows.)
TEST_F(AnimationFile, BrushesComeBackExactlyAsSaved) {
    NewAnimation(4, 1);
    for (int size = 2; size <= 40; ++size) {
        // first steps by the brush count, so over the passes every hardness from 0 to 100 is set
        // on some brush; std::min holds the last pass at 100.
        for (int first = 0; first <= 100; first += COrvaneDoc::kBrushCount) {
            for (int i = 0; i < COrvaneDoc::kBrushCount; ++i) {
                DocFields(doc).m_brushes[i].Set(size, std::min(first + i, 100));
            }
            const auto saved = Store(doc);
            COrvaneDoc other;
            ASSERT_EQ(Load(other, saved), SerializeStatus::Done);
            COrvaneDoc third;
            // A second load and store checks that a loaded brush saves to the very bytes it was
            // read from.
            ASSERT_EQ(Load(third, Store(other)), SerializeStatus::Done);
            ASSERT_EQ(Store(third), saved) << "size " << size;
            for (int i = 0; i < COrvaneDoc::kBrushCount; ++i) {
                const Brush& a = doc.GetBrush(i);
                const Brush& b = third.GetBrush(i);
                ASSERT_EQ(b.GetHardness(), a.GetHardness()) << "size " << size << " brush " << i;
                ASSERT_EQ(b.GetCore(), a.GetCore());
                // Each mask holds size × size values, compared in full.
                ASSERT_TRUE(std::equal(a.GetMask(), a.GetMask() + size * size, b.GetMask()));
            }
        }
    }
}

TEST_F(AnimationFile, LoadResetsTheEditingStateAndKeepsTheBox) {
    NewAnimation(20, 20);
    // Clearing leaves an undo step and copying fills the clipboard, so the load below has editing
    // state to reset.
    ASSERT_TRUE(Run(ID_EDIT_CLEAR_FRAME));
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    DocFields(doc).m_nBoxLeft = 3;
    DocFields(doc).m_bBoxSelect = 1;
    DocFields(doc).m_bViewsReady = 1;
    view.hints.clear();

    // Loading the 252 x 250 file resizes the undo and clipboard pictures to the new size, while
    // the box fields keep their values.
    ASSERT_EQ(Load(doc, NewAnimationFile()), SerializeStatus::Done);
    EXPECT_FALSE(doc.History().CanUndo());
    EXPECT_EQ(doc.ClipReady(), 0);
    EXPECT_EQ(doc.ViewsReady(), 0);
    EXPECT_EQ(DocFields(doc).m_undoFrame.GetWidth(), 252);
    EXPECT_EQ(DocFields(doc).m_clipFrame.GetHeight(), 250);
    EXPECT_EQ(doc.BoxLeft(), 3);
    EXPECT_EQ(doc.BoxSelectOn(), 1);
    // The load sends exactly one canvas hint.
    EXPECT_EQ(view.hints, std::vector<int>{HINT_CANVAS});
}

TEST_F(AnimationFile, SecondEraserCopyWinsAndZeroRunsAndTrailingBytesAreAccepted) {
    // Eraser first copy 1 and second copy 0; runs of 3, 0 and 5 pixels fill the 4 x 2 picture, and
    // two extra 32-bit values follow the brushes.
    const auto bytes = Bytes()
                           .I32({1, 0, 1, 4, 2, 0, 0, 9})
                           .I32({4, 2})
                           .Run(0x10, 3)
                           .Run(0x20, 0)
                           .Run(0x30, 5)
                           .DefaultBrushes()
                           .I32({77, 78})
                           .Get();
    ASSERT_EQ(Load(doc, bytes), SerializeStatus::Done);
    // The second eraser copy, 0, is the one that counts.
    EXPECT_EQ(doc.EraserOn(), 0);
    EXPECT_EQ(FrameBytes(0), (std::vector<std::uint8_t>{0x10, 0x10, 0x10, 0x30, 0x30, 0x30, 0x30, 0x30}));
}

// Every value the writer never produces is refused, and so is every file cut short.
struct BadFile {
    const char* what;
    std::size_t offset; // where the 32-bit value goes in the 125-byte file
    std::int64_t value;
};

// Lets gtest print a failing case by its description instead of its raw bytes.
void PrintTo(const BadFile& file, std::ostream* os) {
    *os << file.what;
}

class AnimationFileRefuses : public DocFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(AnimationFileRefuses, AndLeavesTheOpenAnimationUntouched) {
    NewAnimation(16, 8);
    MakeFrames(2, 1);
    // Frame count, current frame and brush 0 all differ from the file's, so any part of a refused
    // load that got through would show in the bytes.
    DocFields(doc).m_brushes[0].Set(33, 50);
    const auto before = Store(doc);
    view.hints.clear();

    auto bytes = NewAnimationFile();
    const BadFile c = GetParam();
    for (int k = 0; k < 4; ++k) {
        // Writes the value least significant byte first, so -1 and 0xFFFFFFFF both become four
        // 0xFF bytes.
        bytes[c.offset + k] = std::uint8_t(std::uint64_t(c.value) >> (8 * k));
    }
    EXPECT_EQ(Load(doc, bytes), SerializeStatus::BadFormat);
    // The refused load must leave the stored bytes exactly as before and send no hint.
    EXPECT_EQ(Store(doc), before);
    EXPECT_TRUE(view.hints.empty());
}

// Offsets: header 0..31, frame record width 32, height 36, run value 40 and count 41, brushes from 45.
INSTANTIATE_TEST_SUITE_P(
    Values, AnimationFileRefuses,
    ::testing::Values(BadFile{"no frames", 0, 0}, BadFile{"501 frames", 0, 501},
                      BadFile{"negative frames", 0, -1}, BadFile{"current below 0", 4, -1},
                      BadFile{"current past the end", 4, 1}, BadFile{"eraser first copy 2", 8, 2},
                      BadFile{"width 0", 12, 0}, BadFile{"width not a multiple of 4", 12, 250},
                      BadFile{"width too large", 12, 10008}, BadFile{"height 0", 16, 0},
                      BadFile{"height too large", 16, 10001}, BadFile{"eraser second copy 2", 20, 2},
                      BadFile{"brush -1", 24, -1}, BadFile{"brush 10", 24, 10},
                      BadFile{"eraser brush 10", 28, 10}, BadFile{"record width differs", 32, 248},
                      BadFile{"record height differs", 36, 251}, BadFile{"run past the picture", 41, 63001},
                      BadFile{"huge run", 41, 0xFFFFFFFF}, BadFile{"brush size 1", 45, 1},
                      BadFile{"brush size 41", 45, 41}, BadFile{"hardness -1", 49, -1},
                      BadFile{"hardness 101", 121, 101}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so every other
        // character becomes '_'.
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST_F(AnimationFile, EveryTruncationIsRefused) {
    NewAnimation(16, 8);
    const auto before = Store(doc);
    const auto full = NewAnimationFile();
    // Every prefix from 0 to 124 bytes is tried; the full file itself is not.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(n));
        ASSERT_EQ(Load(doc, cut), SerializeStatus::BadFormat) << n << " bytes";
    }
    // None of the refused loads changed the document.
    EXPECT_EQ(Store(doc), before);
}

TEST_F(AnimationFile, AnimationTooLargeForMemoryIsRefusedBeforeAllocating) {
    // 500 frames of 10004 x 10000 claim 50 GB; the file itself is only a header.
    const auto bytes = Bytes().I32({500, 0, 0, 10004, 10000, 0, 0, 9}).Get();
    // The system gauge judges the claimed size against the machine's real memory.
    SystemMemoryGauge system;
    doc.SetServices(prompt, dialogs, system);
    NewAnimation(8, 8);
    EXPECT_EQ(Load(doc, bytes), SerializeStatus::OutOfMemory);
    // The width from NewAnimation(8, 8) survives the refusal.
    EXPECT_EQ(doc.Width(), 12);

    // Loading one 252 x 250 frame needs three pictures of that size, 252 × 250 × 3 = 189000 bytes:
    // one byte less is refused and exactly that much is enough.
    FixedMemoryGauge small(252 * 250 * 3 - 1);
    doc.SetServices(prompt, dialogs, small);
    EXPECT_EQ(Load(doc, NewAnimationFile()), SerializeStatus::OutOfMemory);
    FixedMemoryGauge enough(252 * 250 * 3);
    doc.SetServices(prompt, dialogs, enough);
    EXPECT_EQ(Load(doc, NewAnimationFile()), SerializeStatus::Done);
}
