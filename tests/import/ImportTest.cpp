/*
 * Tests FrameImporter, which reads pictures and videos into frames of a fixed size and rate, and
 * the document's Import command built on it. The test files are made by running the ffmpeg
 * program. ReadAll collects every frame the importer hands to its callback and flips it so row 0
 * is the top, because a frame's pixel buffer holds the bottom row first. The Import fixture gives
 * the document a scripted file chooser, a fake wave output, a clock, an event pump and a progress
 * recorder. Its tests check frame order, the frame limit, undo, and the messages shown on failure.
 */
#include "support/DocFixture.h"
#include "support/FakeClock.h"
#include "support/FakeWaveOut.h"
#include "support/RecordingExportProgress.h"
#include "support/ScriptedEventPump.h"
#include "support/ScriptedFileChooser.h"

#include "import/FrameImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the ffmpeg command line with `args`; the test files are made by an independent encoder.
void Ffmpeg(const std::string& args) {
    // The -v error option keeps ffmpeg quiet except on failure, and -y lets it overwrite an output
    // of the same name. A nonzero exit fails the check and reports the command.
    const std::string command = "ffmpeg -v error -y " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A picture file of raw pixels (`format` gray or rgba, top row first) written by ffmpeg.
void WritePicture(const TempDir& dir, const std::string& name, const char* format, int width, int height,
                  const std::vector<std::uint8_t>& pixels) {
    // The raw bytes are written beside the target as name.raw. ffmpeg then picks the output kind
    // from the extension of `name` and writes a single frame.
    WriteBytes(dir.Path(name + ".raw"), pixels);
    Ffmpeg("-f rawvideo -pix_fmt " + std::string(format) + " -s " + std::to_string(width) + "x" +
           std::to_string(height) + " -i " + dir.Path(name + ".raw") + " -frames:v 1 " + dir.Path(name));
}

// All frames a file yields at `width` x `height`, top row first.
std::vector<std::vector<std::uint8_t>> ReadAll(const std::string& path, int width, int height, int rate,
                                               FrameImporter::Result* result = nullptr) {
    std::vector<std::vector<std::uint8_t>> frames;
    FrameImporter importer(width, height, rate);
    const auto r = importer.Read(path, [&](Frame& frame) {
        // There is one buffer of width x height gray bytes per frame, and the size_t casts keep
        // that product out of int arithmetic.
        std::vector<std::uint8_t> top(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            // Stored row height-1-y becomes output row y. For example, with height 6, stored row 5
            // is copied to the top row 0.
            std::copy_n(frame.GetPixels() + std::size_t(height - 1 - y) * std::size_t(width), width,
                        top.begin() + std::ptrdiff_t(y) * width);
        }
        frames.push_back(std::move(top));
        return true;
    });
    // The importer's result is passed back only when asked for, so the picture tests can ignore
    // it.
    if (result != nullptr) {
        *result = r;
    }
    return frames;
}

} // namespace

TEST(FrameImporter, GrayPicturesOfTheFramesSizeComeInExactly) {
    TempDir dir;
    std::vector<std::uint8_t> pixels(8 * 6);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The levels 0, 5, ..., 235 differ from pixel to pixel, so any shift, flip or mirroring
        // would show.
        pixels[i] = std::uint8_t(i * 5);
    }
    WritePicture(dir, "gray.png", "gray", 8, 6, pixels);
    WritePicture(dir, "gray.tga", "gray", 8, 6, pixels);
    WritePicture(dir, "gray.bmp", "gray", 8, 6, pixels);
    // Each of PNG, TGA and BMP must give back exactly one frame with the gray bytes unchanged.
    for (const char* name : {"gray.png", "gray.tga", "gray.bmp"}) {
        const auto frames = ReadAll(dir.Path(name), 8, 6, 25);
        ASSERT_EQ(frames.size(), 1u) << name;
        EXPECT_EQ(frames[0], pixels) << name;
    }
}

