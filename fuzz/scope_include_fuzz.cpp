// Include files of a scope: the input holds two files, A.INC up to the first NUL byte and B.INC
// after it, beside the circuit; A.INC is included by the circuit and may include B.INC, itself or
// any other file. Reading either succeeds or fails with its message; it ends, and every text line
// it adds belongs to the scope and names the file it came from.
#include <cstdint>
#include <string>

#include "netlist/definitions_context.h"
#include "netlist/macro_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();

  fuzz::Input input(data, size);
  fuzz::WriteFile(fuzz::PrivateFolder() / "A.INC", input.Text('\0'));
  fuzz::WriteFile(fuzz::PrivateFolder() / "B.INC", input.Rest());
  {
    NetlistDefinitions defs;
    defs.fileName = (fuzz::PrivateFolder() / "main.cir").string();
    defs.scopes.assign(3, SubcircuitScope());
    defs.scopes[2].scopeName = "X1";
    defs.scopes[2].kind = kScopeKindMacro;
    defs.scopes[2].fileText = (fuzz::PrivateFolder() / "M.MAC").string();
    defs.defines.EnsureRows(3);
    for (const int scope : {kCircuitScope, 2}) {
      (void)ReadScopeInclude(defs, ".INC \"A.INC\"", scope);
      for (const NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
        if (line->fileName.empty()) fuzz::Fail("an included line names its file");
        if (line->scope != kCircuitScope && line->scope != 2) fuzz::Fail("an included line belongs to its scope");
      }
      defs.buildError = false;
    }
  }
  return 0;
}
