// Evaluation of the storage primitives: the edge-triggered JKFF and DFF and the gated SRFF and
// DLTCH. Output 1 is Q, output 2 QB.
#pragma once

#include <cstdint>

#include "digital/digital_engine.h"

// Transition variants: which delay parameters time the change.
constexpr int kVariantNoChange = -1;
constexpr int kVariantOperatingPoint = 1;
constexpr int kVariantPreset = 2;
constexpr int kVariantClear = 3;
constexpr int kVariantClock = 4;  // the clock (edge-triggered) or gate (gated) path
constexpr int kVariantData = 7;   // one of the data-path variants of the gated kinds

// The new state of output `output` (1 Q, 2 QB) of the flip-flop `device`, evaluated because
// `node` changed; `variant` gets the transition variant and low, high the strengths to use.
DigitalState EvaluateFlipFlop(DigitalEngine& engine, int32_t node, int32_t device, int output, int& variant,
                              int64_t tick, int& low, int& high);
