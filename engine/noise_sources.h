// The noise sources of the noise analysis: at each frequency point every device kind's noise
// routine (the noise column of its kind row) appends its independent noise current sources,
// each with its two nodes and its spectral current density in A/sqrt(Hz), to the table in the
// engine state's AC stamps. ONOISE and INOISE combine the table with the adjoint solution.
#pragma once

class EngineState;

// The constants of the noise formulas: four and eight times Boltzmann's constant (J/K) and twice
// the electron charge (C).
constexpr double kFourBoltzmann = 5.5224904e-23;
constexpr double kEightBoltzmann = 1.10449808e-22;
constexpr double kTwoElectronCharges = 3.2043836e-19;

// Readies the table for an analysis (emptied). Returns 0.
int AllocNoiseSources(EngineState& state);
// Empties the table and collects the sources of every device at the state's current frequency.
// Returns 0, the error of a device's routine, or 15002 when a source could not be added for want
// of memory. Does nothing when noise is off.
int ComputeNoise(EngineState& state);
// Appends one source; nothing when the two nodes are the same. A node of 0 or less is ground.
void AddNoiseSource(EngineState& state, int node1, int node2, double density);
// Appends a source of density sqrt(a + b c / d^e) (d itself when e is exactly 1): the shot and
// flicker noise of a junction or a channel.
void AddShotFlickerSource(EngineState& state, int node1, int node2, double a, double b, double c,
                          double d, double e);
// Appends the thermal noise source of conductance g at `kelvin`, sqrt(4 k T g).
void AddThermalNoiseSource(EngineState& state, int node1, int node2, double kelvin, double g);

// The noise power density of one mechanism.
constexpr int kShotNoise = 1;     // 2 q |value|
constexpr int kThermalNoise = 2;  // 4 k T value
constexpr int kUnitNoise = 3;     // 1, for the caller to scale
double NoiseDensity(int kind, double value, double kelvin);

// The frequency the flicker terms use: the state's AC frequency, or 1e-6 Hz when it is not
// positive.
double FlickerFrequency(const EngineState& state);

// Frees the table.
void FreeNoiseSources(EngineState& state);
