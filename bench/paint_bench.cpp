// Dab and stroke throughput on a 724 x 576 frame at full intensity.
#include "doc/Brush.h"
#include "doc/Frame.h"

#include <benchmark/benchmark.h>

namespace {

void Dab(benchmark::State& state) {
    const Brush brush(int(state.range(0)), 0);
    Frame frame;
    frame.Create(724, 576);
    frame.Fill(255);
    int i = 0;
    for (auto _ : state) {
        frame.Dab(brush, 100 + (i & 255), 100 + (i >> 8 & 255), 0, 255);
        ++i;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Dab)->Arg(2)->Arg(10)->Arg(25)->Arg(40);

// One 20-pixel segment, as one pointer move of a quick line.
void StrokeSegment(benchmark::State& state) {
    const Brush brush(int(state.range(0)), 0);
    Frame frame;
    frame.Create(724, 576);
    frame.Fill(255);
    int i = 0;
    for (auto _ : state) {
        const int x = 100 + (i & 255);
        const int y = 100 + (i >> 8 & 255);
        frame.Stroke(brush, x, y, x + 16, y + 12, 0, 255);
        ++i;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StrokeSegment)->Arg(2)->Arg(10)->Arg(25)->Arg(40);

} // namespace
