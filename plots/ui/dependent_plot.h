// A window that measures the stored waveforms of an analysis plot view (a performance or Monte
// Carlo window). The plot view rebuilds every such window of its analysis after each run; a
// window adds itself to its plot view's list and takes itself off when it goes.
#pragma once

class DependentPlot {
 public:
  virtual ~DependentPlot() = default;
  // Measures the plot view's stored runs again and redraws.
  virtual void RebuildData() = 0;
};
