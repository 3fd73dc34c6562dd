#include "engine/run_status.h"

#include "engine/recording_run_status.h"

namespace {

RunStatus* installed_status = nullptr;
thread_local RunStatus* bound_status = nullptr;

RecordingRunStatus& ProgramRecordingStatus() {
  static RecordingRunStatus status;
  return status;
}

}  // namespace

RunStatus& ThreadRunStatus() {
  if (bound_status != nullptr) return *bound_status;
  return ProgramRunStatus();
}

RunStatus& ProgramRunStatus() { return installed_status != nullptr ? *installed_status : ProgramRecordingStatus(); }

void SetRunStatus(RunStatus* status) { installed_status = status; }

RunStatusScope::RunStatusScope(RunStatus& status) : previous_(bound_status) { bound_status = &status; }

RunStatusScope::~RunStatusScope() { bound_status = previous_; }
