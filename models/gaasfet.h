// GaAs MESFETs: series gate, drain and source resistances, two gate junction diodes (IS, N), a
// drain current chosen by the model's LEVEL (1 Curtice with tanh(ALPHA vds), 2 Statz with B and
// the cubic approximation of tanh, 3 TriQuint with GAMMA, Q and DELTA), gate charges (depletion
// charges for level 1, the Statz charge function for levels 2 and 3) and a linear drain-source
// capacitance. Limiting, bypass and the convergence test follow the JFET.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

constexpr int kNonConvergenceGasfetJunction = 11;
constexpr int kNonConvergenceGasfetGate = 12;
constexpr int kNonConvergenceGasfetDrain = 13;

struct GasfetDevice : DeviceRecord {
  // The record's own values a non-convergence report prints after an entry of the code.
  void NonConvergenceValues(int code, std::span<double, 4> values) const override;
  const void* component = nullptr;
  const double* model = nullptr;  // the model's value array (fet_temperature.h's gasfet_slot)
  int gateNode = 0, drainNode = 0, sourceNode = 0;
  int gatePrime = 0, drainPrime = 0, sourcePrime = 0;
  double typeSign = 1.0;
  int index = 0;
  double area = 1.0;
  int off = 0;
  int icGiven = 0;
  double icVds = 0.0, icVgs = 0.0;
  double vgd = 0.0, vgs = 0.0;
  double cd = 0.0, cg = 0.0;
  double cgs = 0.0, cgd = 0.0;
  double id = 0.0, idImag = 0.0, ig = 0.0, igImag = 0.0, is = 0.0, isImag = 0.0;
  double idCopy = 0.0;
  double ggd = 0.0, ggs = 0.0, gds = 0.0, gm = 0.0;
  double capgs = 0.0, capgd = 0.0, capds = 0.0;
  int condition = 0;
  double pd = 0.0, ps = 0.0;
  int stateIndex = 0;  // the first double of its three states (qgs, qgd, qds)
};

int SetupGasfets(EngineState& state, DeviceList& list);
int LoadGaAsFets(EngineState& state, DeviceList& list);

// The small-signal stamps (models/gaasfet_ac.cpp), the complex terminal currents after a solve
// and the resistance and channel noise.
int LoadGasfetsAc(EngineState& state, DeviceList& list);
int ComputeGasfetAcCurrents(EngineState& state, DeviceList& list);
int AddGasfetNoise(EngineState& state, DeviceList& list);

// The drain current of the model's level in normal mode (vds >= 0): the current and its
// derivatives by the gate-source and the drain-source voltage, and the condition.
struct GasfetChannel {
  double idrain = 0.0, gm = 0.0, gds = 0.0;
  int condition = 0;
};
GasfetChannel GasfetDrainCurrent(const double* model, double beta, double vgs, double vds);

// The node pairs a device joins at DC (the check that every node reaches ground).
void GasfetDcPaths(const DeviceRecord& device, DcPathSink& sink);
