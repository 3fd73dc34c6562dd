// Painting a 3D plot while it turns: a surface of 100 x 100 patches (a few smooth hills over X
// and Z) drawn into a full-HD image with its title, scales, axis planes and spectrum-coloured
// patches, the rotation about Y moving 4 degrees a frame as a corner drag moves it. The cases:
// the patches with their outlines, without them, a 40 x 40 surface, and the dotted outline a
// drag shows alone. A frame should take under 16 ms.
//
// Run from an optimised build: build-rel/bench/surface_paint_ui_bench
#include <cmath>

#include <QImage>
#include <benchmark/benchmark.h>

#include "bench/offscreen_application.h"
#include "framework/ui/draw_context.h"
#include "plots/ui/analysis_plot_window.h"
#include "specialplots/ui/graph3d_window.h"

namespace {

// The analysis plot the 3D view measures (one graph) and the view with a grid of n x n patches.
struct SurfaceScene {
  explicit SurfaceScene(int patches) {
    PlotGraph graph;
    graph.flags = kGraphPlot;
    graph.plotGroup = 1;
    graph.xText = "T";
    graph.yText = "V(OUT)";
    std::vector<PlotGraph> graphs;
    graphs.push_back(std::move(graph));
    plot.analysis.AdoptGraphs(std::move(graphs), 1, kKindTransient);
    view.AttachTo(plot);
    view.settings.plotSpec.expression = "V(OUT)";
    view.settings.plotSpec.graphIndex = 0;
    view.settings.rotation = kResetRotation;
    SurfaceGrid& s = view.surface;
    const size_t n = static_cast<size_t>(patches) + 1;
    s.xValues.resize(n);
    s.zValues.resize(n);
    s.rows.assign(n, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i) {
      s.xValues[i] = static_cast<double>(i) / patches;
      s.zValues[i] = 1e-6 * static_cast<double>(i) / patches;
    }
    for (size_t r = 0; r < n; ++r) {
      for (size_t c = 0; c < n; ++c) {
        const double x = s.xValues[c], z = static_cast<double>(r) / patches;
        s.rows[r][c] = std::sin(3 * x) * std::cos(4 * z) + 0.5 * std::exp(-20 * ((x - 0.6) * (x - 0.6) + (z - 0.3) * (z - 0.3)));
      }
    }
    s.dataMin = {0, -1.5, 0};
    s.dataMax = {1, 1.5, 1e-6};
    s.RestoreRanges();
    s.dataBuilt = true;
    s.axisNames = {"R1", "V(OUT)", "C1"};
    view.settings.title = "V(OUT) vs R1 vs C1";
  }
  CG2DDraw plot;
  CG3DDraw view;
};

void PaintTurning(benchmark::State& state, int patches, bool outlines) {
  StartOffscreenApplication();
  SurfaceScene scene(patches);
  scene.view.settings.isolines = outlines ? 1 : 0;
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    double& beta = scene.view.settings.rotation[1];
    beta = beta >= 88 ? 0 : beta + 4;
    image.fill(Qt::white);
    DrawContext dc(image);
    scene.view.DrawPlot(dc, image.rect());
    benchmark::DoNotOptimize(image.constBits());
  }
}

void Surface100WithOutlines(benchmark::State& state) { PaintTurning(state, 100, true); }
void Surface100WithoutOutlines(benchmark::State& state) { PaintTurning(state, 100, false); }
void Surface40WithOutlines(benchmark::State& state) { PaintTurning(state, 40, true); }

// What a drag shows between two paints: the outline taken off with the old angles and drawn with
// the new ones.
void DragOutline(benchmark::State& state) {
  StartOffscreenApplication();
  SurfaceScene scene(100);
  QImage image(1920, 1080, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    DrawContext dc(image);
    scene.view.DrawPlot(dc, image.rect());  // the transform of the last paint
  }
  DrawContext dc(image);
  for (auto _ : state) {
    scene.view.transform = scene.view.scaleTransform;
    RotateView(scene.view.transform, scene.view.settings.rotation, false);
    scene.view.DrawDragOutline(dc);
    double& beta = scene.view.settings.rotation[1];
    beta = beta >= 88 ? 0 : beta + 4;
    scene.view.transform = scene.view.scaleTransform;
    RotateView(scene.view.transform, scene.view.settings.rotation, false);
    scene.view.DrawDragOutline(dc);
  }
}

}  // namespace

BENCHMARK(Surface100WithOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(Surface100WithoutOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(Surface40WithOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(DragOutline)->Unit(benchmark::kMillisecond);
