// The AVI writer, read back by ffprobe and ffmpeg.
#include "export/AviReadBack.h"
#include "support/DocFixture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompt.h"

#include "export/AviCompressorList.h"
#include "export/CAviWriter.h"
#include "export/CCompressorChooser.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace {

// The writer shows these messages through the prompt, and the tests compare prompt.Shown() with
// them exactly. They must therefore match the writer's text letter for letter, spelling included.
const std::string kCannotOpen = "A disk error occurred while opening the avi file.";
const std::string kUnsupported = "The system does not support the required compression";
const std::string kNoCompressor = "A suitable compressor cannot be found.";
const std::string kBadFormat =
    "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
const std::string kUnknown = "An unknown error has occured with avi file.";

using Picture = std::vector<std::uint8_t>;

// Marks the choice as chosen for the named encoder. Quality and key-frame interval fall back to
// the CompressorChoice constants. WriteAvi passes choice.lQ to Open as the quality too.
CompressorChoice Codec(const std::string& codec, int quality = CompressorChoice::kDefaultQuality,
                       int keyFrameEvery = CompressorChoice::kDefaultKeyFrameEvery) {
    CompressorChoice choice;
    choice.bChosen = true;
    choice.strCodec = codec;
    choice.lQ = quality;
    choice.lKey = keyFrameEvery;
    return choice;
}

// Blue, green and red all differ and change across the picture and from frame to frame, so a swapped
// channel, a flipped row order or a repeated frame shows. Bottom row first, as the writer takes it.
Picture ColourPicture(int width, int height, int frame) {
    // Pixel (x, y) of a frame sits at byte (y * width + x) * 3. For example x = 2, y = 1 in frame
    // 1 gives blue 2*7+31 = 45, green 11+1 = 12 and red (2^1)*3+128 = 137. The values wrap modulo
    // 256.
    Picture bgr(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgr[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 7 + frame * 31);
            p[1] = std::uint8_t(y * 11 + frame);
            p[2] = std::uint8_t((x ^ y) * 3 + 128);
        }
    }
    return bgr;
}

// A drawing as the export hands it over: gray (blue = green = red), dark ink in the top half on white
// paper, with a small mark that moves one block per frame.
Picture GrayDrawing(int width, int height, int frame) {
    Picture bgr(std::size_t(width) * height * 3, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With bottom-up rows, y >= height / 2 is the upper half as shown. The mark lies in
            // the eight stored rows that show at the foot and spans columns frame*8 to frame*8+7,
            // so frame 2 covers columns 16 to 23.
            const bool top = y >= height / 2; // rows are bottom-up
            const bool mark = y < 8 && x >= frame * 8 && x < frame * 8 + 8;
            // The ink repeats the sixteen levels 40 to 55 across each row; the paper is 250 and
            // the mark 0.
            const std::uint8_t gray = top ? std::uint8_t(40 + (x % 16)) : mark ? 0 : 250;
            std::memset(&bgr[(std::size_t(y) * width + x) * 3], gray, 3);
        }
    }
    return bgr;
}

// Fine detail that a coarse quantiser has to throw away.
Picture Noise(int width, int height, int frame) {
    Picture bgr(std::size_t(width) * height * 3);
    // A fixed seed per frame makes every run give the same noise while each frame differs. The
    // unsigned step wraps modulo 2^32, and only its top byte is kept.
    std::uint32_t state = 12345u + std::uint32_t(frame);
    for (std::uint8_t& b : bgr) {
        state = state * 1103515245u + 12345u;
        b = std::uint8_t(state >> 24);
    }
    return bgr;
}

// What a decoder gives back: the same rows, top row first.
Picture TopFirst(const Picture& bottomUp, int width, int height) {
    Picture out;
    const std::size_t row = std::size_t(width) * 3;
    // Copies the stored rows from last to first, so with height 22 stored row 21 becomes row 0.
    // Each row is width * 3 bytes, so the input must be 3-byte pixels.
    for (int y = height - 1; y >= 0; --y) {
        out.insert(out.end(), bottomUp.begin() + std::ptrdiff_t(y * row),
                   bottomUp.begin() + std::ptrdiff_t((y + 1) * row));
    }
    return out;
}

