// The per-device values of BSIM1 and BSIM2 devices: the model's values read by name, the sizes
// and series conductances, the bulk junctions of the common MOSFET parameters moved to the device
// temperature, the overlaps and the oxide (shared by both levels), then each level's
// size-dependent parameter set: every parameter group taken at the device's effective length and
// width (P + PL / Leff + PW / Weff in micrometres) and the mobility terms turned into beta terms.
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/bsim12.h"
#include "models/bsim3_messages.h"
#include "models/fet_temperature.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {

// The entries after the parameter rows: BSIM1 keeps its device temperature in entry 99; BSIM2
// its bias limits 2 VDD, 2 VGG, 2 VBB in 154 to 156, its thermal voltage in 157 and its device
// temperature in 159.
constexpr size_t kBsim1TemperatureSlot = 99;
constexpr size_t kBsim2Vdd2Slot = 154, kBsim2Vgg2Slot = 155, kBsim2Vbb2Slot = 156, kBsim2VtmSlot = 157;
constexpr size_t kBsim2TemperatureSlot = 159;
constexpr int kBsim12TMeasuredRow = 28;
constexpr double kBsim12ReferenceKelvin = 300.15;
// sqrt(2) as the critical voltages take it.
constexpr double kBsim12SqrtTwo = 1.414213538169861;
// The BSIM2 thermal voltage per kelvin.
constexpr double kBsim2VoltPerKelvin = 8.625e-5;

template <size_t N>
std::unordered_map<std::string, size_t> RowsByName(const std::array<ModelParamInfo, N>& table) {
  std::unordered_map<std::string, size_t> map;
  for (size_t i = 0; i < table.size(); ++i) map[table[i].name] = i;
  return map;
}

// A model's values read by parameter name; `fallback` for a row not given.
class Bsim12Card {
 public:
  Bsim12Card(const double* values, const std::unordered_map<std::string, size_t>& rows)
      : values_(values), rows_(rows) {}
  double operator()(const char* name, double fallback = 0.0) const {
    const auto found = rows_.find(name);
    if (found == rows_.end()) return fallback;
    const double v = values_[found->second];
    return IsNotGivenValue(v) ? fallback : v;
  }
  // The device's effective length and width in micrometres, which Sized takes.
  void AtSize(double lum, double wum) {
    lum_ = lum;
    wum_ = wum;
  }
  // P + PL / Leff + PW / Weff, sizes in micrometres.
  double Sized(const char* base, const char* lterm, const char* wterm) const {
    return (*this)(base) + (*this)(lterm) / lum_ + (*this)(wterm) / wum_;
  }

 private:
  const double* values_;
  const std::unordered_map<std::string, size_t>& rows_;
  double lum_ = 1.0, wum_ = 1.0;
};

const std::unordered_map<std::string, size_t>& Bsim1Rows() {
  static const auto rows = RowsByName(kBsim1Params);
  return rows;
}
const std::unordered_map<std::string, size_t>& Bsim2Rows() {
  static const auto rows = RowsByName(kBsim2Params);
  return rows;
}

int Bsim12Refuse(const Bsim12InstanceData& p, int id, double value) {
  ShowMessage("NE", p.owner, id, value);
  return kErrorReported;
}

