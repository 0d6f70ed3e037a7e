// AVI export of 499 drawings of 724 x 576 next to the ffmpeg program encoding the same frames with the same
// encoder, quantiser and key frames. ffmpeg reads the frames from one raw file, the cheapest input it has;
// the writer takes them gray from memory as the export hands them over. Each run times both, one after the
// other, and reports both times (mean and fastest) and their ratios.
#include "doc/Brush.h"
#include "doc/Frame.h"
#include "export/CAviWriter.h"
#include "export/CCompressorChooser.h"
#include "support/ScriptedPrompt.h"

#include "SideBySide.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 724;
constexpr int kHeight = 576;
constexpr int kFrames = 499;
constexpr int kRate = 25;

namespace fs = std::filesystem;

// The drawings, and the same frames top row first for the ffmpeg program in two raw files: gray, and
// widened to blue = green = red.
struct Sequence {
    Sequence() {
        folder = fs::temp_directory_path() / "tamblin-avi-bench";
        fs::create_directories(folder);
        const Brush pen(4, 0), soft(12, 50), wide(25, 0);
        frames = std::make_unique<Frame[]>(kFrames);
        FILE* out = std::fopen((folder / "frames.gray").c_str(), "wb");
        FILE* widened = std::fopen((folder / "frames.bgr24").c_str(), "wb");
        std::vector<std::uint8_t> row(std::size_t(kWidth) * 3);
        for (int i = 0; i < kFrames; ++i) {
            Frame& f = frames[i];
            f.Create(kWidth, kHeight);
            f.Fill(255);
            f.Stroke(pen, 50 + i % 300, 100, 600, 120 + i % 300, 0, 255);
            f.Stroke(soft, 300, 50, 320 + i % 300, 500, 0, 255);
            f.Stroke(wide, 80, 400 - i % 300, 650, 380, 0, 200);
            f.Stroke(pen, 200 + (i * 3) % 400, 200, 260, 260 + i % 300, 0, 120);
            for (int y = kHeight - 1; y >= 0; --y) {
                const std::uint8_t* gray = f.GetPixels() + std::size_t(y) * kWidth;
                std::fwrite(gray, 1, kWidth, out);
                for (int x = 0; x < kWidth; ++x) {
                    row[3 * std::size_t(x)] = row[3 * std::size_t(x) + 1] = row[3 * std::size_t(x) + 2] =
                        gray[x];
                }
                std::fwrite(row.data(), 1, row.size(), widened);
            }
        }
        std::fclose(out);
        std::fclose(widened);
    }
    ~Sequence() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    std::unique_ptr<Frame[]> frames;
};

Sequence& Shared() {
    static Sequence sequence;
    return sequence;
}

// How the frames reach the writer: gray, or widened to blue = green = red first as the export driver
// used to hand them over, for the figure before and after.
enum class Handover { Gray, Widened };

// `lanes` as the writer takes it: 0 for one per processor, 1 for one encoder with its own threads.
bool ExportAvi(const Sequence& sequence, const char* codec, Handover handover, int lanes,
               const std::string& path) {
    ScriptedPrompt prompt;
    CompressorChoice choice;
    choice.bChosen = true;
    choice.strCodec = codec;
    CAviWriter writer(prompt, lanes);
    if (!writer.Open(path, choice.lQ, kRate, kWidth, kHeight, choice)) {
        return false;
    }
    std::vector<std::uint8_t> bgr(handover == Handover::Widened ? std::size_t(kWidth) * kHeight * 3 : 0);
    for (int i = 0; i < kFrames; ++i) {
        const std::uint8_t* gray = sequence.frames[i].GetPixels();
        if (handover == Handover::Widened) {
            for (std::size_t k = 0; k < std::size_t(kWidth) * kHeight; ++k) {
                bgr[3 * k] = bgr[3 * k + 1] = bgr[3 * k + 2] = gray[k];
            }
        }
        if (handover == Handover::Widened ? !writer.WriteFrame(i, bgr.data())
                                          : !writer.WriteGrayFrame(i, gray)) {
            return false;
        }
    }
    return writer.Close();
}

// `options` gives the ffmpeg program the pixel format, quantiser and key-frame spacing the writer sets for
// the default choice (quality 7500, which is quantiser 31 - 7500 * 30 / 10000 = 9, and a key frame every
// 15 frames), and `input` ("gray" or "bgr24") the frames from which its conversion makes the same pictures
// as the writer's: for FFV1 the gray frames (in blue = green = red with padding, whichever way converted),
// for MPEG-4 and Microsoft Video 1 the widened ones (ffmpeg's gray to YUV makes white 235, where the
// writer's 234 follows the colour conversion it always had, and the encoders spend their bits differently
// on the two).
void AviExport(benchmark::State& state, const char* codec, const char* input, const char* options,
               Handover handover, int lanes) {
    const Sequence& sequence = Shared();
    const std::string ours = (sequence.folder / "ours.avi").string();
    const std::string theirs = (sequence.folder / "ffmpeg.avi").string();
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(input) +
                                " -video_size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " -framerate " + std::to_string(kRate) + " -i '" +
                                (sequence.folder / ("frames." + std::string(input))).string() + "' -c:v " +
                                codec + " " + options + " -f avi '" + theirs + "'";
    SideBySide(
        state, kFrames, [&] { return ExportAvi(sequence, codec, handover, lanes, ours); }, command);
    state.counters["bytes"] = double(fs::file_size(ours));
    state.counters["ffmpeg_bytes"] = double(fs::file_size(theirs));
}

// Microsoft Video 1 counts keyint_min from the frame after a key frame.
constexpr const char* kMsvideo1 = "-pix_fmt rgb555le -g 15 -keyint_min 14";
constexpr const char* kMpeg4 = "-pix_fmt yuv420p -q:v 9 -g 15 -keyint_min 15 -bf 0";
constexpr const char* kFfv1 = "-pix_fmt bgr0 -g 15 -keyint_min 15";

BENCHMARK_CAPTURE(AviExport, msvideo1, "msvideo1", "bgr24", kMsvideo1, Handover::Gray, 0)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AviExport, mpeg4, "mpeg4", "bgr24", kMpeg4, Handover::Gray, 0)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AviExport, mpeg4_widened, "mpeg4", "bgr24", kMpeg4, Handover::Widened, 0)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
// Whole key-frame groups side by side on two encoders; one encoder with FFmpeg's slice threads; and as it
// was before either, widened frames on one encoder.
BENCHMARK_CAPTURE(AviExport, ffv1, "ffv1", "gray", kFfv1, Handover::Gray, 0)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AviExport, ffv1_one_encoder, "ffv1", "gray", kFfv1, Handover::Gray, 1)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AviExport, ffv1_widened, "ffv1", "gray", kFfv1, Handover::Widened, 1)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

} // namespace
