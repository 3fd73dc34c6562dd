// Keeping the user in control during a run, and reporting run errors once.
//
// A run executes on the user-interface thread, so the engine polls for keys while it works:
// PollRunKeys lets waiting window events be handled every n-th call (handling them costs much
// more than one Newton iteration), stops the run on Esc or when the CPU-time limit is passed,
// and toggles the plot updates on P. Window commands that run meanwhile (Stop, Pause) only set
// flags that the run reads through here.
//
// A run error is shown once: the first report sets the fatal run error flag, later reports of
// the same run only erase the plot view, and a run that finds the flag set ends with 15055.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/message_format.h"

class RunContext;
class RunDrawTarget;

constexpr int kEscapeKey = 27;

// The run-control flags of a run (kept in its context, engine/run_context.h).
struct RunControlFlags {
  // Counts PollRunKeys calls modulo the caller's period.
  int pollCounter = 0;
  // The last key read during the run (upper-cased), 0 when none. The run code clears it when a
  // run ends.
  int pendingKey = 0;
  // Set by Esc and by the CPU-time limit; a run that finds it set ends with 15056.
  int stopFlag = 0;
  // Seconds (on the run status's clock) at which the run started; the CPU-time limit counts from
  // it.
  double startTime = 0.0;
  // Set by the first run error report; a run that finds it set ends with 15055.
  int fatalError = 0;
};

// Clears the run's flags (tests call it between cases).
void ResetRunControl(RunContext& run);

// Polls the keyboard on every n-th call (calls in between, calls during a quiet run and calls
// while a key is pending return the pending key at once). Past the CPTIME option the run is
// stopped with message 15048 as if Esc had been pressed. Esc sets the stop flag, stays pending
// and gives 27; P toggles the plot updates through the draw target and gives 0 (without a draw
// target it stays pending and is returned); any other key is dropped and gives 0.
int PollRunKeys(RunContext& run, RunDrawTarget* target, int period);

// What a run error report points at in the Analysis Limits dialog.
constexpr int kLocateNothing = 0;
constexpr int kLocateLimitsField = 1;  // locator index: the limits field
constexpr int kLocateWaveformRow = 2;  // locator index: the waveform row

// Reports a run error of the run in progress in `run` (its bound inputs and results): during a
// quiet run the message is only shown; otherwise the plot view is erased (RunResults::
// RunErrorFound) and, unless an error was already reported, plotting stops, the Analysis Limits
// dialog opens (run modes 0 and 1) with the located item focused, and the message is shown over
// it (else over the main window). Sets the fatal run error flag. `context` becomes the
// message's "Text:" line; `args` fill the message text.
void ReportRunErrorEx(RunContext& run, int locator_kind, int locator_index, std::string_view context,
                      int message_id, std::span<const MessageArg> args);

// ReportRunErrorEx without format arguments or with two.
void ReportRunError(RunContext& run, int locator_kind, int locator_index, std::string_view context,
                    int message_id);
void ReportRunErrorArgs(RunContext& run, int locator_kind, int locator_index, std::string_view context,
                        int message_id, const MessageArg& first, const MessageArg& second);

// "Insufficient memory." as a run error.
void ReportOutOfMemoryInRun(RunContext& run);

// When the status bar is shown: the mode text, then "Running ... Analysis." for the analysis
// kind running in `run`.
void ShowAnalysisStatus(const RunContext& run);
