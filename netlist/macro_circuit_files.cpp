/*
 * Holds the program-wide pointer to the installed macro file reader, null until set and not owned.
 */
#include "netlist/macro_circuit_files.h"

namespace {

MacroCircuitFiles*& InstalledFiles() {
  static MacroCircuitFiles* files = nullptr;
  return files;
}

}  // namespace

MacroCircuitFiles* InstalledMacroCircuitFiles() { return InstalledFiles(); }

void SetMacroCircuitFiles(MacroCircuitFiles* files) { InstalledFiles() = files; }
