// The performance, 3D and Monte Carlo plot windows of a circuit as its file carries them: one
// record per window with its analysis kind, title, placement, print-preview arrangement, fonts,
// colours, cursor tools, tool-bar state, graphic objects and plot specifications. The circuit file reads
// them into the document; the windows are made from them when their analysis is set up, and
// give their state back before a save and when the analysis ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "circuitfiles/circuit_window_data.h"
#include "core/font_spec.h"
#include "core/format_code.h"
#include "core/kept_lines.h"
#include "core/window_placement.h"
#include "specialplots/monte_carlo_values.h"
#include "specialplots/plot_spec.h"

// What the two window kinds share.
struct PlotWindowRecord {
  int kind = 0;  // the analysis kind whose runs the window measures
  std::string title;
  int32_t autoTitle = 1;
  WindowPlacement placement;
  // The window's arrangement on its circuit's printed page of windows (the page of its kind).
  PrintPreviewSetting printPreview;
  FontSpec font;
  FontSpec objectFont;
  int32_t windowBackground = 15;
  int32_t selectColor = 12;
  int32_t selectBoxColor = 0;
  ToolBarState tools;
  // The graphic objects drawn over the window (its AObject sections), kept as read.
  std::vector<KeptLines::Section> objects;
  // Key lines of the window's own section that the reader did not know, written back after it.
  std::vector<std::string> keptLines;
};

struct PerformanceWindowRecord : PlotWindowRecord {
  int32_t gridColor = 8;  // the analysis plots' grid colour, for a section without the key
  int32_t graphBackground = 15;
  int32_t trackerIntercept = 0;
  int32_t trackerMouse = 0;
  int32_t trackerCursor = 1;
  int32_t sameYScales = 0;
  uint32_t options = 0x18;  // the display option word of the window's kind (both grids)
  int32_t horizontalCursor = 0;
  std::vector<PlotSpec> curves;  // one Performance WaveForm section each
};

// The histogram's colour slots by default: background, grid, bar front, bar side.
struct MonteCarloWindowRecord : PlotWindowRecord {
  int32_t backgroundColor = 15;
  int32_t gridColor = 8;
  int32_t foreColor = 12;
  int32_t shadowColor = 9;
  int32_t intervals = kDefaultIntervals;
  FormatCode format;
  PlotSpec spec;
};

// A 3D window: what its view stores (the window keeps its settings in this record).
struct Graph3DWindowRecord : PlotWindowRecord {
  Graph3DWindowRecord() { autoTitle = 0; }
  int32_t wireGridColor = 0;  // patch outlines and contour lines
  int32_t gridColor = 8;      // axis lines and plane grids
  std::array<int32_t, 3> planeColor{15, 15, 15};  // the planes x = X min, y = Y min, z = Z min
  int32_t patchColorMode = 1;  // 0 none, 1 spectrum, 2 grey, 3 blue, 4 red, 5 green shades
  int32_t isolines = 1;
  int32_t axisBackground = 1;
  int32_t grid = 1;
  int32_t axes = 1;
  int32_t scales = 1;
  int32_t contour = 0;
  int32_t flashCursor = 0;
  int32_t patchesX = 40;
  int32_t patchesZ = 40;
  std::array<double, 3> rotation{};  // degrees about X, Y and Z
  int32_t performance = 0;           // Y is a performance function, else the waveform
  std::array<FormatCode, 3> axisValueFormat{};  // X, Y, Z of the cursor values
  std::array<FormatCode, 3> axisScaleFormat{};  // and of the scale numbers
  int32_t slopeMethod = 0;
  PlotSpec plotSpec;
};
