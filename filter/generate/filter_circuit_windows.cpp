/*
 * Holds the one shared pointer, handed out by reference for installing.
 */
#include "filter/generate/filter_circuit_windows.h"

FilterCircuitWindows*& InstalledFilterCircuitWindows() {
  static FilterCircuitWindows* windows = nullptr;
  return windows;
}
