// Inductors and their mutual couplings (K). An inductor is a branch row whose voltage is the time
// derivative of its flux; the flux lives in the engine's charge vector and is integrated like a
// capacitor's charge. A coupling between two inductors adds M = k sqrt(L1 L2) to the flux of
// each from the other's current and stamps the mutual terms between their branch rows.
//
// The inductor kind's set-up and load routines also walk the coupling list: first every inductor,
// then every coupling, in both passes. A coupling that names a CORE model winds its inductors on a
// nonlinear core (models/magnetic_core.h); such a winding's value is its number of turns, and its
// inductance and flux come from the core.
#pragma once

#include "engine/device_kinds.h"
#include <memory>

#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;
struct MagneticCore;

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
  // The temperature coefficients of the part; a model's TC1 and TC2 fill those not given.
  double tc1 = 0.0;
  int tc1Given = 0;
  double tc2 = 0.0;
  int tc2Given = 0;
  double temperatureFactor = 1.0;  // from the run's temperature update
  double storedPower = 0.0;
  int isLinear = 1;              // 0 when the model's IL1 and IL2 apply
  bool hasModel = false;
  // The IND model's value array (L, IL1, IL2, TC1, TC2, then the temperature rows), or null; the
  // temperature update reads it and sets the multiplier, IL1, IL2 and the linear flag from it.
  double* modelValues = nullptr;
  double modelInductance = 1.0;  // the IND model's multiplier L
  double il1 = 0.0;
  double il2 = 0.0;
  double flux = 0.0;
  int branchOrdinal = 0;         // the branch row is the node count plus this ordinal
  int stateIndex = 0;            // the first double of its flux state (four per state)
  // Core windings: the core, the number of turns, the winding voltage of the last load (for the
  // convergence test) and the two flags of the core pass.
  MagneticCore* core = nullptr;
  double turns = 0.0;
  double lastVoltage = 0.0;
  int ampereTurnsAdded = 0;
  int inductanceDone = 0;

  int BranchRow(int node_count) const { return node_count + branchOrdinal; }
};

// A coupling of two inductors, or (a K part with a core and one inductor) of one winding to its
// core, when inductor2 is null.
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

// The small-signal stamps of the inductors and of their couplings (models/inductor_ac.cpp).
int LoadInductorsAc(EngineState& state, DeviceList& list);
int LoadMutualInductancesAc(EngineState& state, DeviceList& list);

// The temperature factor and the linear flag, as for capacitors (UpdateCapacitorTemperature),
// except that only IL1 and IL2 both given and not 0 make the inductor nonlinear.
void UpdateInductorTemperature(InductorInstance& l, double tdev);

// The coupling factor: the constant, or the value of its expression. Returns 0 or the
// evaluation's error.
int EvaluateCouplingFactor(MutualInductance& coupling, double& factor);

// The node pairs a device joins at DC (the check that every node reaches ground).
void InductorDcPaths(const DeviceRecord& device, DcPathSink& sink);
