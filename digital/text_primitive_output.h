// Running the records of the text primitives (digital/primitive_text.h) in the settle: the
// assignments of LOGICEXP, the output rules and assignments of PINDLY, the assignments of
// CONSTRAINT; and what the records keep over a run (their pins' histories, their delays in
// ticks).
#pragma once

#include <cstdint>

#include "digital/digital_engine.h"
#include "expr/expr_digital_ops.h"

// LOGICEXP: the level of output j (0: the last output pin). The assignments run at j = 0.
int EvaluateLogicExpLevel(DigitalEngine& engine, int32_t device, int j, int output_count);

// PINDLY: the state of output j (0: the first output pin, whose node is pool entry first + paths
// + enables + references + j) with the strengths to resolve it with. The rules run at j = 0;
// outside the settle's final pass the outputs recorded at the last final pass are returned.
DigitalState EvaluatePinDelayOutput(DigitalEngine& engine, int32_t node, int32_t device, int j, int64_t tick,
                                    int& low, int& high);

// The node of PINDLY output j of device.
int32_t PinDelayOutputNode(const DigitalEngine& engine, int32_t device, int j);

// CONSTRAINT: refreshes the locals and histories and runs the assignments; its private output
// is always 1.
void EvaluateConstraint(DigitalEngine& engine, int32_t node, int32_t device, int64_t tick);

// The delay triplet (ticks) the last evaluation gave the PINDLY path that drives node, or null.
const DelayTriplet* PinDelayPathDelay(const DigitalEngine& engine, int32_t device, int32_t node);

// Before a run: the delay rules' times and the checks' times in ticks of the run.
void ConvertTextPrimitiveTimes(DigitalEngine& engine, const DigitalDelayScale& scale);

// Once the operating point has settled: every history takes its pin's present state at the
// present tick as both its accepted and current state, and the checks forget what they saw.
// PINDLY primitives (with rules) also forget the delays of their paths.
void ResetPinDelayPrimitives(DigitalEngine& engine);
// The same for CONSTRAINT primitives, whose checks also forget the reports they made.
void ResetConstraintPrimitives(DigitalEngine& engine);

// At an accepted time point: every history's accepted values take its current ones.
void AcceptTextPrimitiveHistories(DigitalEngine& engine);
