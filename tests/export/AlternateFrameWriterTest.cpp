// The second thread of a picture-sequence export, driven as the export drives it, frame by frame.
#include "support/DocFixture.h"
#include "support/FileSizeLimit.h"
#include "support/MemorySink.h"

#include "doc/Frame.h"
#include "export/AlternateFrameWriter.h"
#include "export/SequenceWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

class AlternateFrames : public ::testing::Test {
protected:
    // `count` frames of 20 x 10, each of one gray of its own.
    void MakeFrames(int count) {
        for (int i = 0; i < count; ++i) {
            frames.emplace_back();
            ASSERT_TRUE(frames[std::size_t(i)].Create(20, 10));
            std::memset(frames[std::size_t(i)].GetPixels(), 10 + i, 200);
        }
    }
    std::string PathOf(int index) const { return out.Path("walk" + std::to_string(index) + ".tga"); }
    std::unique_ptr<AlternateFrameWriter> Writer() {
        return std::make_unique<AlternateFrameWriter>(
            int(frames.size()), ExportFormat::GrayTarga, 16,
            [this](int index) { return &frames[std::size_t(index)]; },
            [this](int index) { return PathOf(index); });
    }
    std::vector<std::uint8_t> Picture(int index) const {
        MemorySink sink;
        WriteSequencePicture(frames[std::size_t(index)], ExportFormat::GrayTarga, sink);
        return sink.Bytes();
    }

    std::deque<Frame> frames;
    TempDir out;
};

} // namespace

// Up to sixteen frames ahead of the export: those after the stop go.
TEST_F(AlternateFrames, WritesTheOddFramesAndRemovesThoseAfterTheStop) {
    MakeFrames(40);
    auto writer = Writer();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(writer->Take(i), i % 2 == 1) << i;
    }
    writer->StopAfter(5);
    EXPECT_EQ(out.List(), (std::vector<std::string>{"walk1.tga", "walk3.tga", "walk5.tga"}));
    EXPECT_EQ(ReadBytes(PathOf(3)), Picture(3));
}

// A source that holds only a few frames at a time is asked for none further ahead than it allows.
TEST_F(AlternateFrames, AsksForNoFrameFurtherAheadThanItsLead) {
    MakeFrames(20);
    std::atomic<int> furthest{-1};
    AlternateFrameWriter writer(
        20, ExportFormat::GrayTarga, 3,
        [&](int index) {
            furthest = std::max(furthest.load(), index);
            return &frames[std::size_t(index)];
        },
        [this](int index) { return PathOf(index); });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(writer.Take(i), i % 2 == 1) << i;
        // Time for a writer that went too far to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_LE(furthest.load(), i + 3) << i;
    }
}

TEST_F(AlternateFrames, AFileAlreadyThereIsLeftForTheExportWithEveryLaterFrame) {
    MakeFrames(8);
    const std::vector<std::uint8_t> earlier{1, 2, 3};
    WriteBytes(PathOf(3), earlier);
    auto writer = Writer();
    const bool expected[] = {false, true, false, false, false, false, false, false};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(writer->Take(i), expected[i]) << i;
    }
    writer.reset();
    EXPECT_EQ(ReadBytes(PathOf(3)), earlier);
    EXPECT_EQ(out.List(), (std::vector<std::string>{"walk1.tga", "walk3.tga"}));
}

TEST_F(AlternateFrames, AFileItCouldNotWriteWholeGoesUnlessTheExportWroteItOver) {
    MakeFrames(4);
    for (const bool writtenOver : {false, true}) {
        for (const auto& entry : std::filesystem::directory_iterator(out.Path())) {
            std::filesystem::remove(entry.path());
        }
        std::unique_ptr<AlternateFrameWriter> writer;
        {
            FileSizeLimit full(100); // less than a picture
            writer = Writer();
            EXPECT_FALSE(writer->Take(0));
            EXPECT_FALSE(writer->Take(1));
        }
        EXPECT_EQ(out.List(), std::vector<std::string>{"walk1.tga"});
        if (writtenOver) {
            WriteBytes(PathOf(1), Picture(1));
        }
        writer->StopAfter(writtenOver ? 1 : 0);
        EXPECT_EQ(out.List(),
                  writtenOver ? std::vector<std::string>{"walk1.tga"} : std::vector<std::string>{});
        EXPECT_FALSE(writer->Take(3)) << "stopped";
    }
}
