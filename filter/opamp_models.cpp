#include "filter/opamp_models.h"

#include "circuit/circuit.h"
#include "models/model_type_table.h"
#include "netlist/model_libraries.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"

std::vector<std::string> OpampModelNames() {
  // An empty circuit of its own: its definitions are the global include file's, and its build
  // data go with it.
  Circuit circuit;
  circuit.pages.push_back(SchematicPage{});
  OneOffNetlistBuild collection;
  if (collection.CollectDefinitions(&circuit) != 0) return {};
  LibrarySearch search;
  search.mode = kSearchModelNames;
  search.type = kModelOpamp;
  SearchModelLibraries(CircuitDefinitions(circuit), search);
  return search.names;
}
