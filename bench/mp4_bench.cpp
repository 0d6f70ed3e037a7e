// MP4 export of 499 drawings of 724 x 576 through the export driver, next to the ffmpeg program encoding
// the same frames (read as raw gray pictures, the cheapest input it has) with the same settings: H.264 by
// libx264 at its default preset, yuv420p, the CRF that quality 75 maps to, a key frame every 15 frames,
// 25 frames per second, the index in front. WebM the same way, with VP9 at the writer's speed settings. Each
// run times both, one after the other, and reports both times (mean and fastest) and their ratios.
#include "BenchDrawings.h"

#include "export/CExportDriver.h"
#include "export/CExportProgress.h"
#include "export/CExportSettingsDlg.h"
#include "export/VideoWriter.h"

#include "SideBySide.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 499;
constexpr int kRate = 25;
constexpr int kQuality = CExportSettingsDlg::kDefaultVideoQuality;
constexpr int kKeyFrames = CExportSettingsDlg::kDefaultKeyFrameEvery;

namespace fs = std::filesystem;

// The drawings, and the same frames top row first in one raw file for the ffmpeg program.
struct Animation {
    Animation() : drawings(kFrames) {
        folder = fs::temp_directory_path() / "tamblin-mp4-bench";
        fs::create_directories(folder);
        COrvaneDoc& doc = drawings.doc;
        doc.SetPlaybackSettings(kRate, 0);
        FILE* out = std::fopen((folder / "frames.gray").c_str(), "wb");
        for (int i = 0; i < doc.FrameCount(); ++i) {
            const std::uint8_t* pixels = doc.GetFrame(i).GetPixels();
            for (int row = doc.Height() - 1; row >= 0; --row) {
                std::fwrite(pixels + std::size_t(row) * std::size_t(doc.Width()), 1, std::size_t(doc.Width()),
                            out);
            }
        }
        std::fclose(out);
    }
    ~Animation() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    BenchDrawings drawings;
    fs::path folder;
};

Animation& Shared() {
    static Animation animation;
    return animation;
}

// The ffmpeg program's encoder options for the settings the writer gives the same encoder.
std::string EncoderOptions(ExportFormat format) {
    const std::string crf = std::to_string(VideoWriter::ConstantRateFactor(format, kQuality));
    const std::string common =
        " -pix_fmt yuv420p -color_range tv -crf " + crf + " -g " + std::to_string(kKeyFrames);
    if (format == ExportFormat::WebmVideo) {
        return "-c:v libvpx-vp9" + common + " -b:v 0 -deadline good -cpu-used 4 -row-mt 1";
    }
    return "-c:v libx264" + common + " -movflags +faststart";
}

void VideoExport(benchmark::State& state, ExportFormat format) {
    Animation& animation = Shared();
    COrvaneDoc& doc = animation.drawings.doc;
    const std::string extension = VideoWriter::Extension(format);
    const std::string theirs = (animation.folder / ("ffmpeg" + extension)).string();
    const std::string command =
        "ffmpeg -v error -y -f rawvideo -pix_fmt gray -video_size " + std::to_string(doc.Width()) + "x" +
        std::to_string(doc.Height()) + " -framerate " + std::to_string(kRate) + " -i '" +
        (animation.folder / "frames.gray").string() + "' " + EncoderOptions(format) + " '" + theirs + "'";
    SideBySide(
        state, kFrames,
        [&] {
            CExportSettingsDlg settings;
            settings.m_bPathChosen = true;
            settings.m_strOutputPath = animation.folder.string() + "/";
            settings.m_strSequenceName = "ours";
            settings.m_nFormat = int(format);
            settings.m_nVideoQuality = kQuality;
            settings.m_nKeyFrameEvery = kKeyFrames;
            SilentExportProgress progress;
            CExportDriver driver(doc, progress, nullptr, nullptr);
            return driver.Export(settings);
        },
        command);
    state.counters["bytes"] = double(fs::file_size(animation.folder / ("ours" + extension)));
    state.counters["ffmpeg_bytes"] = double(fs::file_size(theirs));
}

BENCHMARK_CAPTURE(VideoExport, mp4, ExportFormat::Mp4Video)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
// VP9 takes longer: two runs.
BENCHMARK_CAPTURE(VideoExport, webm, ExportFormat::WebmVideo)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
