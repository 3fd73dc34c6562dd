// The SPICE netlist writer's view of a circuit's analyses, from the plot view's settings; and
// the export of a text circuit, whose analysis statements set those settings while it is read.
#pragma once

#include <array>
#include <string>

#include "netlist/spice_export_analyses.h"

class Circuit;
class RunStatus;
struct AnalysisSetups;

SpiceExportAnalyses SpiceAnalysesFromSetups(const AnalysisSetups& setups);

// A text circuit written as a SPICE netlist with the analyses its own statements give (the
// export's settings in SpiceExportSettings). 0 or a result code (failures reported). Its reads
// and its flattening show on `status` (null: the program's).
int ExportTextCircuitToSpice(Circuit& circuit, int analysisBits, const std::string& fileName, const std::string& title,
                             RunStatus* status = nullptr);

// The schematic's transfer-function and sensitivity choices, which its .TF and .SENS lines carry.
struct SpiceSmallSignalChoices {
  std::string transferOutput;
  std::string transferInput;
  std::array<std::string, 10> sensitivityOutputs{};
};

// A schematic written with the analyses of its plot view's settings.
int ExportSchematicToSpice(Circuit& circuit, const AnalysisSetups& setups, int analysisBits,
                           const std::string& fileName, const std::string& title,
                           const SpiceSmallSignalChoices& smallSignal = {}, RunStatus* status = nullptr);
