/*
 * Turns a filter specification into scaled component values and the texts that describe the
 * response. DesignFilter clears the old design, lets ReadSpecification fill a DesignValues with
 * frequency, ratios and order, and stores the order and result values. A quiet run ends there;
 * otherwise CheckDesign vets the numbers, the stage design of the type fills StageValues, and
 * ScaleComponents converts them in place. The prototype table, DesignOrder and the frequencies are
 * program-wide, so two designs must not run at the same time.
 */
#include "filter/filter_design.h"

#include <algorithm>
#include <cmath>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "expr/expr_math_fault.h"
#include "filter/design_state.h"
#include "filter/filter_checks.h"
#include "filter/generate/filter_circuit_build.h"
#include "filter/filter_data.h"
#include "filter/filter_messages.h"
#include "filter/prototypes.h"
#include "filter/stage_designs.h"

namespace {

// The working values of one run.
struct DesignValues {
  double F = 1.0;  // Hz
  double gain = 1.0;
  double ripple = 0;
  double steepness = 1.0;
  double bandQ = 1.0;
  // These starting values count when a branch leaves them alone: a mode 1 Butterworth delay
  // estimates its order as log(10) / log(10) = 1, which DesignFilter then raises to 2.
  double selectivity = 10;
  double discrimination = 10;
  double stopbandAtten = 10;
  double passEdge = 1;
  double stopEdge = 2;
  double estimateRipple = 1;
  int N = 2;
};

// Decibels of an amplitude, hence the 20: 20 dB gives 10 and -6.02 dB gives about 0.5.
double DbToRatio(double db) { return std::pow(10.0, db / 20); }

bool HasNoRipple(int response) {
  return response == kResponseButterworth || response == kResponseBessel;
}

// PassbandRipple not positive (or, outside a quiet run, of a Butterworth response) becomes the
// half-power ripple; then the discrimination of the ripple and the attenuation.
void PassbandRippleAndDiscrimination(const CFilter& filter, double& passbandRipple,
                                     double stopbandAtten, DesignValues& d) {
  // The parameter refers to the field of the specification, so a corrected ripple stays there
  // after the run. The negated comparison catches NaN as well.
  if (!(passbandRipple > 0)) passbandRipple = kHalfPowerRipple;
  if (!filter.Quiet && filter.Spec.Response == kResponseButterworth)
    passbandRipple = kHalfPowerRipple;
  // Example: 3.0103 dB of ripple gives e = 1, and 20 dB of attenuation then gives a discrimination
  // of sqrt(99 / 1) = 9.95.
  const double e = std::pow(10.0, 0.1 * passbandRipple) - 1;
  // A ripple so small that e rounds to 0 would divide by zero; the discrimination then keeps its
  // initial value.
  if (e != 0) d.discrimination = std::sqrt((std::pow(10.0, 0.1 * stopbandAtten) - 1) / e);
}

// The edges lie at equal distances in Hz around the centre: 1000 Hz with a width of 100 Hz gives
// 950 and 1050 Hz.
void SetBandEdges(BandMode1Spec& b) {
  b.PassbandLow = b.CenterFreq - b.Passband / 2;
  b.PassbandHigh = b.CenterFreq + b.Passband / 2;
  b.StopbandLow = b.CenterFreq - b.Stopband / 2;
  b.StopbandHigh = b.CenterFreq + b.Stopband / 2;
}

// Reads the requirements of the filter's type and mode. 0, or 15055 (after the message unless
// the run is quiet).
int ReadSpecification(CFilter& filter, DesignValues& d) {
  FilterSpec& s = filter.Spec;
  const int response = s.Response;
  const int type = s.Type;
  // The range test has to come first, since type is used as an index into Mode.
  const bool mode2 = type >= 0 && type < kFilterTypeCount && s.Mode[type] == 2;
  // A quiet run gets the same error code, only without the message.
  auto refuse = [&filter](int id) {
    if (!filter.Quiet) FilterError(filter, id, 0, 0);
    return kErrorReported;
  };
  // Mode 2 takes the order as given and returns before the estimate below, so selectivity,
  // discrimination and the edges keep their initial values.
  if (mode2) {
    if (type == kFilterLowPass || type == kFilterHighPass) {
      LowHighMode2Spec& m = s.LowHighMode2;
      d.gain = DbToRatio(m.Gain);
      d.F = m.CutoffFrequency;
      d.ripple = m.Ripple;
      // The raised factor is written to the specification itself, not only to the working values.
      if (m.SteepnessFactor < 1) m.SteepnessFactor = 1;
      d.steepness = m.SteepnessFactor;
      if (HasNoRipple(response))
        d.ripple = 0;
      else if (!(m.Ripple > 0))
        d.ripple = 1.0;
      d.N = m.Order;
    } else if (type == kFilterBandpass || type == kFilterNotch) {
      BandNotchMode2Spec& m = s.BandNotchMode2;
      if (!(m.Q > 0)) return refuse(kMessageBandQ);
      // The edges are placed symmetrically around the centre, but the band transforms need their
      // geometric mean. Centre 1000 Hz and Q 10 give 950 and 1050 Hz, so F = sqrt(997500) = 998.75
      // Hz and bandQ = 998.75 / 100 = 9.9875.
      const double t = 0.5 / m.Q;
      const double lower = (1 - t) * m.CenterFrequency;
      const double upper = (1 + t) * m.CenterFrequency;
      d.F = std::sqrt(lower * upper);
      d.bandQ = d.F / (upper - lower);
      m.Q = d.bandQ;
      if (m.SteepnessFactor < 1) m.SteepnessFactor = 1;
      d.steepness = m.SteepnessFactor;
      d.gain = DbToRatio(m.Gain);
      d.ripple = m.Ripple > 0 ? m.Ripple : 1.0;
      if (HasNoRipple(response)) d.ripple = 0;
      d.N = m.Order;
    } else {
      DelayMode2Spec& m = s.DelayMode2;
      // A fixed design frequency is enough here because DesignDelayStages derives the pole
      // frequencies from the wanted delay.
      d.F = 1000;
      if (m.SteepnessFactor < 1) m.SteepnessFactor = 1;
      d.steepness = m.SteepnessFactor;
      d.gain = DbToRatio(m.Gain);
      d.ripple = 1.0;
      d.bandQ = 1.0;
      d.N = m.Order;
    }
    return kOk;
  }

  switch (type) {
    case kFilterLowPass:
    case kFilterHighPass: {
      const bool low = type == kFilterLowPass;
      PassStopMode1Spec& m = low ? s.LowPassMode1 : s.HighPassMode1;
      // Written as a negated comparison so that equal edges and NaN are refused too; the steepness
      // below is then greater than 1.
      if (low && !(m.Stopband > m.Passband)) return refuse(kMessageLowPassEdges);
      if (!low && !(m.Stopband < m.Passband)) return refuse(kMessageHighPassEdges);
      d.steepness = low ? m.Stopband / m.Passband : m.Passband / m.Stopband;
      d.gain = DbToRatio(m.PassbandGain);
      d.F = m.Passband;
      d.selectivity = std::max(m.Stopband, m.Passband) / std::min(m.Stopband, m.Passband);
      PassbandRippleAndDiscrimination(filter, m.PassbandRipple, m.StopbandAtten, d);
      // Has to follow PassbandRippleAndDiscrimination, which may just have corrected the ripple in
      // the specification.
      d.ripple = HasNoRipple(response) ? 0 : m.PassbandRipple;
      d.estimateRipple = d.ripple;
      d.stopbandAtten = m.StopbandAtten;
      // For a high-pass the two edges trade places, so that stopEdge / passEdge is the ratio of
      // the equivalent low-pass. A passband from 2000 Hz and a stopband to 1000 Hz give 1000 and
      // 2000, a ratio of 2.
      d.passEdge = low ? m.Passband : m.Stopband;
      d.stopEdge = low ? m.Stopband : m.Passband;
      d.bandQ = 1.0;
      break;
    }
    case kFilterBandpass:
    case kFilterNotch: {
      const bool bandpass = type == kFilterBandpass;
      BandMode1Spec& m = bandpass ? s.BandPassMode1 : s.NotchMode1;
      // The entered widths are kept here because the fields may be overwritten below and have to
      // be put back on each path that leaves this case.
      const double PB = m.Passband;
      const double SB = m.Stopband;
      if (bandpass && !(PB < SB)) return refuse(kMessageBandpassPassbandWidth);
      if (!bandpass && !(PB > SB)) return refuse(kMessageNotchSteepness);
      const bool swap = response == kResponseInverseChebyshev;
      // Inverse Chebyshev designs refer to the stopband: the fields hold it for this run only.
      if (swap && !filter.Quiet) {
        // Stretching both widths by SB / PB keeps their ratio: 100 and 200 Hz become 200 and 200 *
        // 200 / 100 = 400 Hz.
        m.Passband = SB;
        m.Stopband = SB * SB / PB;
      }
      // The lower passband edge has to be above 0, or the geometric mean below would be zero or
      // the root of a negative number. The entered widths go back before the refusal.
      if (!(m.CenterFreq - m.Passband / 2 > 0)) {
        m.Passband = PB;
        m.Stopband = SB;
        return refuse(bandpass ? kMessageBandpassCentre : kMessageNotchCentre);
      }
      d.F = std::sqrt((m.CenterFreq + m.Passband / 2) * (m.CenterFreq - m.Passband / 2));
      double s1 = m.CenterFreq - m.Stopband / 2;
      double s2 = m.CenterFreq + m.Stopband / 2;
      // A stopband twice as wide as the centre frequency puts its lower edge at 0 Hz; 1 Hz stands
      // in because the edge is a divisor below.
      if (s1 == 0) s1 = 1.0;
      if (s2 == 0) s2 = 1.0;
      // A band transform is symmetric on a ratio scale, so edge s is paired with F * F / s. With
      // centre 1000, passband 100 and stopband 200 Hz, F * F is 997500: edge 900 pairs with 1108.3
      // (w1 = 208.3) and edge 1100 with 906.8 (w2 = 193.2).
      const double w1 = std::fabs(d.F * d.F / s1 - s1);
      const double w2 = std::fabs(s2 - d.F * d.F / s2);
      // Takes the more demanding of the two widths: the narrower for a bandpass and the wider for
      // a notch both give the smaller steepness, and so the higher order. In the example above a
      // bandpass gets 193.2 / 100 = 1.93.
      const double width = bandpass ? (w1 <= w2 ? w1 : w2) : (w1 >= w2 ? w1 : w2);
      // A notch passband no wider than the effective stopband is set to twice that width, which
      // makes the steepness below exactly 2.
      if (!bandpass && m.Passband / width <= 1) m.Passband = 2 * width;
      SetBandEdges(m);
      d.steepness = d.selectivity = bandpass ? width / m.Passband : m.Passband / width;
      d.gain = DbToRatio(m.PassbandGain);
      PassbandRippleAndDiscrimination(filter, m.PassbandRipple, m.StopbandAtten, d);
      d.ripple = HasNoRipple(response) ? 0 : m.PassbandRipple;
      d.bandQ = d.F / m.Passband;
      s.BandNotchMode2.Q = d.bandQ;
      // Runs after steepness and bandQ have been taken from the swapped widths, and recomputes the
      // stored edges to match the restored fields.
      if (swap) {
        m.Passband = PB;
        m.Stopband = SB;
        SetBandEdges(m);
      }
      d.estimateRipple = d.ripple;
      d.stopbandAtten = m.StopbandAtten;
      // Only the Bessel and elliptic estimates read these edges. The swap applies to inverse
      // Chebyshev alone, so the restored widths cannot mix with a swapped ratio there.
      d.passEdge = bandpass ? m.Passband : width;
      d.stopEdge = bandpass ? m.Stopband : m.Passband;
      break;
    }
    default:  // delay: the order estimate runs with the defaults
      d.gain = DbToRatio(s.DelayMode2.Gain);
      d.steepness = 1.0;
      d.F = 1000;
      d.ripple = HasNoRipple(response) ? 0 : 1.0;
      d.N = s.DelayMode2.Order;
      d.bandQ = 1.0;
      break;
  }

  // The order estimate of the response.
  switch (response) {
    case kResponseButterworth:
      // Example: discrimination 9.95 and selectivity 2 give log(9.95) / log(2) = 3.31, so order 4.
      // The tests keep log(0) and a division by log(1) = 0 out; the order of the last run is used
      // then.
      if (d.selectivity != 0 && d.discrimination != 0 && std::log(d.selectivity) != 0)
        d.N = ClampToInt(std::ceil(std::log(d.discrimination) / std::log(d.selectivity)));
      else
        d.N = DesignOrder;
      break;
    case kResponseBessel:
      // The stopband edge relative to this run's passband edge.
      d.N = BesselOrder(d.stopbandAtten, d.stopEdge / d.passEdge);
      break;
    case kResponseChebyshev:
    case kResponseInverseChebyshev:
      // The Chebyshev form of the same estimate: 1 dB ripple and 20 dB attenuation give a
      // discrimination of 19.55, and with selectivity 2 that is 3.67 / 1.32 = 2.78, so order 3.
      d.N = ClampToInt(std::ceil(std::acosh(d.discrimination) / std::acosh(d.selectivity)));
      break;
    case kResponseElliptic:
      d.N = EllipticOrder(d.estimateRipple, d.passEdge, d.stopbandAtten, d.stopEdge);
      break;
    default:
      break;
  }
  return kOk;
}

// The design checks after the order is known; each shows its message.
int CheckDesign(CFilter& filter, const DesignValues& d) {
  const FilterSpec& s = filter.Spec;
  if (s.Type == kFilterBandpass && d.steepness < 1) {
    FilterError(filter, kMessageBandpassSteepness, 0, 0);
    return kErrorReported;
  }
  if (s.Type == kFilterNotch && d.steepness < 1) {
    FilterError(filter, kMessageNotchSteepness, 0, 0);
    return kErrorReported;
  }
  // The limit of 32 also keeps the arrays in bounds: an active bandpass of order 32 uses stage
  // slots 1 to 32 and its gain adjust stage slot 33, out of 35.
  if (d.N > 32 || (d.N < 2 && s.Type != kFilterDelay)) {
    FilterError(filter, kMessageOrderRange, d.N, 32);
    return kErrorReported;
  }
  if (s.Response == kResponseBessel && d.N > 10) {
    FilterError(filter, kMessageBesselOrder, 0, 0);
    return kErrorReported;
  }
  // Scale factors that are not positive would give negative or infinite parts.
  if (!(s.ImpedanceScaleFactor > 0)) {
    FilterError(filter, kMessageImpedanceScale, 0, 0);
    return kErrorReported;
  }
  // Only passive designs are held to this; an active design may carry any value in the field.
  if (!filter.IsActive && !(s.SourceLoadResistor > 0)) {
    FilterError(filter, kMessageSourceLoadResistor, 0, 0);
    return kErrorReported;
  }
  return kOk;
}

void ScaleComponents(CFilter& filter) {
  auto& v = filter.StageValues;
  const double z = filter.Spec.ImpedanceScaleFactor;
  // Every slot is scaled, used or not. An open resistor of 1e200 merely becomes a somewhat
  // different huge value, far from the limit of a double for ordinary scale factors.
  for (int slot = 0; slot < kFilterStageSlots; ++slot) {
    if (filter.IsActive) {
      if (filter.Spec.Type != kFilterDelay) {
        // Turns normalised values into farads and ohms. At F = 1000 Hz, ResistorScale is 15915 and
        // RadianFrequency 6283, with product 1e8: a capacitor of 1 becomes 10 nF and a resistor of
        // 1 becomes 15.9 kilohm.
        for (int row = kRowC1; row <= kRowC5; ++row)
          v[row][slot] /= filter.ResistorScale * filter.RadianFrequency;
        for (int row = kRowR1; row <= kRowR12; ++row) v[row][slot] *= filter.ResistorScale;
      }
      // Dividing capacitors and multiplying resistors by the same z leaves each RC product, and so
      // the frequencies, unchanged: z = 2 turns 10 nF and 15.9 kilohm into 5 nF and 31.8 kilohm.
      for (int row = kRowC1; row <= kRowC5; ++row) v[row][slot] /= z;
      for (int row = kRowR1; row <= kRowR12; ++row) v[row][slot] *= z;
    } else {
      // A passive design scales its impedance only. L * z with C / z keeps L * C, and of the
      // resistors just R1 and R2 are scaled.
      for (int row = kRowC1; row <= kRowC5; ++row) v[row][slot] /= z;
      for (int row = kRowL1; row <= kRowL5; ++row) v[row][slot] *= z;
      v[kRowR1][slot] *= z;
      v[kRowR2][slot] *= z;
    }
  }
}

const char* IdealTextOfType(int type) {
  switch (type) {
    case kFilterBandpass:
      return "BP = Ideal bandpass response transformed from the low pass response.  \r\n"
             "The circuit above is designed to match this transfer response. \r\n";
    case kFilterHighPass:
      return "HP = Ideal high-pass response transformed from the low pass response.  \r\n"
             "The circuit above is designed to match this transfer response. \r\n";
    case kFilterNotch:
      return "BR = Ideal notch response transformed from the low pass response.  \r\n"
             "The circuit above is designed to match this transfer response. \r\n";
    case kFilterDelay:
      return "AP = Ideal delay response transformed from the low pass response.  \r\n"
             "The circuit above is designed to match this transfer response. \r\n";
    default:
      // Low-pass adds nothing, because DesignFilter already starts the text with the LP sentence
      // for each type.
      return "";
  }
}

}  // namespace

