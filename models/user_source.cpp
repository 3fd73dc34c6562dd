/*
 * Drives a voltage branch from waveform rows read out of a user file. In a transient run the
 * breakpoint step reads the file first, filling the rows and queueing their times as corners; each
 * load then interpolates the same rows at the present time and stamps the result. A swept source
 * skips the rows and uses the sweep's value.
 */
#include "models/user_source.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/time_event_queue.h"
#include "models/independent_source.h"
#include "models/source_branches.h"
#include "models/user_waveform_file.h"

int ReadUserSourceFile(UserSource& source, std::string_view x_name, const UserFileTimeSpan* span) {
  const std::string path = UserFilePath(source.fileName);
  const std::string_view label = source.label.empty() ? kDefaultUserSourceLabel : std::string_view(source.label);
  const int result = ReadUserFileWaveform(path, label, x_name, source.owner, source.rows, span);
  // After kErrorReported the message has already been shown, so showing another would repeat it.
  // Other failures are shown here and then returned as kErrorReported for the same reason.
  if (result == kOk || result == kErrorReported) return result;
  // The file's name also fills the texts that name it ("Unexpected end of file '%s'.").
  ShowMessage("NME", source.owner, "File:", path, result, path);
  return kErrorReported;
}

Complex UserSourceValueAt(UserSource& source, double x) { return InterpolateUserSource(source.rows, x); }

int SetupUserSources(EngineState& state, DeviceList& list) {
  return ReserveSourceBranches<UserSource>(state, list, &UserSource::plusNode);
}

int LoadUserSources(EngineState& state, DeviceList& list) {
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<UserSource*>(node);
    state.BeginDevice(source);
    // The transient run is the one run that reads user files yet: its x value is the time.
    source->value = source->swept ? source->sweptValue : UserSourceValueAt(*source, state.time).re;
    StampVoltageSourceBranch(state, source->branchRow, source->plusNode, source->minusNode,
                             source->value * state.SourceStepFactor);
    // The current and power come from the solution this load started with, not from the one its
    // stamps will produce.
    source->current = x[static_cast<size_t>(source->branchRow)];
    source->power = -(x[static_cast<size_t>(source->plusNode)] - x[static_cast<size_t>(source->minusNode)]) *
                    source->current;
    state.powerGenerated += source->power;
  }
  return kOk;
}

int QueueUserSourceBreakpoints(EngineState&, DeviceList& list, const TransientTimes& times,
                               TimeEventQueue& queue) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* source = static_cast<UserSource*>(node);
    const UserFileTimeSpan span{times.tmin, times.tmax};
    if (const int error = ReadUserSourceFile(*source, kUserFileTransientX, &span); error != kOk) return error;
    try {
      // A copy is sorted, not the rows themselves, because each x value there is paired by index
      // with its row value. The file must be read first, as reading replaces the rows.
      source->corners = source->rows.xValues;
    } catch (const std::bad_alloc&) {
      return kErrorOutOfMemory;
    }
    std::sort(source->corners.begin(), source->corners.end());
    const auto next = [source](double t) {
      // Finds the first corner strictly later than t, so a corner already reached is not returned
      // again and duplicates collapse: with corners 0, 1, 1, 3 a time of 1 gives 3, and 3 gives
      // kNoBreakpoint.
      const auto after = std::upper_bound(source->corners.begin(), source->corners.end(), t);
      return after == source->corners.end() ? kNoBreakpoint : *after;
    };
    if (const int error = QueueWaveformCorners(times, queue, next); error != kOk) return error;
  }
  return kOk;
}

NoiseInputTerminals UserSourceNoiseInput(const DeviceRecord& device) {
  const auto& v = static_cast<const UserSource&>(device);
  return {v.plusNode, v.minusNode, true};
}

void UserSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& v = static_cast<const UserSource&>(device);
  sink.Join(v.plusNode, v.minusNode);
}
