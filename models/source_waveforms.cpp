/*
 * Computes source waveforms from a parameter array and a time, together with their next corner and
 * largest step. Both pulse forms become one PulseShape, so the value and the corner search work on
 * the same edges. PWL entries count only once ExpandPwlRepeats has turned them into points, since
 * WaveformValue and NextWaveformBreakpoint read nothing but the points. Omitted parameters are
 * read as they stand in the array, so FillWaveformDefaults has to come before an evaluation that
 * relies on the defaults.
 */
#include "models/source_waveforms.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/show_message.h"

namespace {

constexpr int kTimeNotAscendingMessage = 10631;
constexpr int kPwlValueNotNumberMessage = 19970;
constexpr int kPwlEndRepeatAloneMessage = 19971;
constexpr int kPwlForeverStandsStillMessage = 19972;
constexpr int kPwlTooLongMessage = 19975;

constexpr double kTwoPi = 2 * std::numbers::pi;

// Beyond the limit the sine stays at one value: at 1 MHz the phase gets there after about 15.9 s.
double LimitedSine(double phase) { return std::sin(std::min(phase, kMaxSinePhase)); }

// Named views of the parameters, by waveform.
enum PulseParam { kV1, kV2, kTd, kTr, kTf, kPw, kPer };
enum SinParam { kVo, kVa, kFreq, kSinTd, kTheta, kPhase };
enum ExpParam { kExpV1, kExpV2, kTd1, kTau1, kTd2, kTau2 };
enum SffmParam { kSffmVo, kSffmVa, kFc, kMdi, kFs };
enum SinModelSlot { kModelF, kModelA, kModelDc, kModelPh, kModelRs, kModelRp, kModelTau };
enum PulModelValue { kVzero, kVone, kP1, kP2, kP3, kP4, kP5 };

// The first corner of a periodic pulse strictly after t: corners lie at delay + k * period +
// each edge for k >= 0. Kept in absolute time so that a corner handed back is never handed back
// again from itself. kNoBreakpoint without a period.
double NextPulseCorner(const PulseShape& shape, double delay, double t) {
  if (!(shape.period > 0)) return kNoBreakpoint;
  const double edges[4] = {shape.riseStart, shape.riseEnd, shape.fallStart, shape.fallEnd};
  // Starts one period early, but not before the first. With delay 0, period 10 and t = 25 the
  // floor is 2, so periods 1, 2 and 3 are searched.
  const double first = std::max(0.0, std::floor((t - delay) / shape.period) - 1);
  double best = kNoBreakpoint;
  // The corners of the period t lies in and of its neighbours cover every edge order.
  for (int next = 0; next < 3; ++next) {
    for (double edge : edges) {
      const double corner = delay + (first + next) * shape.period + edge;
      // The test against delay drops corners that a negative edge would put before the pulse train
      // starts.
      if (corner > t && corner >= delay && corner < best) best = corner;
    }
  }
  return best;
}

}  // namespace

const std::array<SourceWaveKeyword, kSourceWaveKeywordCount> kSourceWaveKeywords = {{
    {"PULSE", kWavePulse, 7},
    {"SIN",   kWaveSin,   6},
    {"EXP",   kWaveExp,   6},
    {"PWL",   kWavePwl,   -1},
    {"SFFM",  kWaveSffm,  5},
}};

double PulseShapeValue(const PulseShape& s, double u0) {
  if (s.period == 0) return s.low;
  // Folds the time into one period: with period 10, u0 = 23 gives u = 3.
  const double u = u0 - s.period * std::floor(u0 / s.period);
  // A negative u0 folds to a positive u (-2 becomes 8 with period 10), so u0 itself is tested to
  // keep the source low before the train starts.
  if (u <= s.riseStart || u0 <= 0) return s.low;
  // Each ramp is reached only when its end lies beyond its start, so no width here is 0.
  if (u <= s.riseEnd) return s.low + (u - s.riseStart) * (s.high - s.low) / (s.riseEnd - s.riseStart);
  if (u <= s.fallStart) return s.high;
  if (u <= s.fallEnd) return s.high + (u - s.fallStart) * (s.low - s.high) / (s.fallEnd - s.fallStart);
  return s.low;
}

// Turns widths into edge times counted from TD, which the caller takes off the time or passes as
// the delay. With TR 1, PW 5 and TF 2 the edges are 0, 1, 6 and 8.
PulseShape PulseParamsShape(std::span<const double, kMaxWaveParams> p) {
  return {p[kV1], p[kV2], 0.0, p[kTr], p[kTr] + p[kPw], p[kTr] + p[kPw] + p[kTf], p[kPer]};
}

// The model's values already are edge times within the period, so nothing is added up here.
PulseShape PulModelShape(std::span<const double, kMaxWaveParams> m) {
  return {m[kVzero], m[kVone], m[kP1], m[kP2], m[kP3], m[kP4], m[kP5]};
}

