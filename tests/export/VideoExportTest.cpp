// PNG sequences, MP4, WebM and GIF files written by the export driver, read back with ffprobe and ffmpeg.
#include "export/AviReadBack.h"
#include "export/ExportTestSupport.h"
#include "support/LoggingPrompt.h"
#include "support/DocFixture.h"
#include "support/RecordingExportProgress.h"

#include "export/CExportDriver.h"
#include "export/CExportSettingsDlg.h"
#include "export/SequenceWriters.h"
#include "export/VideoWriter.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {


// Sample rate of the tone LoadTone installs; the sound checks scale sample counts from this rate
// to the 48 kHz output.
constexpr int kSoundRate = 11025;
constexpr double kToneHz = 440;

// Exports a small animation through CExportDriver and reads the results back with ffprobe and
// ffmpeg.
class VideoExport : public DocFixture {
protected:
    // Runs after the members are built, so `log` already exists when the document takes it.
    VideoExport() { doc.SetServices(log, dialogs, memory); }

    // `count` frames of 12 x 5 pixels (asked as 10 x 5): an odd height, each picture its own.
    void MakeAnimation(int count, int frameRate) {
        NewAnimation(10, 5);
        MakeFrames(count, 0);
        for (int i = 0; i < count; ++i) {
            // Offsetting each frame by 23 x i makes every frame different, so a dropped, repeated
            // or reordered frame shows.
            FillAsymmetric(DocFields(doc).m_frames[i], 23 * i);
        }
        doc.SetPlaybackSettings(frameRate, 0);
        // Clears what setup logged so each test sees only the export's messages and progress
        // events.
        log.Clear();
        progress.events.clear();
    }

    // An 8-bit mono track of a 440 Hz tone, as Audio Load leaves one.
    void LoadTone(int sampleCount) {
        const std::uint8_t format[16] = {
            1, 0, 1, 0, kSoundRate & 0xFF, kSoundRate >> 8, 0, 0, kSoundRate & 0xFF, kSoundRate >> 8, 0, 0,
            1, 0, 8, 0};
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(sampleCount));
        for (int k = 0; k < sampleCount; ++k) {
            // 128 plus a rounded value in -100..100 keeps every 8-bit sample within 28..228, so
            // none clip.
            samples[std::size_t(k)] =
                std::uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * kToneHz * k / kSoundRate)));
        }
        ASSERT_TRUE(DocFields(doc).m_sound.Install(format, sizeof format, samples.data(), sampleCount));
    }

    // Defaults are best quality and a key frame every 15; an empty folder means the temporary
    // folder with a trailing slash.
    bool Export(ExportFormat format, int quality = 100, int keyFrames = 15, const std::string& folder = "") {
        CExportSettingsDlg settings;
        settings.m_bPathChosen = true;
        settings.m_strOutputPath = folder.empty() ? dir.Path() + "/" : folder;
        settings.m_strSequenceName = "walk";
        settings.m_nFormat = int(format);
        settings.m_nVideoQuality = quality;
        settings.m_nKeyFrameEvery = keyFrames;
        CExportDriver driver(doc, progress, nullptr, nullptr);
        return driver.Export(settings);
    }

    // Concatenates every frame top row first, 60 bytes each, the order of ffmpeg's gray rawvideo
    // output for the whole stream.
    std::vector<std::uint8_t> Frames(int count) const {
        std::vector<std::uint8_t> frames;
        for (int i = 0; i < count; ++i) {
            const auto picture = TopDown(doc.GetFrame(i));
            frames.insert(frames.end(), picture.begin(), picture.end());
        }
        return frames;
    }

    // `progress` must stay declared before `log`, because members are built in declaration order
    // and `log` is built on `progress.events`; messages and progress events then share one ordered
    // list.
    RecordingExportProgress progress;
    LoggingPrompt log{progress.events};
};

