// Preparing the digital engine for a run: the length of a tick, the devices' timing in ticks,
// the initial node states and the changes queued at tick 0.
#pragma once

#include <cstdint>
#include <span>

#include "digital/digital_engine.h"
#include "engine/digital_run.h"

// The delay scale factors for missing minimum and maximum delays (DIGMNTYSCALE, DIGTYMXSCALE).
struct DigitalTimingScale {
  double minimumFactor = 0.4;
  double maximumFactor = 1.6;
};

// One tick is the run's stop time / 1e9; tick 0 is the start time.
void SetDigitalTimeResolution(DigitalEngine& engine, double start_time, double stop_time);
// Converts every device's timing parameters into its tick array and the load on each output
// into its extra rise and fall delays.
void ConvertDigitalTimingToTicks(DigitalEngine& engine, const DigitalTimingScale& scale);
// The initial states: outputs strong X (pull-downs 0 and pull-ups 1 with their strengths), the
// global nodes forced. `full` clear keeps the states of the previous run.
void InitDigitalNodeStates(DigitalEngine& engine, bool full);
// Gives each node of the list its level at full strength as its present, next and previous
// state (nodes outside the tables are passed over).
void ApplyInitialNodeStates(DigitalEngine& engine, std::span<const DigitalInitialState> states);
// Applies the digital changes queued at tick 0 as initial states.
void ApplyTimeZeroDigitalEvents(DigitalEngine& engine);
// The tick of a time of the run (truncated).
int64_t DigitalTickOf(const DigitalEngine& engine, double time);
// Clears the remembered edge ticks of every flip-flop; with `full`, writes the initial outputs
// (DIGINITSTATE 0: Q = 0, 1: Q = 1, other: X; QB the inverse) into their nodes.
void InitFlipFlopStates(DigitalEngine& engine, bool full, int diginitstate);
