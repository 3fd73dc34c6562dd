// The library search of a netlist build on any library text and any .LIB name: the input is a
// name registered as the circuit's library, a line feed, then the text of a library file in a
// folder of its own (its .LIB lines may name files beside it, itself or anything else). The
// registered name and the library's name are searched for models, subcircuits, macros and
// definitions, twice (the second search reads the index the first one wrote). A search ends
// with an answer or a reported error, never with an exception, and leaves the library alone.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/model_libraries.h"
#include "fuzz/fuzz_support.h"

namespace {

void SearchEveryWay(NetlistDefinitions& defs) {
  for (const int mode :
       {kSearchModel, kSearchSubcircuit, kSearchMacroText, kSearchModelNames, kSearchDefinitions}) {
    LibrarySearch search;
    search.mode = mode;
    search.type = kModelDiode;
    search.name = "D1";
    (void)SearchModelLibraries(defs, search);
    if (search.error != kOk && search.error != kErrorReported) {
      fuzz::Fail("a search ends in 0 or a reported error");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path = fuzz::PrivateFolder() / "libraries";
    std::filesystem::create_directories(path / "data");
    // The indexes go to a cache folder of this process.
    ::setenv("QUANTEREL_CACHE_DIR", (fuzz::PrivateFolder() / "cache").c_str(), 1);
    return path;
  }();
  fuzz::ResetForInput();
  SetDataDirectory((folder / "data").string());
  fuzz::Input input(data, size);
  const std::string name(input.Text('\n'));
  const std::string text(input.Rest());
  const std::filesystem::path library = folder / "parts.lib";
  fuzz::WriteFile(library, text);

  for (int pass = 0; pass < 2; ++pass) {
    NetlistDefinitions defs;
    defs.scopes.assign(2, SubcircuitScope());
    defs.scopes[0].scopeName = kGlobalIncludeScopeName;
    FindLibraryFileIndex(defs, name);
    FindLibraryFileIndex(defs, library.string());
    SearchEveryWay(defs);
    FreeLibraryFileList(defs);
  }
  if (fuzz::ReadFile(library) != text) fuzz::Fail("a search leaves the library as it was");
  if (!std::filesystem::is_directory(folder / "data")) fuzz::Fail("a search leaves the data folder");
  return 0;
}
