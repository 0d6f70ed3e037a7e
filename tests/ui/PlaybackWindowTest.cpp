// Play and the sound track in the main window: the key that stops playback, the events handled between
// frames, commands that replace the animation or close the window meanwhile, and real sound.
#include "MonitorRecording.h"
#include "WindowFixture.h"

#include "canvas/CBrushBar.h"
#include "canvas/COrvaneView.h"
#include "playback/QtEventPump.h"
#include "shell/CMainFrame.h"
#include "shell/CTimeView.h"
#include "support/DocFields.h"
#include "support/ShownTitle.h"
#include "support/FakeClock.h"
#include "support/FakeWaveOut.h"
#include "support/WaveBytes.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMediaDevices>
#include <QStatusBar>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr const char* kPlaying = "Playing...     Press any key to stop";
constexpr int kRate = 8000;
constexpr int kFrame = 320;

// The frames the canvas was told to show, in order.
class ShownFrames : public CView {
public:
    explicit ShownFrames(COrvaneDoc& doc) : m_doc(doc) {}
    void OnUpdate(int hint) override {
        if (hint == (HINT_CANVAS | HINT_FRAME_SHOWN)) {
            frames.push_back(m_doc.CurFrame());
        }
    }
    std::vector<int> frames;

private:
    COrvaneDoc& m_doc;
};

} // namespace

class PlaybackWindow : public WindowFixture {
protected:
    ~PlaybackWindow() override { app.Doc().RemoveView(&shown); }

    // Starts the program on a new animation of `frames` frames with frame `current` current.
    void Start(int frames, int current) {
        ASSERT_NO_FATAL_FAILURE(StartWithNewAnimation());
        COrvaneDoc& doc = app.Doc();
        while (doc.FrameCount() < frames) {
            doc.OnAddFrame();
        }
        DocFields(doc).m_nCurFrame = current;
        doc.SetModifiedFlag(false);
        doc.UpdateAllViews(HINT_CANVAS | HINT_TIMELINE);
        ASSERT_NO_FATAL_FAILURE(ShowActive());
        doc.AddView(&shown);
        doc.SetStatusTextHandler([this](const char* text) {
            status.emplace_back(text);
            frame->SetMessageText(text);
        });
    }
    // Fake time and sound; the events between frames are the real ones.
    void UseFakeTimeAndSound() { app.Doc().SetPlaybackServices(files, waveOut, clock, events); }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void ClickCell(int cell) {
        QTest::mouseClick(frame->Timeline()->viewport(), Qt::LeftButton, {}, QPoint(20 * cell + 10, 40));
    }

    FakeWaveMapper waveOut;
    FakeClock clock;
    QtEventPump events;
    ShownFrames shown{app.Doc()};
    std::vector<std::string> status;
};

TEST_F(PlaybackWindow, AnyKeyStopsPlaybackAndDoesNothingElse) {
    Start(8, 2);
    UseFakeTimeAndSound();
    QTimer::singleShot(0, [] { Key(Qt::Key_P); }); // P again, after the first frame
    Key(Qt::Key_P);

    EXPECT_EQ(status, (std::vector<std::string>{kPlaying, "Stopped."}));
    EXPECT_EQ(shown.frames, std::vector<int>{3});
    EXPECT_EQ(app.Doc().CurFrame(), 2);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Stopped.");
}

