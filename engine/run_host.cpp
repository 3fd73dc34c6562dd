#include "engine/run_host.h"

#include "engine/recording_run_host.h"

namespace {

RunHost* installed_host = nullptr;

RecordingRunHost& ProgramRecordingHost() {
  static RecordingRunHost host;
  return host;
}

}  // namespace

RunHost& CurrentRunHost() { return installed_host ? *installed_host : ProgramRecordingHost(); }

void SetRunHost(RunHost* host) { installed_host = host; }
