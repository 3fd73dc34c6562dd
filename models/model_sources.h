// The voltage sources whose waveform is a model: the pulse source, bound to a PUL model (VZERO
// VONE P1 P2 P3 P4 P5: low and high level, rise start and end, fall start and end, period), and
// the sine source, bound to a SIN model (F A DC PH RS RP TAU: frequency, amplitude, offset,
// phase in radians, series resistance, damping period and time constant). Both are a branch row
// that holds their two nodes apart by the waveform's value at the present time, scaled by the
// engine's source factor. A sine source with RS drives its inner plus node, which the builder
// joins to the plus pin through a resistor of RS.
#pragma once

#include "engine/device_kinds.h"
#include <span>

#include "engine/device_list_table.h"
#include "models/source_waveforms.h"

class EngineState;
class MessageComponent;
class TimeEventQueue;
struct TransientTimes;

// What the two model-bound sources share: their nodes, their branch and their model's values.
struct ModelSourceRecord : DeviceRecord {
  const MessageComponent* owner = nullptr;  // the part that messages name
  int plusNode = 0;
  int minusNode = 0;
  int branchRow = 0;
  // The model's value array, at least kMaxWaveParams values in the order named above.
  const double* model = nullptr;
  double value = 0.0;    // the waveform's value loaded last, before the source factor
  double current = 0.0;  // the branch current
  double power = 0.0;    // the power the source generates
  // A DC sweep that sweeps the source's value sets `swept`; the source then holds `sweptValue`
  // in place of its waveform.
  bool swept = false;
  double sweptValue = 0.0;

  std::span<const double, kMaxWaveParams> ModelValues() const {
    return std::span<const double, kMaxWaveParams>(model, kMaxWaveParams);
  }
  int BranchRowCount() const override { return 1; }
  void SetFirstBranchRow(int row) override { branchRow = row; }
};

struct PulseSource : ModelSourceRecord {};

struct SineSource : ModelSourceRecord {
  int innerPlusNode = 0;  // the branch's plus node: plusNode, or the node behind RS
};

// The models' waveforms at time t.
double PulseSourceValue(const PulseSource& source, double t);
double SineSourceValue(const SineSource& source, double t);

int SetupPulseSources(EngineState& state, DeviceList& list);
int LoadPulseSources(EngineState& state, DeviceList& list);
// The edges of every pulse period between the run's start and stop times.
int QueuePulseSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                TimeEventQueue& queue);

int SetupSineSources(EngineState& state, DeviceList& list);
int LoadSineSources(EngineState& state, DeviceList& list);
// A tenth of the shortest period of the sine sources.
double SineSourceStepLimit(EngineState& state, DeviceList& list);

// The small-signal stamps: a branch excited by 1 + j0 (models/independent_source_ac.cpp).
int LoadPulseSourcesAc(EngineState& state, DeviceList& list);
int LoadSineSourcesAc(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void SineSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);

// The node pairs a device joins at DC (the check that every node reaches ground).
void PulseSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);

// A sine or pulse source as the input of a noise analysis: its plus and minus nodes, the input
// noise referred to a magnitude of 1.
NoiseInputTerminals ModelSourceNoiseInput(const DeviceRecord& device);
