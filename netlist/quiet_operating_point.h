// A circuit built once, without windows, for operating points computed again and again: the
// transfer function and the sensitivity analysis solve the circuit as it stands and again with
// one value changed, and read expressions (V(OUT), I(V1), any plot expression) at each solution.
// The analysis is a quiet transient one, which computes the operating point only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis_stepping.h"
#include "netlist/analysis_run_driver.h"

class Circuit;
class RunStatus;

class QuietOperatingPoint {
 public:
  // Its runs show on `status` (the program's when null).
  explicit QuietOperatingPoint(Circuit& circuit, RunStatus* status = nullptr);
  // Ends the analysis: the simulator's circuit goes.
  ~QuietOperatingPoint();
  QuietOperatingPoint(const QuietOperatingPoint&) = delete;
  QuietOperatingPoint& operator=(const QuietOperatingPoint&) = delete;

  // Starts the quiet analysis: builds the simulator's circuit. 0, or the build's error (shown by
  // the build).
  int BeginServiceRun();
  // Solves the operating point (with the one run the stepping gives, when given) and evaluates
  // each expression at it. 0, or the run's or the first expression's error; 15055 when nothing
  // is built.
  int Solve(const std::vector<std::string>& expressions, std::vector<double>& values,
            const std::optional<AnalysisStepping>& stepping = std::nullopt);

  // The engine state of the built circuit; null before a successful build.
  EngineState* Engine() { return built_ ? driver_.Engine() : nullptr; }
  // How many times the last Solve built the circuit again (a stepped define, a structure change).
  int Rebuilds() const { return driver_.runRebuilds; }
  AnalysisRunDriver& Driver() { return driver_; }

 private:
  AnalysisRunDriver driver_;
  bool built_ = false;
};
