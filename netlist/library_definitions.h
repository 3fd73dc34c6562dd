// The definitions (.PARAM and .FUNC) of the model libraries a circuit lists: read into the
// circuit's definitions when an expansion first needs them. Stages of the netlist build.
#pragma once

#include <string>

struct NetlistDefinitions;

// Defines the .PARAM and .FUNC statements of a library file in the scope; an empty file name
// stands for every library the circuit lists. 0 or an error code (reported).
int LoadLibraryDefinitions(NetlistDefinitions& defs, const std::string& libraryFile, int scope);

// A name in braces that neither the scope nor the libraries define: 0 when it may stand (the
// expression that holds it reports it when it is used), or an error code (reported).
int LibraryDefinitionNotFound(NetlistDefinitions& defs, int scope, const std::string& name);