// -count_frames fills nb_read_frames and csv=p=0 leaves just the comma-separated values; trailing
// newlines are dropped so a missing stream gives "".
std::string Field(const std::string& path, const std::string& stream, const std::string& entries) {
    std::string text = CommandText("ffprobe -v error -count_frames -select_streams " + stream +
                                   " -show_entries stream=" + entries + " -of csv=p=0 '" + path + "'");
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The sound decoded as ffmpeg plays it (priming and padding dropped), mixed to mono 16-bit samples.
std::vector<std::int16_t> DecodedSound(const std::string& path) {
    // Little-endian 16-bit mono: byte 2k is the low half, byte 2k + 1 the high; an odd trailing
    // byte is dropped by the halving.
    const auto bytes = CommandOutput("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -ac 1 -");
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = std::int16_t(bytes[2 * k] | bytes[2 * k + 1] << 8);
    }
    return samples;
}

// A tone of f Hz crosses zero twice per period, so N samples at rate R give about 2 x f x N / R
// changes, e.g. 2 x 440 x 16000 / 11025, about 1277.
int SignChanges(const std::vector<std::int16_t>& samples) {
    int changes = 0;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        changes += (samples[k - 1] < 0) != (samples[k] < 0);
    }
    return changes;
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> TopLevelBoxes(const std::vector<std::uint8_t>& file) {
    std::vector<std::string> boxes;
    // Each box starts with a 32-bit big-endian size and a 4-byte type. A size below 8 (0 runs to
    // the end, 1 has a 64-bit size) ends the walk, which also stops a loop that would never
    // advance.
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const std::uint32_t size =
            std::uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        boxes.emplace_back(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8));
        if (size < 8) {
            break;
        }
        at += size;
    }
    return boxes;
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

} // namespace

// Files are numbered from the start frame 9 while document frames 0 to 2 are written, padded to
// four digits as Targa names are.
TEST_F(VideoExport, PngSequenceDecodesToTheFramesExactly) {
    MakeAnimation(3, 25);
    CExportSettingsDlg settings;
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nStartFrame = 9;
    settings.m_nFormat = int(ExportFormat::PngSequence);
    CExportDriver driver(doc, progress, nullptr, nullptr);
    ASSERT_TRUE(driver.Export(settings));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"walk0009.png", "walk0010.png", "walk0011.png"}));
    for (int i = 0; i < 3; ++i) {
        const std::string path =
            MakeSequenceFileName(dir.Path() + "/", "walk", 9 + i, ExportFormat::PngSequence);
        // A gray pixel format shows the PNG kept one channel.
        EXPECT_EQ(Field(path, "v", "codec_name,width,height,pix_fmt"), "png,12,5,gray") << path;
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt gray -"),
                  TopDown(doc.GetFrame(i)))
            << path;
    }
    EXPECT_TRUE(log.Shown().empty());
}

