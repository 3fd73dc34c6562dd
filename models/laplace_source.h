// Laplace and frequency-table sources: controlled sources (G, F, E, H forms) whose gain is a
// transfer function H of frequency, given as an expression of S or as a table of (frequency,
// magnitude, phase) rows. In the operating point they are linear sources with their gain at
// (almost) zero frequency; in AC their gain is H at the analysis frequency. In a transient run
// each computes its impulse response once (H sampled up to half the sample rate and transformed
// back), and its output at every time point is the convolution of its input history with that
// response.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;
class MessageComponent;

// What both kinds keep for the convolution.
struct ConvolutionSource : DeviceRecord {
  int ctrlPlus = 0;
  int ctrlMinus = 0;
  int outPlus = 0;
  int outMinus = 0;
  int sourceKind = 0;
  int branch = 0;  // F: sensing branch; E: output branch; H: sensing, then output
  double lastOutput = 0.0;
  double lastInput = 0.0;
  double dcInput = 0.0;   // the input times dt at the operating point
  double dcOutput = 0.0;  // the output at the operating point
  double generatedPower = 0.0;
  const MessageComponent* owner = nullptr;
  // The impulse response (one sample per dt) and the input history of the present run; the
  // serial number of the run they were made for (0: none).
  std::vector<double> impulse;
  std::vector<double> history;
  int readyRun = 0;
  double acGain[2] = {0.0, 0.0};  // the complex gain of the last AC stamp
  double acCurrent[2] = {0.0, 0.0};

  virtual int Form() const = 0;
  int BranchRowCount() const override { return Form() == 0 ? 0 : (Form() == 3 ? 2 : 1); }
  void SetFirstBranchRow(int row) override { branch = row; }
};

// A Laplace source: codes 31 G, 32 F, 33 E, 34 H.
struct LaplaceSource : ConvolutionSource {
  std::unique_ptr<CRPNHeader> transfer;  // H(S)
  int Form() const override { return sourceKind - 31; }
};

// A frequency-table source: codes 43 G, 44 F, 45 E, 46 H.
struct FreqTableSource : ConvolutionSource {
  int magnitudeFormat = 1;  // 0 linear, 1 decibels, 4 real and imaginary parts
  int phaseFormat = 2;      // 2 degrees, 3 radians
  // (frequency, first value, second value) in increasing frequency, with a copy of the first row
  // before them and of the last after them.
  std::vector<std::array<double, 3>> rows;
  int Form() const override { return sourceKind - 43; }
};

// One column (1 or 2) of the table at f, interpolated in log frequency between rows k - 1 and k;
// a phase column is first unwrapped so that the two rows differ by at most 180 degrees.
double FreqTableColumn(const FreqTableSource& source, int k, int column, double f);
// The complex value of the table at f from row k (real part, imaginary part).
std::array<double, 2> FreqTableValue(const FreqTableSource& source, int k, double f);
// The row a frequency is interpolated at: the first from 1 whose frequency is at or above f, at
// most the last row but one.
int FreqTableRow(const FreqTableSource& source, double f);

// Impulse response samples from H sampled at f_i = i df (i = 0 .. N/2, both arrays of N entries
// with the samples already scaled by N/2): completed to Hermitian symmetry, transformed back and
// scaled by 2 df; a non-zero damping sigma multiplies sample j by exp(sigma j dt). False when
// the transform cannot be made.
bool ImpulseFromSamples(std::vector<double>& re, std::vector<double>& im, double df, double sigma, double dt,
                        std::vector<double>& impulse);

int SetupLaplaceSources(EngineState& state, DeviceList& list);
int LoadLaplaceSources(EngineState& state, DeviceList& list);
int LoadLaplaceSourcesAc(EngineState& state, DeviceList& list);
int SetupFreqTableSources(EngineState& state, DeviceList& list);
int LoadFreqTableSources(EngineState& state, DeviceList& list);
int LoadFreqTableSourcesAc(EngineState& state, DeviceList& list);
int ComputeConvolutionSourceAcCurrents(EngineState& state, DeviceList& list);
void ConvolutionSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);
