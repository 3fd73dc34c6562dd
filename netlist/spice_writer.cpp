// The SPICE netlist writer's driver: the flattening around a write, the fixed order of the
// netlist's sections, the control statements, and the file written in one pass.
#include "netlist/spice_writer.h"

#include <cctype>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "core/date_time_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "core/text_stream.h"
#include "core/title_text.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/simulation_arrays.h"
#include "netlist/spice_analysis_statements.h"
#include "netlist/spice_export_settings.h"
#include "netlist/subcircuit_expansion.h"

namespace {

// Matches a single analysis bit exactly. A combination such as transient with AC fits no case and
// becomes "Multiple Analysis", as does 0.
const char* AnalysisName(int bits) {
  switch (bits) {
    case kSpiceAnalysisTransient: return "Transient Analysis";
    case kSpiceAnalysisAc: return "AC Analysis";
    case kSpiceAnalysisDc: return "DC Analysis";
    case kSpiceAnalysisTf: return "Transfer Function";
    case kSpiceAnalysisSens: return "Sensitivity Analysis";
    default: return "Multiple Analysis";
  }
}

// Ignores case and leading blanks, and asks that the keyword end there: ".ic V(1)=0" and ".IC("
// match for ".IC", but ".ICE" does not.
bool StartsWithKeyword(const std::string& text, const char* keyword) {
  const size_t n = std::char_traits<char>::length(keyword);
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos || !StartsWithNoCase(std::string_view(text).substr(start), keyword)) return false;
  const size_t after = start + n;
  return after >= text.size() || text[after] == ' ' || text[after] == '\t' || text[after] == '(';
}

// Lets the statement writers return an empty string for "nothing to write". A line break is added
// when the text lacks one, so text from either kind of writer can be passed.
void AddIfNotEmpty(SpiceWriter& w, const std::string& text) {
  if (text.empty()) return;
  w.lines.AddNetlistLine(kCircuitScope, text.back() == '\n' ? text : text + "\n");
}

// The .PRINT lines of one analysis kind: every row, plot groups '0' to '9'.
void WritePrintLines(SpiceWriter& w, int kind) {
  const bool pspice = SpiceDialectHasNames();
  for (char group = '0'; group <= '9'; ++group) AddIfNotEmpty(w, WritePrintPlotLines(w, kind, pspice, true, true, group));
}

// A .LIB line for every model library the circuit uses, other than the circuit's own file.
void WriteLibStatements(SpiceWriter& w) {
  bool any = false;
  for (const std::string& library : w.defs.libraryFiles) {
    // The circuit's own file is registered under its path up to the first point.
    if (EqualsNoCase(library, w.defs.windowTitle) || library.empty() ||
        (w.defs.scopes.size() > kCircuitScope && EqualsNoCase(library, w.defs.scopes[kCircuitScope].secondText))) {
      continue;
    }
    w.lines.AddNetlistLine(kCircuitScope, ".LIB \"" + library + "\"\n");
    any = true;
  }
  if (any) w.lines.AddNetlistLine(kCircuitScope, "*\n");
}

// The .TEMP statement of an analysis kind: its temperature field as a list or a range (27 when
// the field is empty).
std::string GetTempStatementText(const SpiceExportAnalyses& analyses, int kind) {
  const SpiceAnalysisSettings& settings = analyses.kinds[static_cast<size_t>(kind)];
  std::string text = settings.limits[static_cast<size_t>(LimitsTemperatureField(kind))];
  if (text.empty()) text = "27";
  return FormatTempStatement(settings.temperatureType == 1, text);
}