double SinWaveValue(std::span<const double, kMaxWaveParams> p, double t) {
  // The offset alone holds before TD, so a non-zero PHASE makes the value jump there;
  // NextWaveformBreakpoint offers that instant as a corner.
  if (t < p[kSinTd]) return p[kVo];
  const double since = t - p[kSinTd];
  const double damping = p[kTheta] == 0 ? 1.0 : SafeExp(-since * p[kTheta]);
  const double phase = kTwoPi * p[kFreq] * since + p[kPhase] * std::numbers::pi / 180;
  return p[kVo] + p[kVa] * damping * LimitedSine(phase);
}

double SinModelValue(std::span<const double, kMaxWaveParams> m, double t) {
  if (t < 0) return m[kModelDc];
  double damping = 1.0;
  if (m[kModelTau] != 0 && m[kModelRp] != 0) {
    // The decay starts afresh every RP while the sine runs on in unfolded time: with RP 10 and t =
    // 23 the decay has lasted 3.
    damping = SafeExp(-(t - m[kModelRp] * std::floor(t / m[kModelRp])) / m[kModelTau]);
  }
  return m[kModelDc] + m[kModelA] * damping * LimitedSine(kTwoPi * m[kModelF] * t + m[kModelPh]);
}

double SffmWaveValue(std::span<const double, kMaxWaveParams> p, double t) {
  if (t < 0) return p[kSffmVo];
  // The inner sine swings the carrier's phase by at most MDI radians either way.
  const double phase = kTwoPi * p[kFc] * t + p[kMdi] * std::sin(kTwoPi * p[kFs] * t);
  return p[kSffmVo] + p[kSffmVa] * LimitedSine(phase);
}

double ExpWaveValue(std::span<const double, kMaxWaveParams> p, double t) {
  const double v1 = p[kExpV1];
  const double v2 = p[kExpV2];
  if (t <= p[kTd1]) return v1;
  // A time constant of 0 or less makes the change a step, and also avoids the division.
  const double rise = p[kTau1] <= 0 ? v2 : v1 + (v2 - v1) * (1 - SafeExp((p[kTd1] - t) / p[kTau1]));
  if (t <= p[kTd2]) return rise;
  const double fall = p[kTau2] <= 0 ? 1.0 : 1 - SafeExp((p[kTd2] - t) / p[kTau2]);
  // The fall is added to the rise, which goes on after TD2. With V1 0 and V2 5, both settled, this
  // is 5 + (0 - 5) * 1 = 0.
  return rise + (v1 - v2) * fall;
}

int PwlWaveValue(const PwlWaveform& pwl, double t, double& value, const MessageComponent* owner) {
  const std::vector<double>& times = pwl.pointTimes;
  const std::vector<double>& values = pwl.pointValues;
  const size_t count = std::min(times.size(), values.size());
  value = 0.0;
  if (count == 0) return kOk;
  for (size_t k = 0; k < count; ++k) {
    // Order is checked only as far as the walk gets, so a backward time is reported once t lies
    // beyond the point before it.
    if (k > 0 && times[k - 1] > times[k]) {
      ShowMessage("EN", kTimeNotAscendingMessage, owner);
      value = 0.0;
      return kErrorReported;
    }
    // The first point at or after t ends the walk, so a repeated time is a vertical step: with
    // points (1, 0) and (1, 5), t = 1 gives 0 and later times start from 5.
    if (t <= times[k]) {
      if (k == 0 || times[k] == times[k - 1]) {
        value = values[k];
      } else {
        value = values[k - 1] + (t - times[k - 1]) * (values[k] - values[k - 1]) / (times[k] - times[k - 1]);
      }
      return kOk;
    }
  }
  // After the last point its value holds.
  value = values[count - 1];
  return kOk;
}

int WaveformValue(const SourceWaveform& source, double t, bool firstParamIsDc, double& value) {
  // Works on a copy, so that putting the DC value in slot 0 leaves the source's own parameters
  // alone.
  std::array<double, kMaxWaveParams> p = source.params;
  if (firstParamIsDc) p[0] = source.dcValue;
  switch (source.waveKind) {
    // Only the pulse has its delay taken off here; the SIN and EXP functions handle theirs
    // themselves.
    case kWavePulse: value = PulseShapeValue(PulseParamsShape(p), t - p[kTd]); return kOk;
    case kWaveSin: value = SinWaveValue(p, t); return kOk;
    case kWaveExp: value = ExpWaveValue(p, t); return kOk;
    case kWavePwl: return PwlWaveValue(source.pwl, t, value, source.owner);
    case kWaveSffm: value = SffmWaveValue(p, t); return kOk;
    default: value = source.dcValue; return kOk;
  }
}

