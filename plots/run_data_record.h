// The record of one point in the run-data file: where each of its values lives in the engine,
// in the file's order. The layout is made once when the file is opened, from the netlist the
// run simulates, and the same walk then fills a record from the engine (a save) or puts a
// record back into the engine (a replay).
//
// Order: the independent variable, the point's mode, the solution entries 1 to N, the digital
// node states (16-bit codes packed four to a double), each integration state's present current
// (and, in the complete content, its present charge), in the complete content the circuit's
// total generated, dissipated and stored power, then the devices' values device by device (the
// device current, a transistor's terminal currents, or else the effective resistance in every
// record; the complete content adds the capacitance or inductance and the powers). An AC record
// holds the complex solution and the devices' complex currents instead.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class EngineState;
class EngineSolutionView;

// Point modes saved with a record.
constexpr double kRunDataPointOrdinary = 0.0;
constexpr double kRunDataPointFirst = 1.0;  // the first point of a run, which is always saved

struct RunDataRecordLayout {
  std::vector<double*> head;              // the solution entries, after the two leading fields
  // The digital node states (null: state 0); the digital run hands out read addresses of states
  // it owns, and a replay writes through them.
  std::vector<const uint16_t*> digital;
  std::vector<double*> tail;              // states, powers, device values
  size_t RecordDoubles() const { return 2 + head.size() + DigitalDoubles() + tail.size(); }
  size_t DigitalDoubles() const { return (2 * digital.size() + 7) / 8; }
};

// The layout of the netlist of `state` for the content word (1 voltages and currents, 2
// complete).
RunDataRecordLayout BuildRunDataLayout(EngineState& state, const EngineSolutionView& view, int32_t content);
// The layout of an AC analysis: the complex solution (real and imaginary part of each unknown),
// then the devices' complex currents (the currents that are not unknowns of the system, and the
// transistors' terminal currents), each as its real and imaginary part. The complex solution
// must have its final size already (engine/ac_stamps.h sizes it to twice the real one).
RunDataRecordLayout BuildAcRunDataLayout(EngineState& state, const EngineSolutionView& view);

// Fills `record` (RecordDoubles() long) from the engine.
void FillRunDataRecord(const RunDataRecordLayout& layout, double x, double mode, std::span<double> record);
// Puts a record back into the engine, the digital node states into the addresses the digital
// run shows them at; gives the record's independent value and mode.
void ApplyRunDataRecord(const RunDataRecordLayout& layout, std::span<const double> record, double& x, double& mode);
