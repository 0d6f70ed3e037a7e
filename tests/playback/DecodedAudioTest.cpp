// Audio Load of sound files other than 8-bit mono WAV: decoded by FFmpeg into 16-bit samples at their own
// rate, compared with what the ffmpeg program decodes from the same file; damaged files refused with the
// old track left playing; and the decoded track in an AVI file.
#include "PlaybackFixture.h"

#include "export/ExportTestSupport.h"
#include "support/RecordingExportProgress.h"

#include "export/CExportDriver.h"
#include "export/CExportSettingsDlg.h"
#include "export/ExportFormat.h"
#include "framework/Messages.h"
#include "playback/SoundTrack.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// These messages are the same text as those of the 8-bit WAV loader tests.
constexpr const char* kCorrupt = "Corrupt audio file!";
constexpr const char* kEmpty = "Empty audio file!";
constexpr const char* kNoDevice = "There are no audio devices to play this sound!";
constexpr const char* kDeviceWontOpen = "Could not open the audio device!";

// A second of sound in which every channel differs from the others, so a swap or a lost channel shows.
std::string Source(int channels, int rate) {
    // Six tones of different frequency and amplitude, one per channel, cover sources of up to six
    // channels.
    static const char* const kTones[] = {"0.8*sin(440*2*PI*t)", "0.5*sin(660*2*PI*t)", "0.3*sin(220*2*PI*t)",
                                         "0.2*sin(880*2*PI*t)", "0.4*sin(330*2*PI*t)", "0.1*sin(990*2*PI*t)"};
    std::string expression;
    for (int c = 0; c < channels; ++c) {
        // The channel expressions are joined with | as aevalsrc expects.
        expression += (c > 0 ? "|" : "") + std::string(kTones[c]);
    }
    // The single quotes keep the shell from reading the | and the parentheses.
    return "-f lavfi -i 'aevalsrc=" + expression + ":s=" + std::to_string(rate) + ":d=1'";
}

// Encodes `source` into `path` with the ffmpeg program and `options`; the kind follows the extension.
void Encode(const std::string& source, const std::string& options, const std::string& path) {
    // The path is quoted so the shell passes it as one argument.
    const std::string command = "ffmpeg -v error -y " + source + " " + options + " '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// What the ffmpeg program decodes from the file: 16-bit samples with `channels` channels at its own rate.
std::vector<std::uint8_t> Decoded(const std::string& path, int channels) {
    // The -ac option makes ffmpeg give exactly `channels` channels, for example mixing the
    // six-channel source down to 2.
    return CommandOutput("ffmpeg -v error -i '" + path + "' -f s16le -ac " + std::to_string(channels) + " -");
}

std::string FirstMessage(const ScriptedPrompt& prompt) {
    // Returns the first message shown, or an empty string, so a failing check can print what the
    // prompt said.
    return prompt.Shown().empty() ? "" : prompt.Shown().front();
}

void Truncate(const std::string& path) {
    // Keeps only the first half of the file's bytes.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

struct FormatCase {
    const char* name;
    const char* file;
    int sourceChannels;
    int rate;
    const char* options;
    int channels; // as decoded
};

// Each format is encoded from a source of sourceChannels channels. The channels field is what the
// loader must produce: 2 for the six-channel WAV, and the source's own count otherwise.
const FormatCase kFormats[] = {
    {"Wav16BitStereo", "a.wav", 2, 44100, "-c:a pcm_s16le", 2},
    {"Mp3", "a.mp3", 2, 44100, "-c:a libmp3lame -b:a 128k", 2},
    {"Flac", "a.flac", 2, 44100, "", 2},
    {"OggVorbis", "a.ogg", 2, 22050, "-c:a libvorbis", 2},
    {"Opus", "a.opus", 1, 48000, "-c:a libopus", 1},
    {"M4aAac", "a.m4a", 2, 44100, "-c:a aac", 2},
    {"Wav8BitStereo", "a.wav", 2, 11025, "-c:a pcm_u8", 2},
    {"Wav24BitMono", "a.wav", 1, 96000, "-c:a pcm_s24le", 1},
    {"WavFloat", "a.wav", 2, 8000, "-c:a pcm_f32le", 2},
    {"WavSixChannelsMixedToStereo", "a.wav", 6, 48000, "-c:a pcm_s16le", 2},
    {"ExtensionInCapitals", "SONG.MP3", 1, 22050, "", 1},
};

} // namespace

class DecodedFormats : public PlaybackFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DecodedFormats, LoadAsSixteenBitSamplesAtTheirOwnRate) {
    const FormatCase& c = GetParam();
    const std::string path = dir.Path(c.file);
    // The file is made with the ffmpeg program and then chosen in the audio dialog.
    Encode(Source(c.sourceChannels, c.rate), c.options, path);
    files.Then(path);
    doc.OnAudioLoad();

