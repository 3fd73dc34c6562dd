// MacroCircuitFiles: what the netlist build needs to read a macro's circuit file (.MAC or .CIR)
// into a circuit of its own while it expands a macro call. The circuit file reader implements it
// (circuitfiles/macro_circuit_reader.h) and the program installs it at start-up; without one, a
// macro call fails with "Macro files cannot be read in this program." naming the part.
#pragma once

#include <memory>
#include <string>

class Circuit;
class RunStatus;

// An opened macro file: its circuit, numbered, kept while the build that opened it needs it.
class OpenedMacroCircuit {
 public:
  virtual ~OpenedMacroCircuit() = default;
  virtual Circuit& MacroCircuit() = 0;
};

class MacroCircuitFiles {
 public:
  virtual ~MacroCircuitFiles() = default;
  // Reads the file without a window and without a message. 0 and the opened circuit, or the
  // error code with the pending error text set (the missing components' names for 15080, the
  // file name for the file errors). The numbering's prompt shows on `status`.
  virtual int Open(const std::string& path, std::unique_ptr<OpenedMacroCircuit>& opened, RunStatus& status) = 0;
};

// The installed reader (null: none) and installing it.
MacroCircuitFiles* InstalledMacroCircuitFiles();
void SetMacroCircuitFiles(MacroCircuitFiles* files);
