// A netlist build of a small schematic built in code: statuses go to a recording run status,
// runs to recording results, messages to a recorder. The test owns its build state and run
// context; both are the ones its thread works in while it lasts, so that what the build leaves
// there (the definitions, the model objects) is the test's, and nothing carries over to the next
// test.
#pragma once

#include <string>
#include <vector>

#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "engine/device_list_table.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_context.h"
#include "engine/run_inputs.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "tests/circuit/schematic_fixture.h"

class NetlistBuildTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
    // The run starts from the program's option and expression values.
    run_.TakeValuesFrom(ThreadRun());
    PushRunContext(run_);
    BindThreadMessageBuild(build_, &run_);
    // The builders make the parts' device records.
    InitDeviceLists(run_.deviceLists);
    // Circuits of parts without devices (ties, labels) have no DC path to ground.
    DcPathToGroundCheck = false;
    SetRunStatus(&status_);
  }
  void TearDown() override {
    SetRunStatus(nullptr);
    build_.definitions = nullptr;
    ClearAllDeviceLists(run_.deviceLists);
    UnbindThreadMessageBuild(build_);
    WithdrawRunContext(run_);
    ResetProgramState();
    SchematicFixture::TearDown();
  }

  // The full build, and the build that renames illegal part names first, in the test's build
  // state and run.
  int BuildNetlist(Circuit& circuit, int mode = 1) { return BuildSimulatorNetlist(build_, run_, circuit, mode); }
  int PrepareNetlist(Circuit& circuit, int mode = 1) { return PrepareSimulation(build_, run_, circuit, mode); }

  // The part with the value its builder reads (1k).
  SchematicItem& WithValue(SchematicItem& part) {
    SetAttribute(circuit_, part, kAttrValue, "1k");
    return part;
  }

  // The texts of the messages shown.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : sink_.Messages()) texts.push_back(m.text);
    return texts;
  }
  // The text of the first message shown; empty when none was.
  std::string FirstMessage() const { return sink_.Messages().empty() ? std::string() : sink_.Messages()[0].text; }

  // The build state before the run: the run's devices point into the build's model objects,
  // and go first.
  NetlistBuildState build_;
  RunContext run_;
  RecordingRunStatus status_;
  RecordingRunResults results_;
  RunInputs inputs_;
};
