/*
 * Holds the start-up globals and the functions that fill them: one copies a parsed command line,
 * the other records fixed platform values without asking the system. The reset is registered with
 * the program state, so a general reset undoes both.
 */
#include "app/startup_state.h"

#include "app/command_line.h"
#include "core/program_state.h"

int BatchMode = kBatchModeInteractive;
std::string BatchFileName;
int PrintFlagC = 0;
int PrintFlagA = 0;
int FatalStartupFlag = 0;
int FileOpeningFlag = 0;

int PlatformKind = 0;
int NtFlag = 0;
int KeyboardType = 0;
int NewShellFlag = 0;
int Windows95FamilyFlag = 0;

namespace {

constexpr int kPlatformNtVersion4 = 4;
constexpr int kKeyboardEnhanced = 4;  // type 7 would select the Japanese character set

}  // namespace

void DetectWindowsVersion() {
  PlatformKind = kPlatformNtVersion4;
  NtFlag = 1;
  KeyboardType = kKeyboardEnhanced;
  NewShellFlag = 1;
  Windows95FamilyFlag = 0;
}

// Repeats the initial values given at the definitions above, so a change there must be made here
// too. The platform facts go back to 0 until DetectWindowsVersion runs again.
void ResetStartupState() {
  BatchMode = kBatchModeInteractive;
  BatchFileName.clear();
  PrintFlagC = 0;
  PrintFlagA = 0;
  FatalStartupFlag = 0;
  FileOpeningFlag = 0;
  PlatformKind = 0;
  NtFlag = 0;
  KeyboardType = 0;
  NewShellFlag = 0;
  Windows95FamilyFlag = 0;
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kStartupStateReset([] {
  ResetStartupState();
});

}  // namespace

void ApplyCommandLineRequest(const CommandLineRequest& request) {
  BatchMode = request.batch_mode;
  BatchFileName = request.batch_file_name;
  PrintFlagC = request.print_flag_c ? 1 : 0;
  PrintFlagA = request.print_flag_a ? 1 : 0;
}
