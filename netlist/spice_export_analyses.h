// What the SPICE netlist writer reads of a circuit's analyses: the limits texts, option words,
// temperature types and waveform rows of the three analysis kinds, the DC sweep methods, the
// transfer-function output and input and the sensitivity outputs. The plot view keeps them
// above the netlist layer; plots/spice_export_analyses.h fills this record from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis_limits.h"

struct SpiceOutputRow {
  std::string xExpression;
  std::string yExpression;
  std::string yRange;
  char plotGroup = 0;  // '0'..'9', or 0 for none
  bool print = false;  // the row's values go to the numeric output
};

struct SpiceAnalysisSettings {
  LimitsFieldTexts limits{};
  uint32_t options = 0;
  int temperatureType = 0;  // 1: the temperature text is a list
  std::vector<SpiceOutputRow> rows;
};

struct SpiceExportAnalyses {
  std::array<SpiceAnalysisSettings, kAnalysisKindCount> kinds{};
  std::array<int, 2> dcSweepMethods{kDcSweepLinear, kDcSweepNone};
  std::string transferOutput;
  std::string transferInput;
  std::array<std::string, 10> sensitivityOutputs{};
};
