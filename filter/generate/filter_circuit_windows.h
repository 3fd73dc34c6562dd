// What the filter circuit generation needs of the windows around it: schematic windows to build
// into, the plot settings of a window's circuit, saving a circuit file and showing the result.
// The windowed program implements it over its schematic windows (app/ui); tests implement it
// over plain circuits. Without one, building a filter circuit is refused with a message.
#pragma once

#include <string>
#include <vector>

class Circuit;
struct AnalysisSetups;
struct PlotObject;

class FilterCircuitWindows {
 public:
  virtual ~FilterCircuitWindows() = default;
  // The circuit of a new, empty schematic window; null when none can be made.
  virtual Circuit* NewSchematicWindow() = 0;
  // The circuit of the topmost document window when that is a schematic window, else null.
  virtual Circuit* TopmostSchematic() = 0;
  // The circuit of the open window of the file (names compared without regard to case), or null.
  virtual Circuit* WindowOfFile(const std::string& path) = 0;
  // Opens the file as a schematic window (a new one when the file does not exist), asking first
  // when it is open already; `answer` is 6 (yes) when the window was opened. Null when none.
  virtual Circuit* ReopenSchematicFile(const std::string& path, int& answer) = 0;
  // The analysis settings of the window's plot view; null when it has none.
  virtual AnalysisSetups* PlotSettings(Circuit& circuit) = 0;
  // Adds graphic objects to the window's analysis plot; they are saved with the circuit.
  virtual void AddPlotObjects(Circuit& circuit, const std::vector<PlotObject>& objects) = 0;
  // Saves the circuit to the file: 0 or the failure (reported).
  virtual int SaveCircuit(Circuit& circuit, const std::string& path) = 0;
  // The window is marked modified, redrawn, shown maximised and put in select mode.
  virtual void ShowGenerated(Circuit& circuit) = 0;
  // Closes the window of the circuit without asking.
  virtual void CloseWindow(Circuit& circuit) = 0;
  // A component library gained a component: its file is written and the Component menu rebuilt.
  virtual void ComponentLibraryChanged() = 0;
};

// The windows the generation builds into; null until the program or a test installs them.
FilterCircuitWindows*& InstalledFilterCircuitWindows();