// Adds the statements in a fixed order: initial conditions, options, libraries, then the chosen
// analyses with their .PRINT lines. The options statement is the one step whose failure is
// returned.
int WriteControlStatements(SpiceWriter& w, bool writeOptions) {
  for (const NetlistTextLine* line = w.defs.textLines.head; line != nullptr; line = line->next) {
    // Other text lines of the circuit are passed over here; the analyses come from w.analyses, not
    // from the circuit's text.
    if (!StartsWithKeyword(line->text, ".IC") && !StartsWithKeyword(line->text, ".NODESET")) continue;
    std::string expanded;
    // When the expansion fails the line is written as it stands, not with whatever the expansion
    // left in the string.
    if (ExpandDefines(w.defs, line->scope, line->text, expanded) != kOk) expanded = line->text;
    AddIfNotEmpty(w, expanded);
  }
  if (writeOptions) {
    const int result = WriteOptionsStatement(w);
    if (result != kOk) return result;
  }
  if (SpiceDialectHasNames()) WriteLibStatements(w);
  const SpiceExportAnalyses& a = w.analyses;
  bool temperatureWritten = false;
  // One .TEMP serves the whole netlist, taken from the first chosen analysis in the order
  // transient, AC, DC. With transient and DC together the transient temperature is the one
  // written. A transfer function or sensitivity analysis alone writes none.
  auto temperature = [&](int kind) {
    if (temperatureWritten) return;
    AddIfNotEmpty(w, GetTempStatementText(a, kind));
    temperatureWritten = true;
  };
  if ((w.analysisBits & kSpiceAnalysisTransient) != 0) {
    temperature(kKindTransient);
    AddIfNotEmpty(w, WriteTranStatement(a.kinds[kKindTransient]));
    WritePrintLines(w, kKindTransient);
  }
  if ((w.analysisBits & kSpiceAnalysisAc) != 0) {
    temperature(kKindAc);
    AddIfNotEmpty(w, WriteAcStatement(a.kinds[kKindAc]));
    // Noise is computed on the AC sweep, so its statement belongs to this branch and follows .AC.
    if (UsesNoiseOutputs(a)) AddIfNotEmpty(w, WriteNoiseStatement(w));
    WritePrintLines(w, kKindAc);
  }
  if ((w.analysisBits & kSpiceAnalysisDc) != 0) {
    temperature(kKindDc);
    AddIfNotEmpty(w, WriteDcStatement(w));
    WritePrintLines(w, kKindDc);
  }
  // Both the output and the input are required by .TF, so with either one empty the statement is
  // left out.
  if ((w.analysisBits & kSpiceAnalysisTf) != 0 && !a.transferOutput.empty() && !a.transferInput.empty()) {
    w.lines.AddNetlistLine(kCircuitScope, StrSprintf(".TF %s %s\n", a.transferOutput.c_str(), a.transferInput.c_str()));
  }
  // Empty entries are dropped and the rest joined with blanks, as in ".SENS V(1) V(2)". If none
  // remain there is no statement.
  if ((w.analysisBits & kSpiceAnalysisSens) != 0) {
    std::string outputs;
    for (const std::string& output : a.sensitivityOutputs) {
      if (output.empty()) continue;
      if (!outputs.empty()) outputs += ' ';
      outputs += output;
    }
    if (!outputs.empty()) w.lines.AddNetlistLine(kCircuitScope, ".SENS " + outputs + "\n");
  }
  return kOk;
}

// The groups written as they are: those of subcircuit scopes copied from their definitions
// (and the global include file's, group 0).
std::vector<bool> UnbrokenGroups(const SpiceWriter& w) {
  std::vector<bool> unbroken(w.defs.scopes.size(), false);
  for (size_t j = 0; j < w.defs.scopes.size(); ++j) unbroken[j] = j != kCircuitScope && w.defs.scopes[j].kind == kScopeKindSubcircuit;
  // Without scopes the vector would be empty, and the assignment to entry 0 below would write
  // outside it.
  if (unbroken.empty()) unbroken.push_back(true);
  unbroken[0] = true;
  return unbroken;
}

// Sends the sorted lines to w.fileName. Failures of opening and closing are shown here and
// returned as kErrorReported, so that TranslateCircuitToSpice does not show them a second time.
int WriteNetlistFile(SpiceWriter& w) {
  CIO out;
  int result = out.OpenWrite(w.fileName);
  if (result != kOk) {
    ShowMessage("PE", static_cast<MessageWindow*>(nullptr), result);
    return kErrorReported;
  }
  const int width = w.optionWidth > 0 ? w.optionWidth : 80;
  WriteNetlistLines(out, w.lines, UnbrokenGroups(w), width, SpiceDialectIs2G());
  // The result of closing decides whether the file counts as written, so it is checked like the
  // opening.
  result = out.Close();
  if (result != kOk) {
    ShowMessage("PE", static_cast<MessageWindow*>(nullptr), result);
    return kErrorReported;
  }
  return kOk;
}

}  // namespace

