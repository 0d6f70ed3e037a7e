// Export throughput: 100 frames of 724 x 576 line drawings written as Targa sequences by the export
// driver, and the same pictures formatted into memory, to tell the format's cost from the disk's.
#include "BenchDrawings.h"
#include "doc/COrvaneDoc.h"
#include "export/ByteSink.h"
#include "export/CExportDriver.h"
#include "export/CExportProgress.h"
#include "export/CExportSettingsDlg.h"
#include "export/SequenceWriters.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kFrames = 100;

void ExportSequence(benchmark::State& state, ExportFormat format) {
    BenchDrawings drawings(kFrames);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tamblin-export-bench";
    std::filesystem::create_directories(folder);
    SilentExportProgress progress;
    CExportDriver driver(drawings.doc, progress, nullptr, nullptr);
    for (auto _ : state) {
        CExportSettingsDlg settings;
        settings.m_bPathChosen = true;
        settings.m_strOutputPath = folder.string() + "/";
        settings.m_strSequenceName = "bench";
        settings.m_nFormat = int(format);
        if (!driver.Export(settings)) {
            state.SkipWithError("export failed");
            break;
        }
    }
    const double bytesPerFrame = double(std::filesystem::file_size(folder / "bench0001.tga"));
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(std::int64_t(double(state.iterations()) * kFrames * bytesPerFrame));
    std::filesystem::remove_all(folder);
}

void ExportGrayTarga(benchmark::State& state) {
    ExportSequence(state, ExportFormat::GrayTarga);
}
void ExportTrueColorTarga(benchmark::State& state) {
    ExportSequence(state, ExportFormat::TrueColorTarga);
}
BENCHMARK(ExportGrayTarga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportTrueColorTarga)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes the bytes and keeps only their count: what is left is the cost of the format itself.
class CountingSink : public ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
        benchmark::DoNotOptimize(data);
        count += size;
        return true;
    }
    std::size_t count = 0;
};

void FormatTrueColorTarga(benchmark::State& state) {
    BenchDrawings drawings(kFrames);
    CountingSink sink;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            WriteSequencePicture(drawings.doc.GetFrame(i), ExportFormat::TrueColorTarga, sink);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(std::int64_t(sink.count));
}
BENCHMARK(FormatTrueColorTarga)->Unit(benchmark::kMillisecond);

} // namespace
