// Numerical integration of the engine's charge and flux states, and the truncation-error control
// of the transient time step. Every routine here is a plain function of its arguments: the engine
// state passes its method, order, step history, coefficient array and state vectors, so that the
// routines hold no state of their own and tests can call them on small hand-made vectors.
//
// State vectors: each integration state variable owns kStateSlots consecutive doubles in the
// charge vector and the same in the current vector: slot 0 the present time point, slots 1 to 3
// the three points before. A device's state variables are consecutive.
#pragma once

#include <array>
#include <span>

struct SimulationOptionValues;

// The highest order of Gear integration, and the size of the coefficient array (ag0 to ag6).
constexpr int kMaxGearOrder = 6;
constexpr int kIntegrationCoefficientCount = kMaxGearOrder + 1;
using IntegrationCoefficients = std::array<double, kIntegrationCoefficientCount>;

// Doubles per state variable in the charge and current vectors.
constexpr int kStateSlots = 4;

// State variables of one bipolar transistor and of one MOSFET after the simple devices' ones; the
// step control tests the first three of each.
constexpr int kBipolarStateCount = 5;
constexpr int kMosfetStateCount = 7;
constexpr int kTestedTransistorStates = 3;

// The published truncation-error constant of the method at the order; 0 for an order or method
// without one (Gear 1 to 6, trapezoid 1 and 2).
double TruncationErrorFactor(int method, int order);

// Sets ag0 to ag6 from the method (kMethodTrapezoid or kMethodGear), the order and the step
// history (newest first; entry 0 is the present step, and Gear of order k reads entries 0 to
// k - 1). Returns false, leaving the coefficients unchanged, for another method, an order the
// method does not have, a history too short for the order or a step that is not positive.
//   Trapezoid 1: ag0 = 1/h, ag1 = -1/h.   Trapezoid 2: ag0 = 2/h, ag1 = 1 (the weight of the old
//   current).   Gear k: the backward-difference weights for the variable steps, so that
//   sum(ag[j] q(t - s_j)) is the derivative at t of every polynomial of degree k through the
//   points (s_j is the sum of the j newest steps).
bool ComputeIntegrationCoefficients(int method, int order, std::span<const double> stepHistory,
                                    IntegrationCoefficients& ag);

// What every integration routine reads: the method, the order and the coefficients last
// computed for them.
struct IntegrationStep {
  int method = 0;
  int order = 1;
  IntegrationCoefficients ag{};
};

// The present current c[0] of one state from its charge slots q and current slots c (each
// kStateSlots doubles). Returns false and leaves c[0] unchanged for a method or order it cannot
// form: Gear above order kStateSlots - 1 would read history the vectors do not keep.
bool ComputeStateCurrent(const IntegrationStep& step, const double* q, double* c);

// Integrates one charge state: writes c[0] and gives the companion model of the state, the
// equivalent conductance geq = ag0 * capacitance and the equivalent current ceq = c[0] - ag0 q[0].
// Returns false and leaves everything unchanged when ComputeStateCurrent would.
bool IntegrateChargeState(const IntegrationStep& step, double capacitance, const double* q, double* c,
                          double& geq, double& ceq);

// Integrates one flux (or charge) state and gives geq = ag0 * value only; the caller forms the
// equivalent current. Returns false and leaves everything unchanged when ComputeStateCurrent would.
bool IntegrateFluxState(const IntegrationStep& step, double value, const double* q, double* c, double& geq);

// What the step estimate reads besides the state vectors.
struct TruncationErrorInput {
  int method = 0;
  int order = 1;
  std::span<const double> stepHistory;  // newest first; entries 0 to order are read
  const SimulationOptionValues* options = nullptr;  // ABSTOL, RELTOL, CHGTOL, TRTOL
};

// The smaller of `runningMinimum` and the square of the step that keeps one state's local
// truncation error within tolerance; q and c are its kStateSlots slots. A method, order or
// history the estimate cannot use leaves the running minimum unchanged (orders above
// kStateSlots - 2 would read history the vectors do not keep).
double TruncationError(const TruncationErrorInput& input, const double* q, const double* c,
                       double runningMinimum);

// The states the step control tests: the simple devices' charge entries (a count of doubles,
// every kStateSlots-th one a state), then the transistors' states that follow them.
struct TimestepStates {
  std::span<const double> charges;   // the whole charge vector
  std::span<const double> currents;  // the whole current vector
  int chargeStateCount = 0;  // doubles of the charge vector that belong to the simple devices
  int bipolarCount = 0;
  int mosfetCount = 0;
  // Where the MOSFETs' states begin when they are not right after the bipolar transistors' (the
  // MOSFETs keep theirs at the end of the vectors); -1 for right after them.
  int mosfetFirst = -1;
};

// The next time step from the truncation error of every tested state: sqrt of the smallest
// squared estimate (1e10 when nothing is tested), at most `maxStep` and at most twice the present
// step (stepHistory[0]).
double ComputeTimestepFromLte(const TruncationErrorInput& input, const TimestepStates& states, double maxStep);
// The same without the limit of twice the present step (used after A/D interface events).
double ComputeTimestepFromLteAlt(const TruncationErrorInput& input, const TimestepStates& states,
                                 double maxStep);

// Moves every state's slots one time point back (slot 3 takes slot 2, ... slot 1 takes slot 0)
// in one vector; call it for the charge and for the current vector.
void ShiftStateHistory(std::span<double> vector);
// Copies every state's present value into its three older slots (after the first accepted point).
void SeedStateHistory(std::span<double> vector);
// Zeroes a state vector.
void ClearStateVector(std::span<double> vector);
