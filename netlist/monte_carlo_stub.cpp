// Monte Carlo runs are not built yet: every analysis makes one run per temperature (per stepping
// combination when stepping is active) and a circuit that switches Monte Carlo on is told so.
#include "netlist/monte_carlo.h"

#include "core/show_message.h"

namespace {
constexpr int kMonteCarloNotBuilt = 30700;  // "Monte Carlo runs cannot be made yet."
}

MonteCarloState& CurrentMonteCarlo() {
  static MonteCarloState state;
  return state;
}

int CountMonteCarloRuns(MonteCarloOptions& options, int, bool probe, bool stepping_active, int stepping_runs,
                        MessageWindow*) {
  CurrentMonteCarlo().runCount = stepping_active ? stepping_runs : 1;
  if (!probe && !stepping_active && (options.options & kMonteCarloOn) != 0) {
    ShowMessage("E", kMonteCarloNotBuilt);
    return 15055;
  }
  return 0;
}

int InitMonteCarlo(MonteCarloOptions&, bool, bool, MessageWindow*) { return 0; }
int InitMonteCarloRandom(NetlistDefinitions&, int, const std::function<int()>&) { return 0; }
void FinishMonteCarloRun(bool) {}
double MonteCarloValue(double nominal, double, int, int, bool) { return nominal; }
bool FormatMonteCarloDefineValue(int, std::string_view, std::string&) { return false; }
void RestoreModelFromCopy(SimModel&, int) {}
