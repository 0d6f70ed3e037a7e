// PlaySoundSpan: which samples each request hands to the device.
#include "PlaybackFixture.h"

namespace {

struct SpanCase {
    const char* name;
    std::uint32_t rate;
    int frameRate;
    int first;
    int count;
    long offset; // -1: the device is stopped and stays silent
    long length;
};

// 8000 Hz at 25 fps is 320 samples a frame; the track of 8000 samples lasts 25 frames.
const SpanCase kSpanCases[] = {
    {"FirstFrame", 8000, 25, 0, 1, 0, 320},
    {"SeveralFrames", 8000, 25, 3, 2, 960, 640},
    {"CutAtTheEndOfTheTrack", 8000, 25, 24, 5, 7680, 320},
    {"StartingAtTheEndIsSilent", 8000, 25, 25, 1, -1, 0},
    {"StartingPastTheEndIsSilent", 8000, 25, 40, 3, -1, 0},
    {"FractionalFramesTruncate", 11025, 30, 3, 1, 1102, 367},
    {"SlowFrameRate", 8000, 1, 0, 2, 0, 8000},
    // 30 x 100,000,000 passes 2^31: the span is past the end, not at a wrapped-around offset.
    {"FastTrackPastTheEnd", 100000000, 1, 30, 1, -1, 0},
};

} // namespace

class SpanChoice : public PlaybackFixture, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(SpanChoice, StopsTheDeviceAndPlaysTheFramesSamples) {
    const SpanCase& c = GetParam();
    ASSERT_TRUE(LoadTrack(c.rate, 8000));
    DocFields(doc).m_nFrameRate = c.frameRate;
    waveOut.log->calls.clear();
    EXPECT_EQ(doc.PlaySoundSpan(c.first, c.count), 0);
    if (c.offset < 0) {
        EXPECT_EQ(waveOut.log->calls, (std::vector<std::string>{"reset", "unprepare"}));
        EXPECT_TRUE(Spans().empty());
    } else {
        EXPECT_EQ(waveOut.log->calls, (std::vector<std::string>{"reset", "unprepare", "prepare", "write"}));
        EXPECT_EQ(Spans(), (std::vector<std::pair<long, long>>{{c.offset, c.length}}));
    }
    EXPECT_TRUE(prompt.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(PlaySoundSpan, SpanChoice, ::testing::ValuesIn(kSpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

using PlaySoundSpan = PlaybackFixture;

TEST_F(PlaySoundSpan, LeavesTheDeviceAloneWhenThereIsNothingToStart) {
    doc.PlaySoundSpan(0, 1); // no track
    ASSERT_TRUE(LoadTrack(8000, 8000));
    waveOut.log->calls.clear();
    doc.PlaySoundSpan(2, 0);
    doc.PlaySoundSpan(2, -1);
    // Sound off: a span already playing goes on.
    DocFields(doc).m_sound.SetSoundOn(false);
    doc.PlaySoundSpan(2, 1);
    EXPECT_TRUE(waveOut.log->calls.empty());
}

TEST_F(PlaySoundSpan, ReportsDeviceFailuresAndStillWrites) {
    ASSERT_TRUE(LoadTrack(8000, 8000));
    waveOut.log->failPrepare = true;
    doc.PlaySoundSpan(1, 1);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Could not prepare wave header"});
    EXPECT_EQ(Spans().size(), 1u);

    prompt.Clear();
    waveOut.log->failPrepare = false;
    waveOut.log->failWrite = true;
    doc.PlaySoundSpan(1, 1);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"Could not write wave header"});
}
