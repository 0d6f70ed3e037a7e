// Saving and loading animations of 724 x 576 frames holding a few strokes each.
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "framework/ScriptedDialogRunner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A document of `frames` line drawings.
struct Drawings {
    explicit Drawings(int frames) {
        runner.Then<CNewAnimationDlg>([](CNewAnimationDlg& dlg) {
            dlg.m_nXDim = 720;
            dlg.m_nYDim = 576;
        });
        doc.SetServices(doc.Prompt(), runner, doc.Memory());
        doc.OnNewDocument();
        while (doc.m_nFrameCount < frames) {
            doc.OnAddFrame();
        }
        for (int i = 0; i < frames; ++i) {
            Frame& f = doc.m_frames[i];
            f.Stroke(doc.m_brushes[3], 50 + i, 100, 600, 120 + i, 0, 255);
            f.Stroke(doc.m_brushes[4], 300, 50, 320 + i, 500, 0, 255);
            f.Stroke(doc.m_brushes[6], 80, 400 - i, 650, 380, 0, 200);
            f.Stroke(doc.m_brushes[9], 200 + i, 200, 260, 260 + i, 0, 120);
        }
    }
    ScriptedDialogRunner runner;
    COrvaneDoc doc;
};

std::string BenchFile() { return (std::filesystem::temp_directory_path() / "tamblin-bench.anm").string(); }

void Save(benchmark::State& state) {
    Drawings drawings(int(state.range(0)));
    const std::string path = BenchFile();
    for (auto _ : state) {
        drawings.doc.OnSaveDocument(path);
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::remove(path.c_str());
}
BENCHMARK(Save)->Arg(100)->Arg(499)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    const std::string path = BenchFile();
    {
        Drawings drawings(int(state.range(0)));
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
