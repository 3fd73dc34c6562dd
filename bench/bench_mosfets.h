// The level 1 MOSFETs of the inverter benchmarks (the ring and the chain): one model builder and
// one way of adding a transistor, so that both benchmarks stamp the same devices.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/bench_circuit.h"
#include "models/fet_temperature.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

// A level 1 model's values prepared at 27 degrees (`channel` 1 for N, -1 for P); the gate overlap
// capacitances CGSO and CGDO are set only when `overlap` is not 0.
inline std::vector<double> BenchLevel1Model(double channel, double vto, double kp, double gamma, double lambda,
                                            double overlap) {
  std::vector<double> v(mos_slot::kCount, 0.0);
  for (size_t row = 0; row < kMosfetParams.size(); ++row) v[row] = kMosfetParams[row].defaultValue;
  v[mos_slot::kLevel] = 1.0;
  v[mos_slot::kVto] = vto;
  v[mos_slot::kKp] = kp;
  v[mos_slot::kGamma] = gamma;
  v[mos_slot::kPhi] = 0.65;
  v[mos_slot::kLambda] = lambda;
  v[mos_slot::kTox] = 20e-9;
  if (overlap != 0.0) v[mos_slot::kCgso] = v[mos_slot::kCgdo] = overlap;
  ModelPrepOptions options;
  PrepareMosModel(v, 27.0, channel, options, false);
  UpdateMosModelTemperature(v, 27.0, options);
  return v;
}

// A transistor of 1 um length and width `w` between drain `d`, gate `g` and source `s` (the bulk
// tied to the source), reading the model values at `model` (`type` 1 for N, -1 for P).
inline void AddBenchMosfet(DeviceLists& lists, const double* model, double type, int d, int g, int s, double w) {
  MosfetDevice& m = AddBenchDevice<MosfetDevice>(lists, kMosfetList);
  m.model = model;
  m.typeSign = type;
  m.drainNode = m.drainPrimeNode = d;
  m.gateNode = m.gatePrimeNode = g;
  m.sourceNode = m.sourcePrimeNode = s;
  m.bulkNode = m.bulkPrimeNode = s;
  m.l = 1e-6;
  m.w = w;
  m.lGiven = m.wGiven = 1;
  m.deviceIndex = lists[kMosfetList].items.count;
}
