// The small-signal stamps of the independent sources. A SPICE V or I source excites the circuit
// with the phasor of its AC values, MAG (cos PH, sin PH) with PH in degrees; the model
// sources (SIN, PULSE) with 1 + j0; a user-file source with its file's complex value at the
// frequency. A voltage source stamps its branch and puts the phasor at its branch row; a current
// source puts -phasor at its plus node and +phasor at its minus node.
#include <cmath>
#include <numbers>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "models/independent_source.h"
#include "models/model_sources.h"
#include "models/source_ac.h"
#include "models/user_source.h"
#include "models/user_waveform_file.h"

void NoteNoiseInputGain(EngineState& state, int plus, int minus, double magnitude) {
  AcStampState& ac = state.ac;
  if (!ac.transposed) return;
  const bool same = plus == ac.noiseInputPlus && minus == ac.noiseInputMinus;
  const bool swapped = plus == ac.noiseInputMinus && minus == ac.noiseInputPlus;
  if (same || swapped) ac.noiseInputGain = magnitude;
}

namespace {

AcValue Phasor(const SourceWaveform& wave) {
  const double radians = wave.acPhase * std::numbers::pi / 180.0;
  return {wave.acMagnitude * std::cos(radians), wave.acMagnitude * std::sin(radians)};
}

// A voltage branch between the nodes excited by the value.
int StampVoltageBranch(EngineState& state, int branch, int plus, int minus, AcValue value) {
  if (const int error = AddAcBranch(state, branch, plus, minus); error != kOk) return error;
  AddAcExcitation(state, branch, value.real, value.imaginary);
  NoteNoiseInputGain(state, plus, minus, std::hypot(value.real, value.imaginary));
  return kOk;
}

template <class Source>
int LoadUnitVoltageSources(EngineState& state, DeviceList& list, int Source::*plus) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<Source*>(node);
    if (const int error = StampVoltageBranch(state, source->branchRow, source->*plus, source->minusNode, {1.0, 0.0});
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

}  // namespace

int LoadIndependentSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<TimeSource*>(node);
    const AcValue phasor = Phasor(source->wave);
    if (source->isVoltage) {
      if (const int error = StampVoltageBranch(state, source->branchRow, source->plusNode, source->minusNode, phasor);
          error != kOk) {
        return error;
      }
      continue;
    }
    AddAcExcitation(state, source->plusNode, -phasor.real, -phasor.imaginary);
    AddAcExcitation(state, source->minusNode, phasor.real, phasor.imaginary);
    NoteNoiseInputGain(state, source->plusNode, source->minusNode, std::hypot(phasor.real, phasor.imaginary));
  }
  return kOk;
}

int ComputeIndependentSourceAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<TimeSource*>(node);
    const AcValue value = source->isVoltage ? AcSolutionValue(state, source->branchRow) : Phasor(source->wave);
    source->acCurrent[0] = value.real;
    source->acCurrent[1] = value.imaginary;
  }
  return kOk;
}

int LoadSineSourcesAc(EngineState& state, DeviceList& list) {
  return LoadUnitVoltageSources<SineSource>(state, list, &SineSource::innerPlusNode);
}

int LoadPulseSourcesAc(EngineState& state, DeviceList& list) {
  return LoadUnitVoltageSources<PulseSource>(state, list, &PulseSource::plusNode);
}

int LoadUserSourcesAc(EngineState& state, DeviceList& list) {
  // The first pass reads each file's waveform whose main column is the frequency.
  const bool first_pass = !state.ac.records[state.ac.transposed ? 1 : 0].recorded;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<UserSource*>(node);
    if (first_pass) {
      if (const int error = ReadUserSourceFile(*source, kUserFileAcX); error != kOk) return error;
    }
    const Complex value = UserSourceValueAt(*source, state.ac.frequency);
    if (const int error =
            StampVoltageBranch(state, source->branchRow, source->plusNode, source->minusNode, {value.re, value.im});
        error != kOk) {
      return error;
    }
  }
  return kOk;
}
