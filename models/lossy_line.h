// The lossy transmission line: a TRN model with R, L, G, C per unit length and the length LEN,
// simulated by the convolution method published with SPICE3 (LTRA). Each port is a branch row
// carrying the port's current. In a transient run the branch equations relate each port's
// present voltage and current to the histories of both ports, convolved with the line's impulse
// responses, and (for the lines with a delay) to the other port's values one delay earlier.
//
// With the characteristic admittance Yc(s) = sqrt((G + sC) / (R + sL)) and the propagation
// P(s) = exp(-LEN sqrt((R + sL)(G + sC))), port 1 obeys (port 2 alike, ports exchanged)
//
//   I1 = Yc V1 - P Yc V2 - P I2
//
// Four kinds of line are simulated:
//   RLC (G = 0): Yc = Y0 (1 + H1'), P = e^(-alpha TD) delay(TD) + H2, P Yc = Y0 (e^(-alpha TD)
//        delay(TD) + H3'); alpha = R / 2L; H1', H2, H3' are built on the Bessel functions I0, I1;
//   LC:  the lossless case of RLC (alpha = 0);
//   RC:  Yc, P and P Yc built on erfc, without a delay;
//   RG:  no storage; the line is the two-port of cosh and sinh of LEN sqrt(RG).
// A convolution with a waveform taken as straight between its time points is a sum over the
// points with coefficients from the kernel's second integral. The coefficients of a model are
// computed at the first iteration of each time point and shared by the model's lines and by the
// later models of the same kernels; a line's sums over its histories are worked out once per
// time point as well (they do not change between iterations). A sum over the whole history at
// every point makes a run's cost grow with the square of its points; so the RLC line, whose
// kernels are smooth from their start, fits each of them with a sum of exponentials over the
// run's span and carries one state per exponential from point to point (a recursive
// convolution at a fixed cost a point), keeping the whole-history sums for a point its fits do
// not cover (a step longer than the delay, a lag past the span) and for kernels no fit matches.
// The RC line does the same with its step responses, which fall off as 1 / sqrt(t): the pieces
// of its histories' slopes whose lags lie below the fits' range are summed exactly.
//
// The model's value array holds the statement's ZO, TD, F, NL, R, L, G, C, LEN in slots 0 to 8
// and the method's derived values in the slots named below (kLossy...).
#pragma once

#include <cmath>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "models/lossy_line_kernels.h"

class EngineState;
class MessageComponent;
struct LossyLine;

// Slots of the TRN model's value array that the method uses.
enum LossyLineSlot : int {
  kLossyTd = 1,
  kLossyR = 4,
  kLossyL = 5,
  kLossyG = 6,
  kLossyC = 7,
  kLossyLen = 8,
  kLossySlopeRelTol = 9,
  kLossySlopeAbsTol = 10,
  kLossyNoStepLimit = 11,
  kLossyNoTruncation = 12,
  kLossyLinearInterpolation = 13,
  kLossyMixedInterpolation = 14,
  kLossyQuadraticInterpolation = 15,
  kLossyTruncationNewton = 18,
  kLossyNoSafeStep = 19,
  kLossyStepLimitMode = 20,
  kLossyIdealFlag = 21,
  kLossyH1First = 25,
  kLossyH2First = 26,
  kLossyH3First = 27,
  kLossyListSize = 31,
  kLossyZ0 = 32,
  kLossyY0 = 33,
  kLossyAlpha = 34,
  kLossyBeta = 35,
  kLossyAttenuation = 36,
  kLossyCOverR = 37,
  kLossyRcLen2 = 38,
  kLossyH1Integral = 39,
  kLossyH2Integral = 40,
  kLossyH3Integral = 41,
  kLossyCosh = 42,
  kLossyRgImpedance = 43,
  kLossyRgAdmittance = 44,
  kLossyDelayedIndex = 45,
  kLossyStraightRelTol = 46,
  kLossyChopTol = 47,
  kLossyStraightAbsTol = 48,
  kLossySafeStep = 52,
  kLossyTruncationMode = 59,
  kLossyInterpolation = 60,
  kLossyCase = 63,
};

