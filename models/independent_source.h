// Independent voltage and current sources. A voltage source is a branch row that holds its two
// nodes apart by its value; a current source injects its value from its plus node, through the
// source, into its minus node. Every value is scaled by the engine's source factor, which source
// stepping lowers and raises. A source's value is its waveform's (models/source_waveforms.h):
// the DC value, or PULSE, SIN, EXP, PWL or SFFM during a transient run.
#pragma once

#include "engine/device_kinds.h"
#include <functional>

#include "engine/device_list_table.h"
#include "models/source_waveforms.h"

class EngineState;
class TimeEventQueue;
struct TransientTimes;

struct TimeSource : DeviceRecord {
  bool isVoltage = true;
  int plusNode = 0;
  int minusNode = 0;
  int branchRow = 0;  // voltage sources: the branch row of the source current
  SourceWaveform wave;  // wave.dcValue alone for a DC source
  double value = 0.0;  // the value loaded last, before the source factor
  double current = 0.0;
  double power = 0.0;
  double acCurrent[2] = {0.0, 0.0};  // AC: the complex source current (re, im)

  int BranchRowCount() const override { return isVoltage ? 1 : 0; }
  void SetFirstBranchRow(int row) override { branchRow = row; }
};

// Readies a built source's waveform for a run that ends at `stopTime`: a PWL's entries are
// expanded into its points. Returns 0 or the expansion's error (reported).
int PrepareSourceWaveform(TimeSource& source, double stopTime);

// The source's value at the time. Outside a transient run the waveform starts from the DC value
// (PULSE V1, SIN and SFFM VO, EXP V1). Returns 0 or an error.
int SourceWaveformValue(const TimeSource& source, const EngineState& state, double& value);

// For a transient run: readies every source's waveform (defaults from the run's times, PWL
// points expanded) and queues its corners between the start and the stop time. Returns 0 or an
// error.
int QueueIndependentSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                      TimeEventQueue& queue);
// Feeds a waveform's corners to the queue from the run's start time on, up to its stop time, as
// the run reaches them: `next_corner` gives the first corner strictly after a time
// (kNoBreakpoint when there is none) and is kept for the run, so what it reads must last the
// run. Returns 0 or the queue's error.
int QueueWaveformCorners(const TransientTimes& times, TimeEventQueue& queue, std::function<double(double)> next_corner);

// The largest time step the sources' waveforms allow.
double IndependentSourceStepLimit(EngineState& state, DeviceList& list);

int SetupSources(EngineState& state, DeviceList& list);
int LoadSources(EngineState& state, DeviceList& list);
// The small-signal stamps and the complex currents (models/independent_source_ac.cpp).
int LoadIndependentSourcesAc(EngineState& state, DeviceList& list);
int ComputeIndependentSourceAcCurrents(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void IndependentSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);

// A source as the input of a noise analysis: its plus and minus nodes (its AC stamp takes its
// AC magnitude).
NoiseInputTerminals IndependentSourceNoiseInput(const DeviceRecord& device);
