// What a circuit file carries of the analysis plot window and the other plot windows besides
// the analyses' settings (plots/waveform_rows.h): the analysis window's placement, texts, fonts,
// colours and cursor tools, its graphic objects, the DSP, transfer function and sensitivity
// settings, and the performance, 3D and Monte Carlo windows.
#pragma once

#include "circuitfiles/circuit_window_data.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "circuitfiles/circuit_window_data.h"
#include "circuitfiles/plot_window_records.h"
#include "core/kept_lines.h"
#include "core/last_used.h"
#include "engine/analysis_limits.h"

// A section of a circuit file kept as it was read: its header line (brackets included) and its
// lines without their line ends, comments included. Written back byte for byte.
using VerbatimSection = KeptLines::Section;

// The analysis plot window of the circuit. Its placements, fonts and most colours are kept with
// the circuit window's (CircuitWindowData), where older files carry them.
struct AnalysisWindowSettings {
  // Left, centre and right texts of the numeric output header, and its column delimiter.
  std::array<std::string, 3> numericOutputHeaders{};
  int32_t numericOutputDelimiter = 0;
  std::string title;
  int32_t autoTitle = 1;
  int32_t selectColor = 0;
  int32_t selectBoxColor = 0;
  // Which of the plot's colours the circuit carries (PlotColorKey bits): read from its file or
  // set on the plot's Colors page. Only these replace a new plot's colours when an analysis
  // starts; a file without the keys leaves the plot in the colours of the preferences.
  uint32_t colorKeys = 0;
  // The cursor tools: the tracker of the intercept, of the mouse and of the cursor.
  int32_t trackerIntercept = 0;
  int32_t trackerMouse = 0;
  int32_t trackerCursor = 0;
  int32_t animateWait = 0;
  int32_t animateWaitTime = 0;
  int32_t sameYScales = 0;
  // Per analysis kind.
  std::array<int32_t, kAnalysisKindCount> horizontalCursor{};
  std::array<int32_t, kAnalysisKindCount> saveForFuture{};
  std::array<int32_t, kAnalysisKindCount> reduceDisplay{};
  std::array<int32_t, kAnalysisKindCount> reduceSave{};
  std::array<PrintPreviewSetting, kAnalysisKindCount> printPreview{};
  // The cursor tools' tool-bar state (its Tools section).
  ToolBarState tools;
  // The window's graphic objects: its AObject sections, kept as read and written back after the
  // Analysis section until the plot window that owns them reads them itself.
  std::vector<VerbatimSection> objects;
};

enum PlotColorKey : uint32_t {
  kPlotKeyGrid = 1,
  kPlotKeyGraphBackground = 2,
  kPlotKeyWindowBackground = 4,
  kPlotKeySelect = 8,
  kPlotKeySelectBox = 16,
  kPlotKeyAllColors = 31,
};

// The DSP settings of the transient and AC analyses.
struct DspSettings {
  int32_t on = 0;
  std::string maximum;  // texts of up to 19 characters
  std::string minimum;
  std::string points;
  bool operator==(const DspSettings&) const = default;
};
constexpr size_t kDspTextLength = 19;
constexpr int kDspKindCount = 3;  // transient, AC and DC

// The transfer function's saved choices: the recent output expressions, the input source and
// whether the results are placed as a grid text.
constexpr size_t kTransferInputLength = 49;
struct TransferFunctionSettings {
  std::array<std::string, CLastUsed::kMaxSlots> outputs{};
  std::string inputSource;
  int32_t placeText = 0;
  bool operator==(const TransferFunctionSettings&) const = default;
};

struct AnalysisFileData {
  AnalysisWindowSettings window;
  std::array<DspSettings, kDspKindCount> dsp{};
  TransferFunctionSettings transferFunction;
  // The 3D, Monte Carlo and performance windows, each list in file order.
  std::vector<Graph3DWindowRecord> graph3dWindows;
  std::vector<MonteCarloWindowRecord> monteCarloWindows;
  std::vector<PerformanceWindowRecord> performanceWindows;
  // The sensitivity settings, kept as read until the sensitivity analysis is built.
  std::vector<VerbatimSection> sensitivity;
  // The key lines a WaveForm section held that its reader did not know, per analysis kind and
  // row, written back with the row.
  std::array<std::vector<std::vector<std::string>>, kAnalysisKindCount> rowKeptLines{};
};
