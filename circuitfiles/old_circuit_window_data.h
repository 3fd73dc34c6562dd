// What a record-format (4.00, 5.0x) circuit file carries of the analysis plot window beyond the
// circuit's window data: its graphic objects and the DSP settings. Kept as read so that a 5.03
// file written again carries them, until the analysis window's file data holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/font_spec.h"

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

// The DSP settings of one analysis kind (transient and AC).
struct OldDspSettings {
  int32_t status = 0;
  std::string maximum;
  std::string minimum;
  std::string points;
};

struct OldCircuitWindowData {
  std::vector<OldPlotObject> plotObjects;
  std::array<OldDspSettings, 2> dsp{};
};
