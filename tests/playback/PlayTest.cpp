// Play: the frame schedule, the sound spans, the key that stops it, and what may happen between frames.
#include "PlaybackFixture.h"

#include "playback/FrameTimer.h"

#include <algorithm>

namespace {

// What playback sends for each frame it shows: the canvas repaints, the timeline moves its marker.
constexpr int kFrameShown = HINT_CANVAS | HINT_FRAME_SHOWN;

constexpr const char* kPlaying = "Playing...     Press any key to stop";

// Records every update with the current frame and the time, and can make repainting take time.
class TimedView : public CView {
public:
    struct Update {
        int hint;
        int frame;
        int frameCount;
        std::uint32_t time;
    };
    TimedView(COrvaneDoc& doc, FakeClock& clock) : m_doc(doc), m_clock(clock) {}
    void OnUpdate(int hint) override {
        updates.push_back({hint, m_doc.CurFrame(), m_doc.FrameCount(), m_clock.Peek()});
        if (hint == kFrameShown) {
            m_clock.Advance(repaintMs);
        }
    }
    // The frames playback showed, or those sent with another hint.
    std::vector<int> Frames(int hint = kFrameShown) const {
        std::vector<int> frames;
        for (const Update& u : updates) {
            if (u.hint == hint) {
                frames.push_back(u.frame);
            }
        }
        return frames;
    }
    std::vector<std::uint32_t> Times(std::uint32_t t0) const {
        std::vector<std::uint32_t> times;
        for (const Update& u : updates) {
            if (u.hint == kFrameShown) {
                times.push_back(u.time - t0);
            }
        }
        return times;
    }

    std::vector<Update> updates;
    std::uint32_t repaintMs = 0;

private:
    COrvaneDoc& m_doc;
    FakeClock& m_clock;
};

} // namespace

class Play : public PlaybackFixture {
protected:
    Play() : timed(doc, clock) {
        NewAnimation(8, 4);
        doc.AddView(&timed);
    }
    ~Play() override { doc.RemoveView(&timed); }

    void Frames(int count, int current) {
        MakeFrames(count, current);
        timed.updates.clear();
        waveOut.log->calls.clear();
        waveOut.log->spans.clear();
    }
    // Plays and returns the time the run began.
    std::uint32_t RunPlay() {
        const std::uint32_t t0 = clock.Peek();
        EXPECT_TRUE(Run(ID_FRAME_PLAY));
        return t0;
    }

    TimedView timed;
};

struct ScheduleCase {
    const char* name;
    int frameCount;
    int start;
    int frameRate;
    std::vector<int> frames;
    std::vector<std::pair<long, long>> spans; // 8000 Hz track of 320 samples a frame at 25 fps
};

class PlaySchedule : public Play, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(PlaySchedule, ShowsEachFrameOnTimeWrapsAndEndsOnTheStartFrame) {
    const ScheduleCase& c = GetParam();
    ASSERT_TRUE(LoadTrack(8000, 16000));
    Frames(c.frameCount, c.start);
    DocFields(doc).m_nFrameRate = c.frameRate;
    DocFields(doc).m_bShowEveryFrame = 1;
    const std::uint32_t t0 = RunPlay();

    EXPECT_EQ(timed.Frames(), c.frames);
    const std::uint32_t period = 1000 / std::uint32_t(c.frameRate);
    std::vector<std::uint32_t> due;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        due.push_back(std::uint32_t(i) * period);
    }
    EXPECT_EQ(timed.Times(t0), due);
    EXPECT_EQ(doc.CurFrame(), c.start);
    EXPECT_TRUE(timed.Frames(HINT_CANVAS | HINT_TIMELINE).empty()) << "ended on the start frame: no restore";
    EXPECT_EQ(status, (std::vector<std::string>{kPlaying, "Finished."}));
    EXPECT_EQ(Spans(), c.spans);
}