// What both levels share, at the model's device temperature `tdev` (degrees): sizes, series
// conductances, the junctions, the overlaps, the oxide and the threshold's size-dependent
// parameters (before the level's clamps). 0, or 15055 after the message of an effective width or
// length, or an oxide thickness, that is not positive.
int UpdateBsim12Common(MosfetDevice& d, Bsim12InstanceData& p, Bsim12Card& get, double tdev,
                       const SimulationOptionValues& o) {

  // Geometry: the instance's sizes, else the model's, else the options' defaults.
  const double l = d.lGiven != 0 && d.l != 0.0 ? d.l : get("L") != 0.0 ? get("L") : o.DEFL;
  const double w = d.wGiven != 0 && d.w != 0.0 ? d.w : get("W") != 0.0 ? get("W") : o.DEFW;
  d.workL = l;
  d.workW = w;
  d.workAd = d.ad != 0.0 ? d.ad : o.DEFAD;
  d.workAs = d.as != 0.0 ? d.as : o.DEFAS;
  d.workPd = d.pd;
  d.workPs = d.ps;
  const double leff = l - get("DL") * 1e-6;
  const double weff = w - get("DW") * 1e-6;
  if (weff <= 0.0) return Bsim12Refuse(p, kBsim3WeffMessage, weff);
  if (leff <= 0.0) return Bsim12Refuse(p, kBsim3LeffMessage, leff);
  // The oxide capacitance divides by TOX.
  const double tox = get("TOX");
  if (!(tox > 0.0)) return Bsim12Refuse(p, kBsim12ToxMessage, tox);
  d.leff = leff;
  d.weff = weff;

  // Series resistances (rows of resistance; the sheet resistance by squares when a row is 0).
  const double mult = d.m;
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
  p.grds = get("RDS") > 0.0 ? CapConductance(1.0 / get("RDS"), o.RMIN) : 0.0;

  // The bulk junctions at the device temperature.
  const double tk = get("T_MEASURED", o.TNOM) + kKelvinOffset;
  const double tt = tdev + kKelvinOffset;
  p.temp = tt;
  const double vtDevice = tt * kMosVoltPerKelvin;
  const double emission = get("N", 1.0);
  d.vt = emission > 0.0 ? emission * vtDevice : vtDevice;
  const double vtm = tk * kMosVoltPerKelvin;
  const double isFactor = SafeExp(-BandGap(tt) / vtDevice + BandGap(tk) / vtm);
  double is = get("IS", 1e-14);
  double js = get("JS", 1e-8);
  if (!(is > 0.0)) is = 1e-15;
  if (!(js > 0.0)) js = 1e-4;
  is *= isFactor;
  js *= isFactor;
  const double jssw = get("JSSW") * isFactor;
  const double fact1 = tk / kBsim12ReferenceKelvin, fact2 = tt / kBsim12ReferenceKelvin;
  const double pbfactm = PotentialTerm(tk), pbfact = PotentialTerm(tt);
  p.mj = get("MJ", 0.5);
  p.mjsw = get("MJSW", 0.33);
  const double pb = std::fmax(get("PB", 0.8), 0.1), pbsw = std::fmax(get("PBSW", 0.8), 0.1);
  const double growth = 4e-4 * (tt - kBsim12ReferenceKelvin), growthm = 4e-4 * (tk - kBsim12ReferenceKelvin);
  const double pbo = (pb - pbfactm) / fact1, pbosw = (pbsw - pbfactm) / fact1;
  p.pb = std::fmax(pbfact + fact2 * pbo, 0.1);
  p.pbsw = std::fmax(pbfact + fact2 * pbosw, 0.1);
  const double bottom = (1.0 + p.mj * (growth - (p.pb - pbo) / pbo)) / (1.0 + p.mj * (growthm - (pb - pbo) / pbo));
  const double side =
      (1.0 + p.mjsw * (growth - (p.pbsw - pbosw) / pbosw)) / (1.0 + p.mjsw * (growthm - (pbsw - pbosw) / pbosw));
  const double cbd = get("CBD") * bottom, cbs = get("CBS") * bottom, cj = get("CJ") * bottom,
               cjsw = get("CJSW") * side;
  const bool byArea = js != 0.0 && d.workAd != 0.0 && d.workAs != 0.0;
  if (byArea) {
    d.drainVcrit = d.vt * std::log(d.vt / (kBsim12SqrtTwo * js * d.workAd));
    d.sourceVcrit = d.vt * std::log(d.vt / (kBsim12SqrtTwo * js * d.workAs));
    d.drainSatCur = js * d.workAd + (jssw != 0.0 ? jssw * d.workPd : 0.0);
    d.sourceSatCur = js * d.workAs + (jssw != 0.0 ? jssw * d.workPs : 0.0);
  } else {
    d.drainVcrit = d.sourceVcrit = d.vt * std::log(d.vt / (kBsim12SqrtTwo * is));
    d.drainSatCur = d.sourceSatCur = is;
  }
  d.czbd = cbd != 0.0 ? cbd : d.workAd * cj;
  d.czbs = cbs != 0.0 ? cbs : d.workAs * cj;
  d.czbdsw = d.workPd * cjsw;
  d.czbssw = d.workPs * cjsw;
  p.tt = get("TT");
  p.kf = get("KF");
  p.af = get("AF", 1.0);
  p.xpart = get("XPART");

  // Overlaps and the oxide.
  p.cgso = get("CGSO") * weff;
  p.cgdo = get("CGDO") * weff;
  p.cgbo = get("CGBO") * leff;
  d.overlapGs = p.cgso * mult;
  d.overlapGd = p.cgdo * mult;
  d.overlapGb = p.cgbo * mult;
  p.cox = 3.453e-13 / (tox * 1.0e-4);
  p.leffMicron = leff * 1e6;
  p.wlCox = p.cox * leff * weff * 1.0e4;
  get.AtSize(p.leffMicron, weff * 1e6);
  p.vdd = get("VDD");
  p.vfb = get.Sized("VFB", "VFBL", "VFBW");
  p.phi = get.Sized("PHI", "PHIL", "PHIW");
  p.k1 = get.Sized("K1", "K1L", "K1W");
  p.k2 = get.Sized("K2", "K2L", "K2W");

  // A new run starts from zero voltages in the normal mode.
  d.mode = 1.0;
  d.vbs = d.vgs = d.vds = d.vbd = 0.0;
  p.previous = {};
  return kOk;
}

}  // namespace