    // Any message fails the test at once and is printed.
    ASSERT_TRUE(prompt.Shown().empty()) << FirstMessage(prompt);
    const SoundTrack& sound = doc.Sound();
    ASSERT_EQ(sound.Loaded(), 1);
    EXPECT_STREQ(sound.Path(), path.c_str());
    EXPECT_EQ(view.hints, std::vector<int>{HINT_TIMELINE});
    const SoundPcm pcm = sound.Pcm();
    EXPECT_EQ(pcm.bits, 16);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(sound.GetSoundRate(), c.rate);
    // The ffmpeg program's own decode of the same file is the reference. It must not be empty, or
    // the comparison would prove nothing.
    const std::vector<std::uint8_t> expected = Decoded(path, c.channels);
    ASSERT_FALSE(expected.empty());
    // Byte-for-byte equality checks the sample count, the channel order and the values.
    EXPECT_TRUE(std::vector<std::uint8_t>(pcm.data, pcm.data + pcm.bytes) == expected)
        << pcm.bytes << " bytes decoded, the ffmpeg program " << expected.size();
    // The device was asked for, and opened in, the decoded format.
    ASSERT_EQ(waveOut.queried.size(), 1u);
    EXPECT_EQ(waveOut.queried[0].bitsPerSample, 16);
    EXPECT_EQ(waveOut.queried[0].channels, c.channels);
    EXPECT_EQ(waveOut.queried[0].samplesPerSec, std::uint32_t(c.rate));
    // The timeline's level: one byte a sample frame.
    EXPECT_EQ(std::size_t(sound.SampleBytes()), pcm.Frames());
}

