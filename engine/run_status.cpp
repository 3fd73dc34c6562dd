/*
 * Callers get a usable status even when none is installed, because a recording one is built on
 * first request and kept.
 */
#include "engine/run_status.h"

#include "engine/recording_run_status.h"

namespace {

RunStatus* installed_status = nullptr;

RecordingRunStatus& ProgramRecordingStatus() {
  static RecordingRunStatus status;
  return status;
}

}  // namespace

RunStatus& ProgramRunStatus() { return installed_status != nullptr ? *installed_status : ProgramRecordingStatus(); }

void SetRunStatus(RunStatus* status) { installed_status = status; }
