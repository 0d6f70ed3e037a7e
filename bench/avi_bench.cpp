// AVI export of 100 drawings of 724 x 576 next to the ffmpeg program encoding the same frames, read from a
// truecolour Targa sequence, with the same encoder. Each run reports both times and their ratio.
#include "doc/Brush.h"
#include "doc/Frame.h"
#include "export/CAviWriter.h"
#include "export/CCompressorChooser.h"
#include "support/ScriptedPrompt.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 724;
constexpr int kHeight = 576;
constexpr int kFrames = 100;
constexpr int kRate = 25;

namespace fs = std::filesystem;

// The drawings, and the same frames as 24-bit Targa files for the ffmpeg program.
struct Sequence {
    Sequence() {
        folder = fs::temp_directory_path() / "tamblin-avi-bench";
        fs::create_directories(folder);
        const Brush pen(4, 0), soft(12, 50), wide(25, 0);
        frames = std::make_unique<Frame[]>(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            Frame& f = frames[i];
            f.Create(kWidth, kHeight);
            f.Fill(255);
            f.Stroke(pen, 50 + i, 100, 600, 120 + i, 0, 255);
            f.Stroke(soft, 300, 50, 320 + i, 500, 0, 255);
            f.Stroke(wide, 80, 400 - i, 650, 380, 0, 200);
            f.Stroke(pen, 200 + i * 3, 200, 260, 260 + i, 0, 120);
            WriteTarga(f, folder / Name(i));
        }
    }
    ~Sequence() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static std::string Name(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.tga", i);
        return name;
    }

    // Gray to blue = green = red, bottom row first, as the export driver fills its buffer.
    static void Expand(const Frame& f, std::vector<std::uint8_t>& bgr) {
        const std::uint8_t* gray = f.GetPixels();
        for (std::size_t k = 0; k < std::size_t(kWidth) * kHeight; ++k) {
            bgr[3 * k] = bgr[3 * k + 1] = bgr[3 * k + 2] = gray[k];
        }
    }

    static void WriteTarga(const Frame& f, const fs::path& path) {
        std::uint8_t header[18] = {0, 0, 2};
        header[12] = kWidth & 0xFF;
        header[13] = kWidth >> 8;
        header[14] = kHeight & 0xFF;
        header[15] = kHeight >> 8;
        header[16] = 24;
        std::vector<std::uint8_t> bgr(std::size_t(kWidth) * kHeight * 3);
        Expand(f, bgr);
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(header, 1, sizeof header, out);
        std::fwrite(bgr.data(), 1, bgr.size(), out);
        std::fclose(out);
    }

    fs::path folder;
    std::unique_ptr<Frame[]> frames;
};

Sequence& Shared() {
    static Sequence sequence;
    return sequence;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool ExportAvi(const Sequence& sequence, const char* codec, const std::string& path) {
    ScriptedPrompt prompt;
    CompressorChoice choice;
    choice.bChosen = true;
    choice.strCodec = codec;
    CAviWriter writer(prompt);
    if (!writer.Open(path, choice.lQ, kRate, kWidth, kHeight, choice)) {
        return false;
    }
    std::vector<std::uint8_t> bgr(std::size_t(kWidth) * kHeight * 3);
    for (int i = 0; i < kFrames; ++i) {
        Sequence::Expand(sequence.frames[i], bgr);
        if (!writer.WriteFrame(i, bgr.data())) {
            return false;
        }
    }
    return writer.Close();
}

// `keyOptions` gives the ffmpeg program the key-frame spacing the writer sets from the default choice (a
// key frame every 15 frames), so both encode the same way.
void AviExport(benchmark::State& state, const char* codec, const char* keyOptions) {
    const Sequence& sequence = Shared();
    const std::string ours = (sequence.folder / "ours.avi").string();
    const std::string theirs = (sequence.folder / "ffmpeg.avi").string();
    const std::string command = "ffmpeg -v error -y -framerate " + std::to_string(kRate) + " -i '" +
                                (sequence.folder / "f%04d.tga").string() + "' -c:v " + codec + " " +
                                keyOptions + " -f avi '" + theirs + "'";
    double oursTotal = 0, theirsTotal = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!ExportAvi(sequence, codec, ours)) {
            state.SkipWithError("export failed");
            return;
        }
        const double oursSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double theirsSeconds = Seconds(start);
        state.SetIterationTime(oursSeconds);
        oursTotal += oursSeconds;
        theirsTotal += theirsSeconds;
    }
    const double runs = double(state.iterations());
    state.counters["frames_per_s"] = kFrames * runs / oursTotal;
    state.counters["ffmpeg_ms"] = 1000 * theirsTotal / runs;
    state.counters["ours_over_ffmpeg"] = oursTotal / theirsTotal;
    state.counters["bytes"] = double(fs::file_size(ours));
    state.counters["ffmpeg_bytes"] = double(fs::file_size(theirs));
}

BENCHMARK_CAPTURE(AviExport, msvideo1, "msvideo1", "-g 15 -keyint_min 14")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AviExport, ffv1, "ffv1", "-g 15 -keyint_min 15")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
