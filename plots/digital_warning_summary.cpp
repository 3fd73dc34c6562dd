/*
 * Builds the closing note about a run's digital warnings from the count its digital part holds.
 */
#include "plots/digital_warning_summary.h"

#include <array>

#include "core/file_names.h"
#include "core/message_format.h"
#include "core/resource_text.h"
#include "engine/digital_run.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_run_driver.h"

namespace {

constexpr int kDigitalWarningSummaryId = 13260;  // "%d digital warning message%s.\nSee Numeric Output window."

}  // namespace

std::string DigitalWarningSummaryText(int count) {
  if (count <= 0) return std::string();
  return FormatMessageText(LoadResourceText(kDigitalWarningSummaryId),
                           std::array<MessageArg, 2>{count, count != 1 ? "s" : ""});
}

std::string DigitalWarningSummary(AnalysisRunDriver& driver) {
  // Batch and quiet runs leave before the run context is read.
  if (BatchRunActive() || driver.QuietRun) return std::string();
  const RunContext& run = driver.Context();
  const DigitalRun* digital = run.digital.get();
  // A run without a digital part counts as 0 warnings, which ends in an empty text.
  const int count = digital != nullptr ? digital->WarningCount() : 0;
  const bool messages_off = run.options.NOOUTMSG != 0;
  return messages_off ? std::string() : DigitalWarningSummaryText(count);
}
