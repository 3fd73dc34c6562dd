// The digital engine of one analysis behind the analog run's view of it (engine/digital_run.h):
// the flat tables built from the netlist's device descriptions, the run settings taken from the
// simulation options, and the present node states kept at fixed addresses, where the run's
// compiled expressions (D(node) of the plots and the numeric output) read them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "digital/digital_engine.h"
#include "digital/digital_run_preparation.h"
#include "digital/stimulus_pattern.h"
#include "engine/digital_run.h"

// What the build takes from the simulation options besides the devices.
struct DigitalBuildSettings {
  DigitalStrengthLimits strengths;
  DigitalRunOptions run;
  DigitalTimingScale scale;
  int initialState = 2;  // DIGINITSTATE: 0 flip-flops start at 0, 1 at 1, else X
  int32_t hiNode = -1, loNode = -1, xNode = -1;
  std::vector<std::string> nodeNames;  // the digital nodes' names by number
};

class DigitalSimulation : public DigitalRun {
 public:
  // Builds the tables of nodes 1..node_count from the devices. The state addresses handed out
  // before stay valid when the node count is the same. 0, or 1 when a pin names a node outside
  // the range.
  int Build(int32_t node_count, const std::vector<DigitalDeviceSpec>& devices, const DigitalBuildSettings& settings);
  // The pattern stimuli of the devices, expanded into the queue at the start of every run.
  void SetStimuli(std::vector<StimulusGenerator> stimuli) { stimuli_ = std::move(stimuli); }

  // The settings of the last build.
  const DigitalBuildSettings& Settings() const { return settings_; }
  DigitalEngine& Engine() { return engine_; }
  const DigitalEngine& Engine() const { return engine_; }

  int NodeCount() const override { return engine_.tables.nodeCount; }
  const uint16_t* NodeState(int node) const override;
  int PrepareRun(TimeEventQueue& queue, double start_time, double stop_time, bool full) override;
  void SetInitialStates(std::vector<DigitalInitialState> states) override { initialStates_ = std::move(states); }
  int PrepareOperatingPoints(TimeEventQueue& queue) override;
  int SettleOperatingPoint() override;
  int SettleTick(uint32_t tick) override;
  void AcceptPoint() override;
  void RejectPoint() override;
  uint16_t NodeStateOf(int array, int node) const override;
  void SetNodeStateOf(int array, int node, uint16_t state) override;
  int ApplyInterfaceLevels(std::span<const InterfaceLevel> levels, double time, bool operating_point) override;
  int ConvertAdcs(std::span<const AdcReading> readings, double time, bool operating_point) override;
  int FlipSwitch(std::string_view part_name, bool high, double time) override;
  void AddWarning(const std::string& block) override;
  std::string TakeWarnings() override;
  int WarningCount() const override { return engine_.warningCount; }

 private:
  // The preparation of a run from start_time to stop_time; `first_values_only` expands each
  // stimulus up to its first value.
  int Prepare(TimeEventQueue& queue, double start_time, double stop_time, bool full, bool first_values_only);
  // Copies the present states of the nodes the logs name (all with `all`) to the shown states.
  void ShowStates(bool all);

  DigitalEngine engine_;
  DigitalBuildSettings settings_;
  std::vector<uint16_t> shown_;
  std::vector<StimulusGenerator> stimuli_;
  std::vector<DigitalInitialState> initialStates_;
};
