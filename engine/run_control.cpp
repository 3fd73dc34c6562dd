#include "engine/run_control.h"

#include <vector>

#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/current_run.h"
#include "engine/run_context.h"
#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"

namespace {

// The status prompts of the running analysis kinds: this id plus the kind.
constexpr int kRunningAnalysisPromptId = 13986;

// Shows a run error message owned by the window: "Text:" context line (none for an empty
// context), message id, arguments.
void ShowRunErrorMessage(MessageWindow* owner, std::string_view context, int message_id,
                         std::span<const MessageArg> args) {
  std::vector<MessageArg> all{MessageArg(owner)};
  if (!context.empty()) all.emplace_back(context);
  all.emplace_back(message_id);
  all.insert(all.end(), args.begin(), args.end());
  ShowMessageArgs(context.empty() ? "DE" : "DtE", all);
}

}  // namespace

void ResetRunControl(RunContext& run) { run.control = RunControlFlags{}; }

namespace {

// Outside any run the thread works in its own context: that is the program state to put back.
const ProgramStateJoin kRunControlJoin([] { ResetRunControl(ThreadRun()); });

}  // namespace

int PollRunKeys(RunContext& run, RunDrawTarget* target, int period) {
  const RunInputs& inputs = run.Inputs();
  RunControlFlags& flags = run.control;
  if (period < 1) period = 1;
  flags.pollCounter = (flags.pollCounter + 1) % period;
  if (flags.pollCounter != 0 || inputs.quiet || flags.pendingKey != 0) return flags.pendingKey;

  // The status bar and the keyboard the run was started with.
  RunStatus& status = run.Status();
  int key = inputs.plotRunMode == kRunModeNoKeys ? 0 : status.PollKeyPress();
  if (status.NowSeconds() - flags.startTime > run.options.CPTIME) {
    ShowMessage("PE", inputs.messageOwner, kErrorCpuTimeLimit);
    key = kEscapeKey;
  }
  if (key == 0) return 0;
  if (key > 0 && key < 256) key = static_cast<unsigned char>(ToUpperChar(static_cast<char>(key)));

  if (key == kEscapeKey) {
    flags.stopFlag = 1;
    flags.pendingKey = kEscapeKey;
    return kEscapeKey;
  }
  if (key == 'P') {
    if (target == nullptr) {
      flags.pendingKey = key;
      return key;
    }
    run.Results().TogglePlotUpdates(target);
  }
  flags.pendingKey = 0;
  return 0;
}


void ReportRunErrorEx(RunContext& run, int locator_kind, int locator_index, std::string_view context,
                      int message_id, std::span<const MessageArg> args) {
  const RunInputs& inputs = run.Inputs();
  if (inputs.quiet) {
    // Over the main window.
    ShowRunErrorMessage(nullptr, context, message_id, args);
    return;
  }
  const int run_mode = inputs.plotRunMode;
  RunControlFlags& flags = run.control;
  RunErrorDisplay display;
  if (!flags.fatalError) {
    display.stopPlotting = true;
    display.openLimitsDialog = run_mode == 0 || run_mode == 1;
    display.locatorKind = locator_kind;
    display.locatorIndex = locator_index;
  }
  display.clearLastRunCompleted = run_mode == 0;
  MessageWindow* dialog = run.Results().RunErrorFound(display);
  if (!flags.fatalError) ShowRunErrorMessage(dialog, context, message_id, args);
  flags.fatalError = 1;
}

void ReportRunError(RunContext& run, int locator_kind, int locator_index, std::string_view context,
                    int message_id) {
  ReportRunErrorEx(run, locator_kind, locator_index, context, message_id, {});
}

void ReportRunErrorArgs(RunContext& run, int locator_kind, int locator_index, std::string_view context,
                        int message_id, const MessageArg& first, const MessageArg& second) {
  const std::array<MessageArg, 2> args{first, second};
  ReportRunErrorEx(run, locator_kind, locator_index, context, message_id, args);
}

void ReportOutOfMemoryInRun(RunContext& run) { ReportRunError(run, kLocateNothing, 0, {}, kErrorOutOfMemory); }

void ShowAnalysisStatus(const RunContext& run) {
  RunStatus& status = run.Status();
  if (!status.StatusBarShown()) return;
  status.ShowModeText();
  const int kind = run.expr.values.runningAnalysisKind;
  if (kind >= 0 && kind <= 2) status.ShowStatusPrompt(StringText(kRunningAnalysisPromptId + kind));
}
