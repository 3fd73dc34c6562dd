// The definitions of model libraries are not read yet: nothing is loaded from them, and a name
// in braces that the circuit does not define fails the build naming it, for it might be a
// library's definition that this build cannot see.
#include "netlist/library_definitions.h"

#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"

namespace {

constexpr int kLibraryDefinitionsUnreadId = 17985;  // "%EUndefined name '%s'. Definitions in ..."

}  // namespace

int LoadLibraryDefinitions(NetlistDefinitions&, const std::string&, int) { return kOk; }

int LibraryDefinitionNotFound(NetlistDefinitions& defs, int, const std::string& name) {
  if (defs.libraryFiles.empty()) return kOk;
  ShowMessage("dE", defs.window, kLibraryDefinitionsUnreadId, name);
  return kErrorReported;
}
