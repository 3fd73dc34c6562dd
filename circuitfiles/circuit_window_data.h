// The window side of a circuit that its file carries: the placements of the circuit window and
// of its probe windows, the schematic's fonts, colours and display settings, the pane state, the
// printer and page settings. Plain data: the schematic window applies it when it shows the
// circuit and fills it before a save.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/font_spec.h"
#include "core/window_placement.h"

constexpr int kSchematicPaneCount = 4;

// A print-preview setting of one analysis kind on a page: whether it is on, and its four numbers.
struct PrintPreviewSetting {
  int32_t on = 0;
  std::array<double, 4> values{};
  bool operator==(const PrintPreviewSetting&) const = default;
};

// What a page carries besides its name (which the circuit holds).
struct PageWindowData {
  std::array<PrintPreviewSetting, 3> printPreview{};  // by analysis kind
  std::array<IntPoint, kSchematicPaneCount> scroll{};  // each pane's scroll position
  std::array<int32_t, 2> lastPoint{};  // the last pointer position on the page, grid units ("Grid")
  std::vector<std::string> keptLines;  // key lines the reader did not know, as read
};

// A view's tool-bar state as its file carries it: where the bar sits and, per button name,
// whether the button is shown (in the order read).
struct ToolBarState {
  int32_t top = 1;
  std::vector<std::pair<std::string, int32_t>> buttons;
};

struct CircuitWindowData {
  // The screen the file was written on (0 when the file did not say).
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;

  // Colours and fonts of the schematic (the grid-text, attribute and object fonts are the
  // circuit's own).
  int32_t backgroundColor = 15;
  uint8_t componentColor = 4;
  uint8_t wireColor = 2;
  int32_t selectColor = 12;
  uint8_t pinColor = 4;
  int32_t selectBoxColor = 0;
  FontSpec nodeNumberFont;
  uint8_t nodeVoltageColor = 9;
  FontSpec currentFont;
  FontSpec powerConditionFont;
  int32_t digitalPathColor = 12;
  FontSpec titleBlockFont;
  std::array<int32_t, 6> digitalStateColors{0, 2, 2, 12, 1, 3};  // states 0, R, F, 1, X, Z
  std::array<std::string, 5> titleBlockFields;
  int32_t titleBlockOneTitle = 0;

  // The analysis window's fonts and colours as older files carry them with the circuit's.
  FontSpec analysisTextFont;
  uint8_t analysisGridColor = 0;
  uint8_t analysisGraphBackground = 15;
  FontSpec analysisObjectFont;
  int32_t analysisWindowBackground = 15;
  FontSpec numericOutputFont;

  // Placements: the circuit window normally, while an analysis runs and in probe mode; the
  // analysis window normally and in probe mode.
  WindowPlacement circuitPlacement;
  WindowPlacement circuitInAnalysisPlacement;
  WindowPlacement circuitInProbePlacement;
  WindowPlacement analysisPlacement;
  WindowPlacement analysisInProbePlacement;

  // The schematic's panes and view.
  std::array<int32_t, kSchematicPaneCount> panePage{};
  std::array<int32_t, kSchematicPaneCount> firstTab{};
  std::array<int32_t, kSchematicPaneCount> tabSize{};
  int32_t splitterX = 0;
  int32_t splitterY = 0;
  int32_t textQuad = 0;
  double scale = 1.0;
  bool scaleStored = false;  // the file gave the zoom (a view saved with the circuit)
  double printScale = 1.0;
  int32_t viewFlags = 0;
  ToolBarState tools;

  // Per page, beside the circuit's pages.
  std::vector<PageWindowData> pages;

  // The text pane.
  FontSpec textFont;
  int32_t textCommentColor = 2;
  int32_t textBackgroundColor = 15;

  // Printing of analysis pages, by analysis kind.
  std::array<int32_t, 3> printAutoTile{};
  std::array<int32_t, 3> printBlackBorder{};
};
