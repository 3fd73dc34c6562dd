/*
 * Holds one program-wide pointer to a SavedDependentPlots, null until one is set; it is never
 * deleted here.
 */
#include "plots/ui/dependent_plot.h"

namespace {

SavedDependentPlots*& InstalledSavedDependentPlots() {
  static SavedDependentPlots* installed = nullptr;
  return installed;
}

}  // namespace

void SetSavedDependentPlots(SavedDependentPlots* opener) { InstalledSavedDependentPlots() = opener; }

SavedDependentPlots* CurrentSavedDependentPlots() { return InstalledSavedDependentPlots(); }