// The 16 bytes of a PCM "fmt " record.
std::vector<std::uint8_t> WaveFormat(int tag, int channels, std::uint32_t rate, int bits) {
    // Block align is bytes per sample frame and the byte rate is rate * align. Mono 8-bit at 8000
    // Hz gives 1 and 8000; stereo 16-bit at 44100 gives 4 and 176400. Fields are little-endian,
    // and only the low byte of tag, channels, align and bits is stored, so each must be under 256.
    const int align = channels * bits / 8;
    const std::uint32_t perSecond = rate * std::uint32_t(align);
    return {std::uint8_t(tag),
            0,
            std::uint8_t(channels),
            0,
            std::uint8_t(rate),
            std::uint8_t(rate >> 8),
            std::uint8_t(rate >> 16),
            std::uint8_t(rate >> 24),
            std::uint8_t(perSecond),
            std::uint8_t(perSecond >> 8),
            std::uint8_t(perSecond >> 16),
            std::uint8_t(perSecond >> 24),
            std::uint8_t(align),
            0,
            std::uint8_t(bits),
            0};
}

std::size_t Find(const std::vector<std::uint8_t>& bytes, const char* tag, std::size_t from = 0) {
    // A start past the end is clamped to the end. The result is the offset of the first match at
    // or after from, or bytes.size() when there is none.
    const auto at = std::search(bytes.begin() + std::ptrdiff_t(std::min(from, bytes.size())), bytes.end(),
                                tag, tag + std::strlen(tag));
    return std::size_t(at - bytes.begin());
}

class AviWriter : public ::testing::Test {
protected:
    // Writes `count` frames made by `make`; true when every call succeeded.
    template <class Make>
    bool WriteAvi(const std::string& path, const CompressorChoice& choice, int width, int height, int rate,
                  int count, Make make) {
        // One writer per call, closed by its destructor on an early return. The first false from
        // Open, WriteFrame or Close ends the loop and is returned.
        CAviWriter writer(prompt);
        if (!writer.Open(path, choice.lQ, rate, width, height, choice)) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            // The picture is a temporary, so its pointer is valid only until WriteFrame returns.
            if (!writer.WriteFrame(i, make(width, height, i).data())) {
                return false;
            }
        }
        return writer.Close();
    }

    // Collects every message the writer shows, so a test can tell silent success from a reported
    // failure and count the messages.
    ScriptedPrompt prompt;
    TempDir dir;
};

TEST_F(AviWriter, LosslessEncodersGiveBackEveryFrameExactly) {
    constexpr int kWidth = 36, kHeight = 22, kFrames = 5;
    Picture expected;
    for (int i = 0; i < kFrames; ++i) {
        // The writer takes bottom-up rows while ffmpeg decodes top row first. Each expected frame
        // is therefore flipped before the frames are joined in order.
        const Picture frame = TopFirst(ColourPicture(kWidth, kHeight, i), kWidth, kHeight);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    // For these encoders the decoded bgr24 output must equal the input byte for byte across all
    // five frames. That shows no channel swap, row flip or repeated frame.
    for (const char* codec : {"ffv1", "rawvideo", "huffyuv", "utvideo"}) {
        SCOPED_TRACE(codec);
        const std::string path = dir.Path(std::string(codec) + ".avi");
        ASSERT_TRUE(WriteAvi(path, Codec(codec), kWidth, kHeight, 12, kFrames, ColourPicture));
        EXPECT_TRUE(prompt.Shown().empty());

        const auto streams = ProbeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].at("codec_type"), "video");
        EXPECT_EQ(streams[0].at("codec_name"), codec);
        EXPECT_EQ(streams[0].at("width"), "36");
        EXPECT_EQ(streams[0].at("height"), "22");
        EXPECT_EQ(streams[0].at("r_frame_rate"), "12/1");
        EXPECT_EQ(streams[0].at("nb_read_frames"), "5");
        // The writer must label its video stream with this title.
        EXPECT_EQ(streams[0].at("tag:title"), "Vetrin Avi Preview");
        EXPECT_TRUE(DecodeVideo(path, "bgr24") == expected);
    }
}

