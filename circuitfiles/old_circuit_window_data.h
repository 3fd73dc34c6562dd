// What a record-format (4.00, 5.0x) circuit file carries of the windows around the circuit: the
// window placements, the analysis window's fonts, colours and graphic objects, the schematic's
// scale and view flags, the panes and their scroll positions, the circuit's fonts and colours,
// the text area's font and the DSP settings. Kept as read so that a 5.03 file written again
// carries them; the schematic and plot windows take them over when they show the circuit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/window_placement.h"

// The placements of a record-format file, in file order.
constexpr int kOldPlacementCircuit = 0;
constexpr int kOldPlacementCircuitDuringAnalysis = 1;
constexpr int kOldPlacementAnalysis = 2;
constexpr int kOldPlacementCircuitProbe = 3;
constexpr int kOldPlacementAnalysisProbe = 4;
constexpr int kOldPlacementCount = 5;

// A graphic object of the analysis plot window: its plot (kind + 1), four corner values and a
// fifth coordinate in plot units, its w value, object word, draw attributes, font and text.
struct OldPlotObject {
  int32_t plotNumber = 1;
  int32_t secondPlotNumber = 1;
  std::array<double, 5> coordinates{};
  int32_t w = -1;
  uint16_t objectWord = 0;
  uint8_t lineColor = 0;
  uint8_t fillColor = 74;
  uint8_t lineWeight = 1;
  uint8_t linePattern = 0;
  FontSpec font;
  std::string text;
};

// The scroll positions of the four panes on one page, and the page's two grid integers.
struct OldPageView {
  std::array<IntPoint, 4> paneScroll{};
  IntPoint grid;
};

// The DSP settings of one analysis kind (transient and AC).
struct OldDspSettings {
  int32_t status = 0;
  std::string maximum;
  std::string minimum;
  std::string points;
};

struct OldCircuitWindowData {
  std::array<WindowPlacement, kOldPlacementCount> placements{};
  // Analysis window: text font; grid and background colours (in the fonts' colour slots);
  // numeric output font; object default font.
  FontSpec analysisTextFont;
  FontSpec analysisGridColor;
  FontSpec analysisBackground;
  FontSpec numericOutputFont;
  FontSpec analysisObjectFont;
  std::vector<OldPlotObject> plotObjects;
  std::array<OldDspSettings, 2> dsp{};
  // Schematic.
  double scale = 1.0;
  double printerScale = 1.0;
  int32_t viewFlags = 0;
  std::array<int32_t, 4> panePages{};
  int32_t splitterX = 0;
  int32_t splitterY = 0;
  std::vector<OldPageView> pageViews;
  int32_t textPane = 0;
  FontSpec nodeNumberFont;
  FontSpec nodeVoltageColor;
  FontSpec componentColor;
  FontSpec wireColor;
  FontSpec selectionColor;
  FontSpec pinColor;
  FontSpec selectionBoxColor;
  FontSpec textFont;
  // The analysis window's display flags of a 4.00 file.
  int32_t analysisDisplayFlags = 0;
};
