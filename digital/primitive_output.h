// The output logic of the gate-like primitives: gates, tri-state gates, buffers, AND-OR and
// OR-AND groups, pull-ups and pull-downs, delay lines and programmable logic arrays.
#pragma once

#include <cstdint>

#include "digital/digital_engine.h"

// The new state of output j (0-based: 0 is the last output pin) of device d, with the strengths
// to resolve it with (`low`, `high`). An unknown kind gives level 6 ("?").
DigitalState EvaluatePrimitiveOutput(DigitalEngine& engine, int model_type, int32_t node, int32_t device, int code,
                                     int j, int output_count, int64_t tick, int& low, int& high);

// Whether a kind's output is the inverse of its logic (INV, NAND, NOR, NXOR, AOI, OAI and their
// tri-state and programmable forms).
bool IsInvertingKind(int code);

// The group operations over pool entries [a, b] (inclusive); each returns a level.
int GateAnd(const DigitalEngine& engine, int32_t a, int32_t b);
int GateOr(const DigitalEngine& engine, int32_t a, int32_t b);
int PldAnd(const DigitalEngine& engine, int32_t a, int32_t b);
int PldOr(const DigitalEngine& engine, int32_t a, int32_t b);
