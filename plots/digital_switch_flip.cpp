/*
 * Passes a switch click to the digital part of a running transient analysis, timed one maximum
 * step ahead of the engine's current time.
 */
#include "plots/digital_switch_flip.h"

#include "core/error_codes.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/transient_run.h"
#include "netlist/analysis_run_driver.h"

bool FlipDigitalSwitchOfRun(AnalysisRunDriver& driver, const TransientLoop& loop, const std::string& part_name,
                            bool high) {
  const EngineState* engine = driver.Engine();
  DigitalRun* digital = driver.Context().digital.get();
  // Without an engine or a digital part nothing can be queued.
  if (engine == nullptr || digital == nullptr) return false;
  return digital->FlipSwitch(part_name, high, engine->time + loop.settings.maxStep) == kOk;
}