INSTANTIATE_TEST_SUITE_P(AudioLoad, DecodedFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

using DecodedTrack = PlaybackFixture;

TEST_F(DecodedTrack, SpansCountSampleFramesAndTheLevelMixesTheChannels) {
    // 16-bit stereo at 8000 Hz: frame k at 25 frames per second starts at sample frame 320·k, byte 1280·k.
    std::vector<std::uint8_t> samples;
    // The first five sample frames cover full positive, full negative, zero, opposite channels,
    // and a small negative in one channel. The later frames are ramps of opposite slope in each
    // channel.
    const std::int16_t first[][2] = {{32767, 32767}, {-32768, -32768}, {0, 0}, {1000, -1000}, {-512, 0}};
    for (int i = 0; i < 8000; ++i) {
        const std::int16_t* frame = first[std::min(i, 4)];
        for (int c = 0; c < 2; ++c) {
            // Each sample is 16-bit little-endian, left channel then right.
            RiffBytes::U16(samples, std::uint16_t(i < 5 ? frame[c] : std::int16_t(i * (c == 0 ? 3 : -5))));
        }
    }
    // At 25 frames per second, one animation frame spans 8000 / 25 = 320 sample frames, which is
    // 320 x 4 = 1280 bytes of 16-bit stereo.
    DocFields(doc).m_nFrameRate = 25;
    LoadFile("stereo.wav",
             RiffBytes().Chunk("fmt ", FmtRecord(1, 2, 8000, 16)).Chunk("data", samples).Form("WAVE"));
    ASSERT_EQ(doc.Sound().Loaded(), 1) << FirstMessage(prompt);
    const SoundPcm pcm = doc.Sound().Pcm();
    ASSERT_EQ(std::vector<std::uint8_t>(pcm.data, pcm.data + pcm.bytes), samples);
    EXPECT_EQ(std::vector<std::uint8_t>(doc.Sound().Samples(), doc.Sound().Samples() + 5),
              (std::vector<std::uint8_t>{255, 0, 128, 128, 127}));

    waveOut.log->calls.clear();
    // Frames 3 and 4 start at 3 x 1280 bytes and run for 2 x 1280 bytes.
    doc.PlaySoundSpan(3, 2);
    doc.PlaySoundSpan(24, 5); // cut at the end of the track
    doc.PlaySoundSpan(25, 1); // past it: silent
    // Only two spans reach the device; the span asked for past the end sends nothing.
    ASSERT_EQ(waveOut.log->spans.size(), 2u);
    EXPECT_EQ(waveOut.log->spans[0].data - pcm.data, 3 * 1280);
    EXPECT_EQ(waveOut.log->spans[0].length, 2u * 1280);
    EXPECT_EQ(waveOut.log->spans[1].data - pcm.data, 24 * 1280);
    // The 8000-frame track ends with frame 24, so of the five frames asked for only one is sent.
    EXPECT_EQ(waveOut.log->spans[1].length, 1280u);
}

TEST_F(DecodedTrack, InstalledSixteenBitTrackHasItsLevelAndExportsAsItStands) {
    std::vector<std::uint8_t> samples;
    // Four 16-bit mono samples at 16000 Hz are installed directly, without a file.
    for (const std::int16_t v : {32767, -32768, 0, 256}) {
        RiffBytes::U16(samples, std::uint16_t(v));
    }
    const std::vector<std::uint8_t> format = FmtRecord(1, 1, 16000, 16);
    ASSERT_TRUE(
        DocFields(doc).m_sound.Install(format.data(), format.size(), samples.data(), int(samples.size())));
    const SoundPcm pcm = doc.Sound().Pcm();
    EXPECT_TRUE(pcm.IsLoadable());
    EXPECT_EQ(std::vector<std::uint8_t>(pcm.data, pcm.data + pcm.bytes), samples);
    // Each level is the sample's top byte plus 128. For example, 256 has top byte 1 and gives 129.
    EXPECT_EQ(
        std::vector<std::uint8_t>(doc.Sound().Samples(), doc.Sound().Samples() + doc.Sound().SampleBytes()),
        (std::vector<std::uint8_t>{255, 0, 128, 129}));
}

namespace {

struct FailureCase {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
    const char* message;
    bool canPlay = true;
    bool canOpen = true;
    // The number of bytes the memory gauge reports. 2^40 is ample for every case except the last.
    std::uint64_t memory = std::uint64_t(1) << 40;
};

// Each case makes a file that fails in its own way, and the message given is the only one
// expected.
const FailureCase kFailures[] = {
    {"TruncatedWav", "a.wav",
     [](const std::string& p) {
         Encode(Source(2, 44100), "-c:a pcm_s16le", p);
         Truncate(p);
     },
     kCorrupt},
    {"TruncatedMp3", "a.mp3",
     [](const std::string& p) {
         Encode(Source(2, 44100), "", p);
         Truncate(p);
     },
     kCorrupt},
    {"TruncatedFlac", "a.flac",
     [](const std::string& p) {
         Encode(Source(2, 44100), "", p);
         Truncate(p);
     },
     kCorrupt},
    {"TruncatedOgg", "a.ogg",
     [](const std::string& p) {
         Encode(Source(2, 44100), "", p);
         // The Ogg file is cut to three quarters of its size rather than half.
         std::filesystem::resize_file(p, std::filesystem::file_size(p) * 3 / 4);
     },
     kCorrupt},
    {"TextCalledMp3", "a.mp3",
     [](const std::string& p) { WriteBytes(p, std::vector<std::uint8_t>(300, 'x')); }, kCorrupt},
    {"FloatOfEightBits", "a.wav",
     [](const std::string& p) {
         // Format tag 3 with 8 bits per sample is refused as corrupt.
         WriteBytes(p, RiffBytes()
                           .Chunk("fmt ", FmtRecord(3, 1, 8000, 8))
                           .Chunk("data", DistinctSamples(9))
                           .Form("WAVE"));
     },
     kCorrupt},
    {"NoBytes", "a.flac", [](const std::string& p) { WriteBytes(p, {}); }, kEmpty},
    {"WavWithoutSamples", "a.wav",
     [](const std::string& p) {
         WriteBytes(p, RiffBytes().Chunk("fmt ", FmtRecord(1, 2, 44100, 16)).Chunk("data", {}).Form("WAVE"));
     },
     kEmpty},
    {"VideoWithoutSound", "a.m4a",
     [](const std::string& p) {
         // An MP4 holding only a video stream, named .m4a, has no sound to load.
         Encode("-f lavfi -i testsrc=duration=0.2:size=32x32:rate=10", "-c:v mpeg4 -f mp4", p);
     },
     kEmpty},
    {"NoDevice", "a.flac", [](const std::string& p) { Encode(Source(2, 44100), "", p); }, kNoDevice, false},
    {"DeviceWillNotOpen", "a.flac", [](const std::string& p) { Encode(Source(2, 44100), "", p); },
     kDeviceWontOpen, true, false},
    // A second of 16-bit stereo at 44100 Hz takes 176,400 bytes.
    {"LongerThanMemoryAllows", "a.flac", [](const std::string& p) { Encode(Source(2, 44100), "", p); },
     msg::kNotEnoughMemoryForSound, true, true, 100000},
};

} // namespace

class DecodingFailure : public PlaybackFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DecodingFailure, IsToldAndTheOldTrackPlaysOn) {
    const FailureCase& c = GetParam();
    // At 25 fps, one frame spans 320 sample frames of the 8000 Hz track.
    DocFields(doc).m_nFrameRate = 25;
    // The old track plays from its start, so its device is busy during the failed load.
    ASSERT_TRUE(LoadTrack(8000, 8000));
    const std::string oldPath = doc.Sound().Path();
    const std::uint8_t* oldSamples = doc.Sound().Samples();
    doc.PlaySoundSpan(0, 25);
    const std::string path = dir.Path(c.file);
    // The failing file is made before the logs are cleared, so only the load's own calls are
    // recorded.
    c.make(path);
    waveOut.log->calls.clear();
    view.hints.clear();
    waveOut.canPlay = c.canPlay;
    waveOut.canOpen = c.canOpen;
    // The limited gauge is in place only for this load. The fixture's gauge is given back right
    // after, for the checks that follow.
    const FixedMemoryGauge gauge(c.memory);
    doc.SetServices(prompt, dialogs, gauge);
    files.Then(path);
    doc.OnAudioLoad();
    doc.SetServices(prompt, dialogs, memory);