namespace {

// One walk over the PWL entries, appending the points it stores.
class PwlExpansion {
 public:
  PwlExpansion(const PwlWaveform& pwl, double stopTime, const MessageComponent* owner)
      : pwl_(pwl), stopTime_(stopTime), owner_(owner) {}

  // Each further pass of a loop shifts the body by the last point's time. A body with times 1 and
  // 2 under REPEAT FOR 2 gives 1, 2, 3, 4. After an outermost loop the offset is 0 again, so a
  // following entry at time 5 lies at 5, not at 9.
  int Run(std::vector<double>& times, std::vector<double>& values) {
    const std::vector<PwlEntry>& entries = pwl_.pwlEntries;
    size_t index = 0;
    long long steps = 0;
    while (index < entries.size()) {
      // Nested counted loops with few points can still walk for ever in practice.
      if (++steps > kMaxPwlWalkSteps) return TooLong();
      const PwlEntry& entry = entries[index];
      switch (entry.kind) {
        case kPwlRepeat:
          levels_.push_back({index, entry.repeatCount, 0.0, offset_});
          break;
        case kPwlEndRepeat: {
          if (levels_.empty()) {
            ShowMessage("EN", kPwlEndRepeatAloneMessage, owner_);
            return kErrorReported;
          }
          Level& level = levels_.back();
          // Takes off the pass just run: a count of 3 goes back at 2 and at 1 and ends at 0. A
          // count of 0 is left alone, since lowering it would give kPwlRepeatForever.
          if (level.count > 0) --level.count;
          if (level.count > 0 || level.count == kPwlRepeatForever) {
            // Each pass moves the time on by the body's last point time; a FOREVER body that
            // does not would repeat without end.
            if (level.count == kPwlRepeatForever &&
                (!(absolute_ > level.passOffset) || !(pwl_.timeScale > 0))) {
              // A scale of 0 or less ends here too: the unscaled time would grow, but the scaled
              // one compared with the stop time would not.
              ShowMessage("EN", kPwlForeverStandsStillMessage, owner_);
              return kErrorReported;
            }
            level.offset = absolute_;
            level.passOffset = absolute_;
            offset_ = absolute_;
            // The increment after the switch then moves on to the first body entry, so the REPEAT
            // does not push a second level.
            index = level.start;
          } else {
            levels_.pop_back();
            offset_ = levels_.empty() ? 0.0 : levels_.back().offset;
          }
          break;
        }
        case kPwlPoint: {
          // Offsets are kept unscaled and the scale is applied to the sum: time 2 with offset 3
          // and scale 0.001 is stored as 0.005.
          absolute_ = entry.time + offset_;
          const double time = absolute_ * pwl_.timeScale;
          const double number = ParseNumber(entry.valueText);
          // The flag belongs to the ParseNumber call just above, so no other parse may come
          // between.
          if (ParseErrorFlag) {
            ShowMessage("EN", kPwlValueNotNumberMessage, owner_, entry.valueText);
            return kErrorReported;
          }
          if (times.size() >= static_cast<size_t>(kMaxPwlPoints)) return TooLong();
          times.push_back(time);
          values.push_back(number * pwl_.valueScale);
          // The point beyond the stop time is stored first, so the segment that contains the stop
          // time has an end to interpolate to. Entries after it are not read or checked.
          if (time > stopTime_) return kOk;
          break;
        }
        default:
          break;
      }
      ++index;
    }
    return kOk;
  }

 private:
  int TooLong() const {
    ShowMessage("EN", kPwlTooLongMessage, owner_);
    return kErrorReported;
  }

  struct Level {
    size_t start;      // index of the REPEAT entry
    int count;         // passes still to run, or kPwlRepeatForever
    double offset;     // time offset of the present pass
    double passOffset; // the offset the present pass adds to its entries' times
  };

  const PwlWaveform& pwl_;
  double stopTime_;
  const MessageComponent* owner_;
  std::vector<Level> levels_;
  double offset_ = 0.0;    // added to the entries' times
  double absolute_ = 0.0;  // the last point's time before scaling
};

}  // namespace

