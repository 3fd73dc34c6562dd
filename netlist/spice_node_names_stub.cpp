// The node-name table of text circuits is not built yet; nothing calls this before text
// circuits can be read.
#include "netlist/spice_node_names.h"

#include "core/error_codes.h"

int ParseSpiceNodeName(const std::string&, int32_t& index, int, int, bool) {
  index = -1;
  return kErrorReported;
}