TEST_F(AviWriter, EveryOfferedEncoderWritesAnAviThatFfmpegReads) {
    // The list must put Microsoft Video 1 first and include at least these five encoders. Every
    // encoder it offers must then write a three-frame file that ffprobe counts and times
    // correctly.
    const auto offered = ListAviCompressors();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0].strCodec, "msvideo1");
    EXPECT_EQ(offered[0].strName, "Microsoft Video 1");
    for (const char* expected : {"mjpeg", "mpeg4", "ffv1", "huffyuv", "rawvideo"}) {
        EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&](const auto& c) {
            return c.strCodec == expected;
        })) << expected;
    }
    for (const AviCompressor& compressor : offered) {
        SCOPED_TRACE(compressor.strCodec);
        const std::string path = dir.Path(compressor.strCodec + ".avi");
        ASSERT_TRUE(WriteAvi(path, Codec(compressor.strCodec), 64, 48, 30, 3, GrayDrawing));
        const auto streams = ProbeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        // The stream's codec_name is the codec's own name, which can differ from the encoder's
        // name. It is therefore looked up through libavcodec from the encoder.
        const AVCodec* codec = avcodec_find_encoder_by_name(compressor.strCodec.c_str());
        EXPECT_EQ(streams[0].at("codec_name"), avcodec_get_name(codec->id));
        EXPECT_EQ(streams[0].at("nb_read_frames"), "3");
        EXPECT_EQ(streams[0].at("r_frame_rate"), "30/1");
    }
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(AviWriter, MicrosoftVideo1AtPalSizeKeepsTheDrawingUpright) {
    // Both sides divide by 4 (724 = 4 * 181, 576 = 4 * 144), unlike the 252 x 250 that Video 1 is
    // expected to refuse in the open-failure cases.
    constexpr int kWidth = 724, kHeight = 576, kFrames = 10;
    const std::string path = dir.Path("pal.avi");
    ASSERT_TRUE(WriteAvi(path, Codec("msvideo1"), kWidth, kHeight, 25, kFrames, GrayDrawing));

    const auto streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("codec_name"), "msvideo1");
    EXPECT_EQ(streams[0].at("width"), "724");
    EXPECT_EQ(streams[0].at("height"), "576");
    EXPECT_EQ(streams[0].at("r_frame_rate"), "25/1");
    EXPECT_EQ(streams[0].at("nb_read_frames"), "10");

    // Microsoft Video 1 keeps 32 levels and approximates blocks, so compare loosely: ink on top, paper below.
    const Picture gray = DecodeVideo(path, "gray");
    ASSERT_EQ(gray.size(), std::size_t(kWidth) * kHeight * kFrames);
    // Only the last frame is compared. With ten frames its mark has moved to columns 72 to 79, so
    // a repeated earlier frame would differ there.
    const Picture last(gray.end() - kWidth * kHeight, gray.end());
    const Picture expected = TopFirst(GrayDrawing(kWidth, kHeight, kFrames - 1), kWidth, kHeight);
    int far = 0;
    for (std::size_t k = 0; k < last.size(); ++k) {
        // The expected picture is BGR with equal channels, so every third byte is its gray. A
        // pixel counts as far when it is off by more than 16 levels, and fewer than 1% of 724 *
        // 576 = 417024 pixels (4170) may be far.
        far += std::abs(int(last[k]) - int(expected[k * 3])) > 16;
    }
    EXPECT_LT(far, kWidth * kHeight / 100);
}

// Every gray level, in diagonal bands that move from frame to frame, with a dark block in the bottom left
// corner so a flip shows; gray alone, bottom row first, as the export hands a frame over.
Picture GrayLevels(int width, int height, int frame) {
    Picture gray(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The value-3 block fills the first quarter of columns in the first quarter of stored
            // rows, which shows at the bottom left when decoded top first. Elsewhere x*5 + y*3 +
            // frame*11 wraps modulo 256.
            const bool block = x < width / 4 && y < height / 4;
            gray[std::size_t(y) * width + x] = block ? 3 : std::uint8_t(x * 5 + y * 3 + frame * 11);
        }
    }
    return gray;
}

