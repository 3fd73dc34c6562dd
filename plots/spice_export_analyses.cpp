#include "plots/spice_export_analyses.h"

#include "netlist/netlist_build_state.h"
#include "netlist/spice_writer.h"
#include "plots/analysis_setups_target.h"
#include "plots/waveform_rows.h"

SpiceExportAnalyses SpiceAnalysesFromSetups(const AnalysisSetups& setups) {
  SpiceExportAnalyses analyses;
  for (size_t kind = 0; kind < setups.kinds.size(); ++kind) {
    const AnalysisKindSetup& from = setups.kinds[kind];
    SpiceAnalysisSettings& to = analyses.kinds[kind];
    to.limits = from.limits;
    to.options = from.options;
    to.temperatureType = from.temperatureType;
    for (const WaveformRow& row : from.rows) {
      SpiceOutputRow out;
      out.xExpression = row.xExpression;
      out.yExpression = row.yExpression;
      out.yRange = row.yRange;
      // A text's print groups (letters) stand for plot groups: A is 1.
      out.plotGroup = row.plotGroup >= 'A' && row.plotGroup <= 'I' ? static_cast<char>('1' + (row.plotGroup - 'A'))
                                                                    : row.plotGroup;
      out.print = (row.options & kWaveformOutput) != 0;
      to.rows.push_back(std::move(out));
    }
  }
  analyses.dcSweepMethods = setups.dcSweepMethods;
  return analyses;
}

int ExportTextCircuitToSpice(Circuit& circuit, int analysisBits, const std::string& fileName, const std::string& title) {
  AnalysisSetups setups;
  AnalysisSetupsTarget target(setups);
  CircuitBuildState& build = CircuitBuild(circuit);
  AnalysisSettingsTarget* previous = build.analysisSettings;
  build.analysisSettings = &target;
  const int result = ExportCircuitToSpice(
      circuit,
      [&] {
        SpiceExportAnalyses analyses = SpiceAnalysesFromSetups(setups);
        analyses.transferOutput = target.transferOutputs.capacity() > 0 ? target.transferOutputs.Text(0) : std::string();
        analyses.transferInput = target.transferInput;
        analyses.sensitivityOutputs = target.sensitivityOutputs;
        return analyses;
      },
      analysisBits, fileName, title);
  build.analysisSettings = previous;
  return result;
}

int ExportSchematicToSpice(Circuit& circuit, const AnalysisSetups& setups, int analysisBits,
                           const std::string& fileName, const std::string& title) {
  return ExportCircuitToSpice(
      circuit, [&] { return SpiceAnalysesFromSetups(setups); }, analysisBits, fileName, title);
}