TEST_F(VideoExport, Mp4AndWebmCarryThePicturesTheRateAndTheWholeSoundTrack) {
    const struct {
        ExportFormat format;
        const char* file;
        const char* video;
        const char* sound;
        int soundFrame; // samples per audio frame at 48 kHz
    } cases[] = {
        {ExportFormat::Mp4Video, "walk.mp4", "h264", "aac", 1024},
        {ExportFormat::WebmVideo, "walk.webm", "vp9", "opus", 960},
    };
    constexpr int kFrames = 7;
    // 16000 / 11025 is about 1.45 s against 7 / 12, about 0.58 s of video, so a track cut to the
    // video's length would fail the length check.
    constexpr int kSamples = 16000; // 1.45 s, longer than the 7 frames at 12 per second
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MakeAnimation(kFrames, 12);
        LoadTone(kSamples);
        ASSERT_TRUE(Export(c.format)) << testing::PrintToString(log.Shown());
        EXPECT_TRUE(log.Shown().empty());
        const std::string path = dir.Path(c.file);
        // The odd height is padded to an even one.
        EXPECT_EQ(Field(path, "v", "codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames"),
                  std::string(c.video) + ",12,6,yuv420p,12/1," + std::to_string(kFrames));
        EXPECT_EQ(Field(path, "a", "codec_name,sample_rate,channels"), std::string(c.sound) + ",48000,1");

        // Lossy, but close to the frames at the best quality; the padding is white.
        const auto decoded =
            CommandOutput("ffmpeg -v error -i '" + path + "' -map 0:v -f rawvideo -pix_fmt gray -");
        ASSERT_EQ(decoded.size(), std::size_t(12 * 6 * kFrames));
        const auto frames = Frames(kFrames);
        int worst = 0;
        for (int f = 0; f < kFrames; ++f) {
            for (int row = 0; row < 6; ++row) {
                for (int col = 0; col < 12; ++col) {
                    const int got = decoded[std::size_t((f * 6 + row) * 12 + col)];
                    // Row 5 is the padding row and must be white (255); the others compare with
                    // the frame's row.
                    const int want = row < 5 ? frames[std::size_t((f * 5 + row) * 12 + col)] : 255;
                    worst = std::max(worst, std::abs(got - want));
                }
            }
        }
        // The largest difference of any pixel in any frame may be 8 levels.
        EXPECT_LE(worst, 8);

        // The whole track, its length right within one audio frame, and the tone in it.
        const auto sound = DecodedSound(path);
        // 16000 x 48000 / 11025 is about 69660 samples; the tolerance is one audio frame of the
        // codec, 1024 for AAC and 960 for Opus.
        const double expected = double(kSamples) * 48000 / kSoundRate;
        EXPECT_NEAR(double(sound.size()), expected, c.soundFrame);
        EXPECT_NEAR(SignChanges(sound), 2 * kToneHz * kSamples / kSoundRate, 20);
        // Releasing the track and removing the file lets the next case start clean; MakeAnimation
        // rebuilds the frames each time.
        DocFields(doc).m_sound.Release();
        std::filesystem::remove(path);
    }
}

// No tone is loaded here, so both files must have no audio stream, which Field reports as "".
TEST_F(VideoExport, Mp4IndexComesFirstAndWithoutATrackThereIsNoSoundStream) {
    MakeAnimation(3, 25);
    for (const ExportFormat format : {ExportFormat::Mp4Video, ExportFormat::WebmVideo}) {
        ASSERT_TRUE(Export(format));
    }
    // An MP4 keeps its index in front of the pictures, so it plays while it downloads.
    const auto boxes = TopLevelBoxes(ReadBytes(dir.Path("walk.mp4")));
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    ASSERT_NE(moov, boxes.end());
    EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
    for (const char* file : {"walk.mp4", "walk.webm"}) {
        EXPECT_EQ(Field(dir.Path(file), "a", "codec_name"), "") << file;
        EXPECT_EQ(Field(dir.Path(file), "v", "r_frame_rate,nb_read_frames"), "25/1,3") << file;
    }
}

