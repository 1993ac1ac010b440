// SPDX-License-Identifier: GPL-3.0-or-later
// The screen graph: a new selection (what a mouse move with a button held costs) and a valid
// tick's new measurement.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "bench/BenchMain.h"
#include "common/QPainterCanvas.h"
#include "graph/ScreenGraph.h"
#include "table/LevelTable.h"

namespace {

void BM_ScreenGraphRedraw(benchmark::State& run) {
    ws::MeasurementState state;
    ws::LevelTable table(state);
    table.resetToDefault();
    for (int n = 13; n <= 91; n += 3) {
        table.setCell(ws::ColScaled, n, QString::number(10 + n % 9));
        table.setCell(ws::ColRef, n, QString::number(11 + n % 5));
        table.setCell(ws::ColDistort, n, QString::number(n % 4));
    }
    QImage GraphBitmap = ws::makeViewBitmap(766, 341);
    ws::GraphGeometry geometry;
    ws::ScreenGraph screen(GraphBitmap, geometry);
    int selected = 1;
    for (auto _ : run) {
        // Another selection every time, so every iteration draws (the whole graph when the
        // title changes between pedal and manual tonewheels).
        screen.Draw(selected, table);
        selected = selected % 91 + 1;
        benchmark::DoNotOptimize(GraphBitmap.constBits());
    }
}
BENCHMARK(BM_ScreenGraphRedraw)->Unit(benchmark::kMicrosecond);

// A valid tick's redraw: the same tonewheel selected, its Scaled value changed; on a screen of
// the graph's pixels and on one that scales them by the argument.
void BM_ScreenGraphNewMeasurement(benchmark::State& run) {
    ws::MeasurementState state;
    ws::LevelTable table(state);
    table.resetToDefault();
    QImage GraphBitmap = ws::makeViewBitmap(766, 341, static_cast<qreal>(run.range(0)));
    ws::GraphGeometry geometry;
    ws::ScreenGraph screen(GraphBitmap, geometry);
    int step = 0;
    for (auto _ : run) {
        table.setCell(ws::ColScaled, 46, QString::number(10 + step++ % 50 / 10.0));
        screen.Draw(46, table);
        benchmark::DoNotOptimize(GraphBitmap.constBits());
    }
}
BENCHMARK(BM_ScreenGraphNewMeasurement)->ArgName("pixelRatio")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Text needs the font system of a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