// Expects the SPICE names and model texts to be ready, as TranslateCircuitToSpice leaves them. The
// sections are first collected in w.lines, then sorted by group and written; a failure in any
// section skips the file altogether. The lines are cleared on both ways out.
int WriteSpiceNetlist(SpiceWriter& w) {
  // Completes the name in place, so WriteNetlistFile opens the resolved path.
  ResolveDataPath(w.fileName);
  NetlistLine& title = w.lines.AddNetlistLine(kCircuitScope, StrSprintf("%s %s\n", w.title.c_str(), AnalysisName(w.analysisBits)));
  // SPICE reads the first line of a netlist as its title, so this line must not be moved by the
  // sort.
  title.sortable = false;
  if (!UserName.empty() || !CompanyName.empty()) {
    w.lines.AddNetlistLine(kCircuitScope, StrSprintf("* %s %s\n", CompanyName.c_str(), UserName.c_str()));
  }
  const std::string stamp = FormatDateTime(true).substr(0, 100);
  if (!stamp.empty()) w.lines.AddNetlistLine(kCircuitScope, "* " + stamp + "\n");
  w.lines.AddNetlistText("*\n");
  // The global include file's parameters go in ahead of the circuit's own.
  WriteParamStatements(w, kGlobalIncludeScope);
  WriteParamStatements(w, kCircuitScope);
  int result = WritePartLines(w, kCircuitScope);
  if (result == kOk) {
    w.lines.AddNetlistText("*\n");
    result = WriteModelStatements(w, kCircuitScope);
  }
  if (result == kOk) result = WriteSubcircuits(w);
  if (result == kOk) result = WriteControlStatements(w, SpiceExportSettings.writeOptions);
  if (result == kOk) {
    if (SpiceDialectHasNames()) w.lines.AddNetlistText(".PROBE\n");
    if (SpiceExportSettings.report) {
      w.lines.AddNetlistText("***  Parts Count\n");
      // Lists the kinds that were counted at least once, leaving out wiring. The format pads or
      // cuts the name to 16 characters so the counts line up.
      for (int code = 1; code < kComponentDefinitionCount; ++code) {
        const ComponentDefinition& row = ComponentDefinitions[static_cast<size_t>(code)];
        if (ComponentKindCounts[static_cast<size_t>(code)] == 0 || row.pinLayout == kPinLayoutWiring) continue;
        w.lines.AddNetlistLine(kCircuitScope, StrSprintf("** %-16.16s %d\n", row.displayName, ComponentKindCounts[static_cast<size_t>(code)]));
      }
    }
    w.lines.AddNetlistText(".END\n");
  }
  // A write that failed part way leaves the file as it was: an earlier netlist is not replaced
  // by a cut one.
  if (result != kOk) {
    w.lines.Clear();
    return result;
  }
  // Has to wait until WriteSubcircuits has raised highestGroup to cover the groups it added.
  w.lines.SortNetlistLines(w.highestGroup);
  const int written = WriteNetlistFile(w);
  w.lines.Clear();
  return written;
}

// Sets up the writer from the build and run of the flattening, then names the parts, prepares the
// model texts and writes. The writer keeps references and pointers to its arguments, which
// therefore have to outlive this call; it is a local, so nothing of it remains afterwards.
int TranslateCircuitToSpice(NetlistBuildState& build, const RunContext& run, Circuit& circuit,
                            const SpiceExportAnalyses& analyses, int analysisBits, const std::string& fileName,
                            const std::string& title) {
  SpiceWriter w(circuit, CircuitDefinitions(circuit), analyses);
  w.build = &build;
  w.textDefinitions = &SubcircuitDefinitions(build);
  w.run = &run;
  w.optionWidth = run.options.WIDTH;
  w.gmin = run.expr.values.gmin;
  w.analysisBits = analysisBits;
  w.title = UpperCased(title);
  w.fileName = fileName;
  // Naming comes first, so that the model texts and lines made after it can use the SPICE names.
  AssignSpiceNames(w);
  int result = PrepareModelTexts(w);
  if (result == kOk) result = WriteSpiceNetlist(w);
  // kErrorReported has been shown already and a stop by the user needs no message. Other failures
  // are shown once here and become kErrorReported, which keeps a caller from showing them again.
  if (result != kOk && result != kErrorReported && result != kErrorStoppedByUser) {
    ShowMessage("dE", circuit.window, result);
    result = kErrorReported;
  }
  return result;
}

// Flattens, translates and cleans up. An empty file name returns kOk before anything is touched.
int ExportCircuitToSpice(Circuit& circuit, const SpiceAnalysesSource& analyses, int analysisBits,
                         const std::string& fileName, const std::string& title, RunStatus* status) {
  if (fileName.empty()) return kOk;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  // The export flattens the circuit in a build of its own, which the writing reads.
  OneOffNetlistBuild flattening(status);
  // Stays set through the flattening and the write, and is reset at the end. There is no return in
  // between, so a failure resets it as well; a new early return would leave it set.
  defs.textOutputBuild = true;
  int flags = kFlattenFindModels | kFlattenExpandMacros;
  if (SpiceExportSettings.expandSubcircuits) flags |= kFlattenScanAtoD;
  // A nonzero result of the flattening counts as already reported, so no message is shown for it
  // here.
  int result = flattening.Flatten(circuit, nullptr, flags) != 0 ? kErrorReported : kOk;
  if (result == kOk) {
    // An empty source gives default settings.
    const SpiceExportAnalyses settings = analyses ? analyses() : SpiceExportAnalyses{};
    result = TranslateCircuitToSpice(flattening.build, flattening.run, circuit, settings, analysisBits, fileName, title);
  }
  // The SPICE names were the write's own.
  RemoveAllMarkedAttributes(circuit);
  // This and the next call also run after a failed flattening or write. They use flattening.build
  // and flattening.run, which live until the function returns.
  ClearSimulationArrays(flattening.build, defs, kReleaseAfterSuccess);
  FinishSimulationRun(flattening.build, flattening.run, circuit);
  defs.textOutputBuild = false;
  return result;
}