// With a key frame every 3, no more than two frames may follow a key before the next; quality 0
// must then give a smaller file than 100.
TEST_F(VideoExport, KeyFrameIntervalAndQualityReachTheEncoders) {
    MakeAnimation(10, 25);
    for (const auto& [format, file] :
         {std::pair{ExportFormat::Mp4Video, "walk.mp4"}, std::pair{ExportFormat::WebmVideo, "walk.webm"}}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Export(format, 100, 3));
        const std::vector<bool> keys = VideoKeyFrames(dir.Path(file));
        ASSERT_EQ(keys.size(), 10u);
        int sinceKey = 0;
        for (const bool key : keys) {
            // Counts frames since the last key; reaching 3 means the interval was ignored.
            sinceKey = key ? 0 : sinceKey + 1;
            EXPECT_LT(sinceKey, 3);
        }
        const auto best = std::filesystem::file_size(dir.Path(file));
        ASSERT_TRUE(Export(format, 0, 3));
        EXPECT_LT(std::filesystem::file_size(dir.Path(file)), best);
    }
    // H.264 keeps its settings in the stream: quality 0 is CRF 51, 100 is CRF 1, 75 is CRF 13.
    for (const auto& [quality, crf] :
         {std::pair{0, "crf=51.0"}, std::pair{100, "crf=1.0"}, std::pair{75, "crf=13.0"}}) {
        ASSERT_TRUE(Export(ExportFormat::Mp4Video, quality, 3));
        const auto bytes = ReadBytes(dir.Path("walk.mp4"));
        EXPECT_TRUE(Contains(bytes, crf)) << crf;
        // The trailing space keeps "keyint=3" from matching a longer value such as 30.
        EXPECT_TRUE(Contains(bytes, "keyint=3 ")) << quality;
    }
}

// Rates 25, 30, 7 and 100 give delays that divide evenly, round down, round up, and sit at the
// one-step minimum.
TEST_F(VideoExport, GifHasEveryFrameExactlyWithDelaysThatAddUpAndLoopsForever) {
    constexpr int kFrames = 7;
    for (const int rate : {25, 30, 7, 100}) {
        SCOPED_TRACE(rate);
        MakeAnimation(kFrames, rate);
        LoadTone(4000); // a GIF has no sound
        ASSERT_TRUE(Export(ExportFormat::AnimatedGif));
        const std::string path = dir.Path("walk.gif");
        EXPECT_EQ(Field(path, "v", "codec_name,width,height,nb_read_frames"),
                  "gif,12,5," + std::to_string(kFrames));
        EXPECT_EQ(Field(path, "a", "codec_name"), "");
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt gray -"),
                  Frames(kFrames));

        // Frame k starts at k / rate rounded to GIF's 10 ms steps: each delay is one of the two steps
        // around 1 / rate, and the whole is right within half a step.
        const std::string delays =
            CommandText("ffprobe -v error -min_delay 0 -select_streams v -show_entries "
                        "packet=duration -of csv=p=0 '" +
                        path + "'");
        std::string expected;
        for (int k = 0; k < kFrames; ++k) {
            // step(n) is 100 x n / rate rounded half up, in GIF steps; at rate 30, step gives 3,
            // 7, 10, so delays are 3, 4, 3.
            const auto step = [rate](int frame) { return (200 * frame + rate) / (2 * rate); };
            expected += std::to_string(step(k + 1) - step(k)) + "\n";
        }
        EXPECT_EQ(delays, expected);
        // The looping block with a count of 0: forever.
        const auto bytes = ReadBytes(path);
        // The length is given because the text holds zero bytes, where a plain C string would end.
        EXPECT_TRUE(Contains(bytes, std::string("NETSCAPE2.0\x03\x01\x00\x00", 15)));
        DocFields(doc).m_sound.Release();
    }
}

// Progress cancels after frame 3: Export returns false, reports the cancel once, and still
// finishes a playable file with 3 frames and all 11025 samples, 1 s, about 48000 at the output
// rate.
TEST_F(VideoExport, ACancelledVideoIsFinishedWithTheFramesWrittenAndTheWholeSoundTrack) {
    MakeAnimation(10, 25);
    LoadTone(11025);
    progress.cancelAfterFrame = 3;
    CExportSettingsDlg settings;
    settings.m_strOutputPath = dir.Path() + "/";
    settings.m_strSequenceName = "walk";
    settings.m_nFormat = int(ExportFormat::Mp4Video);
    CExportDriver driver(doc, progress, nullptr, nullptr);
    EXPECT_FALSE(driver.Export(settings));
    EXPECT_TRUE(driver.Cancelled());
    EXPECT_EQ(log.Shown(), std::vector<std::string>{CExportDriver::CancelledText(3, 10)});
    const std::string path = dir.Path("walk.mp4");
    EXPECT_EQ(Field(path, "v", "nb_read_frames"), "3");
    EXPECT_NEAR(double(DecodedSound(path).size()), 48000, 1024);
}

