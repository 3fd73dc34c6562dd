// Text circuits (SPICE netlists) built by the netlist build and run headless through the
// analysis run driver. The dot commands a test's text uses are read by a stand-in dispatcher:
// .MODEL statements go into the circuit's model table, the analysis and output statements are
// passed over (a test gives the run its limits itself), .IC and .NODESET statements are kept for
// the build, anything else fails as the program's dispatcher would.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/case_compare.h"
#include "core/scoped_override.h"
#include "core/show_message.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/element_line.h"
#include "netlist/model_statement.h"
#include "netlist/model_statement_scan.h"
#include "netlist/node_value_statements.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "engine/run_context.h"
#include "netlist/netlist_build_state.h"

// The stand-in for the program's dot-command dispatcher.
inline int ReadModelAndSkipAnalysisStatements(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  // Initial conditions and node sets are kept for the build, as the program's text pass does.
  if (StartsWithDotKeyword(line, ".IC") || StartsWithDotKeyword(line, ".NODESET")) {
    return ParseNodeValueStatement(build, UpperCased(line), kNodeValuesAppend, kCircuitScope);
  }
  for (const char* skipped : {".TRAN", ".OP", ".PRINT", ".PLOT", ".END", ".OPTIONS", ".PROBE", ".TEMP", ".SUBCKT", ".ENDS"}) {
    if (StartsWithDotKeyword(line, skipped)) return 0;
  }
  if (StartsWithDotKeyword(line, ".MODEL")) {
    StatementSource source;
    source.origin = kOriginCircuitText;
    source.line = StatementStartLine(CurrentLineSource(build.reader.lines));
    source.fileName = CurrentLineSourceName(build.reader.lines);
    return ParseModelStatement(CircuitDefinitions(circuit), line, kCircuitScope, source) == 0 ? 0 : 15055;
  }
  ShowMessage("dtE", circuit.window, line, 10905);
  return 15055;
}

// The text of a file of the examples folder.
inline std::string ExampleText(const std::string& name) {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TextCircuitTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    circuit_.kind = kCircuitText;
  }
  void TearDown() override {
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    driver_.reset();
    SchematicCircuitTest::TearDown();
  }

  // Builds the text as a transient (an AC) analysis's start does; 0 or the build's error.
  int BuildText(const std::string& text) { return BuildFor(text, kKindTransient); }
  int BuildAc(const std::string& text) { return BuildFor(text, kKindAc); }
  int BuildFor(const std::string& text, int kind) {
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    circuit_.textArea = text;
    driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
    driver_->RunAnalysis(kind, false);
    return driver_->BuildError;
  }

  // The run the last text was built into: its run driver's.
  RunContext& TextRun() const { return driver_->Context(); }

  // The operating point of the built circuit; the node voltages are read with NodeVoltage().
  int RunOperatingPoint() {
    inputs_.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
    inputs_.limits[kTransientTimeRange] = "1m";
    return driver_->RunSetUpAnalysis(inputs_, results_);
  }
  // A transient run from its operating point; waveforms are read with NodeWaveform().
  int RunTransient(const char* time_range, const char* max_step) {
    inputs_.options = kLimitsOperatingPoint;
    inputs_.limits[kTransientTimeRange] = time_range;
    inputs_.limits[kTransientMaxStep] = max_step;
    return driver_->RunSetUpAnalysis(inputs_, results_);
  }

  // The net of a node name of the text; -1 when the text has no such node.
  int NetOf(const std::string& name) const {
    // (CircuitDefinitions makes the netlist data on first use, so it takes a circuit to change.)
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(const_cast<Circuit&>(circuit_)))) {
      if (EqualsNoCase(entry.name, name)) return entry.net;
    }
    return -1;
  }
  double NodeVoltage(const std::string& name) const {
    const int net = NetOf(name);
    return net <= 0 ? 0.0 : driver_->Engine()->solution[static_cast<size_t>(net)];
  }
  std::vector<std::pair<double, double>> NodeWaveform(const std::string& name) const {
    std::vector<std::pair<double, double>> points;
    const RecordedRun& run = results_.Runs().back();
    const int net = NetOf(name);
    for (size_t i = 0; i < run.x.size(); ++i) {
      points.emplace_back(run.x[i], net <= 0 ? 0.0 : run.values[i][static_cast<size_t>(net - 1)]);
    }
    return points;
  }

  // The text parts the build made, in order.
  std::vector<SchematicItem*> TextParts() {
    std::vector<SchematicItem*> parts;
    for (SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) parts.push_back(part);
    return parts;
  }

  ScopedOverride<DotCommandDispatch> dot_commands_{
      DotCommandDispatcher(), &ReadModelAndSkipAnalysisStatements};
  std::unique_ptr<AnalysisRunDriver> driver_;
};
