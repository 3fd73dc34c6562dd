// The texts of a circuit's analyses and plot windows that name its parts, for the renaming of
// parts: the waveform rows' expressions, the limits that name sources, the plot windows' titles
// and plot expressions, and the names of stepping entries that step a component.
#include <string_view>

#include "circuitfiles/circuit_document.h"
#include "core/case_compare.h"
#include "core/key_value_file.h"

namespace {

// A plot's Boolean holds 50 characters: a longer one after renaming keeps its first 49.
constexpr size_t kPlotBooleanLength = 50;
constexpr size_t kPlotBooleanCut = 49;

// A curve's measured waveform and its condition (cut as the condition's field holds it).
void SubstituteInPlotSpec(PlotSpec& spec, const std::function<bool(std::string&)>& substitute) {
  substitute(spec.expression);
  if (substitute(spec.boolean) && spec.boolean.size() > kPlotBooleanLength) spec.boolean.resize(kPlotBooleanCut);
}

// The waveform rows' X and Y expressions of every analysis kind, and the limits that name
// sources (AC noise input and output, the DC sweep's two variables).
void SubstituteInAnalysisLimits(AnalysisSetups& analyses, const std::function<bool(std::string&)>& substitute) {
  for (AnalysisKindSetup& kind : analyses.kinds) {
    for (WaveformRow& row : kind.rows) {
      substitute(row.xExpression);
      substitute(row.yExpression);
    }
  }
  auto& ac = analyses.kinds[kKindAc].limits;
  substitute(ac[kAcNoiseInput]);
  substitute(ac[kAcNoiseOutput]);
  auto& dc = analyses.kinds[kKindDc].limits;
  substitute(dc[kDcVariable2Name]);
  substitute(dc[kDcVariable1Name]);
}

// The names of the stepping entries that step a component, of every analysis kind.
void SubstituteInStepping(AnalysisSetups& analyses, const std::function<bool(std::string&)>& substitute) {
  for (AnalysisKindSetup& kind : analyses.kinds) {
    for (StepEntryTexts& entry : kind.stepping.entries) {
      if ((entry.flags & kStepModel) == 0 && (entry.flags & kStepComponent) != 0) substitute(entry.name);
    }
  }
}

}  // namespace

void CircuitDocument::SubstitutePartNames(const std::function<bool(std::string&)>& substitute) {
  SubstituteInAnalysisLimits(analyses, substitute);
  for (PerformanceWindowRecord& window : analysisFile.performanceWindows) {
    substitute(window.title);
    for (PlotSpec& curve : window.curves) SubstituteInPlotSpec(curve, substitute);
  }
  for (Graph3DWindowRecord& window : analysisFile.graph3dWindows) {
    substitute(window.title);
    SubstituteInPlotSpec(window.plotSpec, substitute);
  }
  for (MonteCarloWindowRecord& window : analysisFile.monteCarloWindows) {
    substitute(window.title);
    SubstituteInPlotSpec(window.spec, substitute);
  }
  SubstituteInStepping(analyses, substitute);
}