// Each format is failed twice, once at create and once partway; the writer's message must come
// before the driver's.
TEST_F(VideoExport, FailuresShowTheWritersTextThenTheDrivers) {
    // Pictures of PAL size that no encoder squeezes into the few bytes the full disk takes.
    NewAnimation(720, 576);
    MakeFrames(3, 0);
    for (int i = 0; i < 3; ++i) {
        FillAsymmetric(DocFields(doc).m_frames[i], 23 * i);
    }
    LoadTone(4000);
    for (const ExportFormat format :
         {ExportFormat::Mp4Video, ExportFormat::WebmVideo, ExportFormat::AnimatedGif}) {
        const std::string file = std::string("walk") + VideoWriter::Extension(format);
        SCOPED_TRACE(file);
        // A folder that is not there: the file cannot be created.
        progress.events.clear();
        const std::string missing = dir.Path("missing") + "/";
        EXPECT_FALSE(Export(format, 75, 15, missing));
        EXPECT_EQ(progress.events,
                  (std::vector<std::string>{"show", "message " + WriteErrorMessage(missing + file),
                                            "message " + std::string(CExportDriver::kUnableToCreateVideo),
                                            "close"}));
        // A disk that fills up after the file's start: the file written so far stays.
        progress.events.clear();
        bool exported;
        {
            // A 4000-byte cap stops PAL-size pictures after the file exists; the last three events
            // put the writer's message first and the driver's after close.
            FileSizeLimit full(4000);
            exported = Export(format);
        }
        EXPECT_FALSE(exported);
        ASSERT_GE(progress.events.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(progress.events.end() - 3, progress.events.end()),
                  (std::vector<std::string>{"message " + WriteErrorMessage(dir.Path(file)), "close",
                                            "message Disk Problem in Export"}));
        EXPECT_TRUE(std::filesystem::exists(dir.Path(file)));
    }
}

TEST_F(VideoExport, SixteenBitStereoSamplesGoInAsStereo) {
    // The writer takes any 8- or 16-bit PCM track, mono or stereo: 0.5 s at 44100 per second, the tone on
    // the left, silence on the right.
    MakeAnimation(3, 25);
    constexpr int kRate = 44100;
    constexpr int kCount = kRate / 2;
    const std::uint8_t format[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0};
    std::vector<std::int16_t> samples(2 * kCount);
    for (int k = 0; k < kCount; ++k) {
        // Samples interleave left and right; the right ones stay zero from the vector's initial
        // fill.
        samples[std::size_t(2 * k)] =
            std::int16_t(std::lround(20000 * std::sin(2 * M_PI * kToneHz * k / kRate)));
    }
    ASSERT_TRUE(DocFields(doc).m_sound.Install(format, sizeof format,
                                               reinterpret_cast<const std::uint8_t*>(samples.data()),
                                               int(samples.size() * sizeof(std::int16_t))));
    for (const auto& [format, file] :
         {std::pair{ExportFormat::Mp4Video, "walk.mp4"}, std::pair{ExportFormat::WebmVideo, "walk.webm"}}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Export(format));
        EXPECT_EQ(Field(dir.Path(file), "a", "sample_rate,channels"), "48000,2");
        const auto sound = DecodedSound(dir.Path(file));
        // 22050 samples at 44100 is 0.5 s, 24000 at 48 kHz; DecodedSound mixes both channels to
        // one.
        EXPECT_NEAR(double(sound.size()), 24000, 1024);
        // 2 x 440 x 0.5 = 440 crossings; the silent right channel halves the mixed level but
        // leaves its signs.
        EXPECT_NEAR(SignChanges(sound), 2 * kToneHz / 2, 20);
    }
}
