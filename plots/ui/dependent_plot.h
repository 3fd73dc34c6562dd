// A window that measures the stored waveforms of an analysis plot view (a performance, 3D or
// Monte Carlo window). The plot view rebuilds every such window of its analysis after each run; a
// window adds itself to its plot view's list and takes itself off when it goes. The windows live
// while their analysis is set up: when it ends each gives its record to the circuit's document
// and closes, and when the analysis of that kind is set up again they open from the records.
#pragma once

struct AnalysisFileData;
class CG2DDraw;

class DependentPlot {
 public:
  virtual ~DependentPlot() = default;
  // Measures the plot view's stored runs again and redraws.
  virtual void RebuildData() = 0;
  // Appends the window, as its circuit file keeps it, to the circuit's file data.
  virtual void StoreRecord(AnalysisFileData& file) = 0;
  // Leaves the plot view's list and closes: the analysis ends.
  virtual void CloseWithAnalysis() = 0;
};

// Opens the dependent windows a circuit keeps for the analysis kind of a plot view that has just
// been set up. The windows above the plot windows implement it (specialplots/ui) and the program
// installs it at its start; without one, the kept windows stay with the circuit unopened.
class SavedDependentPlots {
 public:
  virtual ~SavedDependentPlots() = default;
  virtual void OpenSaved(CG2DDraw& plot) = 0;
};
void SetSavedDependentPlots(SavedDependentPlots* opener);
SavedDependentPlots* CurrentSavedDependentPlots();