TEST(FrameImporter, ColourBecomesLumaAndTransparencyLiesOnWhitePaper) {
    TempDir dir;
    // Opaque red, green and blue; transparent black; half-transparent black; opaque gray 100.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                            0,   0, 0, 0,   0, 0,   0, 128, 100, 100, 100, 255};
    WritePicture(dir, "colour.png", "rgba", 6, 1, rgba);
    const auto frames = ReadAll(dir.Path("colour.png"), 6, 1, 25);
    ASSERT_EQ(frames.size(), 1u);
    // Red, green and blue weigh in unequally as 77, 149 and 29, which sum to 255. Transparent
    // black leaves the white paper at 255, alpha 128 of 255 gives 127 (about halfway), and opaque
    // gray 100 is kept.
    EXPECT_EQ(frames[0], (std::vector<std::uint8_t>{77, 149, 29, 255, 127, 100}));
}

TEST(FrameImporter, OtherSizesAreFittedOrCentredOnWhite) {
    TempDir dir;
    // 40 x 10 black into 20 x 20: scaled to 20 x 5, rows 7 to 11.
    WritePicture(dir, "wide.png", "gray", 40, 10, std::vector<std::uint8_t>(400, 0));
    // Fitting keeps the 4:1 shape. Width 40 scales to 20, so height 10 becomes 5, and centring
    // leaves (20 - 5) / 2 = 7 white rows above the ink in rows 7 through 11.
    auto frames = ReadAll(dir.Path("wide.png"), 20, 20, 25);
    ASSERT_EQ(frames.size(), 1u);
    for (int y = 0; y < 20; ++y) {
        const bool ink = y >= 7 && y < 12;
        EXPECT_EQ(frames[0][std::size_t(y) * 20 + 3], ink ? 0 : 255) << "row " << y;
    }
    // A one-pixel line in a 40 x 40 picture shown at half size still shows, averaged.
    std::vector<std::uint8_t> line(1600, 255);
    for (int y = 0; y < 40; ++y) {
        // Column 21 of 40 is black in every row. At half size it falls inside output column 10,
        // which the check reads at row 10.
        line[std::size_t(y) * 40 + 21] = 0;
    }
    WritePicture(dir, "line.png", "gray", 40, 40, line);
    frames = ReadAll(dir.Path("line.png"), 20, 20, 25);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LT(frames[0][10 * 20 + 10], 200);
    // 4 x 2 black into 10 x 6: centred at (3, 2), white around.
    WritePicture(dir, "small.png", "gray", 4, 2, std::vector<std::uint8_t>(8, 0));
    // The smaller picture is not enlarged. It keeps its own 4 x 2 size at ((10 - 4) / 2, (6 - 2) /
    // 2), which is (3, 2).
    frames = ReadAll(dir.Path("small.png"), 10, 6, 25);
    ASSERT_EQ(frames.size(), 1u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool ink = x >= 3 && x < 7 && y >= 2 && y < 4;
            EXPECT_EQ(frames[0][std::size_t(y) * 10 + std::size_t(x)], ink ? 0 : 255) << x << "," << y;
        }
    }
}

