#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"

#include <new>

#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "netlist/defines.h"
#include "netlist/macro_files.h"
#include "netlist/spice_reader.h"
#include "netlist/device_list_of_definition.h"
#include "netlist/model_statement_scan.h"
#include "netlist/part_names.h"
#include "netlist/simulation_arrays.h"

namespace {


// The name under which a schematic registers the default model library.
constexpr const char* kDefaultLibraryName = "NOM.LIB";

// The circuit's file name without its extension: cut at the first point of the name itself, so
// that points in folder names are kept.
std::string PathUpToFirstPoint(const std::string& path) {
  const size_t name_start = path.find_last_of("/\\");
  const size_t point = path.find('.', name_start == std::string::npos ? 0 : name_start + 1);
  return point == std::string::npos ? path : path.substr(0, point);
}

// The source of a circuit line for the model statement parser: the line itself for an element
// line, else its line number in its file, or in the circuit's own text.
StatementSource LineSource(const NetlistDefinitions& defs, const NetlistTextLine& line) {
  StatementSource source;
  if (!line.partName.empty()) {
    source.origin = kOriginCircuitObject;
    source.item = &line;
  } else if (!line.fileName.empty()) {
    source.origin = kOriginTextFile;
    source.line = line.lineNumber;
    source.fileName = line.fileName;
  } else {
    source.origin = kOriginCircuitText;
    source.line = line.lineNumber;
    source.fileName = defs.windowTitle;
  }
  return source;
}

// The text of a .LIBRARY or .LIB line after its keyword; none for other lines.
std::optional<std::string> LibraryReference(const std::string& text) {
  for (const char* keyword : {".LIBRARY", ".LIB"}) {
    if (StartsWithDotKeyword(text, keyword)) {
      std::string name = text.substr(std::string_view(keyword).size());
      Trim(name);
      return name;
    }
  }
  return std::nullopt;
}

int WalkCircuitLinesForDefinitions(NetlistDefinitions& defs) {
  for (NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
    if (line->skip) continue;
    if (!line->partName.empty() &&
        CheckPartName(defs, UpperCased(line->partName), line->scope, kCheckCharacters | kReportFound, nullptr)) {
      return kErrorReported;
    }
    if (StartsWithDotKeyword(line->text, ".SKIP_L_LOOP")) defs.skipInductorLoopStatementGiven = true;
    if (StartsWithDotKeyword(line->text, ".LOADOP")) defs.loadOpStatementGiven = true;
    if (StartsWithDotKeyword(line->text, ".DEFINE") &&
        ParseDefine(defs, line->text, kCircuitScope, line->lineNumber, 0) != kOk) {
      return kErrorReported;
    }
    if ((StartsWithDotKeyword(line->text, ".PARAM") || StartsWithDotKeyword(line->text, ".FUNC")) &&
        DefineFunction(defs, *line, line->partName.empty() ? -1 : 0) != kOk) {
      return kErrorReported;
    }
    line->scope = kCircuitScope;
    if (ReadScopeInclude(defs, line->text, kCircuitScope) != kOk) {
      return kErrorReported;
    }
  }
  return kOk;
}

void WalkCircuitLinesForModels(NetlistDefinitions& defs) {
  for (NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
    if (line->skip) continue;
    if (ParseModelStatement(defs, line->text, line->scope, LineSource(defs, *line)) != kOk) {
      defs.buildError = true;
      return;
    }
    const std::optional<std::string> reference = LibraryReference(line->text);
    if (!reference) continue;
    std::string name;
    if (ExpandDefines(defs, line->scope, *reference, name) != kOk) {
      defs.buildError = true;  // the walk goes on with the next line
      continue;
    }
    Trim(name);
    FindLibraryFileIndex(defs, name);
  }
}

}  // namespace

NetlistDefinitions::~NetlistDefinitions() { ForgetDefinitionsInBuilds(*this); }

bool HasDotStatement(const NetlistDefinitions& defs, std::string_view keyword) {
  for (const NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
    if (!line->skip && StartsWithDotKeyword(line->text, keyword)) return true;
  }
  return false;
}

void DropAppendedTextLines(NetlistDefinitions& defs) {
  if (!defs.textLinesEndRecorded) return;
  if (defs.textLinesEnd == nullptr) {
    defs.textLines.FreeAll();
  } else {
    // The recorded line may have gone since (the circuit's lines were read again): then what
    // was appended cannot be told apart and nothing is cut.
    for (NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
      if (line != defs.textLinesEnd) continue;
      if (line->next != nullptr) defs.textLines.TruncateAt(line->next);
      break;
    }
  }
  defs.textLinesEnd = nullptr;
  defs.textLinesEndRecorded = false;
}

