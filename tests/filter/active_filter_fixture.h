// The fixture of the tests that design an active filter: the program's state reset, the filter
// at the active designer's defaults, and the messages the design shows recorded.
#pragma once

#include <gtest/gtest.h>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "filter/filter_data.h"

class ActiveFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    SetActiveFilterDefaults(filter_);
  }
  void TearDown() override { ResetMessageRoutes(); }

  RecordingMessageSink sink_;
  CFilter filter_;
};
