// A windowed test that runs without the program: the application, the program's state reset, and
// every message the code under test shows recorded instead of shown.
#pragma once

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "tests/ui_support/test_application.h"

inline void StartRecordingWindowedTest(RecordingMessageSink& sink) {
  TestApplication();
  ResetProgramState();
  ResetMessageRoutes();
  ProgramMessageRoutes().sink = &sink;
}
