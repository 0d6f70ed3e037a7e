// Undo and Redo of a change to a whole 1028 x 768 frame, one stroke through the document, and the
// pause an autosave makes.
#include "BenchDrawings.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "framework/CommandIds.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedPrompt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct Animation {
    Animation() {
        runner.Then<CNewAnimationDlg>([](CNewAnimationDlg& dlg) {
            dlg.m_nXDim = 1024;
            dlg.m_nYDim = 768;
        });
        doc.SetServices(prompt, runner, doc.Memory());
        doc.OnNewDocument();
    }
    ScriptedPrompt prompt; // answers Yes
    ScriptedDialogRunner runner;
    COrvaneDoc doc;
};

void UndoRedoFullFrame(benchmark::State& state) {
    Animation a;
    a.doc.BeginStroke(500, 400, 255);
    a.doc.ContinueStroke(500, 400, 900, 100, 255);
    a.doc.EndStroke();
    a.doc.Commands().Execute(ID_EDIT_CLEAR_FRAME);
    for (auto _ : state) {
        a.doc.Commands().Execute(ID_EDIT_UNDO);
        a.doc.Commands().Execute(ID_EDIT_REDO);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(UndoRedoFullFrame)->Unit(benchmark::kMicrosecond);

// A stroke of 20 pointer moves with a size-25 brush, from press to release: the release takes the
// history entry.
void StrokeWithHistory(benchmark::State& state) {
    Animation a;
    a.doc.SelectBrush(9);
    int i = 0;
    for (auto _ : state) {
        const int y = 100 + (i % 500);
        a.doc.BeginStroke(100, y, 255);
        for (int k = 0; k < 20; ++k) {
            a.doc.ContinueStroke(100 + 20 * k, y, 120 + 20 * k, y + 5, 255);
        }
        a.doc.EndStroke();
        ++i;
    }
}
BENCHMARK(StrokeWithHistory)->Unit(benchmark::kMicrosecond);

// The pause an autosave makes on the user-interface thread with 499 frames of 724 x 576 line drawings,
// after `range(0)` frames were drawn on since the last copy; the worker's writing is not counted.
void AutosavePause(benchmark::State& state) {
    BenchDrawings drawings(499);
    COrvaneDoc& doc = drawings.doc;
    char folder[] = "/tmp/tamblin-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    doc.Recovery().SetFolder(std::string(folder) + "/recovery");
    doc.SetCurrentFrame(0);
    doc.BeginStroke(10, 10, 255);
    doc.EndStroke();
    doc.Autosave(); // the first copy encodes every frame
    doc.Recovery().Finish();
    const int changed = int(state.range(0));
    int round = 0;
    std::uintmax_t fileBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < changed; ++k) {
            doc.SetCurrentFrame((k * 499 / changed + round) % 499);
            doc.BeginStroke(100 + round % 300, 100, 255);
            doc.ContinueStroke(100 + round % 300, 100, 400, 300, 255);
            doc.EndStroke();
        }
        ++round;
        state.ResumeTiming();
        doc.Autosave();
        state.PauseTiming();
        doc.Recovery().Finish();
        state.ResumeTiming();
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder) + "/recovery")) {
        if (entry.path().extension() == ".anm") {
            fileBytes = entry.file_size();
        }
    }
    state.counters["kept_MB"] = double(doc.AutosaveBytesKept()) / 1e6;
    state.counters["file_MB"] = double(fileBytes) / 1e6;
    doc.Recovery().Remove();
    std::filesystem::remove_all(folder);
}
BENCHMARK(AutosavePause)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
