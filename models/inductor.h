// Inductors and their mutual couplings (K). An inductor is a branch row whose voltage is the time
// derivative of its flux; the flux lives in the engine's charge vector and is integrated like a
// capacitor's charge. A coupling between two inductors adds M = k sqrt(L1 L2) to the flux of
// each from the other's current and stamps the mutual terms between their branch rows.
//
// The inductor kind's set-up and load routines also walk the coupling list: first every inductor,
// then every coupling, in both passes. Couplings that name a magnetic core come with the core
// model; a core winding fails with a clear message until then.
#pragma once

#include <memory>

#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;

struct InductorInstance : DeviceRecord {
  int plusNode = 0;
  int minusNode = 0;
  double value = 0.0;            // last value of the expression
  std::unique_ptr<CRPNHeader> valueExpression;  // null for a constant value
  bool valueIsStepTarget = false;
  double baseInductance = 0.0;   // L0, the part's value
  double inductance = 0.0;       // present L
  double lastInductance = 0.0;   // kept for the convergence test
  double initialCurrent = 0.0;
  int hasInitialCurrent = 0;
  double temperatureFactor = 1.0;
  double storedPower = 0.0;
  int isLinear = 1;              // 0 when the model's IL1 and IL2 apply
  bool hasModel = false;
  double modelInductance = 1.0;  // the IND model's multiplier L
  double il1 = 0.0;
  double il2 = 0.0;
  double flux = 0.0;
  int branchOrdinal = 0;         // the branch row is the node count plus this ordinal
  int stateIndex = 0;            // the first double of its flux state (four per state)
  bool coreWinding = false;      // one of the windings of a coupling with a core model

  int BranchRow(int node_count) const { return node_count + branchOrdinal; }
};

struct MutualInductance : DeviceRecord {
  InductorInstance* inductor1 = nullptr;
  InductorInstance* inductor2 = nullptr;
  double couplingFactor = 0.0;
  std::unique_ptr<CRPNHeader> factorExpression;  // null for a constant value
  int isConstant = 1;
  bool factorIsStepTarget = false;
};

// The inductor row of the device kind table: inductors, then their couplings.
int SetupInductors(EngineState& state, DeviceList& list);
int LoadInductorsAndCores(EngineState& state, DeviceList& list);

// The steps of a load, in the order LoadInductorsAndCores runs them.
int LoadInductorValues(EngineState& state, DeviceList& inductors);
int AddMutualFluxes(EngineState& state, DeviceList& couplings);
int LoadInductorBranches(EngineState& state, DeviceList& inductors, bool power_wanted);
int LoadMutualInductances(EngineState& state, DeviceList& couplings);

// The coupling factor: the constant, or the value of its expression. Returns 0 or the
// evaluation's error.
int EvaluateCouplingFactor(MutualInductance& coupling, double& factor);
