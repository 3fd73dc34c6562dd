// Independent voltage and current sources. A voltage source is a branch row that holds its two
// nodes apart by its value; a current source injects its value from its plus node, through the
// source, into its minus node. Every value is scaled by the engine's source factor, which source
// stepping lowers and raises. A DC source has its value; the time-dependent waveforms (PULSE,
// SIN, EXP, PWL, SFFM) are evaluated through SourceWaveformValue.
#pragma once

#include "engine/device_list_table.h"

class EngineState;

// The waveform of a source; 0 is a constant (DC) value.
constexpr int kWaveformDc = 0;

struct IndependentSource : DeviceRecord {
  bool isVoltage = true;
  int plusNode = 0;
  int minusNode = 0;
  int branchRow = 0;  // voltage sources: the branch row of the source current
  int waveform = kWaveformDc;
  double dcValue = 0.0;
  double value = 0.0;  // the value loaded last, before the source factor
  double current = 0.0;
  double power = 0.0;

  int BranchRowCount() const override { return isVoltage ? 1 : 0; }
  void SetFirstBranchRow(int row) override { branchRow = row; }
};

// The source's value at the time: its DC value, or its waveform's value. Returns 0 or an error.
int SourceWaveformValue(const IndependentSource& source, double time, double& value);

int SetupIndependentSources(EngineState& state, DeviceList& list);
int LoadIndependentSources(EngineState& state, DeviceList& list);
