// The size-dependent parameters of BSIM1 devices: the model's values read by name, each
// parameter group taken at the device's effective length and width (P + PL / Leff + PW / Weff in
// micrometres), the mobility terms turned into beta terms, and the bulk junctions of the common
// MOSFET parameters moved to the device temperature.
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "core/show_message.h"
#include "engine/simulation_options.h"
#include "models/bsim1.h"
#include "models/bsim3_messages.h"
#include "models/fet_temperature.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {

// The slots after the parameter rows: the device temperature the model update leaves.
constexpr size_t kBsim1DeviceTemperatureSlot = 98;
constexpr int kBsim1TMeasuredRow = 28;
constexpr double kBsim1ReferenceKelvin = 300.15;
// sqrt(2) as the critical voltages take it.
constexpr double kBsim1SqrtTwo = 1.414213538169861;

// The map is built once, on the first call, and gives each name its position in kBsim1Params, so a
// model's value array must keep the order of that table.
const std::unordered_map<std::string, size_t>& Bsim1Rows() {
  static const std::unordered_map<std::string, size_t> rows = [] {
    std::unordered_map<std::string, size_t> map;
    for (size_t i = 0; i < kBsim1Params.size(); ++i) map[kBsim1Params[i].name] = i;
    return map;
  }();
  return rows;
}

// A model value by parameter name; `fallback` when the row is not given.
double Bsim1Value(const double* values, const std::string& name, double fallback = 0.0) {
  // A name that is missing from the table also gives the fallback, so a misspelt name behaves like
  // a parameter that was not given.
  const auto found = Bsim1Rows().find(name);
  if (found == Bsim1Rows().end()) return fallback;
  const double v = values[found->second];
  return IsNotGivenValue(v) ? fallback : v;
}

// The return value is the caller's error result, so a failed check can show its message and leave
// in one statement.
int Bsim1Refuse(const Bsim1InstanceData& p, int id, double value) {
  ShowMessage("NE", p.owner, id, value);
  return kErrorReported;
}

}  // namespace

void UpdateBsim1ModelTemperature(double* values, double t, double tnom) {
  // The span covers slots 0 to 99, so the value array must be at least 100 long. UpdateBsim1Device
  // reads this slot, so this must run first for each model.
  values[kBsim1DeviceTemperatureSlot] =
      ModelDeviceTemperature(std::span<double>(values, kBsim1DeviceTemperatureSlot + 2), kBsim1TMeasuredRow, t, tnom);
}

