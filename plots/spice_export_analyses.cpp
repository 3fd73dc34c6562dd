/*
 * Turns analysis settings into the form the SPICE netlist writer takes and starts the export. A
 * schematic's settings are converted as given. A text circuit is first read once for each
 * requested analysis kind to collect its output rows, and then exported while its statements fill
 * a local settings object. Both ways hand the writer a callback that builds the analyses when it
 * is called. During a text circuit's reads the circuit's build state points at local settings, so
 * the former pointer is put back afterwards.
 */
#include "plots/spice_export_analyses.h"

#include <array>
#include <vector>

#include "engine/run_context.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/simulation_arrays.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"
#include "plots/analysis_setups_target.h"
#include "plots/waveform_rows.h"

SpiceExportAnalyses SpiceAnalysesFromSetups(const AnalysisSetups& setups) {
  SpiceExportAnalyses analyses;
  // Both arrays are indexed by the same analysis kind, so an entry keeps its position.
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
      // The print flag is one bit of the row's options; the other bits are not carried over.
      out.print = (row.options & kWaveformOutput) != 0;
      to.rows.push_back(std::move(out));
    }
  }
  analyses.dcSweepMethods = setups.dcSweepMethods;
  return analyses;
}

namespace {

// The output rows of a text circuit's .PRINT and .PLOT statements of one analysis kind: the
// statements give rows only for the analysis that runs, so the text is read once in a run of
// that kind, a run of its own: the run this thread works in (an analysis open on another kind,
// say) is left as it was.
std::vector<WaveformRow> TextOutputRows(Circuit& circuit, int kind, RunStatus* status) {
  AnalysisSetups setups;
  AnalysisSetupsTarget target(setups);
  CircuitBuildState& build = CircuitBuild(circuit);
  // The target lives on this function's stack, so the former pointer must be back in place before
  // the function returns.
  AnalysisSettingsTarget* previous = build.analysisSettings;
  build.analysisSettings = &target;
  bool read = false;
  {
    // The inner block ends this build's life before the settings pointer is restored and the rows
    // are taken.
    OneOffNetlistBuild reading(status);
    reading.run.expr.values.runningAnalysisKind = kind;
    NetlistDefinitions& defs = CircuitDefinitions(circuit);
    // The flag belongs to the circuit's own definitions, which outlast this read, so it is raised
    // just for the flattening.
    defs.textOutputBuild = true;
    read = reading.Flatten(circuit, nullptr, 0) == 0;
    defs.textOutputBuild = false;
    ClearSimulationArrays(reading.build, defs, kReleaseAfterSuccess);
    FinishSimulationRun(reading.build, reading.run, circuit);
  }
  build.analysisSettings = previous;
  // A failed read gives no rows, and the caller carries on with the next kind.
  return read ? setups.kinds[static_cast<size_t>(kind)].rows : std::vector<WaveformRow>{};
}

}  // namespace

int ExportTextCircuitToSpice(Circuit& circuit, int analysisBits, const std::string& fileName, const std::string& title,
                             RunStatus* status) {
  std::array<std::vector<WaveformRow>, kAnalysisKindCount> rows;
  // The order must follow the analysis kind numbers, since the loop uses the same index for the
  // bit, the run's kind and the rows.
  const int kindBits[kAnalysisKindCount] = {kSpiceAnalysisTransient, kSpiceAnalysisAc, kSpiceAnalysisDc};
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    // These reads come before the export's own settings target is installed, as each one installs
    // and removes a target itself.
    if ((analysisBits & kindBits[kind]) != 0) rows[static_cast<size_t>(kind)] = TextOutputRows(circuit, kind, status);
  }
  AnalysisSetups setups;
  AnalysisSetupsTarget target(setups);
  CircuitBuildState& build = CircuitBuild(circuit);
  AnalysisSettingsTarget* previous = build.analysisSettings;
  build.analysisSettings = &target;
  const int result = ExportCircuitToSpice(
      circuit,
      [&] {
        for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
          // The rows collected beforehand replace those in the settings; limits, options and
          // temperature stay as the export's own reading left them.
          setups.kinds[static_cast<size_t>(kind)].rows = rows[static_cast<size_t>(kind)];
        }
        SpiceExportAnalyses analyses = SpiceAnalysesFromSetups(setups);
        // Entry 0 is asked for only when the list has room for one; otherwise the transfer output
        // stays empty.
        analyses.transferOutput = target.transferOutputs.capacity() > 0 ? target.transferOutputs.Text(0) : std::string();
        analyses.transferInput = target.transferInput;
        analyses.sensitivityOutputs = target.sensitivityOutputs;
        return analyses;
      },
      analysisBits, fileName, title, status);
  build.analysisSettings = previous;
  return result;
}

int ExportSchematicToSpice(Circuit& circuit, const AnalysisSetups& setups, int analysisBits,
                           const std::string& fileName, const std::string& title,
                           const SpiceSmallSignalChoices& smallSignal, RunStatus* status) {
  // The settings come complete from the caller, so no settings target is installed here. The
  // callback holds references to the arguments, which last for the whole call.
  return ExportCircuitToSpice(
      circuit,
      [&] {
        SpiceExportAnalyses analyses = SpiceAnalysesFromSetups(setups);
        analyses.transferOutput = smallSignal.transferOutput;
        analyses.transferInput = smallSignal.transferInput;
        analyses.sensitivityOutputs = smallSignal.sensitivityOutputs;
        return analyses;
      },
      analysisBits, fileName, title, status);
}