// A 10-frame video at 10 frames per second, frame i of gray level 20 i, coded losslessly.
TEST(FrameImporter, VideosAreSampledAtTheAnimationsRate) {
    TempDir dir;
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < 10; ++i) {
        // Each frame is 16 x 8 = 128 bytes of one level, so the first pixel of frame i reads 20 i.
        raw.insert(raw.end(), 16 * 8, std::uint8_t(20 * i));
    }
    WriteBytes(dir.Path("clip.raw"), raw);
    // Putting -r 10 before -i gives the raw input its rate, and the mkv output is written with
    // ffv1.
    Ffmpeg("-f rawvideo -pix_fmt gray -s 16x8 -r 10 -i " + dir.Path("clip.raw") + " -c:v ffv1 " + dir.Path("clip.mkv"));
    struct Case {
        int rate;
        std::vector<int> levels;
    };
    // At rate 5 every second source frame is taken, and at 10 each one is taken once. At 25,
    // output frame k shows source frame k * 10 / 25 rounded down, so source frames repeat two or
    // three times; for example, output frame 3 at 0.12 s shows source frame 1, level 20.
    const Case cases[] = {
        {5, {0, 40, 80, 120, 160}},
        {10, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180}},
        {25, {0, 0, 0, 20, 20, 40, 40, 40, 60, 60, 80, 80, 80, 100, 100, 120, 120, 120, 140, 140, 160, 160, 160, 180, 180}},
    };
    for (const Case& c : cases) {
        const auto frames = ReadAll(dir.Path("clip.mkv"), 16, 8, c.rate);
        // The count must match as well: the clip lasts one second, so the frame count equals the
        // rate.
        ASSERT_EQ(frames.size(), c.levels.size()) << c.rate << " fps";
        for (std::size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k][0], c.levels[k]) << c.rate << " fps, frame " << k;
        }
    }
}

TEST(FrameImporter, UnreadableFilesAreTold) {
    TempDir dir;
    WriteBytes(dir.Path("notes.png"), {'h', 'e', 'l', 'l', 'o'});
    WritePicture(dir, "whole.png", "gray", 64, 64, std::vector<std::uint8_t>(4096, 7));
    std::vector<std::uint8_t> cut = ReadBytes(dir.Path("whole.png"));
    // Keeping the first half of a real PNG gives a file that begins correctly but ends early.
    cut.resize(cut.size() / 2);
    WriteBytes(dir.Path("cut.png"), cut);
    Ffmpeg("-f lavfi -i sine=duration=0.2 " + dir.Path("tone.wav"));
    for (const char* name : {"missing.png", "notes.png", "cut.png", "tone.wav"}) {
        // Done is only the starting value, so the check below fails unless the importer reports
        // some other result. No frames may come through either.
        FrameImporter::Result result = FrameImporter::Result::Done;
        EXPECT_TRUE(ReadAll(dir.Path(name), 64, 64, 25, &result).empty()) << name;
        EXPECT_NE(result, FrameImporter::Result::Done) << name;
    }
}

TEST(FrameImporter, NamesSortAsPeopleCount) {
    // The expectations show digits compared as numbers (2 before 10) and letters compared without
    // regard to case (Frame1 before frame2). frame02b follows frame2 because their numbers tie at
    // 2 and the rest of the name then decides.
    std::vector<std::string> names = {"b/frame10.png", "b/frame2.png", "b/Frame1.png", "a/x.png", "b/frame02b.png"};
    FrameImporter::SortNatural(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a/x.png", "b/Frame1.png", "b/frame2.png", "b/frame02b.png",
                                               "b/frame10.png"}));
}

class Import : public DocFixture {
protected:
    Import() {
        // The document gets the scripted chooser, fake wave output, clock and event pump, and the
        // import reports its progress to the recorder.
        doc.SetPlaybackServices(files, waveOut, clock, events);
        doc.SetExportServices(&progress, nullptr, nullptr);
    }
    // Import's members are destroyed before the DocFixture base that holds doc, so the pointer to
    // progress is cleared first.
    ~Import() override { doc.SetExportServices(nullptr, nullptr, nullptr); }
    // A gray picture filled with `level`, named `name`; its path.
    std::string Picture(const std::string& name, int level, int width = 12, int height = 10) {
        WritePicture(dir, name, "gray", width, height,
                     std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), std::uint8_t(level)));
        return dir.Path(name);
    }

    ScriptedFileChooser files;
    FakeWaveMapper waveOut;
    FakeClock clock;
    ScriptedEventPump events;
    RecordingExportProgress progress;
};

