// Bipolar transistors: the Gummel-Poon model (transport current with Early effect and high-level
// injection through the base charge, non-ideal base currents, current-dependent base resistance,
// transit-time modulation, excess phase, depletion and diffusion charges split by XCJC) with a
// high-current roll-off exponent NK, a substrate diode in parallel with the substrate
// capacitance, and the lateral PNP whose substrate junction goes to the base.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

// Non-convergence reasons of a transistor.
constexpr int kNonConvergenceBjtJunction = 14;
constexpr int kNonConvergenceBjtCollector = 15;
constexpr int kNonConvergenceBjtBase = 16;
constexpr int kNonConvergenceBjtSubstrate = 17;

// The transistor's condition, as the schematic shows it.
constexpr int kBjtConditionSaturated = 1;
constexpr int kBjtConditionOff = 3;
constexpr int kBjtConditionHot = 4;
constexpr int kBjtConditionLinear = 6;

struct BjtDevice : DeviceRecord {
  // The record's own values a non-convergence report prints after an entry of the code.
  void NonConvergenceValues(int code, std::span<double, 4> values) const override;
  const void* component = nullptr;
  int modelType = 2;  // 2 NPN, 15 PNP, 38 LPNP
  int emitterPrime = 0;
  int collectorPrime = 0;
  int basePrime = 0;
  int substrateNode = 0;
  int emitterNode = 0;
  int collectorNode = 0;
  int baseNode = 0;
  double typeSign = 1.0;
  const double* model = nullptr;  // the model's value array (model_temperature.h's bjt_slot)
  int off = 0;
  double area = 1.0;
  int icGiven = 0;
  double icVbe = 0.0;
  double icVce = 0.0;
  double cb = 0.0, cc = 0.0;
  double ib = 0.0, ibImag = 0.0, ie = 0.0, ieImag = 0.0, ic = 0.0, icImag = 0.0, isub = 0.0,
         isubImag = 0.0;
  double vbe = 0.0, vbc = 0.0;
  double gpi = 0.0, gmu = 0.0, gm = 0.0, go = 0.0, gx = 0.0, geqcb = 0.0, gcsub = 0.0,
         geqbx = 0.0;
  double capbe = 0.0, capbc = 0.0, capcs = 0.0, capbx = 0.0;
  int index = 0;
  // Written by the instance temperature update (ScaleBipolarDevice).
  double vtNF = 0.0, vtNR = 0.0, vbcLow = 0.0, vbeLow = 0.0, vtNS = 0.0, vcsLow = 0.0,
         vcritCS = 0.0;
  double vcs = 0.0;
  double csub = 0.0, gs = 0.0;
  double issArea = 0.0, irbArea = 0.0, vtNE = 0.0, vtNC = 0.0, csat = 0.0, c2 = 0.0, c4 = 0.0,
         oik = 0.0, oikr = 0.0, gepr = 0.0, gcpr = 0.0;
  int condition = 0;
  double pd = 0.0, ps = 0.0;
  int stateIndex = 0;  // the first double of its five states (qbe, qbc, qcs, qbx, excess phase)
};

// The per-transistor values of its model at the present temperature.
void ScaleBipolarDevice(BjtDevice& q);
// ScaleBipolarDevice for every transistor of the list, after the models' temperature update.
int ScaleBipolarDevices(EngineState& state, DeviceList& list);

int SetupBjts(EngineState& state, DeviceList& list);
int LoadBjts(EngineState& state, DeviceList& list);

// The small-signal stamps (models/bipolar_transistor_ac.cpp) with the excess phase; the complex
// terminal currents after a solve; the resistance, shot and flicker noise.
int LoadBjtsAc(EngineState& state, DeviceList& list);
int ComputeBjtAcCurrents(EngineState& state, DeviceList& list);
int AddBjtNoise(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void BjtDcPaths(const DeviceRecord& device, DcPathSink& sink);
