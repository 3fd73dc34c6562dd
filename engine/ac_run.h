// The AC analysis: the small-signal frequency response of the circuit around its operating
// point. For every temperature of the temperature field the operating point is found (or the
// last one reused when nothing that affects it changed), the complex matrix is built once by a
// recording first pass of the small-signal stamps, and the frequency range is walked point by
// point: stamps, complex factor and solve, the devices' complex currents, and the point handed
// to the run's results. With noise wanted, every solve is of the transposed (adjoint) system excited
// at the noise output, and the devices' noise sources are collected at each point.
//
// The frequencies come from the Frequency Range "high,low" (one value: that one frequency) by
// the step method of the option word: Linear (equal steps), Log (equal ratios), List (the field
// is a comma list of frequencies, run in the order given) or Auto (a step that doubles while the
// first plotted curve is smooth and halves where it turns).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/transient_run.h"

class EngineState;
class RunResults;
struct RunInputs;

// The step method bits of the AC option word.
constexpr uint32_t kAcStepAuto = 0x0000;
constexpr uint32_t kAcStepLinear = 0x1000;
constexpr uint32_t kAcStepLog = 0x2000;
constexpr uint32_t kAcStepList = 0x3000;

// The AC limits as a run uses them.
struct AcSettings {
  double high = 0.0;
  double low = 0.0;
  uint32_t method = kAcStepAuto;
  int points = 1;            // Linear and Log
  double maxChange = 1.0;    // Auto: the largest change per step, as a fraction of the plot
  std::vector<double> list;  // List: the frequencies in order
  // Log: frequencies near which the steps are made fine (0: none).
  double refinement[2] = {0.0, 0.0};
};

// Reads the AC limits of the run's inputs (filling empty fields with their defaults). With two values in
// the Frequency Range the Number of Points counts (51 Linear, 10 Log when not positive); one
// value gives that single frequency by the Auto method. Returns 0, or 15055 after reporting a
// field that does not evaluate, Log stepping with a zero limit, a high frequency below the low
// one, a point count of 1 for two different frequencies, or an empty or unreadable list.
int ReadAcFrequencyRange(RunContext& run, RunInputs& inputs, AcSettings& settings);

// The frequency sequence of a run. NextAcFrequency gives the frequencies one by one (the last is exactly the
// high frequency); with the Auto method each point is judged by AcceptAcPoint before the next.
class AcFrequencySteps {
 public:
  void SetUpAcStepping(const AcSettings& settings);
  // The next frequency; false after the last.
  bool NextAcFrequency(double& frequency);
  // Auto: the verdict on the point just computed, from the first plotted curve's X and Y as
  // fractions of the plot's width and height (`plotted` false: no curve, judged flat). A
  // rejected point is computed again from the previous frequency with half the step. True when
  // the point is accepted.
  bool AcceptAcPoint(bool plotted, double x, double y);
  double AutoStep() const { return auto_step_; }

 private:
  AcSettings settings_;
  double tolerance_ = 0.0;
  double step_ = 0.0;   // Linear step, or Log ratio
  double auto_step_ = 0.0;
  double growth_ = 0.4;
  double previous_ = 0.0;
  double current_ = 0.0;
  double last_accepted_ = 0.0;
  bool started_ = false;
  bool done_ = false;
  size_t list_index_ = 0;
  // Auto step control.
  bool have_previous_ = false;
  double previous_x_ = 0.0;
  double previous_y_ = 0.0;
  double previous_angle_ = 0.0;
  int accepted_ = -2;
  int cuts_ = 0;
};

// What the AC analysis remembers between its runs so that an unchanged operating point is not
// computed again. Belongs to the circuit's run driver and lives as long as its engine state.
struct AcRunMemory {
  bool operatingPointValid = false;
  bool matrixValid = false;
  double operatingPointTemperature = 0.0;
  int noiseFlag = -1;
  int noiseInputPlus = -1;
  int noiseInputMinus = -1;
  int operatingPoints = 0;  // operating points computed (for tests)
  int points = 0;           // frequency points solved in the last analysis
  // Forgets everything: the next run computes its operating point and builds its matrix.
  void ResetAcRunState() { *this = AcRunMemory(); }
};

// The node pairs of the noise analysis: the output pair from the Noise Output text and the
// input source's pair from the Noise Input text (both among the run's AC limits). Returns 0 or an
// error already reported.
using AcNoiseNodeResolver = std::function<int(EngineState& state, const RunInputs& inputs, int& output_plus,
                                              int& output_minus, int& input_plus, int& input_minus)>;

// The AC analysis of the circuit whose device lists are built and whose engine state is sized.
// `update` brings the models and devices to each temperature; `noise_nodes` resolves the noise
// texts (null: a noise analysis fails with a message). The inputs are read once, at the start;
// `results` get the analysis's and every run's begin and end, operating points and accepted
// points. Returns 0, 15056 when stopped (Esc), or an error (15055 once reported).
int RunAcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, AcRunMemory& memory,
                  RunTemperatureUpdate update = nullptr, const AcNoiseNodeResolver& noise_nodes = nullptr);
// The same with the series of runs of a stepped or Monte Carlo analysis. A series of more than one
// run computes every run's operating point afresh.
int RunAcAnalysis(EngineState& state, const RunInputs& inputs, RunResults& results, AcRunMemory& memory,
                  RunSeries& series, const AcNoiseNodeResolver& noise_nodes = nullptr);