int UpdateBsim1Device(MosfetDevice& d) {
  // The data is created on the first update and reused afterwards, so a later temperature step
  // overwrites the same object.
  if (!d.bsim1) d.bsim1 = std::make_shared<Bsim1InstanceData>();
  Bsim1InstanceData& p = *d.bsim1;
  const double* v = d.model;
  const SimulationOptionValues& o = RunOptions();
  auto get = [&](const char* name, double fallback = 0.0) { return Bsim1Value(v, name, fallback); };

  // Geometry: the instance's sizes, else the model's, else the options' defaults.
  const double l = d.lGiven != 0 && d.l != 0.0 ? d.l : get("L") != 0.0 ? get("L") : o.DEFL;
  // A size of exactly 0 counts as not given and falls through to the next source.
  const double w = d.wGiven != 0 && d.w != 0.0 ? d.w : get("W") != 0.0 ? get("W") : o.DEFW;
  d.workL = l;
  d.workW = w;
  d.workAd = d.ad != 0.0 ? d.ad : o.DEFAD;
  d.workAs = d.as != 0.0 ? d.as : o.DEFAS;
  d.workPd = d.pd;
  d.workPs = d.ps;
  // DL and DW are in micrometres, the sizes in metres: l = 10e-6 with DL = 0.5 leaves leff =
  // 9.5e-6.
  const double leff = l - get("DL") * 1e-6;
  const double weff = w - get("DW") * 1e-6;
  // Both sizes must be positive before the code below divides by them. A refused device keeps its
  // former leff and weff, though its work sizes are already replaced.
  if (weff <= 0.0) return Bsim1Refuse(p, kBsim3WeffMessage, weff);
  if (leff <= 0.0) return Bsim1Refuse(p, kBsim3LeffMessage, leff);
  d.leff = leff;
  d.weff = weff;

  // Series resistances (rows of resistance; the sheet resistance by squares when a row is 0).
  const double mult = d.m;
  // The resistance row wins over the sheet resistance. With RD = 0, RSH = 20 and nrd = 2, g is 1 /
  // 40 = 0.025 S, and a multiplier of 4 makes it 0.1 S before the limit set by RMIN.
  auto series = [&](const char* r, double squares) {
    double g = 0.0;
    if (const double rv = get(r); rv > 0.0) {
      g = 1.0 / rv;
    } else if (get("RSH") > 0.0 && squares > 0.0) {
      g = 1.0 / (get("RSH") * squares);
    }
    return CapConductance(g * mult, o.RMIN);
  };
  d.drainConductance = series("RD", d.nrd);
  d.sourceConductance = series("RS", d.nrs);
  d.gateConductance = series("RG", d.nrg);
  d.bulkConductance = series("RB", d.nrb);
  // Unlike the series conductances, this one is kept per device, without the multiplier.
  p.grds = get("RDS") > 0.0 ? CapConductance(1.0 / get("RDS"), o.RMIN) : 0.0;

  // The bulk junctions at the device temperature.
  const double tk = get("T_MEASURED", o.TNOM) + kKelvinOffset;
  const double tt = v[kBsim1DeviceTemperatureSlot] + kKelvinOffset;
  p.temp = tt;
  const double vtDevice = tt * kMosVoltPerKelvin;
  const double emission = get("N", 1.0);
  // d.vt carries the emission coefficient N and serves the junctions' critical voltages below,
  // while p.vt is the plain thermal voltage.
  d.vt = emission > 0.0 ? emission * vtDevice : vtDevice;
  p.vt = vtDevice;
  const double vtm = tk * kMosVoltPerKelvin;
  // The factor scales the saturation currents from the measurement temperature to the device
  // temperature. When the two are equal the exponents cancel and it is 1.
  const double isFactor = SafeExp(-BandGap(tt) / vtDevice + BandGap(tk) / vtm);
  double is = get("IS", 1e-14);
  double js = get("JS", 1e-8);
  // Written as a negated comparison so that a NaN is replaced as well as zero and negative values,
  // which keeps the logarithms below defined.
  if (!(is > 0.0)) is = 1e-15;
  if (!(js > 0.0)) js = 1e-4;
  is *= isFactor;
  js *= isFactor;
  const double jssw = get("JSSW") * isFactor;
  const double fact1 = tk / kBsim1ReferenceKelvin, fact2 = tt / kBsim1ReferenceKelvin;
  const double pbfactm = PotentialTerm(tk), pbfact = PotentialTerm(tt);
  p.mj = get("MJ", 0.5);
  p.mjsw = get("MJSW", 0.33);
  const double pb = std::fmax(get("PB", 0.8), 0.1), pbsw = std::fmax(get("PBSW", 0.8), 0.1);
  const double growth = 4e-4 * (tt - kBsim1ReferenceKelvin), growthm = 4e-4 * (tk - kBsim1ReferenceKelvin);
  // The potentials are first taken back from the measurement temperature to the reference
  // temperature, then forward to the device temperature. With tt equal to tk this returns PB and
  // PBSW unchanged, and the capacitance factors below become 1. The 0.1 floors keep the results
  // positive.
  const double pbo = (pb - pbfactm) / fact1, pbosw = (pbsw - pbfactm) / fact1;
  p.pb = std::fmax(pbfact + fact2 * pbo, 0.1);
  p.pbsw = std::fmax(pbfact + fact2 * pbosw, 0.1);
  const double bottom = (1.0 + p.mj * (growth - (p.pb - pbo) / pbo)) / (1.0 + p.mj * (growthm - (pb - pbo) / pbo));
  const double side =
      (1.0 + p.mjsw * (growth - (p.pbsw - pbosw) / pbosw)) / (1.0 + p.mjsw * (growthm - (pbsw - pbosw) / pbosw));
  const double cbd = get("CBD") * bottom, cbs = get("CBS") * bottom, cj = get("CJ") * bottom,
               cjsw = get("CJSW") * side;
  // Both areas must be nonzero, since each one divides inside a logarithm. If either is 0, both
  // junctions use the area-independent current IS.
  const bool byArea = js != 0.0 && d.workAd != 0.0 && d.workAs != 0.0;
  if (byArea) {
    d.drainVcrit = d.vt * std::log(d.vt / (kBsim1SqrtTwo * js * d.workAd));
    d.sourceVcrit = d.vt * std::log(d.vt / (kBsim1SqrtTwo * js * d.workAs));
    d.drainSatCur = js * d.workAd + (jssw != 0.0 ? jssw * d.workPd : 0.0);
    d.sourceSatCur = js * d.workAs + (jssw != 0.0 ? jssw * d.workPs : 0.0);
  } else {
    d.drainVcrit = d.sourceVcrit = d.vt * std::log(d.vt / (kBsim1SqrtTwo * is));
    d.drainSatCur = d.sourceSatCur = is;
  }
  // A total capacitance given by CBD or CBS replaces the area product, while the sidewall part is
  // added separately from the perimeter.
  d.czbd = cbd != 0.0 ? cbd : d.workAd * cj;
  d.czbs = cbs != 0.0 ? cbs : d.workAs * cj;
  d.czbdsw = d.workPd * cjsw;
  d.czbssw = d.workPs * cjsw;
  p.tt = get("TT");
  p.kf = get("KF");
  p.af = get("AF", 1.0);

  // Overlaps and the oxide.
  p.cgso = get("CGSO") * weff;
  p.cgdo = get("CGDO") * weff;
  p.cgbo = get("CGBO") * leff;
  // The device record holds the overlaps of all parallel devices, the instance data those of a
  // single one.
  d.overlapGs = p.cgso * mult;
  d.overlapGd = p.cgdo * mult;
  d.overlapGb = p.cgbo * mult;
  const double tox = get("TOX");
  // TOX is in micrometres and 1e-4 turns it into centimetres, so cox is per square centimetre: TOX
  // = 0.02 gives about 1.73e-7. Without a positive TOX, cox is 0 and so are the beta terms.
  p.cox = tox > 0.0 ? 3.453e-13 / (tox * 1.0e-4) : 0.0;
  const double lum = leff * 1e6, wum = weff * 1e6;
  p.leffMicron = lum;
  // The factor 1e4 turns square metres into the square centimetres of cox.
  p.wlCox = p.cox * leff * weff * 1.0e4;
  p.vdd = get("VDD");
  p.xpart = get("XPART");

  // The size-dependent parameters.
  auto sized = [&](const char* base, const char* lterm, const char* wterm) {
    // With VFB = -0.8, VFBL = 0.1, no VFBW and leff = 2 micrometres, the result is -0.8 + 0.05 =
    // -0.75.
    return get(base) + get(lterm) / lum + get(wterm) / wum;
  };
  p.vfb = sized("VFB", "VFBL", "VFBW");
  p.phi = sized("PHI", "PHIL", "PHIW");
  p.k1 = sized("K1", "K1L", "K1W");
  p.k2 = sized("K2", "K2L", "K2W");
  p.eta = sized("ETA", "LETA", "WETA");
  p.etaB = sized("X2E", "LX2E", "WX2E");
  p.etaD = sized("X3E", "LX3E", "WX3E");
  const double coxWoverL = p.cox * wum / lum;
  // MUZ is read without size terms, unlike the other mobilities. MUZ = 600 with cox = 1.7265e-7
  // and W / L = 10 gives about 1.04e-3.
  p.betaZero = get("MUZ") * coxWoverL;
  p.betaZeroB = sized("X2MZ", "LX2MZ", "WX2MZ") * coxWoverL;
  p.betaVdd = sized("MUS", "LMUS", "WMUS") * coxWoverL;
  p.betaVddB = sized("X2MS", "LX2MS", "WX2MS") * coxWoverL;
  p.betaVddD = std::fmax(sized("X3MS", "LX3MS", "WX3MS") * coxWoverL, 0.0);
  p.ugs = sized("U0", "LU0", "WU0");
  p.ugsB = sized("X2U0", "LX2U0", "WX2U0");
  p.uds = sized("U1", "LU1", "WU1");
  p.udsB = sized("X2U1", "LX2U1", "WX2U1");
  p.udsD = sized("X3U1", "LX3U1", "WX3U1");
  p.n0 = sized("N0", "LN0", "WN0");
  p.nB = sized("NB", "LNB", "WNB");
  p.nD = sized("ND", "LND", "WND");
  // These limits must come before the threshold, which takes the root of phi. A k1 or k2 of
  // exactly 0 stays 0; only negative values are replaced.
  if (p.phi < 0.1) p.phi = 0.1;
  if (p.k1 < 0.0) p.k1 = 1e-50;
  if (p.k2 < 0.0) p.k2 = 1e-50;
  // This is the threshold at zero bulk and drain bias: vfb = -0.8, phi = 0.64, k1 = 0.5 and k2 =
  // 0.05 give -0.8 + 0.64 + 0.4 - 0.032 = 0.208.
  p.vth0 = p.vfb + p.phi + p.k1 * GuardedSqrt(p.phi, v, tt) - p.k2 * p.phi;
  d.vth0 = p.vth0;
  d.von = d.typeSign * p.vth0;
  d.mode = 1.0;
  // Every update clears the stored bias, so the next load does not start from voltages of the
  // former temperature.
  d.vbs = d.vgs = d.vds = d.vbd = 0.0;
  return kOk;
}

// The walk stops at the first refused device; those before it are already updated and those after
// it keep their former values.
int UpdateBsim1InstanceTemps(EngineState& state, DeviceList& list) {
  (void)state;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim1Level) continue;
    if (UpdateBsim1Device(*d) != kOk) return kErrorReported;
  }
  return kOk;
}
