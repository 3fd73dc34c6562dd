// The user-file source: a voltage source whose values are a waveform of a user waveform file
// (models/user_waveform_file.h), read before each run and interpolated at the run's x value (the
// time in a transient run). Its branch holds its two nodes apart by the real part of the
// interpolated row, scaled by the engine's source factor.
#pragma once

#include "engine/device_kinds.h"
#include <string>
#include <vector>

#include "engine/device_list_table.h"
#include "models/source_waveforms.h"

class EngineState;
class MessageComponent;
class TimeEventQueue;
struct TransientTimes;
struct UserFileTimeSpan;

// The label a source without one reads.
constexpr std::string_view kDefaultUserSourceLabel = "Label vs T";

struct UserSource : DeviceRecord {
  const MessageComponent* owner = nullptr;  // the part that messages name
  int plusNode = 0;
  int minusNode = 0;
  int branchRow = 0;
  std::string fileName;  // as the part gives it
  std::string label;     // the waveform's label; empty for kDefaultUserSourceLabel
  UserSourceRows rows;
  std::vector<double> corners;  // the x values of the rows, sorted: a transient run's corners
  double value = 0.0;    // the value loaded last, before the source factor
  double current = 0.0;  // the branch current
  double power = 0.0;    // the power the source generates
  // A DC sweep that sweeps the source's value sets `swept`; the source then holds `sweptValue`
  // in place of its file's waveform.
  bool swept = false;
  double sweptValue = 0.0;

  int BranchRowCount() const override { return 1; }
  void SetFirstBranchRow(int row) override { branchRow = row; }
};

// Reads the source's waveform whose main column is `x_name` from its file into its rows; `span`
// is the transient run's time span, over which a file of the oldest layout spreads its points
// when it is converted (null outside a transient run). Returns 0, or kErrorReported after the
// message that names the part and the file.
int ReadUserSourceFile(UserSource& source, std::string_view x_name, const UserFileTimeSpan* span = nullptr);

// The source's complex value at x (no rows: 0).
Complex UserSourceValueAt(UserSource& source, double x);

int SetupUserSources(EngineState& state, DeviceList& list);
int LoadUserSources(EngineState& state, DeviceList& list);
// The small-signal stamp: a branch excited by the file's complex value at the frequency, read on
// the first pass from the waveform whose main column is F (models/independent_source_ac.cpp).
int LoadUserSourcesAc(EngineState& state, DeviceList& list);
// For a transient run: reads every source's waveform of the main column T, then queues the times
// of its rows between the run's start and stop times. Returns 0 or the first error (reported).
int QueueUserSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                               TimeEventQueue& queue);

// The node pairs a device joins at DC (the check that every node reaches ground).
void UserSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);

// A user source as the input of a noise analysis: its plus and minus nodes, the input noise
// referred to a magnitude of 1.
NoiseInputTerminals UserSourceNoiseInput(const DeviceRecord& device);
