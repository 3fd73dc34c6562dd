// The SPICE netlist writer's choices: the dialect of the written netlist, the analyses whose
// statements it carries, and three options. The Translate to SPICE dialog sets them; they last
// until the program ends and are kept in no settings file. Every writer of a SPICE netlist and
// the node names of PCB netlists read the dialect.
#pragma once

#include <string>

// The schematic window's command "Schematic to &SPICE Text File...".
constexpr int kCommandTranslateToSpice = 19600;

// Dialects: the ids of the dialog's radio buttons.
constexpr int kSpiceDialect2G = 19601;
constexpr int kSpiceDialectPSpice = 19602;
constexpr int kSpiceDialect3 = 19603;

// Analysis bits.
constexpr int kSpiceAnalysisTransient = 1;
constexpr int kSpiceAnalysisAc = 2;
constexpr int kSpiceAnalysisDc = 4;
constexpr int kSpiceAnalysisTf = 8;
constexpr int kSpiceAnalysisSens = 16;

struct SpiceExportChoices {
  int SpiceDialect = kSpiceDialectPSpice;
  bool expandSubcircuits = true;  // "Expand SUBCKT"
  int analyses = kSpiceAnalysisTransient;
  bool report = true;             // "Report": the parts count at the end
  bool writeOptions = true;       // ".Options": the .OPTIONS line
};

extern SpiceExportChoices SpiceExportSettings;

// The file name the Translate to SPICE dialog proposes for a window title: its extension
// replaced by CKT.
std::string ProposedSpiceFileName(const std::string& title);

inline bool SpiceDialectIs2G() { return SpiceExportSettings.SpiceDialect == kSpiceDialect2G; }
inline bool SpiceDialectIs3() { return SpiceExportSettings.SpiceDialect == kSpiceDialect3; }
// PSpice or SPICE3: the dialects with node names, .LIB and .PROBE.
inline bool SpiceDialectHasNames() { return SpiceExportSettings.SpiceDialect != kSpiceDialect2G; }
