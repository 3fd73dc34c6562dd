// The performance, Monte Carlo and 3D windows a circuit keeps, opened again when an analysis of their
// kind is set up.
#pragma once

#include "plots/ui/dependent_plot.h"

class SavedSpecialPlots : public SavedDependentPlots {
 public:
  void OpenSaved(CG2DDraw& plot) override;
};

// The one the program installs.
SavedSpecialPlots& ProgramSavedSpecialPlots();