// A line drawing: black, dark and mid-gray strokes on white paper, one of them moving a step a frame.
Picture GrayLines(int width, int height, int frame) {
    Picture gray(std::size_t(width) * height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t& g = gray[std::size_t(y) * width + x];
            // Earlier branches win where strokes cross. The corner block is 0, a three-row band
            // around two thirds of the height is 40, and a three-column band that moves 3 columns
            // a frame is 128. The diagonal x == y + frame is 90, and the rest stays white.
            if (x < width / 4 && y < height / 4) {
                g = 0;
            } else if (std::abs(y - height * 2 / 3) < 2) {
                g = 40;
            } else if (std::abs(x - (width / 3 + frame * 3)) < 2) {
                g = 128;
            } else if (x == y + frame) {
                g = 90;
            }
        }
    }
    return gray;
}

// Blue = green = red = the gray value, as the export used to widen every frame.
Picture Widened(const Picture& gray) {
    // Gray byte k becomes bytes 3k to 3k+2, so the result is three times the size with rows in the
    // same bottom-up order.
    Picture bgr(gray.size() * 3);
    for (std::size_t k = 0; k < gray.size(); ++k) {
        std::memset(&bgr[3 * k], gray[k], 3);
    }
    return bgr;
}

double Psnr(const Picture& a, const Picture& b) {
    double squares = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double d = double(a[k]) - double(b[k]);
        squares += d * d;
    }
    // Peak signal-to-noise ratio in decibels over all bytes; b must be at least as long as a.
    // Identical inputs would divide by zero, so they score 1000. One difference of 1 among 1000
    // bytes gives 10*log10(65025*1000), about 78.1.
    return squares == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

