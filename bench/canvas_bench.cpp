// The canvas under the pen, offscreen: one pointer move with a size-25 brush (stroke, rectangle
// recomposition and repaint) at several zoom levels, full rebuilds of the picture with and without
// onion skin, and full repaints of a 1920 x 1080 window at the far zoom levels and turned.
#include "canvas/COrvaneView.h"
#include "doc/CNewAnimationDlg.h"
#include "doc/COrvaneDoc.h"
#include "support/DocFields.h"
#include "support/ScriptedDialogRunner.h"
#include "NoMainFrame.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A 1028 x 768 animation of nine frames in a canvas large enough to show all of it at 100%.
struct Canvas {
    explicit Canvas(QSize picture = QSize(1024, 768), QSize window = QSize(1100, 840)) {
        runner.Then<CNewAnimationDlg>([picture](CNewAnimationDlg& dlg) {
            dlg.m_nXDim = picture.width();
            dlg.m_nYDim = picture.height();
        });
        doc.SetServices(doc.Prompt(), runner, doc.Memory());
        view = std::make_unique<COrvaneView>(doc, frame);
        view->resize(window);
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

// Argument: the zoom level in percent. The pointer moves in 20-pixel segments over the picture as shown,
// which at 400% is the part of it in the window.
void PointerMove(benchmark::State& state) {
    Canvas c;
    c.view->SetZoom(int(state.range(0)));
    QWidget* port = c.view->viewport();
    port->repaint();
    const QPoint corner = c.view->View().PaneRect(QRectF(0, 0, 1028, 768)).topLeft();
    const QPoint origin(std::max(0, corner.x()), std::max(0, corner.y()));
    const QSize area(std::min(port->width(), 1028 * int(state.range(0)) / 100) - 40,
                     std::min(port->height(), 768 * int(state.range(0)) / 100) - 40);
    c.view->OnLButtonDown(origin + QPoint(20, 20), false);
    int i = 0;
    for (auto _ : state) {
        const QPoint p = origin + QPoint(20 + (i * 20) % area.width(), 20 + (i / 40 * 20) % area.height());
        c.view->OnMouseMove(p, true);
        port->repaint(); // the repaint the move asked for, done now
        ++i;
    }
}
BENCHMARK(PointerMove)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// Arguments: zoom in percent and angle in degrees. A 1920 x 1080 animation filling a 1920 x 1080 window
// at 100%, the whole window painted.
void FullRepaint(benchmark::State& state) {
    Canvas c(QSize(1920, 1080), QSize(1920, 1080));
    c.view->SetZoom(int(state.range(0)));
    for (int a = 0; a < state.range(1); a += ViewTransform::kRotationStep) {
        c.view->RotateRight();
    }
    QWidget* port = c.view->viewport();
    port->repaint();
    for (auto _ : state) {
        port->repaint();
    }
}
BENCHMARK(FullRepaint)
    ->Args({25, 0})
    ->Args({100, 0})
    ->Args({1600, 0})
    ->Args({100, 30})
    ->Args({400, 30})
    ->Unit(benchmark::kMillisecond);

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
