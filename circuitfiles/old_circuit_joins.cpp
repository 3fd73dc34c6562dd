#include "circuitfiles/old_circuit_joins.h"

#include <algorithm>

#include "core/format_code.h"
#include "plots/waveform_rows.h"

void FixOldSweepTypes(AnalysisSetups& setups) {
  const std::string& name = setups.kinds[kKindDc].limits[kDcVariable2Name];
  setups.dcSweepMethods[0] = kDcSweepAuto;
  setups.dcSweepMethods[1] = !name.empty() && name != "None" && name != "0" ? kDcSweepLinear : kDcSweepNone;
}

void ReadValueFormat(FormatCode& format, std::string_view text) {
  const size_t point = text.find('.');
  SetFormatCode(format, point == std::string_view::npos ? text : text.substr(point + 1));
}

int KindWithMostStepping(const AnalysisSetups& setups) {
  int best = 0;
  int most = -1;
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    const auto& entries = setups.kinds[kind].stepping.entries;
    const int on = static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                                  [](const StepEntryTexts& e) { return (e.flags & kStepOn) != 0; }));
    if (on > most) {
      most = on;
      best = kind;
    }
  }
  return best;
}

void CopyTransientStepping(AnalysisSetups& setups) {
  setups.kinds[kKindAc].stepping = setups.kinds[kKindTransient].stepping;
  setups.kinds[kKindDc].stepping = setups.kinds[kKindTransient].stepping;
}