// Case codes (slot 63) and the option codes of slots 20, 59 and 60.
constexpr int kLossyCaseRlc = 37;
constexpr int kLossyCaseRc = 38;
constexpr int kLossyCaseRg = 39;
constexpr int kLossyCaseLc = 40;
constexpr int kLossyCaseRl = 41;
constexpr int kLossyStepLimitTd = 32;
constexpr int kLossyStepLimitNone = 33;
constexpr int kLossyTruncationOn = 26;
constexpr int kLossyTruncationOnToo = 27;
constexpr int kLossyTruncationOff = 28;
constexpr int kLossyInterpolateLinear = 34;
constexpr int kLossyInterpolateQuadratic = 35;
constexpr int kLossyInterpolateMixed = 36;

constexpr int kLossyLineUnsupported = 14181;   // "RLCG, RL, GL, and GC ... are not supported."
constexpr int kLossyLineNoDelayedPoint = 14182;
constexpr int kLossyLineLengthMissing = 14183;
constexpr int kLossyLineTooFewValues = 14185;

// What one lossy-line model shares among its lines: its value array, its first line, the
// accepted times of the run, and the convolution coefficients of its three kernels by
// time-point index (for RC: Yc, P and P Yc; for RLC: H1', H2 and H3').
struct LossyLineModel {
  double* values = nullptr;
  LossyLine* firstLine = nullptr;
  // Where the model came from, for the length message: the part of its first line, or the line
  // of its model statement.
  const MessageComponent* statementOwner = nullptr;
  std::vector<double> times;
  std::vector<double> h1Coefficients;
  std::vector<double> h2Coefficients;
  std::vector<double> h3Coefficients;
  // The time the coefficients were computed for, and whether they are.
  double coefficientsTime = 0.0;
  bool coefficientsValid = false;
  // The model whose lists hold the coefficients: this one, or an earlier model of the run with
  // the same kernels and times (lines of equal parameters share one computation).
  const LossyLineModel* coefficientsOwner = nullptr;
  // The sums of each list's coefficients over the stored points (the present one left out).
  double coefficientSums[3] = {0.0, 0.0, 0.0};
  // Counts the preparations of coefficients, so the lines know when theirs are new.
  unsigned long long coefficientsSerial = 0;
  // Quadratic (or linear) weights of the stored points around t - TD, and the first of them.
  double delayedWeights[3] = {0.0, 0.0, 0.0};
  int delayedFirst = -1;
  int delayedCount = 0;

  // The RLC line's history runs as recursive convolutions: H1' (from lag 0), H2 and H3' (from
  // the delay on, as functions of the lag past it) fitted by exponential sums over the run's
  // span. `recursive` says the fits hold for this run; `recursiveNow` that the present point
  // uses them (its step within the delay and its lags within the span), else the whole
  // history's coefficients are computed for it.
  ExponentialSum fits[3];
  double runSpan = 0.0;
  // The RC line's history runs as recursive convolutions too: its three step responses (less
  // their final values) fitted over the lags from a millionth of the span to the span, with one
  // set of rates; each line's states hold its histories' slopes convolved up to a stored point,
  // the pieces after it (lags below the fits' range) summed exactly. rcCommit is the last
  // stored point the states may be carried to at the present point.
  size_t rcCommit = 0;
  // The case, span and constants the fits were made for (a series of runs keeps them while
  // these stay): alpha and TD of an RLC line, C/R and R C LEN^2 of an RC line.
  int fitCase = 0;
  double fitSpan = 0.0;
  double fitAlpha = 0.0;
  double fitTd = 0.0;
  bool recursive = false;
  bool recursiveNow = false;
  // The last stored point at or before t - TD (-1: none), and the weight of the last stored
  // point's difference in the H1' convolution (the last piece, up to the present, is exact).
  int delayedLast = -1;
  double lastPieceWeight = 0.0;
  // The time the lags are taken from: the present time, or just past the last stored point.
  double presentTime = 0.0;

