// AnalysisSettingsTarget: the analysis settings that the analysis statements of a text circuit
// (.TRAN, .AC, .DC, .TEMP, .PRINT, .PLOT, .TF, .SENS) write, so that a text circuit carries its
// analyses with it. The settings belong to the circuit's plot view, which lies above the
// netlist layer: the plot view's owner implements this interface (plots/analysis_setups_target.h
// over the plot view's AnalysisSetups) and gives it to the circuit's build state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/analysis_limits.h"

// The sweep bits of the AC option word.
constexpr uint32_t kAcLinearSweep = 0x1000;
constexpr uint32_t kAcLogarithmicSweep = 0x2000;

// Waveform row option bits the statements set (the same bits as the plot view's rows).
constexpr uint16_t kStatementRowPrint = 0x20;
constexpr uint16_t kStatementRowLinearX = 0x40;
constexpr uint16_t kStatementRowLinearY = 0x80;

constexpr int kSensitivityOutputCount = 10;

// The temperature field of an analysis kind's limits.
inline int LimitsTemperatureField(int kind) {
  return kind == kKindTransient ? kTransientTemperature : kind == kKindAc ? kAcTemperature : kDcTemperature;
}

class AnalysisSettingsTarget {
 public:
  virtual ~AnalysisSettingsTarget() = default;

  // Set while an analysis run re-prepares the circuit: the statements then leave the analysis
  // settings as the user has them.
  virtual bool KeepAnalysisSettings() const = 0;

  // The limits field texts and the option word of an analysis kind (0 transient, 1 AC, 2 DC).
  virtual LimitsFieldTexts& Limits(int kind) = 0;
  virtual uint32_t& Options(int kind) = 0;
  // The temperature type of a kind (0 linear, 1 list).
  virtual void SetTemperatureType(int kind, int type) = 0;
  // The DC sweep method of sweep variable 0 or 1.
  virtual int& DcSweepMethod(int variable) = 0;

  // The waveform rows of a kind.
  virtual int RowCount(int kind) const = 0;
  // Removes every row of the kind (a text pass that sets the settings afresh).
  virtual void ClearRows(int kind) = 0;
  // Row `index` (at most RowCount: that many appends one row; a new transient or DC row is
  // linear in X and Y) takes its default style, the Y expression, the plot group and the
  // option bits (added to those it has). 0, or 15002 when the row could not be made.
  virtual int SetOutputRow(int kind, int index, const std::string& yExpression, char plotGroup,
                           uint16_t options) = 0;
  virtual void SetRowYRange(int kind, int index, const std::string& range) = 0;
  // After the text pass: rows of the same waveform merged, print groups folded into plot
  // groups, AC rows logarithmic in X.
  virtual void MergeRows(int kind) = 0;
  // After the text pass: three default rows when the kind has none.
  virtual void EnsureDefaultRows(int kind) = 0;
  // Both value formats of every row of the kind become the format code.
  virtual void SetRowValueFormats(int kind, const std::string& code) = 0;

  // The transfer function: the output expression goes to the front of the recent outputs; the
  // input source text (at most 49 characters).
  virtual void SetTransferFunction(const std::string& output, const std::string& input) = 0;
  // The ten sensitivity output texts.
  virtual std::array<std::string, kSensitivityOutputCount>& SensitivityOutputs() = 0;
};
