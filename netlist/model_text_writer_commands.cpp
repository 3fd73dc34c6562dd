/*
 * Copies model statements into the circuit's text area and keeps the model statement table in step
 * with it. CollectCircuitModels flattens the circuit and walks its parts, AddPartModelToText
 * resolves the name a part gives and passes over models the circuit already owns, and
 * WriteCircuitModelsText inserts the text and marks the table row as the circuit's own. That mark
 * links the steps: a second part naming the same model finds the row owned and adds nothing.
 */
#include "netlist/model_text_writer_commands.h"

#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "engine/analysis_runs.h"
#include "engine/simulation_options.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/model_text_writer.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/simulation_arrays.h"

namespace {

// The lines of a text (line feeds, with or without carriage returns).
std::vector<std::string> SplitLines(const std::string& text) {
  // Returns at least one line, even for an empty text, so callers may read back() without a test.
  // A final line feed yields a last empty line: "a\r\nb\n" gives "a", "b" and "", the loop's `<=`
  // allowing that last round.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

// Puts bare line feeds between the lines, so a text that went through SplitLines loses its
// carriage returns. A last empty line is what makes the text end in a line feed.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// The name the statements of the circuit's own text carry as their file.
const std::string& DefinitionsFileName(const NetlistDefinitions& defs) { return defs.windowTitle; }

// The row of the model in the circuit's scope and the scopes around it; an LPNP model not
// found is looked for as PNP.
int FindModelRow(const NetlistDefinitions& defs, int type, int scope, const std::string& name) {
  int row = FindModelStatementUpScopes(defs, type, scope, name);
  if (row < 0 && type == kModelLateralPnp) row = FindModelStatementUpScopes(defs, kModelPnp, scope, name);
  return row;
}

// A statement of the circuit's own text or objects; any other came from a library or an include
// file.
bool IsCircuitOwnRow(const NetlistDefinitions& defs, const ModelStatement& row) {
  // For these two origins the file name is not consulted: an object's statement is the circuit's
  // own, a binary library's is not.
  if (row.source.origin == kOriginCircuitObject || row.source.origin == kOriginBinaryLibrary) {
    return row.source.origin == kOriginCircuitObject;
  }
  // The empty test keeps a row without a file name from matching a circuit that has none either.
  return EqualsNoCase(row.source.fileName, DefinitionsFileName(defs)) ||
         (!defs.fileName.empty() && EqualsNoCase(row.source.fileName, defs.fileName));
}

}  // namespace

int WriteCircuitModelsText(Circuit& circuit, std::string_view name, int type, int width) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  const std::string model_name = UpperCased(name.substr(0, name.find(' ')));
  std::string file;
  std::string comment;
  // Must run before the table row is changed below, because `file` receives the row's old file
  // name for the "***" line. No library entry is passed, so a model missing from the table is
  // written with its type's defaults.
  std::string statement =
      WriteModelStatementWithAko(defs, type, width, model_name, nullptr, true, &file, &comment);
  if (statement.empty()) return kErrorReported;

  std::vector<std::string> lines = SplitLines(circuit.textArea);
  // With an empty last line in place, inserting before the last line puts the statement after all
  // existing text: "R1" becomes "R1" and "", and the insertion goes at 1.
  if (!lines.back().empty()) lines.emplace_back();
  const int at = FindTextEndLine(lines, circuit.IsSchematic());
  std::vector<std::string> added;
  if (!file.empty()) added.push_back("*** " + file);
  if (!comment.empty()) added.push_back("*** " + comment);
  for (std::string& line : SplitLines(statement)) added.push_back(std::move(line));
  // Counts the "***" lines ahead of the statement, so the result is the zero-based line of
  // ".MODEL" itself. With `at` 10, two such lines and a statement of three lines, it is 10 + (5 -
  // 3) = 12.
  const int statement_line = at + static_cast<int>(added.size() - SplitLines(statement).size());
  lines.insert(lines.begin() + at, added.begin(), added.end());
  circuit.textArea = JoinLines(lines);

  // The table holds the model as a statement of the circuit's own text from now on.
  const int row = FindModelRow(defs, type, kCircuitScope, model_name);
  if (row < 0) {
    StatementSource source;
    source.origin = kOriginCircuitText;
    source.line = statement_line;
    source.fileName = DefinitionsFileName(defs);
    return ParseModelStatement(defs, statement, kCircuitScope, source) == kOk ? kOk : kErrorReported;
  }
  // The row is changed in place, without parsing the statement again. The new file name is the one
  // IsCircuitOwnRow compares with, and the scope is set because the row may have been found in a
  // scope around the circuit's.
  ModelStatement& found = defs.modelStatements[static_cast<size_t>(row)];
  found.source.origin = kOriginCircuitText;
  found.source.line = statement_line;
  found.source.item = nullptr;
  found.source.fileName = DefinitionsFileName(defs);
  found.scope = kCircuitScope;
  return kOk;
}

int AddPartModelToText(Circuit& circuit, const SchematicItem& part, int attributeId, int type, int width) {
  const std::optional<std::string> name = GetPartAttributeExpanded(circuit, part, attributeId);
  // A missing attribute is a failure, but an empty one just means there is nothing to copy.
  if (!name) return kErrorReported;
  if (name->empty()) return kOk;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  const std::string model_name = UpperCased(name->substr(0, name->find(' ')));
  const int row = FindModelRow(defs, type, part.scopeIndex, model_name);
  if (row >= 0 && IsCircuitOwnRow(defs, defs.modelStatements[static_cast<size_t>(row)])) return kOk;
  return WriteCircuitModelsText(circuit, model_name, type, width);
}

int CollectCircuitModels(Circuit& circuit) {
  if (EngineRunInProgress()) return kOk;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  // The flattening and the model texts it finds are this collection's own.
  OneOffNetlistBuild flattening;
  // The flag is set for the flattening alone and cleared before its result is looked at, so a
  // failure does not leave it on.
  defs.textOutputBuild = true;
  const int flattened = flattening.Flatten(circuit, nullptr, kFlattenFindModels | kFlattenExpandMacros);
  defs.textOutputBuild = false;
  int result = flattened != 0 ? kErrorReported : kOk;
  const CircuitBuildState& build = CircuitBuild(circuit);
  if (result == kOk && build.analogNodeCount + build.digitalNodeCount > 0) {
    // The walk stops at the first failure; models copied before it stay in the text.
    for (const SchematicItem* part = circuit.items.head; part != nullptr && result == kOk; part = part->next) {
      if (part->kind != kItemComponent || part->live != 1 || part->scopeIndex != kCircuitScope) continue;
      const int code = part->Definition();
      const ComponentDefinition* definition = FindComponentDefinition(code);
      if (definition == nullptr) continue;
      if (definition->modelType >= 0) {
        // Digital parts name their model in the timing attribute. The I/O model below is a
        // separate question, so one part can add two statements.
        const int attribute = definition->domain == kDomainDigital ? kAttrTimingModel : kAttrModel;
        result = AddPartModelToText(circuit, *part, attribute, definition->modelType, flattening.run.options.WIDTH);
      }
      if (result == kOk && TypeAllowsAttribute(code, kAttrIoModel)) {
        result = AddPartModelToText(circuit, *part, kAttrIoModel, kModelDigitalIo, flattening.run.options.WIDTH);
      }
    }
  }
  // Runs after a failure too, and has to follow the loop, which still works on the same
  // definitions.
  ClearSimulationArrays(defs, kReleaseAfterSuccess);
  return result;
}