int BeginNetlistDefinitions(NetlistBuildState& build, NetlistDefinitions& defs, RunContext& run, bool skipIncludeFile) {
  GiveBuildDefinitions(build, defs);
  build.runOptions = &run.options;
  defs.buildError = false;
  // Lines a build before this one appended and did not release are dropped first.
  DropAppendedTextLines(defs);
  defs.textLinesEnd = defs.textLines.tail;
  defs.textLinesEndRecorded = true;
  defs.loadOpStatementGiven = false;
  defs.skipInductorLoopStatementGiven = false;
  defs.errorLocation = NetlistErrorLocation();
  defs.modelStatements.clear();
  defs.defines.Clear();
  defs.libraryFiles.clear();
  defs.libraryIndexes.reset();
  defs.currentScope = -1;
  ResetDeviceTypeFlags(run);

  if (const int error = ResetSpiceReader(build); error != kOk) {
    ShowMessage("dE", defs.window, error);
    return error;
  }

  std::string include_path;  // looked for once: the include scope's file and the file read
  try {
    defs.scopes.assign(2, SubcircuitScope());
    SubcircuitScope& include_scope = defs.scopes[kGlobalIncludeScope];
    include_scope.kind = kScopeKindSubcircuit;
    include_path = GetGlobalIncludePath();
    include_scope.fileText = include_path;
    include_scope.scopeName = kGlobalIncludeScopeName;
    SubcircuitScope& circuit_scope = defs.scopes[kCircuitScope];
    circuit_scope.kind = defs.isSchematic ? kScopeKindMacro : kScopeKindSubcircuit;
    circuit_scope.fileText = defs.windowTitle;
    circuit_scope.secondText = PathUpToFirstPoint(defs.fileName);
    circuit_scope.owner = defs.window;
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }

  if (const int error = ScanCircuitTextDefinitions(defs); error != kOk) return error;
  if (!skipIncludeFile) {
    if (const int error = ReadGlobalIncludeFile(defs, include_path); error != kOk) return error;
  }
  FindLibraryFileIndex(defs, defs.scopes[kCircuitScope].secondText);
  if (defs.isSchematic) FindLibraryFileIndex(defs, kDefaultLibraryName);
  // The run's option values come from the settings' texts, which the build only reads; no
  // .OPTIONS MAXTIMESTEP of this circuit has been read yet.
  if (!defs.buildError) {
    ReadSimulationOptions(run.options, run.expr.values, run.methodInUse);
    run.maxTimeStep = 0.0;
  }
  return kOk;
}

int ScanCircuitTextDefinitions(NetlistDefinitions& defs) {
  if (defs.isSchematic && !defs.textArea.empty() &&
      ScanSubcktDefinitions(defs, defs.textArea, kCircuitScope) != kOk) {
    defs.buildError = true;
  }
  if (!defs.buildError && WalkCircuitLinesForDefinitions(defs) != kOk) defs.buildError = true;
  if (!defs.buildError && PrepareDefinitions(defs, kCircuitScope) != kOk) {
    defs.buildError = true;
  }
  if (!defs.buildError) WalkCircuitLinesForModels(defs);
  return defs.buildError ? kErrorReported : kOk;
}

void FindLibraryFileIndex(NetlistDefinitions& defs, const std::string& name) {
  for (const std::string& known : defs.libraryFiles) {
    if (EqualsNoCase(known, name)) return;
  }
  defs.libraryFiles.push_back(name);
}

namespace {

// The out-of-memory report, once the build's data are released: "Insufficient memory." for the
// build's window, and the build failed.
void FailBuildOutOfMemory(NetlistDefinitions& defs) {
  ShowMessage("dE", defs.window, kErrorOutOfMemory);
  defs.buildError = true;
}

}  // namespace

NetlistDefinitions* AbortNetlistOnMemoryError(NetlistBuildState& build) {
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr || defs->buildError) return defs;
  ClearSimulationArrays(build, *defs, kReleaseAfterMemoryError);
  FailBuildOutOfMemory(*defs);
  return defs;
}

int AddSubcircuitScope(NetlistDefinitions& defs) {
  const int scope = static_cast<int>(defs.scopes.size());
  defs.scopes.emplace_back();
  defs.defines.EnsureRows(scope + 1);
  return scope;
}

void SetScopeNames(NetlistDefinitions& defs, int scope, const SchematicItem& part) {
  const int caller = part.scopeIndex;
  const std::string part_name = UpperCased(part.PartName().value_or(std::string()));
  const std::string prefix =
      caller > kCircuitScope && caller < scope ? defs.scopes[static_cast<size_t>(caller)].scopeName : std::string();
  defs.scopes[static_cast<size_t>(scope)].scopeName = prefix.empty() ? part_name : prefix + "." + part_name;
}

void AbortNetlistOnMemoryError(NetlistDefinitions& defs) {
  if (defs.buildError) return;
  ClearSimulationArrays(defs, kReleaseAfterMemoryError);
  FailBuildOutOfMemory(defs);
}

std::string QualifyScopedName(const NetlistDefinitions& defs, std::string_view name, int scope) {
  // Each branch returns the text it makes: a top-level name, the commonest, is made in place.
  if (scope == kGlobalIncludeScope) return std::string(kGlobalIncludeScopeName) + "." + UpperCased(name);
  if (scope <= kCircuitScope || scope >= static_cast<int>(defs.scopes.size())) return UpperCased(name);
  return UpperCased(defs.scopes[scope].scopeName) + "." + UpperCased(name);
}