void UpdateBsim1ModelTemperature(double* values, double t, double tnom) {
  values[kBsim1TemperatureSlot] =
      ModelDeviceTemperature(std::span<double>(values, kBsim1TemperatureSlot + 1), kBsim12TMeasuredRow, t, tnom);
}

void UpdateBsim2ModelTemperature(double* values, double t, double tnom) {
  const double tdev =
      ModelDeviceTemperature(std::span<double>(values, kBsim2TemperatureSlot + 1), kBsim12TMeasuredRow, t, tnom);
  values[kBsim2TemperatureSlot] = tdev;
  const Bsim12Card get(values, Bsim2Rows());
  values[kBsim2Vdd2Slot] = 2.0 * get("VDD");
  values[kBsim2Vgg2Slot] = 2.0 * get("VGG");
  values[kBsim2Vbb2Slot] = 2.0 * get("VBB");
  values[kBsim2VtmSlot] = kBsim2VoltPerKelvin * (tdev + kKelvinOffset);
}

int UpdateBsim1Device(MosfetDevice& d, const SimulationOptionValues& options) {
  if (!d.bsim1) d.bsim1 = std::make_shared<Bsim1InstanceData>();
  Bsim1InstanceData& p = *d.bsim1;
  const double* v = d.model;
  Bsim12Card get(v, Bsim1Rows());
  if (const int error = UpdateBsim12Common(d, p, get, v[kBsim1TemperatureSlot], options); error != kOk) return error;
  p.vt = p.temp * kMosVoltPerKelvin;

  // The size-dependent parameters.
  auto sized = [&](const char* base, const char* lterm, const char* wterm) { return get.Sized(base, lterm, wterm); };
  p.eta = sized("ETA", "LETA", "WETA");
  p.etaB = sized("X2E", "LX2E", "WX2E");
  p.etaD = sized("X3E", "LX3E", "WX3E");
  const double coxWoverL = p.cox * d.weff / d.leff;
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
  if (p.phi < 0.1) p.phi = 0.1;
  if (p.k1 < 0.0) p.k1 = 1e-50;
  if (p.k2 < 0.0) p.k2 = 1e-50;
  p.vth0 = p.vfb + p.phi + p.k1 * GuardedSqrt(p.phi, v, p.temp) - p.k2 * p.phi;
  d.vth0 = p.vth0;
  d.von = d.typeSign * p.vth0;
  return kOk;
}

