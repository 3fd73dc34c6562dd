#include "plots/ui/dependent_plot.h"

namespace {

SavedDependentPlotsOpener& InstalledDependentPlotsOpener() {
  static SavedDependentPlotsOpener opener = nullptr;
  return opener;
}

}  // namespace

void SetSavedDependentPlotsOpener(SavedDependentPlotsOpener opener) { InstalledDependentPlotsOpener() = opener; }

SavedDependentPlotsOpener CurrentSavedDependentPlotsOpener() { return InstalledDependentPlotsOpener(); }
