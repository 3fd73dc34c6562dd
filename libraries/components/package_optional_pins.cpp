#include "libraries/components/package_optional_pins.h"

#include <fstream>
#include <iterator>

#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "netlist/definitions_context.h"
#include "netlist/library_index.h"
#include "netlist/model_libraries.h"
#include "netlist/one_off_build.h"

namespace {

constexpr std::string_view kSubcircuitStart = ".SUBCKT ";
constexpr std::string_view kOptionalWord = "OPTIONAL:";
constexpr std::string_view kOptionalSearchLibrary = "NOM.LIB";

size_t SkipOptionalBlanks(std::string_view text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// The .SUBCKT line of the subcircuit, upper-cased; empty when no library holds it.
std::string SubcircuitLine(const std::string& name) {
  NetlistDefinitions defs;
  defs.scopes.assign(2, SubcircuitScope());
  defs.scopes[0].scopeName = kGlobalIncludeScopeName;
  // The search works in a build of its own, whose definitions its messages fail.
  OneOffNetlistBuild search_build;
  GiveBuildDefinitions(search_build.build, defs);
  FindLibraryFileIndex(defs, std::string(kOptionalSearchLibrary));
  LibrarySearch search;
  search.mode = kSearchSubcircuit;
  search.name = name;
  for (char& c : search.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int position = SearchModelLibraries(defs, search);
  FreeLibraryFileList(defs);
  if (position < 0 || search.output.empty()) return {};
  std::ifstream in(search.output, std::ios::binary);
  if (!in) return {};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ReadLogicalLineAt(text, static_cast<size_t>(position));
}

}  // namespace

std::vector<std::string> OptionalNodeNames(std::string_view line) {
  std::vector<std::string> names;
  if (line.substr(0, kSubcircuitStart.size()) != kSubcircuitStart) return names;
  const size_t optional = line.find(kOptionalWord);
  if (optional == std::string_view::npos) return names;
  for (std::string_view cut : {std::string_view("PARAMS:"), std::string_view("TEXT:")}) {
    if (const size_t at = line.find(cut); at != std::string_view::npos) line = line.substr(0, at);
  }
  size_t at = optional + kOptionalWord.size();
  while (at < line.size()) {
    at = SkipOptionalBlanks(line, at);
    // A name runs to its "=" (or a blank before it, or the end).
    size_t end = at;
    while (end < line.size() && line[end] != '=' && line[end] != ' ') ++end;
    const std::string_view name = line.substr(at, end - at);
    if (name.empty() || name.size() >= kOptionalNameLimit) break;
    names.emplace_back(name);
    at = SkipOptionalBlanks(line, end);
    if (at >= line.size() || line[at] != '=') break;
    // The default value after "=" runs to the next blank.
    at = SkipOptionalBlanks(line, at + 1);
    while (at < line.size() && line[at] != ' ') ++at;
  }
  return names;
}

void ImportOptionalPins(PackageEntry& package) {
  if (package.component == nullptr || package.component->definition != kDefinitionSubcircuit) return;
  package.ClearPackageOtherNames();
  for (const std::string& name : OptionalNodeNames(SubcircuitLine(package.component->name))) {
    if (package.AddPackageOtherName(name) != 0) break;
  }
}
