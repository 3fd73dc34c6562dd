// The schematic windows a designed filter is built into: new windows, the topmost one, the
// window of a macro file (asking before a macro file that exists or is open is written over),
// their analysis settings, saving, showing the result and closing. The component library that
// gains a generated macro's part is written to the user's copy, never into the program's data
// folder.
#pragma once

#include <string>

#include "filter/generate/filter_circuit_windows.h"

class CCirDraw;

class SchematicFilterCircuitWindows : public FilterCircuitWindows {
 public:
  Circuit* NewSchematicWindow() override;
  Circuit* TopmostSchematic() override;
  Circuit* WindowOfFile(const std::string& path) override;
  Circuit* ReopenSchematicFile(const std::string& path, int& answer) override;
  AnalysisSetups* PlotSettings(Circuit& circuit) override;
  int SaveCircuit(Circuit& circuit, const std::string& path) override;
  void ShowGenerated(Circuit& circuit) override;
  void CloseWindow(Circuit& circuit) override;
  void ComponentLibraryChanged() override;

  // The schematic window that shows the circuit, or null.
  static CCirDraw* ViewOf(const Circuit& circuit);
};

// Installs the windows for the program's filter designer (start-up).
void InstallFilterCircuitWindows();