int DesignFilter(CFilter& filter, int build) {
  // A reference into the filter: the corrections ReadSpecification makes to steepness, ripple and
  // Q therefore remain in the caller's specification, even if a later step fails.
  FilterSpec& s = filter.Spec;
  // The design's arithmetic belongs to no run: its faults are kept in the thread's own context.
  ClearMathError(ThreadExprContext());

  // Step 1: nothing of the previous design survives.
  if (filter.SetArrays) {
    // With SetArrays at 0 the stage frequencies and Q values already in the filter are kept for
    // this design.
    filter.FN.fill(0);
    filter.F0.fill(0);
    filter.Q0.fill(0);
  }
  ClearPrototypeTable();
  filter.TransformDefineText.clear();
  filter.LowPassDefineText.clear();
  filter.UDefineText.clear();
  for (std::string& text : filter.StageText) text.clear();
  filter.GainAdjustNeeded = 0;
  // A resistor that no stage design sets stays open; capacitors and inductors start at 1.0, a
  // finite value that can be scaled and divided by.
  for (int row = 0; row < kStageValueRows; ++row)
    filter.StageValues[row].fill(row < kResistorRows ? kOpenResistor : 1.0);

  DesignValues d;
  d.N = DesignOrder;
  int result = ReadSpecification(filter, d);
  if (result != kOk) return result;

  // Step 4: adjustments common to both modes.
  const bool chebyshev_kind =
      s.Response == kResponseChebyshev || s.Response == kResponseInverseChebyshev;
  // An even-order Chebyshev ladder needs unequal terminations, while the specification has a
  // single SourceLoadResistor. An order the user gave is refused; an estimated one is raised by
  // one, which still meets the requirements.
  if (chebyshev_kind && !filter.IsActive && d.N % 2 == 0) {
    if (s.Mode[s.Type] == 2) {
      if (!filter.Quiet) FilterError(filter, kMessagePassiveChebyshevOrder, 0, 0);
      return kErrorReported;
    }
    ++d.N;
  }
  if (s.Response == kResponseInverseChebyshev) {
    // Inverse Chebyshev designs are referred to the stopband edge. A low-pass with edges 1000 and
    // 2000 Hz has steepness 2 and moves F from 1000 to 2000; a high-pass divides instead.
    if (s.Type == kFilterLowPass) d.F *= d.steepness;
    if (s.Type == kFilterHighPass) d.F /= d.steepness;
  }
  DesignFrequency = s.ResultFrequency = d.F;
  s.ResultRipple = d.ripple != 0 ? d.ripple : kHalfPowerRipple;
  s.ResultGain = d.gain;
  // An estimate can give 1, and DesignOrder is 0 before the first design; both end up as order 2
  // here.
  if (d.N < 2) d.N = 2;
  filter.Order = DesignOrder = d.N;
  // A quiet run delivers only the order and the result values. It skips CheckDesign, so the stored
  // order may exceed 32, and StageValues are left with the placeholders filled in above.
  // Arithmetic faults of the estimate are dropped.
  if (filter.Quiet) {
    ClearMathError(ThreadExprContext());
    return kOk;
  }

  result = CheckDesign(filter, d);
  if (result != kOk) return result;

  // Step 6: scale factors and the stage design of the type.
  filter.ResistorScale = d.F * 1000 / 62.83185307179586;
  filter.RadianFrequency = d.F * 6.283185307179586;
  // ReferenceResistor * ResistorScale is 10000 at any F, so a part set to ReferenceResistor comes
  // out at 10 kilohm once ScaleComponents has applied ResistorScale.
  filter.ReferenceResistor = 10000 / filter.ResistorScale;
  filter.CapacitorUnit = 1e-8;
  filter.LowPassDefineText = ".define LP \r\n";
  if (!filter.IsActive) SetUnitStageGains(filter);
  // Both edges start at F; only the band types below spread them.
  BandLowFrequency = BandHighFrequency = d.F;
  const int N = d.N;
  switch (s.Type) {
    case kFilterLowPass:
      filter.SectionCount = N / 2;
      result = DesignLowPassStages(filter, N, d.bandQ, d.ripple, d.gain, d.steepness, d.stopbandAtten);
      break;
    case kFilterHighPass:
      filter.SectionCount = N / 2;
      filter.TransformDefineText = ".define HP \r\n";
      result = DesignHighPassStages(filter, N, d.bandQ, d.ripple, d.gain, d.steepness, d.stopbandAtten);
      break;
    case kFilterBandpass:
    case kFilterNotch: {
      // The transform from low-pass to band doubles the number of poles, so an active design of
      // order N has N second-order sections, against N / 2 for the low-pass.
      filter.SectionCount = filter.IsActive ? N : N / 2;
      // Equal to F minus and plus half the bandwidth: F = 998.75 Hz and bandQ = 9.9875 give 948.75
      // and 1048.75 Hz.
      const double t = 0.5 / d.bandQ;
      BandLowFrequency = (1 - t) * d.F;
      BandHighFrequency = (1 + t) * d.F;
      if (s.Type == kFilterBandpass) {
        filter.TransformDefineText = ".define BP \r\n";
        result = DesignBandpassStages(filter, N, d.bandQ, d.ripple, d.gain, d.steepness, d.stopbandAtten);
      } else {
        filter.TransformDefineText = ".define BR\r\n";
        result = DesignNotchStages(filter, N, d.bandQ, d.ripple, d.gain, d.steepness, d.stopbandAtten);
      }
      break;
    }
    default:
      filter.SectionCount = N / 2;
      filter.TransformDefineText = ".define AP \r\n";
      // The third argument is the delay in seconds here, not a Q: DesignDelayStages divides by it
      // to get its frequency scale.
      result = DesignDelayStages(filter, N, s.DelayMode2.Delay, d.ripple, d.gain, d.steepness,
                                 d.stopbandAtten);
      break;
  }
  if (result != kOk) return result;

  // Works in place, so it may run only once per design, and only after the stage design has
  // written its values.
  ScaleComponents(filter);

  // Step 8: the texts of the ideal response.
  filter.UDefineText = ".define U (S/(2*PI*" + FormatPolyNumber(filter, d.F) + "))\r\n";
  filter.IdealText =
      "LP = Ideal low-pass response based upon choice of filter type and response. \r\n";
  filter.IdealText += IdealTextOfType(s.Type);

  // Step 9: the gain adjust stage makes up the rest of the wanted gain.
  if (filter.SetArrays && filter.SectionCount + 1 < kFilterStageSlots) {
    filter.Gain[filter.SectionCount + 1] =
        filter.StageGainProduct > 0 ? d.gain / filter.StageGainProduct : 1.0;
  }

  if (build) {
    result = BuildFilterCircuit(filter, filter.SectionCount, N);
    if (result == kOk) result = CheckMathError(ThreadExprContext());
  }
  // The ideal and per-stage texts live only until the build has had them, whether it succeeded or
  // not; the define texts stay in the filter.
  filter.IdealText.clear();
  for (std::string& text : filter.StageText) text.clear();
  if (result == kOk) result = CheckMathError(ThreadExprContext());
  // Reached with kOk only when neither a stage design, the build nor the arithmetic reported a
  // fault, so a failed run leaves the previous LastGoodSpec in place.
  if (result == kOk) filter.LastGoodSpec = s;
  return result;
}
