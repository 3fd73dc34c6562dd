// Timing checks during a transient run: the flip-flops' and latches' widths, setups and holds
// from their timing models, and the SETUP_HOLD, WIDTH, FREQ and GENERAL entries of PINDLY and
// CONSTRAINT texts. A violation never changes the simulation: it is written as a "Digital
// Warning" block into the engine's warning text, which the numeric output takes at the end of
// each run, and counted.
#pragma once

#include <cstdint>

#include "digital/digital_engine.h"
#include "digital/primitive_text.h"

// Input codes that name the input of a flip-flop check's report.
constexpr int kCheckInputJ = 0;
constexpr int kCheckInputK = 1;
constexpr int kCheckInputPreset = 2;
constexpr int kCheckInputClear = 3;
constexpr int kCheckInputD = 4;
constexpr int kCheckInputS = 5;
constexpr int kCheckInputR = 6;

// The checks of the edge-triggered kinds (JKFF, DFF) and the gated kinds (SRFF, DLTCH): the
// required ticks are the device's timing entry `parameter` plus its delay mode's column; a
// violation is a measured tick - reference shorter than them (0 required: no check). They run
// only in the final pass of a tick after the first accepted point. 1 when a report was written.
int FlipFlopWidthCheck(DigitalEngine& engine, int32_t device, int parameter, int64_t tick, int64_t reference,
                       int input);
int FlipFlopSetupHoldCheck(DigitalEngine& engine, int32_t device, int parameter, int64_t tick, int64_t reference,
                           int input);

// The entry checks of a PINDLY or CONSTRAINT primitive: `first` is the device's first pool
// entry, `node` the node whose change triggered the evaluation, `state` the primitive's locals
// and pin changes for the WHEN condition.
void CheckSetupHoldEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                         int32_t first, int32_t node, int32_t device, int64_t tick);
void CheckWidthEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                     int32_t first, int32_t node, int32_t device, int64_t tick);
void CheckFreqEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                    int32_t first, int32_t node, int32_t device, int64_t tick);
void CheckGeneralEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                       int32_t device, int64_t tick);

// Runs entry `entry` of kinds 2 to 5 by its kind.
void RunTimingCheckEntry(DigitalEngine& engine, TimingCheckEntry& entry, const DigitalPrimitiveState& state,
                         int32_t first, int32_t node, int32_t device, int64_t tick);