// Gray frames go into the encoder's own format by table; the same frames widened to blue, green and red
// take the colour conversion, as every frame did before. The lossless files come out byte for byte the same
// for every gray level, and so do the lossy ones that took RGB or full-range YUV. Limited-range YUV (the
// MPEG-4 encoders), where the conversion left chroma a level short of neutral, decodes a line drawing the
// same to within a level. (Xvid lets chroma steer its choices, so on fine detail that level can tip its
// quantiser either way.)
TEST_F(AviWriter, GrayFramesGiveWhatWideningThemGave) {
    // These encoders get the decoded comparison. Every other encoder must write the gray file byte
    // for byte the same as the widened one.
    const std::vector<std::string> neutralChroma = {"mpeg4", "libxvid"};
    constexpr int kFrames = 4;
    // One size that divides evenly, one with even sides not divisible by 4, and one with odd
    // sides.
    const struct { int width, height; } sizes[] = {{64, 48}, {38, 22}, {37, 23}};
    for (const AviCompressor& compressor : ListAviCompressors()) {
        const bool same =
            std::find(neutralChroma.begin(), neutralChroma.end(), compressor.strCodec) == neutralChroma.end();
        // Encoders that must match exactly get every level; the listed MPEG-4 encoders get the
        // line drawing.
        const auto frame = same ? GrayLevels : GrayLines;
        for (const auto& size : sizes) {
            SCOPED_TRACE(compressor.strCodec + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            // Both files are written over for each encoder and size.
            const std::string widened = dir.Path("widened.avi");
            const std::string gray = dir.Path("gray.avi");
            const CompressorChoice choice = Codec(compressor.strCodec);
            {
                CAviWriter writer(prompt);
                if (!writer.Open(widened, choice.lQ, 25, size.width, size.height, choice)) {
                    // The refusal's message is cleared so the later check that nothing was shown
                    // still holds.
                    prompt.Clear(); // an encoder that refuses the size; it refuses it either way
                    continue;
                }
                for (int i = 0; i < kFrames; ++i) {
                    // Same frames as below, but widened to three bytes a pixel and sent through
                    // WriteFrame instead of WriteGrayFrame.
                    ASSERT_TRUE(writer.WriteFrame(i, Widened(frame(size.width, size.height, i)).data()));
                }
            }
            {
                CAviWriter writer(prompt);
                ASSERT_TRUE(writer.Open(gray, choice.lQ, 25, size.width, size.height, choice));
                for (int i = 0; i < kFrames; ++i) {
                    ASSERT_TRUE(writer.WriteGrayFrame(i, frame(size.width, size.height, i).data()));
                }
            }
            EXPECT_TRUE(prompt.Shown().empty());
            if (same) {
                // Whole files are compared, so headers and index must match as well as the encoded
                // frames.
                EXPECT_TRUE(ReadBytes(gray) == ReadBytes(widened));
            } else {
                const Picture before = DecodeVideo(widened, "gray");
                const Picture after = DecodeVideo(gray, "gray");
                ASSERT_EQ(before.size(), std::size_t(kFrames) * size.width * size.height);
                ASSERT_EQ(after.size(), before.size());
                // Above 50 dB means a mean squared difference under 65025 / 100000, about 0.65 of
                // a level squared, over all four frames.
                EXPECT_GT(Psnr(after, before), 50.0);
            }
        }
    }
}

TEST_F(AviWriter, KeyFrameIntervalReachesTheEncoder) {
    const struct {
        const char* codec;
        int keyFrameEvery;
        std::vector<bool> keys;
    } cases[] = {
        {"msvideo1", 4, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
        {"msvideo1", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"mpeg4", 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"ffv1", 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1}}, // groups in lanes side by side
        {"ffv1", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // Quality 7500 with the case's interval over ten GrayDrawing frames. The first packet is a key
    // frame and then every keyFrameEvery-th one, so every 4 gives keys at 0, 4 and 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " every " + std::to_string(c.keyFrameEvery));
        const std::string path = dir.Path("keys.avi");
        ASSERT_TRUE(WriteAvi(path, Codec(c.codec, 7500, c.keyFrameEvery), 64, 48, 25, 10, GrayDrawing));
        // One flag per video packet, so the ten entries also require exactly one packet per frame.
        EXPECT_EQ(VideoKeyFrames(path), c.keys);
    }
}

TEST_F(AviWriter, KeyFrameGroupsEncodedSideBySideWriteTheFileOneEncoderWrites) {
    // 724 x 576 is above the size from which FFV1 cuts each picture into slices; the others below it.
    // Colour frames go through the colour conversion in the lanes too.
    const struct {
        int width, height, frames, keyFrameEvery, lanes;
        bool sound, colour;
    } cases[] = {
        {64, 48, 40, 15, 2, false, false}, {724, 576, 33, 15, 3, false, false},
        {96, 64, 23, 7, 4, true, true},    {96, 64, 9, 1, 2, false, false},
        {96, 64, 1, 15, 2, false, false},  {96, 64, 0, 15, 2, true, false},
    };
    // Half a second of constant 8-bit mono sound at 8000 Hz, used only by the cases marked sound.
    const auto track = std::vector<std::uint8_t>(4000, 100);
    const auto format = WaveFormat(1, 1, 8000, 8);
    // The cases include intervals that leave a short last group: 40 at 15 gives 15, 15, 10, and 23
    // at 7 gives 7, 7, 7, 2. They also include a key every frame, a single frame and no frames at
    // all.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                     std::to_string(c.frames) + " frames, key every " + std::to_string(c.keyFrameEvery));
        const auto write = [&](const std::string& path, int lanes) {
            // The lane count goes to the constructor. One lane and several lanes must give
            // identical files from identical calls.
            CAviWriter writer(prompt, lanes);
            ASSERT_TRUE(writer.Open(path, 7500, 25, c.width, c.height, Codec("ffv1", 7500, c.keyFrameEvery)));
            if (c.sound) {
                ASSERT_TRUE(writer.AddSoundTrack(format.data(), track.data(), int(track.size())));
            }
            for (int i = 0; i < c.frames; ++i) {
                // In colour cases frames 1, 4, 7 and so on go in as BGR through WriteFrame and the
                // rest as gray. One file therefore mixes both paths inside a key-frame group.
                const bool colour = c.colour && i % 3 == 1;
                ASSERT_TRUE(colour ? writer.WriteFrame(i, ColourPicture(c.width, c.height, i).data())
                                   : writer.WriteGrayFrame(i, GrayLines(c.width, c.height, i).data()));
            }
            ASSERT_TRUE(writer.Close());
        };
        write(dir.Path("one.avi"), 1);
        write(dir.Path("lanes.avi"), c.lanes);
        EXPECT_TRUE(prompt.Shown().empty());
        EXPECT_TRUE(ReadBytes(dir.Path("lanes.avi")) == ReadBytes(dir.Path("one.avi")));
    }
}

TEST_F(AviWriter, FullDiskUnderEncoderLanesIsReportedAndKeepsWhatWasWritten) {
    constexpr int kWidth = 64, kHeight = 48;
    const std::string path = dir.Path("full.avi");
    CAviWriter writer(prompt, 2);
    bool failed = false;
    {
        // The limit holds only inside this block, and Close runs inside it too, so finishing the
        // file also meets it.
        FileSizeLimit limit(48 * 1024);
        ASSERT_TRUE(writer.Open(path, 7500, 25, kWidth, kHeight, Codec("ffv1", 7500, 2)));
        // Noise hardly compresses: the file outgrows the limit long before the last frame.
        for (int i = 0; i < 200 && !failed; ++i) {
            failed = !writer.WriteGrayFrame(i, Noise(kWidth, kHeight, i).data());
        }
        // Close is called even after a frame failed. Its result is joined with that failure, so
        // either one failing counts.
        failed = !writer.Close() || failed;
    }
    EXPECT_TRUE(failed);
    // A single message in all, however many frames or the close failed.
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{kUnknown});
    // After the failure the writer is no longer open.
    EXPECT_FALSE(writer.IsOpen());
    // At least two whole gray frames decode from what reached disk.
    EXPECT_GE(DecodeVideo(path, "gray").size(), std::size_t(2) * kWidth * kHeight);
}