INSTANTIATE_TEST_SUITE_P(
    Play, PlaySchedule,
    ::testing::Values(
        // Each span starts with the frame shown with it: the frames after the start frame, then at the
        // wrap frames 0 to the start frame, which is shown last.
        ScheduleCase{"FromTheMiddle", 5, 2, 25, {3, 4, 0, 1, 2}, {{960, 640}, {0, 960}}},
        ScheduleCase{"NtscPeriodTruncates", 3, 1, 30, {2, 0, 1}, {{533, 266}, {0, 533}}},
        ScheduleCase{"HundredFramesASecond", 3, 1, 100, {2, 0, 1}, {{160, 80}, {0, 160}}},
        ScheduleCase{"OneFrameASecond", 2, 0, 1, {1, 0}, {{8000, 8000}, {0, 8000}}},
        // One frame wraps at once and shows itself with its sound.
        ScheduleCase{"SingleFrame", 1, 0, 25, {0}, {{0, 320}}},
        ScheduleCase{"FromTheLastFrame", 4, 3, 25, {0, 1, 2, 3}, {{0, 1280}}},
        ScheduleCase{"FromTheFirstFrame", 4, 0, 25, {1, 2, 3, 0}, {{320, 960}, {0, 320}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Play, WrapFromFrameZeroRestartsTheSoundWithFrameZero) {
    ASSERT_TRUE(LoadTrack(8000, 16000));
    Frames(4, 0);
    RunPlay();
    // The start span's reset, and the wrap's: frame 0 is shown last, with its own sound.
    EXPECT_EQ(std::count(waveOut.log->calls.begin(), waveOut.log->calls.end(), "reset"), 2);
}

TEST_F(Play, WithoutEveryFrameALateFrameMakesTheScheduleCatchUp) {
    Frames(10, 4);
    timed.repaintMs = 100; // slower than the 40 ms period
    const std::uint32_t t0 = RunPlay();

    // No frame is jumped over, but fewer are shown and the run still takes about N periods.
    EXPECT_EQ(timed.Frames(), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(timed.Times(t0), (std::vector<std::uint32_t>{0, 100, 200, 300, 400}));
    EXPECT_EQ(timed.Frames(HINT_CANVAS | HINT_TIMELINE), std::vector<int>{4});
    EXPECT_EQ(doc.CurFrame(), 4);
    EXPECT_EQ(status.back(), "Finished.");
}

TEST_F(Play, WithEveryFrameSlowRepaintsShowAllFramesLate) {
    Frames(6, 1);
    DocFields(doc).m_bShowEveryFrame = 1;
    timed.repaintMs = 100;
    const std::uint32_t t0 = RunPlay();
    EXPECT_EQ(timed.Frames(), (std::vector<int>{2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(timed.Times(t0), (std::vector<std::uint32_t>{0, 100, 200, 300, 400, 500}));
    EXPECT_TRUE(timed.Frames(HINT_CANVAS | HINT_TIMELINE).empty());
}

TEST_F(Play, WaitingSleepsUntilShortlyBeforeEachFrame) {
    Frames(20, 0);
    DocFields(doc).m_bShowEveryFrame = 1;
    RunPlay();
    const std::uint64_t waited = 19 * 40;
    EXPECT_GE(clock.SleptMs(), waited - 19 * (FrameTimer::kSpinMs + 1));
    // The clock is read while spinning only: a few dozen times a frame at 0.1 ms a reading, not a
    // period's worth of readings.
    EXPECT_LT(clock.Reads(), 20 * 40);
}

TEST_F(Play, ScheduleHoldsAcrossTheClocksWrap) {
    FakeClock wrapping(0xFFFFFFFFu - 50);
    doc.SetPlaybackServices(files, waveOut, wrapping, events);
    TimedView view(doc, wrapping);
    doc.AddView(&view);
    Frames(4, 0);
    DocFields(doc).m_bShowEveryFrame = 1;
    const std::uint32_t t0 = wrapping.Peek();
    Run(ID_FRAME_PLAY);
    doc.RemoveView(&view);
    EXPECT_EQ(view.Times(t0), (std::vector<std::uint32_t>{0, 40, 80, 120}));
}

TEST_F(Play, KeyPressOrClickStopsTheSoundAndReturnsToTheStartFrame) {
    for (const auto pending : {EventPump::Pending::KeyDown, EventPump::Pending::MouseDown}) {
        ASSERT_TRUE(LoadTrack(8000, 16000));
        Frames(8, 2);
        timed.updates.clear();
        status.clear();
        events.Then(EventPump::Pending::Nothing);
        events.Then(EventPump::Pending::Nothing);
        events.Then(pending);
        RunPlay();

        EXPECT_EQ(timed.Frames(), (std::vector<int>{3, 4, 5}));
        EXPECT_EQ(waveOut.log->calls.back(), "reset");
        EXPECT_EQ(status, (std::vector<std::string>{kPlaying, "Stopped."}));
        EXPECT_EQ(timed.Frames(HINT_CANVAS | HINT_TIMELINE), std::vector<int>{2});
        EXPECT_EQ(doc.CurFrame(), 2);
    }
}

TEST_F(Play, KeyPressWithTheSoundOffLeavesTheDeviceAlone) {
    ASSERT_TRUE(LoadTrack(8000, 16000));
    DocFields(doc).m_sound.SetSoundOn(false);
    Frames(8, 2);
    events.Then(EventPump::Pending::KeyDown);
    RunPlay();
    EXPECT_TRUE(waveOut.log->calls.empty());
    EXPECT_EQ(status.back(), "Stopped.");
}

TEST_F(Play, QuittingBetweenFramesEndsTheRun) {
    ASSERT_TRUE(LoadTrack(8000, 16000));
    Frames(8, 2);
    events.Then(EventPump::Pending::Nothing);
    events.Then(EventPump::Pending::Quit);
    RunPlay();
    EXPECT_EQ(events.Calls(), 2);
    EXPECT_EQ(waveOut.log->calls.back(), "reset");
    EXPECT_EQ(doc.CurFrame(), 2);
}

TEST_F(Play, NewAnimationBetweenFramesEndsTheRunWithoutRestoring) {
    ASSERT_TRUE(LoadTrack(8000, 16000));
    Frames(8, 6);
    events.OnDispatch([&](int call) {
        if (call == 2) {
            NewAnimation(16, 8); // one frame: the start frame no longer exists
        }
    });
    RunPlay();

    EXPECT_EQ(events.Calls(), 2);
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_EQ(doc.CurFrame(), 0);
    for (const TimedView::Update& u : timed.updates) {
        EXPECT_LT(u.frame, u.frameCount);
    }
    EXPECT_EQ(status.back(), "Stopped.");
    EXPECT_EQ(doc.Sound().Loaded(), 1);
}

TEST_F(Play, FramesDeletedBetweenFramesNeverLeaveTheCurrentFrameOutside) {
    Frames(6, 5);
    events.OnDispatch([&](int call) {
        if (call == 2) {
            while (doc.FrameCount() > 3) {
                ASSERT_TRUE(Run(ID_FRAME_DELETE));
            }
        }
    });
    RunPlay();

    for (const TimedView::Update& u : timed.updates) {
        ASSERT_GE(u.frame, 0);
        EXPECT_LT(u.frame, u.frameCount);
    }
    EXPECT_EQ(doc.CurFrame(), 2) << "the start frame is gone: the last frame stands in for it";
    EXPECT_EQ(status.back(), "Finished.");
}

TEST_F(Play, PlayChosenBetweenFramesDoesNotStartASecondRun) {
    Frames(5, 0);
    DocFields(doc).m_bShowEveryFrame = 1;
    events.OnDispatch([&](int call) {
        if (call == 1) {
            Run(ID_FRAME_PLAY);
        }
    });
    RunPlay();
    EXPECT_EQ(timed.Frames(), (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(std::count(status.begin(), status.end(), kPlaying), 1);
}