TEST_F(Import, PicturesComeInAfterTheCurrentFrameInNameOrderAsOneChange) {
    NewAnimation(8, 10); // 12 x 10
    // Frames 0, 1 and 2 hold levels 0, 1 and 2, as the checks below read them, and frame 1 is the
    // current frame, as the undo check confirms.
    MakeFrames(3, 1);
    // The pictures are chosen out of order. The import sorts them to p1, p2, p10 and inserts them
    // after frame 1, which pushes the old frame 2 to index 5.
    files.ThenImport({Picture("p10.png", 100), Picture("p2.png", 20), Picture("p1.png", 10)});
    ASSERT_TRUE(Run(ID_FILE_IMPORT));
    ASSERT_EQ(doc.FrameCount(), 6);
    const int levels[] = {0, 1, 10, 20, 100, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FrameBytes(i), std::vector<std::uint8_t>(120, std::uint8_t(levels[i]))) << "frame " << i;
    }
    // The current frame ends on the first imported frame, at index 2.
    EXPECT_EQ(doc.CurFrame(), 2);
    EXPECT_TRUE(doc.IsModified());
    // Progress is shown first and closed last.
    EXPECT_EQ(progress.events.front(), "show");
    EXPECT_EQ(progress.events.back(), "close");
    EXPECT_TRUE(prompt.Shown().empty());

    // A single undo removes all three imported frames and clears the modified flag, so the import
    // counts as one change.
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(doc.FrameCount(), 3);
    EXPECT_EQ(doc.CurFrame(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(FrameBytes(2), std::vector<std::uint8_t>(120, 2));
    ASSERT_TRUE(Run(ID_EDIT_REDO));
    ASSERT_EQ(doc.FrameCount(), 6);
    EXPECT_EQ(FrameBytes(4), std::vector<std::uint8_t>(120, 100));
}

TEST_F(Import, TheFrameLimitStopsTheImportWithACount) {
    NewAnimation(8, 10);
    // The animation starts two frames short of the limit, so only the first two of the three
    // pictures fit.
    MakeFrames(COrvaneDoc::kMaxFrames - 2, 0);
    files.ThenImport({Picture("a1.png", 1), Picture("a2.png", 2), Picture("a3.png", 3)});
    ASSERT_TRUE(Run(ID_FILE_IMPORT));
    EXPECT_EQ(doc.FrameCount(), COrvaneDoc::kMaxFrames);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"An animation holds at most 499 frames: 2 frames were imported."});
    // Once the animation is full, the Import command is disabled.
    EXPECT_FALSE(Enabled(ID_FILE_IMPORT));
}

TEST_F(Import, ABadFileOrACancelChangesNothing) {
    NewAnimation(8, 10);
    MakeFrames(2, 0);
    // This file starts like a PNG but holds no picture.
    WriteBytes(dir.Path("broken.png"), {0x89, 'P', 'N', 'G', 0, 1, 2});
    // The good picture is read first, yet the bad one aborts the whole import and nothing from
    // a.png is kept.
    files.ThenImport({Picture("a.png", 1), dir.Path("broken.png")});
    ASSERT_TRUE(Run(ID_FILE_IMPORT));
    EXPECT_EQ(doc.FrameCount(), 2);
    ASSERT_EQ(prompt.Shown().size(), 1u);
    // rfind at position 0 checks that the message starts with the path of the bad file.
    EXPECT_EQ(prompt.Shown()[0].rfind("Could not import " + dir.Path("broken.png"), 0), 0u) << prompt.Shown()[0];
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));

    // The recorder cancels after the first frame, so this second import stops part way and must
    // still leave only the two frames.
    progress.cancelAfterFrame = 1;
    files.ThenImport({Picture("a.png", 1), Picture("b.png", 2)});
    ASSERT_TRUE(Run(ID_FILE_IMPORT));
    EXPECT_EQ(doc.FrameCount(), 2);
    // There is still only one message, so the cancel adds none.
    EXPECT_EQ(prompt.Shown().size(), 1u);
    EXPECT_FALSE(doc.IsModified());
}