TEST_F(AviWriter, QualityReachesTheEncoder) {
    for (const char* codec : {"mjpeg", "mpeg4"}) {
        SCOPED_TRACE(codec);
        const std::string best = dir.Path("best.avi");
        const std::string least = dir.Path("least.avi");
        // The two extreme settings, 10000 and 0, on noise. The best must give more than twice the
        // file size of the least, which shows quality is not ignored.
        ASSERT_TRUE(WriteAvi(best, Codec(codec, 10000), 64, 48, 25, 3, Noise));
        ASSERT_TRUE(WriteAvi(least, Codec(codec, 0), 64, 48, 25, 3, Noise));
        EXPECT_GT(std::filesystem::file_size(best), 2 * std::filesystem::file_size(least));
    }
}

TEST_F(AviWriter, SoundTrackGoesInWholeBeforeTheFirstFrame) {
    constexpr int kWidth = 32, kHeight = 16;
    // An odd byte count with a pattern that does not repeat every 256 bytes, because k / 256
    // shifts it in each block. Lost, reordered or padded samples therefore show.
    std::vector<std::uint8_t> track(5001);
    for (std::size_t k = 0; k < track.size(); ++k) {
        track[k] = std::uint8_t(k * 37 + k / 256);
    }
    const auto format = WaveFormat(1, 1, 11025, 8);
    const std::string path = dir.Path("sound.avi");
    {
        // The writer finishes the file when it goes away.
        CAviWriter writer(prompt);
        ASSERT_TRUE(writer.Open(path, 7500, 25, kWidth, kHeight, Codec("ffv1")));
        // The whole track goes in after Open and before the first frame.
        ASSERT_TRUE(writer.AddSoundTrack(format.data(), track.data(), int(track.size())));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(writer.WriteFrame(i, ColourPicture(kWidth, kHeight, i).data()));
        }
    }
    EXPECT_TRUE(prompt.Shown().empty());

    const auto streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[0].at("nb_read_frames"), "3");
    EXPECT_EQ(streams[1].at("codec_type"), "audio");
    EXPECT_EQ(streams[1].at("codec_name"), "pcm_u8");
    EXPECT_EQ(streams[1].at("sample_rate"), "11025");
    EXPECT_EQ(streams[1].at("channels"), "1");
    EXPECT_EQ(DecodeAudio(path), track);
    // Three decoded bgr24 frames of 32 * 16 * 3 bytes, so the sound did not cost or add a video
    // frame.
    EXPECT_EQ(DecodeVideo(path, "bgr24").size(), std::size_t(3) * kWidth * kHeight * 3);

    // Among the data chunks the audio comes before the first video frame.
    const auto bytes = ReadBytes(path);
    // movi starts the list of data chunks. 01wb is a data chunk of stream 1 (the audio) and 00dc a
    // compressed frame of stream 0, found from movi on.
    const std::size_t movi = Find(bytes, "movi");
    const std::size_t audio = Find(bytes, "01wb", movi);
    const std::size_t video = Find(bytes, "00dc", movi);
    ASSERT_LT(movi, bytes.size());
    // A missing chunk makes Find return bytes.size(). A missing audio chunk fails this comparison,
    // and the next line shows the video chunk is there.
    EXPECT_LT(audio, video);
    EXPECT_LT(video, bytes.size());
}

