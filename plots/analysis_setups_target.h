// The analysis settings of a plot view as the analysis statements of a text circuit write them:
// an AnalysisSettingsTarget over the plot view's AnalysisSetups, with the circuit's transfer
// function and sensitivity outputs; and the finishing of the rows after a text pass.
#pragma once

#include <array>
#include <string>

#include "core/last_used.h"
#include "netlist/analysis_settings_target.h"
#include "plots/waveform_rows.h"

// The rows of one kind after a text pass: rows of the same waveform (equal expressions, ranges
// equal or empty in one of them) merged into the first, print groups (letters) folded into plot
// groups ("A" becomes "1"), or dropped when a plot group (digit) exists, and AC rows made
// logarithmic in X.
void MergeWaveformRows(AnalysisKindSetup& setup, int kind);
// Three rows in plot group 1 (linear in Y, and in X for transient and DC) when the kind has
// none.
void EnsureDefaultWaveformRows(AnalysisKindSetup& setup, int kind);

class AnalysisSetupsTarget : public AnalysisSettingsTarget {
 public:
  explicit AnalysisSetupsTarget(AnalysisSetups& setups) : dcSweepMethods(setups.dcSweepMethods), setups_(setups) {
    transferOutputs.Init(CLastUsed::kMaxSlots, "", "");
  }

  bool keepAnalysisSettings = false;
  std::array<int, 2>& dcSweepMethods;  // the plot view's
  CLastUsed transferOutputs;
  std::string transferInput;
  std::array<std::string, kSensitivityOutputCount> sensitivityOutputs{};

  bool KeepAnalysisSettings() const override { return keepAnalysisSettings; }
  LimitsFieldTexts& Limits(int kind) override { return Kind(kind).limits; }
  uint32_t& Options(int kind) override { return Kind(kind).options; }
  void SetTemperatureType(int kind, int type) override { Kind(kind).temperatureType = type; }
  int& DcSweepMethod(int variable) override { return dcSweepMethods[variable == 0 ? 0 : 1]; }
  int RowCount(int kind) const override;
  void ClearRows(int kind) override { Kind(kind).rows.clear(); }
  int SetOutputRow(int kind, int index, const std::string& yExpression, char plotGroup, uint16_t options) override;
  void SetRowYRange(int kind, int index, const std::string& range) override;
  // DC rows of a logarithmic first sweep are made logarithmic in X too.
  void MergeRows(int kind) override;
  void EnsureDefaultRows(int kind) override { EnsureDefaultWaveformRows(Kind(kind), kind); }
  void SetRowValueFormats(int kind, const std::string& code) override;
  void SetTransferFunction(const std::string& output, const std::string& input) override;
  std::array<std::string, kSensitivityOutputCount>& SensitivityOutputs() override { return sensitivityOutputs; }

 private:
  AnalysisKindSetup& Kind(int kind) { return setups_.kinds[static_cast<size_t>(kind)]; }

  AnalysisSetups& setups_;
};