TEST_F(PlaybackWindow, AltKeysDoNotStopPlayback) {
    Start(4, 1);
    UseFakeTimeAndSound();
    QTimer::singleShot(0, [] { Key(Qt::Key_X, Qt::AltModifier); });
    Key(Qt::Key_P);
    EXPECT_EQ(shown.frames, (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(status.back(), "Finished.");
}

// A press anywhere in the window ends playback as a key does, and reaches nothing: the frame the user
// saw when choosing Play is the one that stays, unchanged.
TEST_F(PlaybackWindow, AMousePressAnywhereStopsPlaybackAndDoesNothingElse) {
    Start(10, 2);
    UseFakeTimeAndSound();
    const std::vector<std::uint8_t> before(app.Doc().GetFrame(2).GetPixels(),
                                           app.Doc().GetFrame(2).GetPixels() + 68 * 48);
    QToolBar* toolbar = frame->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    const struct {
        const char* name;
        std::function<QWidget*()> target;
        QPoint point;
    } targets[] = {
        {"timeline", [this] { return frame->Timeline()->viewport(); }, QPoint(20 * 6 + 10, 40)},
        {"canvas", [this] { return frame->Canvas()->viewport(); }, frame->Canvas()->Origin() + QPoint(30, 20)},
        {"palette", [this] { return static_cast<QWidget*>(frame->BrushBar()->BrushButton(7)); }, QPoint(5, 5)},
        {"Delete Frame on the toolbar", [&] { return toolbar->widgetForAction(frame->Action(ID_FRAME_DELETE)); },
         QPoint(5, 5)},
        {"menu bar", [this] { return static_cast<QWidget*>(frame->menuBar()); }, QPoint(10, 5)},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        shown.frames.clear();
        status.clear();
        QWidget* widget = t.target();
        ASSERT_NE(widget, nullptr);
        QTimer::singleShot(0, [&] { QTest::mouseClick(widget, Qt::LeftButton, {}, t.point); });
        Key(Qt::Key_P);
        EXPECT_EQ(status, (std::vector<std::string>{kPlaying, "Stopped."}));
        EXPECT_EQ(shown.frames, std::vector<int>{3});
        EXPECT_EQ(app.Doc().CurFrame(), 2);
        EXPECT_EQ(app.Doc().FrameCount(), 10);
        EXPECT_EQ(app.Doc().BrushIndex(), 0);
        EXPECT_FALSE(app.Doc().IsModified());
        EXPECT_EQ(std::vector<std::uint8_t>(app.Doc().GetFrame(2).GetPixels(),
                                            app.Doc().GetFrame(2).GetPixels() + 68 * 48),
                  before);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // Once stopped, a click works again.
    ClickCell(6);
    EXPECT_EQ(app.Doc().CurFrame(), 6);
}

// The palette's frame number and the timeline's marker follow the frames playback shows; the timeline
// scrolls to keep the shown frame in view.
TEST_F(PlaybackWindow, FrameNumberAndTimelineFollowPlayback) {
    Start(200, 0);
    UseFakeTimeAndSound();
    std::vector<QString> numbers;
    std::vector<int> firstCells;
    struct Watcher : CView {
        std::function<void()> onFrame;
        void OnUpdate(int hint) override {
            if (hint & HINT_FRAME_SHOWN) {
                onFrame();
            }
        }
    } watcher;
    watcher.onFrame = [&] {
        numbers.push_back(frame->BrushBar()->FrameNumberBox()->text());
        firstCells.push_back(frame->Timeline()->m_nFirstFrame);
    };
    app.Doc().AddView(&watcher);
    Key(Qt::Key_P);
    app.Doc().RemoveView(&watcher);
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(numbers[0], "2");
    EXPECT_EQ(numbers[150], "152");
    const int visible = frame->Timeline()->viewport()->width() / CTimeView::kCellWidth;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int shownFrame = numbers[i].toInt() - 1;
        ASSERT_GE(shownFrame, firstCells[i]) << i;
        ASSERT_LT(shownFrame, firstCells[i] + visible) << i;
    }
}

TEST_F(PlaybackWindow, OpeningAnotherAnimationBetweenFramesEndsPlayback) {
    Start(8, 6);
    UseFakeTimeAndSound();
    const std::string other = SaveAnimation("short.anm", 2, 32, 24);
    files.Then(other);
    QTimer::singleShot(0, [this] { frame->OnCmdMsg(ID_FILE_OPEN); });
    Key(Qt::Key_P);

    const COrvaneDoc& doc = app.Doc();
    EXPECT_EQ(doc.FrameCount(), 2);
    EXPECT_LT(doc.CurFrame(), 2);
    EXPECT_EQ(ShownTitle(*frame), "short.anm - Tamblin");
    EXPECT_EQ(status, (std::vector<std::string>{kPlaying, "Stopped."}));
    frame->Canvas()->grab(); // paints the new animation
}

TEST_F(PlaybackWindow, ClosingTheWindowDuringPlaybackEndsItAndTheProgram) {
    Start(300, 0);
    UseFakeTimeAndSound();
    QTimer::singleShot(0, [] { Key(Qt::Key_P); });
    QTimer::singleShot(0, [this] { frame->close(); }); // handled between the first frames
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(20000);

    EXPECT_EQ(QApplication::exec(), 0) << "the quit request was lost";
    EXPECT_FALSE(frame->isVisible());
    EXPECT_LT(shown.frames.size(), 100u);
    EXPECT_EQ(status.back(), "Stopped.");
}

// The whole road with the program's own services and the test script's sound server.
TEST_F(PlaybackWindow, LoadScrubSwitchAndPlayWithRealSound) {
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (qEnvironmentVariableIsSet("TAMBLIN_SOUND_SERVER")) {
            FAIL() << "the test script's sound server cannot be reached";
        }
        GTEST_SKIP() << "no sound server: scripts/test starts one";
    }
    Start(10, 4);
    const std::vector<std::uint8_t> track = DistinctSamples(40 * kFrame);
    const auto frames = [&](int first, int count) {
        return std::vector<std::uint8_t>(track.begin() + first * kFrame,
                                         track.begin() + (first + count) * kFrame);
    };
    WriteBytes(dir.Path("track.wav"), EightBitMonoWav(kRate, track));
    files.Then(dir.Path("track.wav"));
    QAction* sound = frame->Action(ID_AUDIO_SOUND);
    EXPECT_FALSE(sound->isEnabled());

    Key(Qt::Key_L);
    ASSERT_EQ(app.Doc().Sound().Loaded(), 1) << (prompt.Shown().empty() ? "" : prompt.Shown().front());
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_TRUE(sound->isChecked());
    const QImage timeline = frame->Timeline()->viewport()->grab().toImage();
    int wave = 0;
    for (int y = 23; y < timeline.height(); ++y) {
        for (int x = 140; x < timeline.width(); ++x) { // clear of the marker on frame 4
            wave += timeline.pixelColor(x, y) == QColor(0, 0, 40);
        }
    }
    EXPECT_GT(wave, 0) << "no waveform";

    {
        MonitorRecording recording(kRate);
        ASSERT_TRUE(recording.Started());
        ClickCell(6); // the press starts frame 6's sound, the release does not start it again
        QTest::qWait(150);
        Key(Qt::Key_S);
        EXPECT_FALSE(sound->isChecked());
        ClickCell(4); // silent now
        EXPECT_EQ(MonitorRecording::Sounded(recording.StopAfter(200)), frames(6, 1));
    }
    EXPECT_EQ(app.Doc().CurFrame(), 4);
    Key(Qt::Key_S);
    EXPECT_TRUE(sound->isChecked());

    MonitorRecording recording(kRate);
    ASSERT_TRUE(recording.Started());
    Key(Qt::Key_P); // 10 frames at 25 per second: back after 400 ms
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Finished.");
    EXPECT_EQ(app.Doc().CurFrame(), 4);
    const auto sounded = MonitorRecording::Sounded(recording.StopAfter(400));

    // Frames 5 on, the first shown, cut off at the wrap after about 200 ms, then all of frames 0 to 4.
    ASSERT_GE(sounded.size(), std::size_t(5 * kFrame));
    EXPECT_EQ(std::vector<std::uint8_t>(sounded.end() - 5 * kFrame, sounded.end()), frames(0, 5));
    const std::vector<std::uint8_t> start(sounded.begin(), sounded.end() - 5 * kFrame);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), frames(5, 5).begin()));
    EXPECT_GT(start.size(), std::size_t(2 * kFrame));
    EXPECT_LE(start.size(), std::size_t(5 * kFrame)); // in step: the start span ends as the wrap comes
}

