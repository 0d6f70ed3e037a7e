// Real sound through the sound server: the monitor of the test script's null sink shows that the
// samples of the requested frames are what played.
#include "MonitorRecording.h"

#include "playback/QtEventPump.h"
#include "playback/QtWaveMapper.h"
#include "playback/QtWaveOut.h"
#include "playback/SteadyClock.h"
#include "support/DocFixture.h"
#include "support/ScriptedFileChooser.h"
#include "support/WaveBytes.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kRate = 8000; // the null sink's rate
constexpr int kFrame = 320; // samples a frame at 25 frames per second

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// True when `part` is how `whole` begins.
bool StartsWith(const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Skips the test without a sound server, unless the test script promised one.
bool HaveSoundServer() {
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        return true;
    }
    if (qEnvironmentVariableIsSet("TAMBLIN_SOUND_SERVER")) {
        ADD_FAILURE() << "the test script's sound server cannot be reached";
    }
    return false;
}

} // namespace

class RealSound : public DocFixture {
protected:
    void SetUp() override {
        if (!HaveSoundServer()) {
            GTEST_SKIP() << "no sound server: scripts/test starts one";
        }
        doc.SetPlaybackServices(files, waveOut, clock, events);
        track = DistinctSamples(40 * kFrame);
        WriteBytes(dir.Path("track.wav"), EightBitMonoWav(kRate, track));
        files.Then(dir.Path("track.wav"));
        doc.OnAudioLoad();
        ASSERT_EQ(doc.Sound().Loaded(), 1) << (prompt.Shown().empty() ? "" : prompt.Shown().front());
        ASSERT_TRUE(recording.Started());
    }
    std::vector<std::uint8_t> Frames(int first, int count) const {
        return {track.begin() + first * kFrame, track.begin() + (first + count) * kFrame};
    }

    ScriptedFileChooser files;
    QtWaveMapper waveOut;
    SteadyClock clock;
    QtEventPump events;
    std::vector<std::uint8_t> track;
    MonitorRecording recording{kRate};
};

TEST_F(RealSound, SpansOfTheRequestedFramesPlay) {
    doc.PlaySoundSpan(7, 3);
    QTest::qWait(300);
    doc.PlaySoundSpan(45, 1); // past the end of the 40-frame track: silent
    QTest::qWait(100);
    doc.PlaySoundSpan(12, 1);
    const auto sounded = MonitorRecording::Sounded(recording.StopAfter(300));
    EXPECT_EQ(sounded, Join(Frames(7, 3), Frames(12, 1)));
}

TEST_F(RealSound, NewSpanCutsOffThePlayingOne) {
    doc.PlaySoundSpan(0, 40);
    QTest::qWait(300);
    doc.PlaySoundSpan(20, 1);
    const auto sounded = MonitorRecording::Sounded(recording.StopAfter(300));

    ASSERT_GT(sounded.size(), std::size_t(kFrame));
    const std::vector<std::uint8_t> cut(sounded.begin(), sounded.end() - kFrame);
    EXPECT_EQ(std::vector<std::uint8_t>(sounded.end() - kFrame, sounded.end()), Frames(20, 1));
    EXPECT_TRUE(StartsWith(track, cut));
    // About 300 ms of the first span, nowhere near all 1.6 s of it.
    EXPECT_GT(cut.size(), std::size_t(kRate / 10));
    EXPECT_LT(cut.size(), std::size_t(kRate * 6 / 10));
}

TEST_F(RealSound, SoundOffLetsASpanPlayOnButStartsNoNewOne) {
    doc.PlaySoundSpan(2, 5);
    doc.OnSoundToggle();
    doc.PlaySoundSpan(20, 1);
    const auto sounded = MonitorRecording::Sounded(recording.StopAfter(500));
    EXPECT_EQ(sounded, Frames(2, 5));
}

TEST_F(RealSound, SpanLongerThanTheServerTakesAtOnceIsToppedUp) {
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::UInt8);
    // Half a second ahead at most: the 1.6 s track needs several top-ups while events are handled.
    QtWaveOut device(QMediaDevices::defaultAudioOutput(), format, kRate / 2);
    const WaveHeader header{track.data(), std::uint32_t(track.size())};
    ASSERT_TRUE(device.Prepare(header));
    ASSERT_TRUE(device.Write(header));
    const auto sounded = MonitorRecording::Sounded(recording.StopAfter(2200));
    EXPECT_EQ(sounded, track);
}

TEST_F(RealSound, DecodedTracksPlayInTheirOwnFormat) {
    // A second of a loud tone, 16-bit stereo at 44100 Hz; the server converts it for its 8000 Hz sink.
    for (const char* name : {"tone.wav", "tone.mp3", "tone.flac"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Path(name);
        const std::string make =
            "ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.8*sin(440*2*PI*t)|0.6*sin(660*2*PI*t)"
            ":s=44100:d=1' '" +
            path + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        files.Then(path);
        doc.OnAudioLoad();
        ASSERT_EQ(doc.Sound().Loaded(), 1);
        ASSERT_STREQ(doc.Sound().Path(), path.c_str())
            << (prompt.Shown().empty() ? "" : prompt.Shown().front());
        ASSERT_EQ(doc.Sound().Pcm().bits, 16);

        MonitorRecording monitor(kRate);
        ASSERT_TRUE(monitor.Started());
        doc.PlaySoundSpan(5, 10); // 0.4 s from 0.2 s on
        const std::vector<std::uint8_t> recorded = monitor.StopAfter(900);
        // From the first to the last sample clearly off silence: the span's length, loud.
        const auto loud = [](std::uint8_t s) { return std::abs(int(s) - MonitorRecording::kSilence) > 8; };
        const auto first = std::find_if(recorded.begin(), recorded.end(), loud);
        const auto last = std::find_if(recorded.rbegin(), recorded.rend(), loud);
        ASSERT_NE(first, recorded.end()) << "silent";
        const long length = long(last.base() - first);
        EXPECT_GT(length, kRate * 4 / 10 * 95 / 100);
        EXPECT_LT(length, kRate * 4 / 10 * 105 / 100);
        int peak = 0;
        for (auto s = first; s != last.base(); ++s) {
            peak = std::max(peak, std::abs(int(*s) - MonitorRecording::kSilence));
        }
        EXPECT_GT(peak, 50);
    }
}

TEST(NoSoundServer, LoadRefusesWithTheDeviceMessage) {
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        ASSERT_FALSE(qEnvironmentVariableIsSet("TAMBLIN_NO_SOUND_SERVER")) << "a server answered after all";
        // Run this test again in a program of its own that cannot reach any server.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", "unix:/nonexistent/tamblin-no-sound-server");
        env.insert("TAMBLIN_NO_SOUND_SERVER", "1");
        env.remove("TAMBLIN_SOUND_SERVER");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=NoSoundServer.LoadRefusesWithTheDeviceMessage"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    ScriptedPrompt prompt;
    ScriptedDialogRunner dialogs;
    ScriptedFileChooser files;
    QtWaveMapper waveOut;
    SteadyClock clock;
    QtEventPump events;
    TempDir dir;
    COrvaneDoc doc;
    doc.SetServices(prompt, dialogs, doc.Memory());
    doc.SetPlaybackServices(files, waveOut, clock, events);
    WriteBytes(dir.Path("a.wav"), EightBitMonoWav(kRate, DistinctSamples(100)));
    files.Then(dir.Path("a.wav"));
    doc.OnAudioLoad();
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{"There are no audio devices to play this sound!"});
    EXPECT_EQ(doc.Sound().Loaded(), 0);
}
