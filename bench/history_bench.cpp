// Undo and Redo of a change to a whole 1028 x 768 frame, and of one stroke, through the document.
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "framework/CommandIds.h"
#include "support/ScriptedDialogRunner.h"
#include "support/ScriptedPrompt.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
