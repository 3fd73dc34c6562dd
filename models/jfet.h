// Junction FETs: the Shichman-Hodges drain current with channel-length modulation in normal and
// inverse mode, two gate junctions with GMIN across them, their depletion charges, junction and
// FET voltage limiting, the bypass of a device whose voltages and currents have not moved and
// the current convergence test.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

// Non-convergence reasons of a JFET: a gate junction was limited, the gate or the drain current
// did not follow the linear prediction of the last iteration.
constexpr int kNonConvergenceJfetJunction = 8;
constexpr int kNonConvergenceJfetGate = 9;
constexpr int kNonConvergenceJfetDrain = 10;

// The conditions of the field-effect transistors, as the schematic shows them.
constexpr int kFetConditionSaturated = 1;
constexpr int kFetConditionOn = 2;
constexpr int kFetConditionOff = 3;
constexpr int kFetConditionHot = 4;
constexpr int kFetConditionLinear = 6;
constexpr int kFetConditionWeak = 7;

struct JfetDevice : DeviceRecord {
  // The record's own values a non-convergence report prints after an entry of the code.
  void NonConvergenceValues(int code, std::span<double, 4> values) const override;
  const void* component = nullptr;
  const double* model = nullptr;  // the model's value array (fet_temperature.h's jfet_slot)
  int gateNode = 0, drainNode = 0, sourceNode = 0;
  int drainPrime = 0, sourcePrime = 0;
  double typeSign = 1.0;  // +1 N channel, -1 P channel
  int index = 0;
  int off = 0;
  double area = 1.0;
  int icGiven = 0;
  double icVgs = 0.0, icVds = 0.0;
  double vgd = 0.0, vgs = 0.0;
  double cd = 0.0, cg = 0.0;
  double cgs = 0.0, cgd = 0.0;
  double id = 0.0, idImag = 0.0, ig = 0.0, igImag = 0.0, is = 0.0, isImag = 0.0;
  double idCopy = 0.0;
  double ggd = 0.0, ggs = 0.0, gds = 0.0, gm = 0.0;
  int condition = 0;
  double pd = 0.0, ps = 0.0;
  double capgs = 0.0, capgd = 0.0;
  int stateIndex = 0;  // the first double of its two states (qgs, qgd)
};

int SetupJfets(EngineState& state, DeviceList& list);
int LoadJfets(EngineState& state, DeviceList& list);

// The small-signal stamps (models/jfet_ac.cpp), the complex terminal currents after a solve and
// the resistance and channel noise.
int LoadJfetsAc(EngineState& state, DeviceList& list);
int ComputeJfetAcCurrents(EngineState& state, DeviceList& list);
int AddJfetNoise(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void JfetDcPaths(const DeviceRecord& device, DcPathSink& sink);