// Played through the sound server, each frame's sound starts as the frame is shown: the first sound
// heard is the first frame shown's, and every later frame's sound starts within half a frame of its
// picture (measured against the monitor's recording; the median over the frames is the figure). A rate is
// played up to three times: a wake-up of the test tens of milliseconds late, which these shared machines
// have now and then, throws one run's pictures off at 100 frames a second; an offset of the program's own
// shows in every run.
TEST_F(PlaybackWindow, SoundStaysInStepWithThePictureWithRealSound) {
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (qEnvironmentVariableIsSet("TAMBLIN_SOUND_SERVER")) {
            FAIL() << "the test script's sound server cannot be reached";
        }
        GTEST_SKIP() << "no sound server: scripts/test starts one";
    }
    constexpr int kFrames = 12, kStart = 2;
    Start(kFrames, kStart);
    // Every frame's samples hold one value of their own, never the silence of 128.
    const auto value = [](int f) { return std::uint8_t(20 + 7 * f); };
    for (const int fps : {25, 100}) {
        SCOPED_TRACE(fps);
        const int perFrame = kRate / fps;
        std::vector<std::uint8_t> track;
        for (int f = 0; f < kFrames; ++f) {
            track.insert(track.end(), std::size_t(perFrame), value(f));
        }
        const std::string wav = dir.Path("step" + std::to_string(fps) + ".wav");
        WriteBytes(wav, EightBitMonoWav(kRate, track));
        files.Then(wav);
        Key(Qt::Key_L);
        ASSERT_EQ(app.Doc().Sound().Loaded(), 1);
        DocFields(app.Doc()).m_nFrameRate = fps;
        DocFields(app.Doc()).m_bShowEveryFrame = 1;

        for (int attempt = 1;; ++attempt) {
            struct Clocked : CView {
                const COrvaneDoc* doc = nullptr;
                std::vector<std::pair<int, double>> shown; // frame, seconds
                void OnUpdate(int hint) override {
                    if (hint & HINT_FRAME_SHOWN) {
                        const auto now = std::chrono::steady_clock::now().time_since_epoch();
                        shown.emplace_back(doc->CurFrame(), std::chrono::duration<double>(now).count());
                    }
                }
            } clocked;
            clocked.doc = &app.Doc();
            app.Doc().AddView(&clocked);
            MonitorRecording recording(kRate);
            ASSERT_TRUE(recording.Started());
            Key(Qt::Key_P);
            const std::vector<std::uint8_t> recorded = recording.StopAfter(200);
            app.Doc().RemoveView(&clocked);

            // Where each frame's sound first appears in the recording.
            const auto firstSample = [&](int f) {
                const auto at = std::find(recorded.begin(), recorded.end(), value(f));
                return at == recorded.end() ? -1L : long(at - recorded.begin());
            };
            const auto firstSound = std::find_if(recorded.begin(), recorded.end(), [](std::uint8_t s) {
                return s != MonitorRecording::kSilence;
            });
            ASSERT_NE(firstSound, recorded.end());
            EXPECT_EQ(*firstSound, value(kStart + 1)) << "the first sound heard is the first frame shown's";

            // Frames up to the wrap: sound and picture measured from the first frame shown.
            ASSERT_GE(clocked.shown.size(), std::size_t(kFrames - kStart - 1));
            const long soundStart = firstSample(kStart + 1);
            const double pictureStart = clocked.shown[0].second;
            std::vector<double> offsets; // in frames: sound later than the picture is positive
            for (std::size_t i = 1; i < std::size_t(kFrames - kStart - 1); ++i) {
                const int f = clocked.shown[i].first;
                const long at = firstSample(f);
                ASSERT_GE(at, 0) << "frame " << f << " was not heard";
                const double sound = double(at - soundStart) / kRate;
                offsets.push_back((sound - (clocked.shown[i].second - pictureStart)) * fps);
            }
            std::vector<double> sorted = offsets;
            std::sort(sorted.begin(), sorted.end());
            const double median = sorted[sorted.size() / 2];
            RecordProperty("offset_frames_at_" + std::to_string(fps), std::to_string(median));
            std::printf("sound vs picture at %d fps: median %.3f frames (%.2f ms), range %.3f to %.3f frames\n",
                        fps, median, median * 1000.0 / fps, sorted.front(), sorted.back());
            if (std::abs(median) < 0.5 || attempt == 3) {
                EXPECT_LT(std::abs(median), 0.5);
                break;
            }
            QTest::qWait(100);
        }
        QTest::qWait(100);
    }
}
