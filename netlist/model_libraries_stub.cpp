// The model libraries are not read yet: no model is found in them.
#include "netlist/model_libraries.h"

int FindLibraryModel(NetlistDefinitions&, int, const std::string&) { return -1; }
