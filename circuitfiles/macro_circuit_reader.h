// The circuit file reader as the netlist build's reader of macro files: a macro's .MAC or .CIR
// file is opened quietly into a document of its own, its nodes numbered.
#pragma once

// Installs the reader for the netlist build (the program's services call it at start-up).
void InstallMacroCircuitReader();