  double Value(int slot) const { return values[slot]; }
  const LossyLineModel& Coefficients() const { return coefficientsOwner != nullptr ? *coefficientsOwner : *this; }
  int Case() const { return static_cast<int>(values[kLossyCase]); }
};

struct LossyLine : DeviceRecord {
  const MessageComponent* owner = nullptr;  // the part that messages name
  LossyLineModel* model = nullptr;
  int index = 0;
  LossyLine* nextOfModel = nullptr;
  int pos1 = 0;
  int neg1 = 0;
  int pos2 = 0;
  int neg2 = 0;
  int branch1 = 0;
  int branch2 = 0;
  double input1 = 0.0;
  double input2 = 0.0;
  double initVolt1 = 0.0;
  double initCur1 = 0.0;
  double initVolt2 = 0.0;
  double initCur2 = 0.0;
  std::vector<double> v1History;
  std::vector<double> i1History;
  std::vector<double> v2History;
  std::vector<double> i2History;
  int historySize = 0;
  // The recursive convolutions of the RLC line, per port: its own voltage with H1', the far
  // port's current with H2 and the far port's voltage with H3'.
  RecursiveConvolution ownConvolution[2];
  RecursiveConvolution farCurrentConvolution[2];
  RecursiveConvolution farVoltageConvolution[2];
  // The RC line's recursive convolutions: per history (v1, v2, i1, i2) one state per rate of
  // the model's fits, holding the history's slopes convolved up to its stored point rcReached.
  std::vector<double> rcStates[4];
  size_t rcReached = 0;
  // The compaction's window for each history (v1, v2, i1, i2): the slopes of the straight lines
  // from the last kept point that pass within tolerance of every point dropped since it.
  double compactLow[4] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  double compactHigh[4] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
  // The branch rows' right-hand sides depend on the stored points only, so they are worked out
  // once per time point: the model's coefficientsSerial they were worked out for (0: none).
  unsigned long long inputsSerial = 0;

  int BranchRowCount() const override { return 2; }
  void SetFirstBranchRow(int row) override {
    branch1 = row;
    branch2 = row + 1;
  }
};

// Sets the options, the tolerances and the case of every model of the lines: 0, 14181, 14185,
// or 15055 after "Lossy transmission line length missing.".
int InitLossyLineModels(EngineState& state, DeviceList& list);
// The constants of every model's case (Z0, TD, alpha, the kernels' integrals, the maximum safe
// step...); the histories are dropped. 0 or 14181.
int ComputeLossyLineConstants(EngineState& state, DeviceList& list);
// The temperature pass of the kind: both of the above, the messages shown.
int UpdateLossyLines(EngineState& state, DeviceList& list);

int SetupLossyLines(EngineState& state, DeviceList& list);
int LoadLossyLines(EngineState& state, DeviceList& list);
// Stores the accepted point's port values, thins the histories with the TRYTOCOMPACT option
// (the middle one of the last three points is dropped when the straight line past it stays
// within the straight-line tolerances of it and of every point dropped before it, in every
// history of every line), and sets the breakpoints of the delayed waves' corners. 0, 15002, or the
// breakpoint queue's error.
int AcceptLossyLines(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
// The delay of the RLC and LC lines, and the maximum safe step of the RLC lines.
double LossyLineDelayLimit(EngineState& state, DeviceList& list);
// Lowers the proposed step: to the delay limits above, and to half the present step when the
// truncation error of an RLC or RC line's convolutions is too large. 0 or 14181.
int LossyLineStepLimit(EngineState& state, DeviceList& list, double& step);
void FreeLossyLineHistories(DeviceList& list);

// The exact two-port at the frequency of the point. 0, 14181, or the stamp's error.
int LoadLossyLinesAc(EngineState& state, DeviceList& list);

// How the RLC and RC lines convolve their histories: recursively with fitted kernels where the
// fits hold (the default), or over the whole history at every point. Tests compare the two.
enum class LossyLineConvolution { kRecursive, kWholeHistory };
void SetLossyLineConvolution(LossyLineConvolution method);

void LossyLineDcPaths(const DeviceRecord& device, DcPathSink& sink);
