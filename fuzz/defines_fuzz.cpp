// .DEFINE, .PARAM and .FUNC statements and the expansion of texts through them: each line of the
// input is a statement (defined in the scope its first byte chooses) or a text, expanded in every
// scope; then the definitions are prepared (LOT clauses read, values expanded once) and their
// numbers evaluated as the end of a build does.
#include <cstdint>
#include <string>

#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/defines_internal.h"
#include "netlist/model_statement_scan.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kScopes = 4;

bool IsStatement(const std::string& text) {
  return StartsWithDotKeyword(text, ".DEFINE") || StartsWithDotKeyword(text, ".FUNC") ||
         StartsWithDotKeyword(text, ".PARAM");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();

  fuzz::Input input(data, size);
  const uint8_t mode = input.Byte();
  NetlistDefinitions defs;
  defs.textOutputBuild = (mode & 1) != 0;
  defs.defines.bracesOnly = (mode & 2) != 0;
  defs.defines.noLibrary = (mode & 4) == 0;
  if ((mode & 8) != 0) defs.libraryFiles.push_back("NOM.LIB");
  SetDefineSeparators((mode & 16) == 0);
  defs.scopes.assign(kScopes, SubcircuitScope());
  defs.scopes[0].scopeName = kGlobalIncludeScopeName;
  defs.scopes[2].scopeName = "X1";
  defs.scopes[3].scopeName = "X1.X2";
  defs.scopes[3].kind = kScopeKindMacro;

  int lines = 0;
  while (!input.empty() && lines < 48) {
    const int scope = input.Byte() % kScopes;
    const int origin = (mode & 32) != 0 ? kOriginTextFile : kOriginCircuitText;
    const std::string text(input.Text('\n'));
    ++lines;
    if (IsStatement(text)) {
      if (StartsWithDotKeyword(text, ".PARAM")) {
        (void)DefineParams(defs, text, scope, lines, origin);
      } else {
        const char* keyword = StartsWithDotKeyword(text, ".FUNC") ? ".FUNC" : ".DEFINE";
        (void)ParseDefineStatement(defs, text, scope, lines, origin, keyword);
      }
      continue;
    }
    for (int s = 0; s < kScopes; ++s) {
      std::string out;
      if (ExpandDefines(defs, s, text, out) != 0) continue;
      // The expanded text is upper case.
      for (const char c : out) {
        if (c >= 'a' && c <= 'z') fuzz::Fail("an expanded text is upper case");
      }
    }
  }
  for (int s = 0; s < kScopes; ++s) (void)PrepareDefinitions(defs, s);
  std::string out;
  ExpandOptions quiet;
  quiet.quiet = true;
  for (int row = 0; row < defs.defines.RowCount(); ++row) {
    for (const DefineEntry& entry : defs.defines.Row(row)) {
      if (entry.name.empty()) fuzz::Fail("every definition has a name");
      (void)ExpandDefinesWith(defs, row, entry.signature, out, quiet);
    }
  }

  SetDefineSeparators(true);
  return 0;
}