int ExpandPwlRepeats(PwlWaveform& pwl, double stopTime, const MessageComponent* owner) {
  try {
    std::vector<double> times;
    std::vector<double> values;
    // The walk fills local arrays, so an error return or a failed allocation during it leaves the
    // earlier points in place.
    PwlExpansion expansion(pwl, stopTime, owner);
    if (int r = expansion.Run(times, values)) return r;
    pwl.pointTimes = std::move(times);
    pwl.pointValues = std::move(values);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
}

namespace {

// Stores a default in a parameter slot the source did not give (one after the last it gave).
void SetSourceDefault(SourceWaveform& source, int slot, double value) {
  // With lastGivenParam 2, slots 3 and up take their defaults; with -1, all slots do.
  if (slot >= std::max(source.lastGivenParam + 1, 0)) source.params[slot] = value;
}

}  // namespace

void FillWaveformDefaults(SourceWaveform& source, double stopTime, double pointSpacing) {
  std::array<double, kMaxWaveParams>& p = source.params;
  const double inverseStop = stopTime != 0 ? 1 / stopTime : 0.0;
  switch (source.waveKind) {
    case kWavePulse:
      SetSourceDefault(source, kTd, pointSpacing);
      SetSourceDefault(source, kTr, pointSpacing);
      SetSourceDefault(source, kTf, pointSpacing);
      SetSourceDefault(source, kPw, stopTime);
      SetSourceDefault(source, kPer, stopTime);
      // Raises a given PER as well, so that the fall ends within the period. With stop time 10, TR
      // and TF 0.1 and the rest defaulted, PER becomes 10.2.
      p[kPer] = std::max(p[kPer], p[kTr] + p[kPw] + p[kTf]);
      break;
    case kWaveSin:
      SetSourceDefault(source, kFreq, inverseStop);
      break;
    case kWaveExp:
      SetSourceDefault(source, kTd1, 0.0);
      SetSourceDefault(source, kTau1, pointSpacing);
      // Builds on TD1, whose own default must be stored before this.
      SetSourceDefault(source, kTd2, p[kTd1] + pointSpacing);
      SetSourceDefault(source, kTau2, pointSpacing);
      break;
    case kWaveSffm:
      SetSourceDefault(source, kFc, inverseStop);
      SetSourceDefault(source, kFs, inverseStop);
      break;
    default:
      break;
  }
}

double WaveformStepLimit(const SourceWaveform& source) {
  double limit = kNoSourceStepLimit;
  auto take = [&](double frequency) {
    // The magnitude is used, so a negative frequency limits the step too. For SFFM with FC 1000
    // and FS 50 the limits are 1e-4 and 2e-3, and 1e-4 wins.
    if (frequency != 0) limit = std::min(limit, std::fabs(0.1 / frequency));
  };
  if (source.waveKind == kWaveSin) take(source.params[kFreq]);
  if (source.waveKind == kWaveSffm) {
    take(source.params[kFc]);
    take(source.params[kFs]);
  }
  return limit;
}

double SinModelStepLimit(std::span<const double, kMaxWaveParams> m) {
  return m[kModelF] != 0 ? std::min(kNoSourceStepLimit, std::fabs(0.1 / m[kModelF])) : kNoSourceStepLimit;
}

double NextWaveformBreakpoint(const SourceWaveform& source, double t) {
  const std::array<double, kMaxWaveParams>& p = source.params;
  double best = kNoBreakpoint;
  auto take = [&](double corner) {
    if (corner > t && corner < best) best = corner;
  };
  switch (source.waveKind) {
    case kWavePulse: take(NextPulseCorner(PulseParamsShape(p), p[kTd], t)); break;
    case kWaveSin: take(p[kSinTd]); break;
    case kWaveExp:
      take(p[kTd1]);
      take(p[kTd2]);
      break;
    case kWavePwl:
      // Looks at every point, whatever their order; an unexpanded PWL has none and so offers no
      // corner.
      for (double time : source.pwl.pointTimes) take(time);
      break;
    default: break;
  }
  return best;
}

double NextPulModelBreakpoint(std::span<const double, kMaxWaveParams> modelValues, double t) {
  // No delay is passed, as the model's first edge time already places the rise.
  return NextPulseCorner(PulModelShape(modelValues), 0.0, t);
}

Complex InterpolateUserSource(UserSourceRows& rows, double x) {
  const std::vector<double>& xs = rows.xValues;
  const size_t count = std::min(xs.size(), rows.rowValues.size());
  if (count == 0) return {};
  if (x > xs[count - 1]) return rows.rowValues[count - 1];
  if (x <= xs[0]) return rows.rowValues[0];
  // The walk only goes upwards from here, so searchStart must not lie beyond the first row at or
  // above x. The clamp just keeps it a valid index.
  size_t k = static_cast<size_t>(std::clamp(rows.searchStart, 0, static_cast<int>(count) - 1));
  while (k < count && x > xs[k]) ++k;
  if (k == 0 || k >= count) return rows.rowValues[std::min(k, count - 1)];
  // Set only on this path: the returns above leave currentRow as it was.
  rows.currentRow = static_cast<int>(k - 1);
  const Complex& below = rows.rowValues[k - 1];
  const Complex& above = rows.rowValues[k];
  if (xs[k] == xs[k - 1]) return below;
  // With x values 0 and 10 and real parts 1 and 3, x = 4 gives f = 0.4 and a real part of 1.8.
  const double f = (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
  return {below.re + f * (above.re - below.re), below.im + f * (above.im - below.im)};
}

