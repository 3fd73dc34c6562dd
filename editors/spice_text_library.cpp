#include "editors/spice_text_library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/case_compare.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/one_off_build.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kModelTypeNmos = 3;
constexpr int kModelTypePmos = 16;

// The text's logical lines: "+" continuation lines joined to their statement, ";" comments
// removed, in upper case.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const size_t comment = line.find(';'); comment != std::string::npos) line.resize(comment);
    if (!line.empty() && line[0] == '+' && !lines.empty()) {
      lines.back() += ' ';
      lines.back() += line.substr(1);
    } else {
      lines.push_back(std::move(line));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  for (std::string& line : lines) line = UpperCased(line);
  return lines;
}

// Converts one statement; false when the conversion must end (no model object or no entry).
bool ConvertStatement(const std::string& line, ModelLibrary& library, int& added) {
  NetlistDefinitions defs;
  defs.scopes.assign(2, SubcircuitScope());
  defs.scopes[0].scopeName = kGlobalIncludeScopeName;
  // The statement is read in a build of its own: its messages fail that build, and the model
  // object it makes goes with it when the conversion of the statement ends.
  OneOffNetlistBuild conversion;
  GiveBuildDefinitions(conversion.build, defs);
  bool go_on = true;
  if (ParseModelStatement(defs, line, kCircuitScope, StatementSource()) == 0 && !defs.modelStatements.empty()) {
    const ModelStatement& row = defs.modelStatements.front();
    if (SimModel* model = InstantiateModelForType(conversion.build, defs, kModelRequestPart, 0); model == nullptr) {
      go_on = false;
    } else {
      // MOSFET statements are kept under the type their LEVEL chose.
      const int type = row.type == kModelTypeNmos || row.type == kModelTypePmos ? row.levelType : row.type;
      ModelEntry* entry = IsModelType(type) ? library.NewModelEntry(type) : nullptr;
      if (entry == nullptr) {
        go_on = false;
      } else {
        const size_t count = static_cast<size_t>(ModelTypeOf(type).libraryCount);
        entry->values.assign(count, 0.0);
        std::copy_n(model->values.begin(), std::min(count, model->values.size()), entry->values.begin());
        entry->name = row.name.substr(0, kModelEntryNameLimit);
        library.modified = true;
        ++added;
      }
    }
  }
  return go_on;
}

}  // namespace

int ConvertModelStatementsToLibrary(std::string_view text, ModelLibrary& library) {
  int added = 0;
  int depth = 0;
  for (const std::string& line : LogicalLines(text)) {
    if (line.starts_with(".SUBCKT ")) ++depth;
    const bool ends = line.starts_with(".ENDS ") || line == ".ENDS";
    if (depth == 0 && line.starts_with(".MODEL") && !ConvertStatement(line, library, added)) break;
    if (ends && depth > 0) --depth;
  }
  return added;
}