    // Exactly one message is expected, and it is the case's.
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{c.message});
    const SoundTrack& sound = doc.Sound();
    EXPECT_EQ(sound.Loaded(), 1);
    EXPECT_EQ(sound.Path(), oldPath);
    // The sample pointer is unchanged, so the old buffer was neither freed nor replaced.
    EXPECT_EQ(sound.Samples(), oldSamples);
    EXPECT_EQ(sound.SampleBytes(), 8000);
    EXPECT_EQ(sound.GetSoundRate(), 8000);
    EXPECT_TRUE(view.hints.empty());
    // Its device was never stopped, and still takes spans.
    EXPECT_EQ(std::count(waveOut.log->calls.begin(), waveOut.log->calls.end(), "reset"), 0);
    EXPECT_EQ(waveOut.log->devicesOpen, 1);
    doc.PlaySoundSpan(2, 1);
    // Frame 2 starts at 2 x 320 = 640 and lasts 320, so the old track still drives the spans.
    EXPECT_EQ(Spans().back(), std::make_pair(640L, 320L));
}

INSTANTIATE_TEST_SUITE_P(AudioLoad, DecodingFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Asks the export to compress the video with ffv1.
CompressorChoice Ffv1() {
    CompressorChoice choice;
    choice.bChosen = true;
    choice.strCodec = "ffv1";
    return choice;
}

} // namespace

class DecodedTrackExport : public PlaybackFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DecodedTrackExport, AviCarriesSixteenBitSoundAtTheTracksRate) {
    const std::string path = dir.Path(GetParam());
    // One second of stereo at 44100 Hz is encoded in the kind the extension names.
    Encode(Source(2, 44100), "", path);
    NewAnimation(16, 8);
    MakeFrames(3, 0);
    files.Then(path);
    doc.OnAudioLoad();
    ASSERT_EQ(doc.Sound().Loaded(), 1) << FirstMessage(prompt);

    RecordingExportProgress progress;
    CExportSettingsDlg settings;
    // The export writes into the test folder under the name walk, so the file is walk.avi.
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nFormat = int(ExportFormat::AviVideo);
    settings.m_compVars = Ffv1();
    CExportDriver driver(doc, progress, nullptr, nullptr);
    ASSERT_TRUE(driver.Export(settings)) << FirstMessage(prompt);

    const std::string avi = dir.Path("walk.avi");
    // ffprobe must find an audio stream of 16-bit little-endian PCM at 44100 Hz with 2 channels.
    EXPECT_EQ(CommandText(
                  "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                  "-of csv=p=0 '" +
                  avi + "'"),
              "pcm_s16le,44100,2\n");
    // The stream's samples must also equal the ffmpeg program's decode of the source file.
    EXPECT_TRUE(CommandOutput("ffmpeg -v error -i '" + avi + "' -map 0:a -f s16le -") == Decoded(path, 2));
}

// Test names drop the leading "a.", so "a.wav" becomes "wav".
INSTANTIATE_TEST_SUITE_P(Export, DecodedTrackExport, ::testing::Values("a.wav", "a.mp3", "a.flac"),
                         [](const auto& info) { return std::string(info.param).substr(2); });
