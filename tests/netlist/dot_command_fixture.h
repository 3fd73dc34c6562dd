// A text circuit whose statements go through the dot-command dispatcher one by one, with the
// analysis settings of a plot view beside it, messages to a recorder and a chosen running
// analysis kind.
#pragma once

#include <string>
#include <vector>

#include "circuit/circuit.h"
#include "core/program_state.h"
#include "core/token_array.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "netlist/definitions_context.h"
#include "netlist/dot_commands.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_reader_state.h"
#include "plots/analysis_setups_target.h"
#include "tests/circuit/schematic_fixture.h"

class DotCommandTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
    // The run starts from the program's option and expression values.
    run_.TakeValuesFrom(ThreadRun());
    circuit_.kind = kCircuitText;
    MakeNetlistCircuitCurrent(build_, circuit_);
    Defs().scopes.assign(2, SubcircuitScope());
    Defs().currentScope = kCircuitScope;
    CircuitBuild(circuit_).analysisSettings = &target_;
    ResetDotCommandState(build_);
  }
  void TearDown() override {
    CircuitBuild(circuit_).analysisSettings = nullptr;
    build_.definitions = nullptr;
    ResetProgramState();
    SchematicFixture::TearDown();
  }

  NetlistDefinitions& Defs() { return CircuitDefinitions(circuit_); }

  // The statement tokenized as the text pass does it, then dispatched.
  int Run(const std::string& statement) {
    build_.reader.StatementTokens.Tokenize(statement.c_str(), CTokenArray::kElementNames);
    return DispatchDotCommand(build_, circuit_, statement);
  }

  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const RecordedMessage& m : sink_.Messages()) ids.push_back(m.message_id);
    return ids;
  }

  // A message's text with its context lines (label and text), as the box shows them.
  static std::string ShownText(const RecordedMessage& message) {
    std::string text = message.text;
    for (const MessageContextLine& line : message.context_lines) text += "\n" + line.label + " " + line.text;
    return text;
  }

  LimitsFieldTexts& Limits(int kind) { return setups_.kinds[static_cast<size_t>(kind)].limits; }
  std::vector<WaveformRow>& Rows(int kind) { return setups_.kinds[static_cast<size_t>(kind)].rows; }

  // The build the statements are read in and the run whose options and analysis kind they read,
  // current while the test runs for what still asks the thread for them (the output statements'
  // running analysis); the build is bound to the thread for the error messages.
  NetlistBuildState build_;
  RunContext run_;
  ScopedRunContext current_run_{run_};
  ThreadMessageBuild current_build_{build_, &run_};
  AnalysisSetups setups_;
  AnalysisSetupsTarget target_{setups_};
};
