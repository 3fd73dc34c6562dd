// The temperatures an analysis runs at, from the temperature field of its limits: one value, a
// linear range "high,low,step" (in that order; one value gives one run, an empty or negative
// step one run at each end), or, when the plot view's temperature type is List, a comma list
// of values run in the order given. Each run of the analysis takes the next temperature.
#pragma once

#include <cstddef>
#include <vector>

class RunContext;
struct RunInputs;

class TemperatureSweep {
 public:
  // Reads the temperature field of a run's limits into `run` (the run is of `analysis_kind`; an empty
  // field has its default). Returns 0, or 15055 after reporting a field that does not evaluate
  // or a first temperature outside -10000 to 10000 degrees.
  int Read(RunContext& run, const RunInputs& inputs, int analysis_kind, int field);

  // A sweep of the one temperature (the runs that no limits field sets).
  void SetSingle(double celsius);

  // The temperature of the next run; false when every temperature has been run.
  bool NextSweepValue(double& celsius);
  // Starts again at the first temperature.
  void Restart();

  bool IsList() const { return is_list_; }

 private:
  bool is_list_ = false;
  std::vector<double> list_;
  std::size_t index_ = 0;
  double low_ = 27.0;
  double high_ = 27.0;
  double step_ = 0.0;
  int taken_ = 0;  // runs of the range so far
};
