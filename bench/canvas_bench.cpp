// The canvas under the pen, offscreen: one pointer move with a size-25 brush (stroke, rectangle
// recomposition and repaint), and full rebuilds of the picture with and without onion skin.
#include "canvas/COrvaneView.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "support/DocFields.h"
#include "support/ScriptedDialogRunner.h"
#include "NoMainFrame.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A 1028 x 768 animation of nine frames in a canvas large enough to show all of it.
struct Canvas {
    Canvas() {
        runner.Then<CNewAnimationDlg>([](CNewAnimationDlg& dlg) {
            dlg.m_nXDim = 1024;
            dlg.m_nYDim = 768;
        });
        doc.SetServices(doc.Prompt(), runner, doc.Memory());
        view = std::make_unique<COrvaneView>(doc, frame);
        view->resize(1100, 840);
        view->show();
        doc.OnNewDocument();
        while (doc.FrameCount() < 9) {
            doc.OnAddFrame();
        }
        DocFields(doc).m_nCurFrame = 4;
        for (int i = 0; i < 9; ++i) {
            DocFields(doc).m_frames[i].Stroke(doc.GetBrush(6), 100 + 20 * i, 100, 900, 700 - 20 * i, 0, 255);
        }
        DocFields(doc).m_nBrush = 9; // size 25
        view->grab();
        QApplication::processEvents();
    }
    ScriptedDialogRunner runner;
    NoMainFrame frame;
    COrvaneDoc doc;
    std::unique_ptr<COrvaneView> view;
};

void PointerMove(benchmark::State& state) {
    Canvas c;
    QWidget* port = c.view->viewport();
    const QPoint origin = c.view->Origin();
    c.view->OnLButtonDown(origin + QPoint(100, 300), false);
    int i = 0;
    for (auto _ : state) {
        // 20-pixel segments back and forth across the picture.
        const QPoint p = origin + QPoint(100 + (i % 40) * 20, 300 + (i / 40 % 20) * 20);
        c.view->OnMouseMove(p, true);
        port->repaint(); // the repaint the move asked for, done now
        ++i;
    }
}
BENCHMARK(PointerMove)->Unit(benchmark::kMicrosecond);

void RenderFrame(benchmark::State& state) {
    Canvas c;
    const int onionFrames = int(state.range(0));
    DocFields(c.doc).m_bOnionSkin = onionFrames > 0;
    DocFields(c.doc).m_nOnionCount = 0;
    for (int k = 0, f = 0; k < onionFrames; ++f) {
        if (f != c.doc.CurFrame()) {
            DocFields(c.doc).m_anOnionFrames[k++] = f;
        }
    }
    DocFields(c.doc).m_nOnionCount = onionFrames;
    for (auto _ : state) {
        c.view->RenderFrame(c.doc.CurFrame());
        benchmark::DoNotOptimize(c.view->Picture().constBits());
    }
}
BENCHMARK(RenderFrame)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
