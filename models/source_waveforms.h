// The waveforms of the independent sources: PULSE, SIN, EXP, PWL and SFFM of the SPICE voltage
// and current sources, the pulse (PUL) and sine (SIN) source models, and the rows of a user-file
// source. Each is a plain function of a parameter record and a time: the value there, the next
// corner (breakpoint) after it, and the largest time step the waveform allows. The engine's
// source device records hold a SourceWaveform and call these while evaluating and loading.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/real_complex_math.h"

class MessageComponent;

// Waveform kinds, in the order of the waveform keyword table.
enum SourceWaveKind : int {
  kWaveDc = 0,
  kWavePulse = 1,
  kWaveSin = 2,
  kWaveExp = 3,
  kWavePwl = 4,
  kWaveSffm = 5,
};

struct SourceWaveKeyword {
  const char* name;
  int kind;
  int paramCount;  // -1: a variable count (PWL)
};
constexpr int kSourceWaveKeywordCount = 5;
extern const std::array<SourceWaveKeyword, kSourceWaveKeywordCount> kSourceWaveKeywords;

// The most parameters a waveform has (PULSE).
constexpr int kMaxWaveParams = 7;

// One entry of a PWL text as the reader parsed it.
enum PwlEntryKind : int {
  kPwlRepeat = 1,
  kPwlEndRepeat = 2,
  kPwlPoint = 3,
};
constexpr int kPwlRepeatForever = -1;

struct PwlEntry {
  int kind = kPwlPoint;
  double time = 0.0;       // a point's time
  std::string valueText;   // a point's value as written; read as a number when expanded
  int repeatCount = 0;     // REPEAT only: n, or kPwlRepeatForever
};

// A PWL waveform: its entries, scale factors and the points they expand to.
struct PwlWaveform {
  double timeScale = 1.0;   // TIME_SCALE_FACTOR
  double valueScale = 1.0;  // VALUE_SCALE_FACTOR
  std::vector<PwlEntry> pwlEntries;
  std::vector<double> pointTimes;   // filled by ExpandPwlRepeats
  std::vector<double> pointValues;
};

// The waveform side of a SPICE voltage or current source.
struct SourceWaveform {
  int waveKind = kWaveDc;
  double dcValue = 0.0;
  double acMagnitude = 0.0;
  double acPhase = 0.0;
  // In statement order. PULSE: V1 V2 TD TR TF PW PER. SIN: VO VA FREQ TD THETA PHASE (degrees).
  // EXP: V1 V2 TD1 TAU1 TD2 TAU2. SFFM: VO VA FC MDI FS.
  std::array<double, kMaxWaveParams> params{};
  int lastGivenParam = -1;  // index of the last parameter given; -1 none
  PwlWaveform pwl;
  const MessageComponent* owner = nullptr;  // the part that messages name
};

// The pulse shared by PULSE and the PUL model.
struct PulseShape {
  double low = 0.0;
  double high = 0.0;
  double riseStart = 0.0;
  double riseEnd = 0.0;
  double fallStart = 0.0;
  double fallEnd = 0.0;
  double period = 0.0;
};

// The pulse at base time u0 (the time since the pulse train starts). A zero period gives the low
// level; corners belong to the earlier piece.
double PulseShapeValue(const PulseShape& shape, double u0);

// The pulse of PULSE parameters (base time t - TD) and of a PUL model's values VZERO VONE P1 P2
// P3 P4 P5 (base time t).
PulseShape PulseParamsShape(std::span<const double, kMaxWaveParams> params);
PulseShape PulModelShape(std::span<const double, kMaxWaveParams> modelValues);

// The outer sine's argument is limited to this many radians.
constexpr double kMaxSinePhase = 1e8;

double SinWaveValue(std::span<const double, kMaxWaveParams> params, double t);
double ExpWaveValue(std::span<const double, kMaxWaveParams> params, double t);
double SffmWaveValue(std::span<const double, kMaxWaveParams> params, double t);
// The SIN model's values F A DC PH RS RP TAU (PH in radians; RS does not enter the waveform).
double SinModelValue(std::span<const double, kMaxWaveParams> modelValues, double t);

// The value of an expanded PWL at t. Times that go backwards show "Time must be in ascending
// order." against the owner, give the value 0 and return kErrorReported.
int PwlWaveValue(const PwlWaveform& pwl, double t, double& value, const MessageComponent* owner);

// The source's value at time t. `firstParamIsDc` (outside a transient run, in another analysis)
// replaces the first parameter of PULSE, SIN, EXP and SFFM by the DC value. Returns 0 or the
// error of a PWL evaluation (the value is then 0).
int WaveformValue(const SourceWaveform& source, double t, bool firstParamIsDc, double& value);

// Expands the PWL entries into the point arrays (which are replaced only when the expansion
// succeeds). REPEAT FOR n runs its body n times (0 once), FOREVER until a point lies beyond
// `stopTime`; the walk ends after the first point beyond it. Returns 0, kErrorOutOfMemory, or
// kErrorReported after a message: a value text that is no number, an ENDREPEAT without its
// REPEAT, a FOREVER loop whose times do not advance (it would never end), or more points or
// loop passes than the limits below.
int ExpandPwlRepeats(PwlWaveform& pwl, double stopTime, const MessageComponent* owner);
// The most points an expansion may make, and the most entries its walk may visit. A million
// corners is far beyond any waveform a run can step through, and keeps a FOREVER loop against a
// huge stop time to a fraction of a second.
constexpr int kMaxPwlPoints = 1 << 20;
constexpr long long kMaxPwlWalkSteps = 1LL << 22;

// Fills the parameters after the last given one, as a transient run needs them: PULSE TD, TR
// and TF the point spacing, PW and PER the stop time, and PER at least TR+PW+TF; SIN FREQ
// 1/stop time; EXP TD1 0, TAU1 the spacing, TD2 TD1 + the spacing, TAU2 the spacing; SFFM FC and
// FS 1/stop time. A zero stop time leaves the frequencies 0.
void FillWaveformDefaults(SourceWaveform& source, double stopTime, double pointSpacing);

// The largest time step a waveform allows: 0.1 / FREQ for SIN, the smaller of 0.1 / FC and
// 0.1 / FS for SFFM, each only when the frequency is not 0; else kNoSourceStepLimit.
constexpr double kNoSourceStepLimit = 1e30;
double WaveformStepLimit(const SourceWaveform& source);
// The same for a SIN model: 0.1 / F.
double SinModelStepLimit(std::span<const double, kMaxWaveParams> modelValues);

// The first corner of the waveform strictly after t, or kNoBreakpoint: the edges of every pulse
// period, SIN TD, EXP TD1 and TD2, the PWL points (expanded).
constexpr double kNoBreakpoint = 1e300;
double NextWaveformBreakpoint(const SourceWaveform& source, double t);
double NextPulModelBreakpoint(std::span<const double, kMaxWaveParams> modelValues, double t);

// The rows of a user-file source: x values and (real, imaginary) pairs.
struct UserSourceRows {
  std::vector<double> xValues;
  std::vector<Complex> rowValues;
  int searchStart = 0;
  int currentRow = 0;
};

// The complex value at x: (0, 0) without rows, the first row at or below the first x, the last
// row above the last x, else linear between the rows around x (row k - 1 when their x values are
// equal). Sets currentRow to the row below x.
Complex InterpolateUserSource(UserSourceRows& rows, double x);
