/*
 * A run's host is sought first in its own context, then in the installed pointer, then in a
 * recording host built on first use.
 */
#include "engine/run_host.h"

#include "engine/recording_run_host.h"
#include "engine/run_context.h"

namespace {

RunHost* installed_host = nullptr;

RecordingRunHost& ProgramRecordingHost() {
  static RecordingRunHost host;
  return host;
}

}  // namespace

RunHost& CurrentRunHost() {
  if (RunHost* const own = CurrentRun().host) return *own;
  return installed_host ? *installed_host : ProgramRecordingHost();
}

void SetRunHost(RunHost* host) { installed_host = host; }