TEST_F(AviWriter, SixteenBitSoundGoesInAsItStands) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // Left and right differ, and every sample's two bytes too, so a swap shows.
        std::vector<std::uint8_t> track(4 * 2501);
        for (std::size_t k = 0; k < track.size(); ++k) {
            track[k] = std::uint8_t(k * 37 + k / 256);
        }
        const std::string path = dir.Path("sound16.avi");
        {
            CAviWriter writer(prompt);
            ASSERT_TRUE(writer.Open(path, 7500, 25, 32, 16, Codec("ffv1")));
            ASSERT_TRUE(writer.AddSoundTrack(WaveFormat(1, channels, 44100, 16).data(), track.data(),
                                             int(track.size())));
            ASSERT_TRUE(writer.WriteFrame(0, ColourPicture(32, 16, 0).data()));
        }
        EXPECT_TRUE(prompt.Shown().empty());
        const auto streams = ProbeStreams(path);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[1].at("codec_name"), "pcm_s16le");
        EXPECT_EQ(streams[1].at("sample_rate"), "44100");
        EXPECT_EQ(streams[1].at("channels"), std::to_string(channels));
        // Decoding as s16le gives the little-endian bytes back unchanged, so the byte comparison
        // checks both byte order and channel order.
        const std::string audio = RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -");
        EXPECT_EQ(std::vector<std::uint8_t>(audio.begin(), audio.end()), track);
    }
}

TEST_F(AviWriter, SoundTrackOfAnotherKindClosesTheWriter) {
    const std::vector<std::uint8_t> track(100, 128);
    const struct {
        const char* what;
        std::vector<std::uint8_t> format;
        int bytes;
    } cases[] = {
        {"8-bit stereo", WaveFormat(1, 2, 11025, 8), 100},
        {"24-bit", WaveFormat(1, 1, 11025, 24), 99},
        {"16-bit, three channels", WaveFormat(1, 3, 11025, 16), 96},
        {"16-bit stereo, half a sample frame over", WaveFormat(1, 2, 11025, 16), 98},
        {"not PCM", WaveFormat(3, 1, 11025, 8), 100},
        {"no rate", WaveFormat(1, 1, 0, 8), 100},
    };
    // Each case breaks one rule: two channels at 8 bits, 24 bits, three channels, a byte count
    // that is not whole sample frames (98 at 4 a frame), a tag other than 1, or a zero rate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.Clear();
        CAviWriter writer(prompt);
        ASSERT_TRUE(writer.Open(dir.Path("bad-sound.avi"), 7500, 25, 32, 16, Codec("ffv1")));
        EXPECT_FALSE(writer.AddSoundTrack(c.format.data(), track.data(), c.bytes));
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{kBadFormat});
        // A refused sound track closes the writer, so frames fail from then on.
        EXPECT_FALSE(writer.WriteFrame(0, ColourPicture(32, 16, 0).data()));
        // Closing a writer that is already closed succeeds and shows no second message.
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(prompt.Shown().size(), 1u);
    }
}

