// The .PARAM and .FUNC statements of the model libraries, found through the libraries' index
// files and defined when an expansion first needs them.
#include "netlist/library_definitions.h"

#include "core/error_codes.h"
#include "netlist/definitions_context.h"
#include "netlist/model_libraries.h"

int LoadLibraryDefinitions(NetlistDefinitions& defs, const std::string& libraryFile, int scope) {
  // A subcircuit scope that came from no file has no library of its own.
  if (libraryFile.empty() && scope != kCircuitScope) return kOk;
  LibrarySearch search;
  search.mode = libraryFile.empty() ? kSearchDefinitions : kSearchDefinitionsOfFile;
  search.file = libraryFile;
  search.scope = scope;
  SearchModelLibraries(defs, search);
  if (search.error != kOk) defs.buildError = true;
  return search.error;
}

// Every library's definitions are loaded before a name is looked up: a name still undefined
// stands, and the expression that holds it reports it when it is used.
int LibraryDefinitionNotFound(NetlistDefinitions&, int, const std::string&) { return kOk; }
