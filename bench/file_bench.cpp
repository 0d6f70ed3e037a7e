// Saving and loading animations of 724 x 576 frames holding a few strokes each.
#include "BenchDrawings.h"
#include "doc/COrvaneDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string BenchFile() { return (std::filesystem::temp_directory_path() / "tamblin-bench.anm").string(); }

// Each iteration saves the same document over the same file, and the `bytes` counter reads that
// file's final size.
void Save(benchmark::State& state) {
    BenchDrawings drawings(int(state.range(0)));
    const std::string path = BenchFile();
    for (auto _ : state) {
        drawings.doc.OnSaveDocument(path);
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
// The argument is the frame count: 100 and 499 frames.
BENCHMARK(Save)->Arg(100)->Arg(499)->Unit(benchmark::kMillisecond);

// The inner scope writes the file and destroys its document before timing starts, so only the
// repeated opening of the same file by one document is measured.
void Load(benchmark::State& state) {
    const std::string path = BenchFile();
    {
        BenchDrawings drawings(int(state.range(0)));
        drawings.doc.OnSaveDocument(path);
    }
    COrvaneDoc doc;
    for (auto _ : state) {
        doc.OnOpenDocument(path);
    }
    std::remove(path.c_str());
}
BENCHMARK(Load)->Arg(100)->Arg(499)->Unit(benchmark::kMillisecond);

} // namespace
