#include "models/model_sources.h"

#include <algorithm>

#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/time_event_queue.h"
#include "models/independent_source.h"
#include "models/source_branches.h"

namespace {

// "%WThis run will require %g periods of at least one Pulse source!\nPlease check the time
// range. Continue?"
constexpr int kManyPulsePeriodsId = 13544;
constexpr int kMessageStyleYesNo = 4;

}  // namespace

namespace {

// Loads each source of the list as a branch holding the waveform's value at the present time,
// and notes its branch current and the power it generates.
template <class Source, double (*Value)(const Source&, double)>
int LoadBranches(EngineState& state, DeviceList& list, int Source::*plus) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<Source*>(node);
    state.BeginDevice(source);
    source->value = source->swept ? source->sweptValue : Value(*source, state.time);
    StampVoltageSourceBranch(state, source->branchRow, source->*plus, source->minusNode,
                             source->value * state.SourceStepFactor);
    source->current = state.solution[static_cast<size_t>(source->branchRow)];
    source->power = -source->value * source->current;
    state.powerGenerated += source->power;
  }
  return kOk;
}

}  // namespace

double PulseSourceValue(const PulseSource& source, double t) {
  return PulseShapeValue(PulModelShape(source.ModelValues()), t);
}

double SineSourceValue(const SineSource& source, double t) { return SinModelValue(source.ModelValues(), t); }

int SetupPulseSources(EngineState& state, DeviceList& list) {
  return ReserveSourceBranches<PulseSource>(state, list, &PulseSource::plusNode);
}

int LoadPulseSources(EngineState& state, DeviceList& list) {
  return LoadBranches<PulseSource, PulseSourceValue>(state, list, &PulseSource::plusNode);
}

int QueuePulseSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                TimeEventQueue& queue) {
  // A period so short against the run that its corners would make millions of time points is
  // most likely a slip in the time range or the model: the user is asked first.
  constexpr double kManyPeriods = 1e6;
  constexpr size_t kPeriodParam = 6;  // P5
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* source = static_cast<const PulseSource*>(node);
    const double period = source->ModelValues()[kPeriodParam];
    const double periods = period > 0.0 ? (times.tmax - times.tmin) / period : 0.0;
    if (!state.pulsePeriodsAsked && periods > kManyPeriods) {
      state.pulsePeriodsAsked = true;
      if (ShowMessage("SE", kMessageStyleYesNo, kManyPulsePeriodsId, periods) != kButtonYes) return kErrorStoppedByUser;
    }
    const auto next = [source](double t) { return NextPulModelBreakpoint(source->ModelValues(), t); };
    if (const int error = QueueWaveformCorners(times, queue, next); error != kOk) return error;
  }
  return kOk;
}

int SetupSineSources(EngineState& state, DeviceList& list) {
  return ReserveSourceBranches<SineSource>(state, list, &SineSource::innerPlusNode);
}

int LoadSineSources(EngineState& state, DeviceList& list) {
  return LoadBranches<SineSource, SineSourceValue>(state, list, &SineSource::innerPlusNode);
}

double SineSourceStepLimit(EngineState&, DeviceList& list) {
  double limit = kNoSourceStepLimit;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    limit = std::min(limit, SinModelStepLimit(static_cast<const SineSource*>(node)->ModelValues()));
  }
  return limit;
}

// The source and its series resistance both end at the inner plus node.
void SineSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& v = static_cast<const SineSource&>(device);
  sink.Join(v.innerPlusNode, v.plusNode);
  sink.Join(v.innerPlusNode, v.minusNode);
}

NoiseInputTerminals ModelSourceNoiseInput(const DeviceRecord& device) {
  const auto& v = static_cast<const ModelSourceRecord&>(device);
  return {v.plusNode, v.minusNode, true};
}

void PulseSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& v = static_cast<const PulseSource&>(device);
  sink.Join(v.plusNode, v.minusNode);
}
