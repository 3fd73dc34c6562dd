// A netlist build's definitions with the message box replaced by a recorder: each test starts
// from the program's state at start-up (no model objects, the build stages as the program has
// them) with fresh definitions in a build and run of its own, current while the test lasts, and
// reads back the messages the code under test showed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"
#include "netlist/sim_model.h"

class ModelStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    run_.TakeValuesFrom(ThreadRun());
    PushRunContext(run_);
    BindThreadMessageBuild(build_, &run_);
    run_.options.PRIVATEANALOG = 0;
    run_.options.PRIVATEDIGITAL = 0;
    defs_.scopes.assign(2, SubcircuitScope());
    defs_.scopes[0].scopeName = kGlobalIncludeScopeName;
    GiveBuildDefinitions(build_, defs_);
    build_.runOptions = &run_.options;
    build_.servedRun = &run_;
  }

  void TearDown() override {
    build_.definitions = nullptr;
    UnbindThreadMessageBuild(build_);
    WithdrawRunContext(run_);
    ResetProgramState();
    ResetMessageRoutes();
  }

  // Parses a statement of the circuit's own text (scope 1 unless given).
  int Parse(const std::string& text, int scope = kCircuitScope) {
    return ParseModelStatement(defs_, text, scope, StatementSource());
  }

  // The row of the last statement parsed.
  const ModelStatement& LastRow() const { return defs_.modelStatements.back(); }

  // A model object made for a part from the named statement row.
  SimModel* ModelFor(int row) { return InstantiateModelForType(build_, defs_, kModelRequestPart, row); }

  // The ids of the messages shown, in order.
  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const RecordedMessage& message : sink_.Messages()) ids.push_back(message.message_id);
    return ids;
  }

  const std::string& LastMessageText() const { return sink_.Messages().back().text; }

  RecordingMessageSink sink_;
  // The run goes after the build: its devices point into the build's model objects.
  NetlistBuildState build_;
  RunContext run_;
  NetlistDefinitions defs_;
};