int UpdateBsim2Device(MosfetDevice& d, const SimulationOptionValues& options) {
  if (!d.bsim2) d.bsim2 = std::make_shared<Bsim2InstanceData>();
  Bsim2InstanceData& p = *d.bsim2;
  const double* v = d.model;
  Bsim12Card get(v, Bsim2Rows());
  if (const int error = UpdateBsim12Common(d, p, get, v[kBsim2TemperatureSlot], options); error != kOk) return error;
  p.vdd2 = v[kBsim2Vdd2Slot];
  p.vgg2 = v[kBsim2Vgg2Slot];
  p.vbb2 = v[kBsim2Vbb2Slot];
  p.vtm = v[kBsim2VtmSlot];

  // The size-dependent parameters; MU0 has no length or width terms.
  auto sized = [&](const char* base, const char* lterm, const char* wterm) { return get.Sized(base, lterm, wterm); };
  p.eta0 = sized("ETA0", "LETA", "WETA");
  p.etaB = sized("ETAB", "LETAB", "WETAB");
  p.beta0 = get("MU0");
  p.beta0B = sized("MU0B", "LMU0B", "WMU0B");
  // The mobility at VDD is at least 1.01 times the one at vds = 0, and its bulk term keeps it
  // above that down to VBB.
  p.betas0 = std::fmax(sized("MUS0", "LMUS0", "WMUS0"), 1.01 * p.beta0);
  p.betasB = sized("MUSB", "LMUSB", "WMUSB");
  const double vbb = get("VBB");
  const double room = p.betas0 - p.beta0 - p.beta0B * vbb;
  if (vbb != 0.0 && -p.betasB * vbb > room) p.betasB = -room / vbb;
  p.beta20 = sized("MU20", "LMU20", "WMU20");
  p.beta2B = sized("MU2B", "LMU2B", "WMU2B");
  p.beta2G = sized("MU2G", "LMU2G", "WMU2G");
  p.beta30 = sized("MU30", "LMU30", "WMU30");
  p.beta3B = sized("MU3B", "LMU3B", "WMU3B");
  p.beta3G = sized("MU3G", "LMU3G", "WMU3G");
  p.beta40 = sized("MU40", "LMU40", "WMU40");
  p.beta4B = sized("MU4B", "LMU4B", "WMU4B");
  p.beta4G = sized("MU4G", "LMU4G", "WMU4G");
  const double coxWoverL = p.cox * d.weff / d.leff;
  for (double* beta : {&p.beta0, &p.beta0B, &p.betas0, &p.betasB, &p.beta30, &p.beta3B, &p.beta3G, &p.beta40,
                       &p.beta4B, &p.beta4G}) {
    *beta *= coxWoverL;
  }
  p.ua0 = sized("UA0", "LUA0", "WUA0");
  p.uaB = sized("UAB", "LUAB", "WUAB");
  p.ub0 = sized("UB0", "LUB0", "WUB0");
  p.ubB = sized("UBB", "LUBB", "WUBB");
  p.u10 = sized("U10", "LU10", "WU10");
  p.u1B = sized("U1B", "LU1B", "WU1B");
  p.u1D = sized("U1D", "LU1D", "WU1D");
  p.n0 = std::fmax(sized("N0", "LN0", "WN0"), 0.0);
  p.nB = sized("NB", "LNB", "WNB");
  p.nD = sized("ND", "LND", "WND");
  p.vof0 = sized("VOF0", "LVOF0", "WVOF0");
  p.vofB = sized("VOFB", "LVOFB", "WVOFB");
  p.vofD = sized("VOFD", "LVOFD", "WVOFD");
  p.ai0 = sized("AI0", "LAI0", "WAI0");
  p.aiB = sized("AIB", "LAIB", "WAIB");
  p.bi0 = sized("BI0", "LBI0", "WBI0");
  p.biB = sized("BIB", "LBIB", "WBIB");
  p.vghigh = sized("VGHIGH", "LVGHIGH", "WVGHIGH");
  p.vglow = sized("VGLOW", "LVGLOW", "WVGLOW");
  // The threshold takes the root of PHI, and the transition between the subthreshold and the
  // strong-inversion gate drive needs room between VGLOW and VGHIGH.
  if (!(p.phi > 0.0)) return Bsim12Refuse(p, kBsim12PhiMessage, p.phi);
  if (!(p.vghigh > p.vglow)) return Bsim12Refuse(p, kBsim12VghighMessage, p.vghigh - p.vglow);
  p.sqrtPhi = std::sqrt(p.phi);
  p.phis3 = p.sqrtPhi * p.phi;
  p.vth0 = p.vfb + p.phi + p.k1 * p.sqrtPhi - p.k2 * p.phi;
  d.vth0 = p.vth0;
  d.von = d.typeSign * p.vth0;
  return kOk;
}

namespace {

// The update of every device of one level of the list, in list order; 15055 at the first refused.
int UpdateBsim12Devices(const SimulationOptionValues& options, DeviceList& list, int level,
                        int (*update)(MosfetDevice&, const SimulationOptionValues&)) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level == level && update(*d, options) != kOk) return kErrorReported;
  }
  return kOk;
}

}  // namespace

int UpdateBsim1InstanceTemps(EngineState& state, DeviceList& list) {
  return UpdateBsim12Devices(state.run.options, list, kBsim1Level, UpdateBsim1Device);
}

int UpdateBsim2InstanceTemps(EngineState& state, DeviceList& list) {
  return UpdateBsim12Devices(state.run.options, list, kBsim2Level, UpdateBsim2Device);
}
