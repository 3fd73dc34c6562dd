/*
 * Decides from the command line and the environment whether a batch can run without windows, and
 * runs it. The query functions each parse the arguments afresh into a request of their own and
 * apply nothing. RunHeadlessBatch applies its request, loads the program's data, and only then
 * marks the batch active and starts it through a host.
 */
#include "app/headless_batch.h"

#include <cstdlib>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/program_services.h"
#include "app/settings_data_file.h"
#include "app/startup_state.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "engine/recording_run_status.h"
#include "engine/run_status.h"

namespace {

constexpr int kLogNotCreatedId = 19983;  // "%EThe batch log '%s' cannot be created."

// A variable that is set but empty counts as not set.
bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAvailable() {
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") || EnvironmentSet("QT_QPA_PLATFORM");
}

bool IsBatchCommandLine(const std::vector<std::string>& arguments) {
  CommandLineRequest request;
  ParseCommandLine(JoinCommandLineArguments(arguments), request);
  return request.batch_mode != kBatchModeInteractive;
}

// A command line that does not parse gives false, so the caller goes on to RunHeadlessBatch, which
// reports the error and returns 1.
bool BatchAsksForPrinting(const std::vector<std::string>& arguments) {
  CommandLineRequest request;
  if (ParseCommandLine(JoinCommandLineArguments(arguments), request) != 0) return false;
  return request.print_flag_c || request.print_flag_a || BatchFileAsksForPrinting(request.batch_file_name);
}

int RunHeadlessBatch(const std::vector<std::string>& arguments) {
  // Messages go to the standard error stream until the batch log is open.
  InstallProgramServices();
  InitProgramDirectory();
  CommandLineRequest request;
  if (ParseCommandLine(JoinCommandLineArguments(arguments), request) != 0) {
    ShowMessage("E", kErrorCommandLine, request.rejected_text);
    return 1;
  }
  ApplyCommandLineRequest(request);
  SetSettingsFilePath(ProgramDirPath("qntr.dat"));
  LoadProgramData();
  SetBatchRunActive(true);
  // Without windows there is no status bar: the runs format no status texts for it.
  RecordingRunStatus status;
  status.SetStatusBarShown(false);
  // The status is a local object registered by address, so it has to be withdrawn below before
  // this function returns.
  SetRunStatus(&status);

  HeadlessBatchHost host(status);
  int result = 0;
  if (BatchRunStart(host) != 0) {
    ShowMessage("E", kLogNotCreatedId, BatchLogPath(BatchFileName, std::string()));
    result = 1;
  } else {
    BatchRunNext(host);
  }
  SetBatchRunActive(false);
  SetRunStatus(nullptr);
  return result;
}