TEST_F(AviWriter, OpenFailuresShowTheirMessageAndLeaveTheWriterClosed) {
    WriteBytes(dir.Path("plain"), {1, 2, 3});
    CompressorChoice nothing;
    const struct {
        const char* what;
        std::string path;
        CompressorChoice choice;
        int width, height;
        std::string message;
    } cases[] = {
        {"folder missing", dir.Path("no-such-folder/a.avi"), Codec("ffv1"), 32, 16, kCannotOpen},
        {"file for a folder", dir.Path("plain/a.avi"), Codec("ffv1"), 32, 16, kCannotOpen},
        {"size Video 1 cannot take", dir.Path("odd.avi"), Codec("msvideo1"), 252, 250, kUnsupported},
        {"unknown encoder", dir.Path("x.avi"), Codec("nosuchcodec"), 32, 16, kNoCompressor},
        {"audio encoder", dir.Path("x.avi"), Codec("pcm_u8"), 32, 16, kNoCompressor},
        {"nothing chosen", dir.Path("x.avi"), nothing, 32, 16, kNoCompressor},
    };
    const auto format = WaveFormat(1, 1, 8000, 8);
    const std::vector<std::uint8_t> track(10, 128);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.Clear();
        CAviWriter writer(prompt);
        // A failed Open leaves the writer closed with exactly one message. Sound and frames then
        // fail, while Close succeeds twice without adding a message.
        EXPECT_FALSE(writer.Open(c.path, 7500, 25, c.width, c.height, c.choice));
        EXPECT_EQ(prompt.Shown(), std::vector<std::string>{c.message});
        EXPECT_FALSE(writer.IsOpen());
        const Picture frame(std::size_t(c.width) * c.height * 3, 255);
        EXPECT_FALSE(writer.AddSoundTrack(format.data(), track.data(), int(track.size())));
        EXPECT_FALSE(writer.WriteFrame(0, frame.data()));
        EXPECT_TRUE(writer.Close());
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(prompt.Shown().size(), 1u);
    }
}

TEST_F(AviWriter, FullDiskFailsTheFrameThatFillsItAndKeepsWhatWasWritten) {
    constexpr int kWidth = 64, kHeight = 48; // 9216 bytes a frame, uncompressed
    constexpr rlim_t kLimit = 48 * 1024;
    const std::string path = dir.Path("full.avi");
    CAviWriter writer(prompt);
    int written = 0;
    {
        FileSizeLimit limit(kLimit);
        ASSERT_TRUE(writer.Open(path, 7500, 25, kWidth, kHeight, Codec("rawvideo")));
        // Frames go in until one fails or 20 are written, and written counts the ones that
        // succeeded.
        while (written < 20 && writer.WriteFrame(written, ColourPicture(kWidth, kHeight, written).data())) {
            ++written;
        }
        // Once a write has failed, a later frame fails too.
        EXPECT_FALSE(writer.WriteFrame(written + 1, ColourPicture(kWidth, kHeight, 0).data()));
        EXPECT_TRUE(writer.Close());
    }
    // The encoder may hold a frame or two, so the frame that fails can be a little after the one that
    // did not fit.
    EXPECT_GE(written, 4);
    // 48 * 1024 = 49152 bytes hold at most five uncompressed 9216-byte frames (5.33), so some
    // frame before the tenth must fail.
    EXPECT_LT(written, 10);
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{kUnknown});
    // The file never grows past the limit.
    EXPECT_LE(std::filesystem::file_size(path), kLimit);
    // The frames that made it to disk can still be played.
    EXPECT_GE(DecodeVideo(path, "bgr24").size(), std::size_t(4) * kWidth * kHeight * 3);
}

TEST_F(AviWriter, FullDiskWhileFinishingTheFileIsReported) {
    const std::string path = dir.Path("end.avi");
    CAviWriter writer(prompt);
    ASSERT_TRUE(writer.Open(path, 7500, 25, 32, 16, Codec("rawvideo")));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(writer.WriteFrame(i, ColourPicture(32, 16, i).data()));
    }
    // Every frame is on disk already; the index that closing appends does not fit.
    FileSizeLimit limit(std::filesystem::file_size(path) + 8);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(prompt.Shown(), std::vector<std::string>{kUnknown});
    // A second Close after a failed one succeeds quietly, so the failure is reported once.
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(prompt.Shown().size(), 1u);
}

TEST_F(AviWriter, ClosingBeforeAnyFrameLeavesAnEmptyVideo) {
    const std::string path = dir.Path("empty.avi");
    CAviWriter writer(prompt);
    ASSERT_TRUE(writer.Open(path, 7500, 25, 32, 16, Codec("msvideo1")));
    // Closing with no frames succeeds, and the writer refuses frames afterwards.
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.WriteFrame(0, ColourPicture(32, 16, 0).data()));
    const auto streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("codec_name"), "msvideo1");
    // The file still holds a readable Video 1 stream with no frames to decode.
    EXPECT_TRUE(DecodeVideo(path, "gray").empty());
    EXPECT_TRUE(prompt.Shown().empty());
}

} // namespace
