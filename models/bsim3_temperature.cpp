// The size and temperature dependent parameters of BSIM3 devices: the model's values read by
// name, binned over the device's effective length and width, moved to the device temperature,
// and the derived constants of the published BSIM3 version 3.2 code. Every device computes its
// own set.
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/bsim3.h"
#include "models/bsim3_eval.h"
#include "models/bsim3_messages.h"
#include "models/fet_temperature.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {

using bsim3::kEpsOx;
using bsim3::kEpsSi;
using bsim3::kCharge;
using bsim3::kKboQ;
using bsim3::kExpThreshold;
using bsim3::kMinExp;

// The row of each parameter name of the BSIM3 tables (N and P share the order).
const std::unordered_map<std::string, int>& B3Rows() {
  // Built once, on the first call, then reused. A row found here is also the index into a model's
  // value array, so the order of kBsim3NChannelParams fixes where each value lies.
  static const std::unordered_map<std::string, int> rows = [] {
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < kBsim3NChannelParams.size(); ++i) map[kBsim3NChannelParams[i].name] = static_cast<int>(i);
    return map;
  }();
  return rows;
}

// The model's values by parameter name.
class B3ModelValues {
 public:
  // Keeps the pointer without owning it: the array must outlive this object and hold a value for
  // each row of the table.
  explicit B3ModelValues(double* v) : v_(v) {}
  // A name that is not in the table gives nullptr, so a misspelt name raises no error: Get returns
  // its fallback and Set writes nothing.
  double* Slot(const std::string& name) const {
    const auto& rows = B3Rows();
    const auto found = rows.find(name);
    return found == rows.end() ? nullptr : v_ + found->second;
  }
  // Tells a value that was set from one left out, even when it equals the default. A value written
  // by Set counts as given from then on.
  bool Given(const std::string& name) const {
    const double* s = Slot(name);
    return s != nullptr && !IsNotGivenValue(*s);
  }
  double Get(const std::string& name, double fallback = 0.0) const {
    const double* s = Slot(name);
    return s == nullptr || IsNotGivenValue(*s) ? fallback : *s;
  }
  void Set(const std::string& name, double value) const {
    if (double* s = Slot(name)) *s = value;
  }

 private:
  double* v_;
};

// The inverse effective sizes that B3Bin multiplies by, in 1/um when BINUNIT is 1 and in 1/m
// otherwise.
struct B3Binning {
  double invL, invW, invLW;
};

// A binned parameter: P + LP / Leff + WP / Weff + PP / (Leff Weff).
double B3Bin(const B3ModelValues& m, const B3Binning& b, const std::string& name, double base) {
  // Coefficients that are not given count as zero, leaving the base unchanged. With BINUNIT 1 and
  // Leff 0.5 um, invL is 2, so an LVTH0 of 0.01 adds 0.02 to VTH0.
  return base + m.Get("L" + name) * b.invL + m.Get("W" + name) * b.invW + m.Get("P" + name) * b.invLW;
}

int B3Refuse(const Bsim3InstanceData& p, int id, double value) {
  ShowMessage("NE", p.owner, id, value);
  return kErrorReported;
}

// The three junctions (bottom, sidewall and gate-edge sidewall) at the device temperature: the
// saturation current densities, the capacitances and the built-in potentials. vtm0 and eg0 are
// the thermal voltage and the band gap at the nominal temperature.
void AdjustBsim3JunctionsForTemperature(const B3ModelValues& m, Bsim3InstanceData& p, double vtm0, double eg0) {
  // tnom, temp and nj must already be set in p. The thermal voltage stored here is needed later
  // for the junction current limits.
  const double tnom = p.tnom, temp = p.temp;
  const double ratio = temp / tnom;
  p.vtm = kKboQ * temp;
  m.Set("VTM", p.vtm);
  // The band gap of silicon in eV, falling as it gets hotter: at 300.15 K it is 1.16 - 0.0449 =
  // 1.115.
  const double eg = 1.16 - 7.02e-4 * temp * temp / (temp + 1108.0);
  const double js = m.Get("JS", 1e-4), jssw = m.Get("JSSW");
  if (temp != tnom) {
    const double t0 = eg0 / vtm0 - eg / p.vtm + m.Get("XTI", 3.0) * std::log(ratio);
    const double t1 = std::exp(t0 / p.nj);
    p.jsTemp = js * t1;
    p.jsswTemp = jssw * t1;
  } else {
    p.jsTemp = js;
    p.jsswTemp = jssw;
  }
  // A density of zero is a valid result: with both at zero, a junction with a drawn area gets no
  // saturation current and the load leaves it just gmin.
  if (p.jsTemp < 0.0) p.jsTemp = 0.0;
  if (p.jsswTemp < 0.0) p.jsswTemp = 0.0;
  // The potentials are floored before the temperature shift, and PBSWG defaults to the sidewall
  // potential after its floor.
  double pb = m.Get("PB", 1.0), pbsw = m.Get("PBSW", 1.0);
  if (pb < 0.1) pb = 0.1;
  if (pbsw < 0.1) pbsw = 0.1;
  double pbswg = m.Given("PBSWG") ? m.Get("PBSWG") : pbsw;
  if (pbswg < 0.1) pbswg = 0.1;
  const double cj = m.Get("CJ", 5e-4), cjsw = m.Get("CJSW", 5e-10);
  const double cjswg = m.Given("CJSWG") ? m.Get("CJSWG") : cjsw;
  p.mj = m.Get("MJ", 0.5);
  p.mjsw = m.Get("MJSW", 0.33);
  p.mjswg = m.Given("MJSWG") ? m.Get("MJSWG") : p.mjsw;
  const double delTemp = temp - tnom;
  // Linear in the temperature difference and cut off at zero. A coefficient of 0.001 over 100
  // degrees gives a factor of 1.1; one of -0.02 would give -1, so the capacitance becomes 0.
  auto tempCap = [&](double c, double tc) {
    const double t0 = tc * delTemp;
    return t0 >= -1.0 ? c * (1.0 + t0) : 0.0;
  };
  p.cjTemp = tempCap(cj, m.Get("TCJ"));
  p.cjswTemp = tempCap(cjsw, m.Get("TCJSW"));
  p.cjswgTemp = tempCap(cjswg, m.Get("TCJSWG"));
  // The junction charge divides by these potentials, so a large shift must not bring them to zero
  // or below: PB 1.0 with TPB 0.02 over 60 degrees would be -0.2 and becomes 0.01.
  p.phiB = std::fmax(pb - m.Get("TPB") * delTemp, 0.01);
  p.phiBsw = std::fmax(pbsw - m.Get("TPBSW") * delTemp, 0.01);
  p.phiBswg = std::fmax(pbswg - m.Get("TPBSWG") * delTemp, 0.01);
}

}  // namespace

// Fills the device's whole parameter set in one pass whose order matters: junction temperature,
// effective sizes, binning, temperature shifts, the model check, then the constants derived from
// them. A refused value returns at once, leaving the later fields as they were. The messages read
// p.owner and p.modelName, which are not set here.
int UpdateBsim3Device(MosfetDevice& d, const SimulationOptionValues& o, std::vector<std::string>& warnings) {
  if (!d.bsim3) d.bsim3 = std::make_shared<Bsim3InstanceData>();
  Bsim3InstanceData& p = *d.bsim3;
  // The cast is needed because VTM, VERSION, COX, FACTOR1 and NGATEGIVEN are written back into the
  // model's array, which therefore must be writable storage.
  double* values = const_cast<double*>(d.model);
  const B3ModelValues m(values);

  // Model values.
  p.type = m.Get("TYPE", 1.0) < 0.0 ? -1.0 : 1.0;
  p.mobMod = static_cast<int>(m.Get("MOBMOD", 1.0));
  p.capMod = static_cast<int>(m.Get("CAPMOD", 3.0));
  p.nqsMod = static_cast<int>(m.Get("NQSMOD", 0.0));
  p.noiMod = static_cast<int>(m.Get("NOIMOD", 1.0));
  p.binUnit = static_cast<int>(m.Get("BINUNIT", 1.0));
  if (!m.Given("VERSION")) m.Set("VERSION", 3.2);
  p.tox = m.Get("TOX", 1.5e-8);
  // Without TOXM the ratio tox / toxm is 1, so k1ox and k2ox later equal k1 and k2.
  p.toxm = m.Given("TOXM") ? m.Get("TOXM") : p.tox;
  p.cox = kEpsOx / p.tox;
  m.Set("COX", p.cox);
  p.factor1 = std::sqrt(kEpsSi / kEpsOx * p.tox);
  m.Set("FACTOR1", p.factor1);
  p.xpart = m.Get("XPART", 0.0);
  p.tnom = (m.Given("T_MEASURED") ? m.Get("T_MEASURED") : m.Get("TNOM", 27.0)) + kKelvinOffset;
  // T is in Celsius and is the slot UpdateBsim3ModelTemperature fills, so that must run first;
  // otherwise 27 degrees is used.
  p.temp = m.Get("T", 27.0) + kKelvinOffset;
  p.ijth = m.Get("IJTH", 0.1);
  p.nj = m.Get("NJ", 1.0);
  p.tt = m.Get("TT", 0.0);
  p.grds = m.Get("RDS") > 0.0 ? 1.0 / m.Get("RDS") : 0.0;
  p.kf = m.Get("KF");
  p.af = m.Get("AF", 1.0);
  p.ef = m.Get("EF", 1.0);
  p.em = m.Get("EM", 4.1e7);
  p.noia = m.Get("NOIA");
  p.noib = m.Get("NOIB");
  p.noic = m.Get("NOIC");
  const double tnom = p.tnom, temp = p.temp;
  const double ratio = temp / tnom;

  // Junctions at the device temperature.
  const double vtm0 = kKboQ * tnom;
  const double eg0 = 1.16 - 7.02e-4 * tnom * tnom / (tnom + 1108.0);
  // The intrinsic carrier density in cm^-3 at the nominal temperature. At 300.15 K the exponent is
  // nearly zero and the result is 1.45e10.
  const double ni = 1.45e10 * (tnom / 300.15) * std::sqrt(tnom / 300.15) * std::exp(21.5565981 - eg0 / (2.0 * vtm0));
  AdjustBsim3JunctionsForTemperature(m, p, vtm0, eg0);

  // Geometry.
  const double mult = d.m;
  // A size comes from the device if given and not zero, then from the model, then from the
  // options. A zero area likewise takes the option's default, while the perimeters have none.
  p.l = d.lGiven != 0 && d.l != 0.0 ? d.l : m.Get("L") != 0.0 ? m.Get("L") : o.DEFL;
  p.w = d.wGiven != 0 && d.w != 0.0 ? d.w : m.Get("W") != 0.0 ? m.Get("W") : o.DEFW;
  p.ad = d.ad != 0.0 ? d.ad : o.DEFAD;
  p.as = d.as != 0.0 ? d.as : o.DEFAS;
  p.pd = d.pd;
  p.ps = d.ps;
  d.drainConductance = d.sourceConductance = d.gateConductance = d.bulkConductance = 0.0;
  // An explicit resistance wins over the sheet resistance times squares; with neither, the
  // conductance starts as 0, meaning no resistor. RSH 50 and 2 squares give 0.01 S, or 0.04 S with
  // a multiplier of 4. The load stamps these conductances without its own multiplier, since it is
  // already included here.
  auto series = [&](const char* r, double squares) {
    double g = 0.0;
    const double rv = m.Get(r);
    if (rv > 0.0) {
      g = 1.0 / rv;
    } else if (m.Get("RSH") > 0.0 && squares > 0.0) {
      g = 1.0 / (m.Get("RSH") * squares);
    }
    return CapConductance(g * mult, o.RMIN);
  };
  d.drainConductance = series("RD", d.nrd);
  d.sourceConductance = series("RS", d.nrs);
  d.gateConductance = series("RG", d.nrg);
  d.bulkConductance = series("RB", d.nrb);

  // Length and width offsets.
  const double lint = m.Get("LINT"), wint = m.Get("WINT");
  const double ll = m.Get("LL"), lw = m.Get("LW"), lwl = m.Get("LWL");
  const double wl = m.Get("WL"), ww = m.Get("WW"), wwl = m.Get("WWL");
  const double lln = m.Get("LLN", 1.0), lwn = m.Get("LWN", 1.0), wln = m.Get("WLN", 1.0), wwn = m.Get("WWN", 1.0);
  const double t0 = std::pow(p.l, lln), t1 = std::pow(p.w, lwn);
  p.dl = lint + ll / t0 + lw / t1 + lwl / (t0 * t1);
  // Each coefficient of the charge sizes falls back to its counterpart for the current sizes, one
  // by one, so a model may change just some of them.
  p.dlc = m.Get("DLC", lint) + m.Get("LLC", ll) / t0 + m.Get("LWC", lw) / t1 + m.Get("LWLC", lwl) / (t0 * t1);
  const double t2 = std::pow(p.l, wln), t3 = std::pow(p.w, wwn);
  p.dw = wint + wl / t2 + ww / t3 + wwl / (t2 * t3);
  p.dwc = m.Get("DWC", wint) + m.Get("WLC", wl) / t2 + m.Get("WWC", ww) / t3 + m.Get("WWLC", wwl) / (t2 * t3);
  // The offset applies at both ends: L = 1 um with dl = 0.05 um leaves 0.9 um.
  p.leff = p.l - 2.0 * p.dl;
  p.weff = p.w - 2.0 * p.dw;
  p.leffCV = p.l - 2.0 * p.dlc;
  p.weffCV = p.w - 2.0 * p.dwc;
  // These tests must come before the binning, which divides by the effective sizes, and before the
  // powers and ratios taken of them below.
  if (p.weff <= 0.0) return B3Refuse(p, kBsim3WeffMessage, p.weff);
  if (p.leff <= 0.0) return B3Refuse(p, kBsim3LeffMessage, p.leff);
  if (p.weffCV <= 0.0) return B3Refuse(p, kBsim3WeffCvMessage, p.weffCV);
  if (p.leffCV <= 0.0) return B3Refuse(p, kBsim3LeffCvMessage, p.leffCV);

  B3Binning b{};
  if (p.binUnit == 1) {
    b = {1.0e-6 / p.leff, 1.0e-6 / p.weff, 1.0e-12 / (p.leff * p.weff)};
  } else {
    b = {1.0 / p.leff, 1.0 / p.weff, 1.0 / (p.leff * p.weff)};
  }
  // The fallback replaces a missing base value alone; the L, W and P terms are still added to it.
  auto bin = [&](const char* name, double fallback) { return B3Bin(m, b, name, m.Get(name, fallback)); };

  // Defaults that depend on other values, then the binned set.
  const bool mob3 = p.mobMod == 3;
  // Doping is kept in cm^-3, and a larger number is taken to be in m^-3: 1.7e23 becomes 1.7e17.
  // The gate has a higher limit, as its doping is higher. Both bases are converted before binning,
  // so they go to B3Bin directly; bin would read the raw values again.
  double nchBase = m.Get("NCH", 1.7e17);
  if (nchBase > 1.0e20) nchBase *= 1.0e-6;
  double ngateBase = m.Get("NGATE", 0.0);
  if (ngateBase > 1.0e23) ngateBase *= 1.0e-6;
  m.Set("NGATEGIVEN", m.Given("NGATE") ? 1.0 : 0.0);
  const double cfDefault = 2.0 * kEpsOx / 3.141592654 * std::log(1.0 + 0.4e-6 / p.tox);
  p.cdsc = bin("CDSC", 2.4e-4);
  p.cdscb = bin("CDSCB", 0.0);
  p.cdscd = bin("CDSCD", 0.0);
  p.cit = bin("CIT", 0.0);
  p.nfactor = bin("NFACTOR", 1.0);
  p.xj = bin("XJ", 1.5e-7);
  p.vsat = bin("VSAT", 8.0e4);
  p.at = bin("AT", 3.3e4);
  p.a0 = bin("A0", 1.0);
  p.ags = bin("AGS", 0.0);
  p.a1 = bin("A1", 0.0);
  p.a2 = bin("A2", 1.0);
  p.keta = bin("KETA", -0.047);
  p.nsub = bin("NSUB", 6.0e16);
  p.npeak = B3Bin(m, b, "NCH", nchBase);
  p.ngate = B3Bin(m, b, "NGATE", ngateBase);
  p.gamma1 = bin("GAMMA1", 0.0);
  p.gamma2 = bin("GAMMA2", 0.0);
  p.vbx = bin("VBX", 0.0);
  p.vbm = bin("VBM", -3.0);
  p.xt = bin("XT", 1.55e-7);
  // The zero defaults of K1 and K2 are placeholders. The block on K1 and K2 below replaces
  // whichever is missing, or computes both.
  p.k1 = bin("K1", 0.0);
  p.kt1 = bin("KT1", -0.11);
  p.kt1l = bin("KT1L", 0.0);
  p.k2 = bin("K2", 0.0);
  p.kt2 = bin("KT2", 0.022);
  p.k3 = bin("K3", 80.0);
  p.k3b = bin("K3B", 0.0);
  p.w0 = bin("W0", 2.5e-6);
  p.nlx = bin("NLX", 1.74e-7);
  p.dvt0 = bin("DVT0", 2.2);
  p.dvt1 = bin("DVT1", 0.53);
  p.dvt2 = bin("DVT2", -0.032);
  p.dvt0w = bin("DVT0W", 0.0);
  p.dvt1w = bin("DVT1W", 5.3e6);
  p.dvt2w = bin("DVT2W", -0.032);
  p.drout = bin("DROUT", 0.56);
  // DSUB defaults to the base value of DROUT, without the binning terms of DROUT.
  p.dsub = bin("DSUB", m.Get("DROUT", 0.56));
  // This default lasts just until the flat-band step: a model without VTH0 gets its threshold
  // computed there.
  p.vth0 = bin("VTH0", p.type > 0.0 ? 0.7 : -0.7);
  p.ua = bin("UA", 2.25e-9);
  p.ua1 = bin("UA1", 4.31e-9);
  p.ub = bin("UB", 5.87e-19);
  p.ub1 = bin("UB1", -7.61e-18);
  p.uc = bin("UC", mob3 ? -0.0465 : -0.0465e-9);
  p.uc1 = bin("UC1", mob3 ? -0.056 : -0.056e-9);
  p.u0 = bin("U0", p.type > 0.0 ? 0.067 : 0.025);
  p.ute = bin("UTE", -1.5);
  p.voff = bin("VOFF", -0.08);
  p.delta = bin("DELTA", 0.01);
  p.rdsw = bin("RDSW", 0.0);
  p.prwg = bin("PRWG", 0.0);
  p.prwb = bin("PRWB", 0.0);
  p.prt = bin("PRT", 0.0);
  p.eta0 = bin("ETA0", 0.08);
  p.etab = bin("ETAB", -0.07);
  p.pclm = bin("PCLM", 1.3);
  p.pdibl1 = bin("PDIBLC1", 0.39);
  p.pdibl2 = bin("PDIBLC2", 0.0086);
  p.pdiblb = bin("PDIBLCB", 0.0);
  p.pscbe1 = bin("PSCBE1", 4.24e8);
  p.pscbe2 = bin("PSCBE2", 1.0e-5);
  p.pvag = bin("PVAG", 0.0);
  p.wr = bin("WR", 1.0);
  p.dwg = bin("DWG", 0.0);
  p.dwb = bin("DWB", 0.0);
  p.b0 = bin("B0", 0.0);
  p.b1 = bin("B1", 0.0);
  p.alpha0 = bin("ALPHA0", 0.0);
  p.alpha1 = bin("ALPHA1", 0.0);
  p.beta0 = bin("BETA0", 30.0);
  p.elm = bin("ELM", 5.0);
  p.cgsl = bin("CGSL", 0.0);
  p.cgdl = bin("CGDL", 0.0);
  p.ckappa = bin("CKAPPA", 0.6);
  p.cf = B3Bin(m, b, "CF", m.Get("CF", cfDefault));
  p.clc = bin("CLC", 0.1e-6);
  p.cle = bin("CLE", 0.6);
  p.vfbcv = bin("VFBCV", -1.0);
  p.acde = bin("ACDE", 1.0);
  p.moin = bin("MOIN", 15.0);
  p.noff = bin("NOFF", 1.0);
  p.voffcv = bin("VOFFCV", 0.0);
  // Tested after binning, so a size term that pulls the value down to zero is caught too. The
  // negated comparison also refuses a NaN.
  if (m.Get("NGATEGIVEN") == 1.0 && !(p.ngate > 0.0)) return B3Refuse(p, kBsim3NgateMessage, p.ngate);
  if (m.Given("PSCBE2") && !(p.pscbe2 > 0.0)) return B3Refuse(p, kBsim3Pscbe2Message, p.pscbe2);

  // Temperature.
  const double tr = ratio - 1.0;
  // tr is the relative temperature rise: from 27 to 127 degrees it is 0.333, which moves the
  // default UA from 2.25e-9 to about 3.69e-9.
  p.ua += p.ua1 * tr;
  p.ub += p.ub1 * tr;
  p.uc += p.uc1 * tr;
  // A mobility above 1 is taken as cm^2/Vs and converted to m^2/Vs, 670 becoming 0.067. This must
  // precede u0temp.
  if (p.u0 > 1.0) p.u0 /= 1.0e4;
  p.u0temp = p.u0 * std::pow(ratio, p.ute);
  p.vsattemp = p.vsat - p.at * tr;
  // The width enters in micrometres: RDSW 500 with WR 1 and Weff 10 um gives 50 ohms.
  p.rds0 = (p.rdsw + p.prt * tr) / std::pow(p.weff * 1e6, p.wr);

  // The overlap capacitances per width of the model (defaults from DLC or XJ).
  double cgdoModel = m.Given("CGDO") ? m.Get("CGDO")
                     : m.Given("DLC") && m.Get("DLC") > 0.0 ? m.Get("DLC") * p.cox - m.Get("CGDL")
                                                           : 0.6 * p.xj * p.cox;
  double cgsoModel = m.Given("CGSO") ? m.Get("CGSO")
                     : m.Given("DLC") && m.Get("DLC") > 0.0 ? m.Get("DLC") * p.cox - m.Get("CGSL")
                                                           : 0.6 * p.xj * p.cox;
  double cgboModel = m.Get("CGBO", 0.0);

  // Runs once the values are binned and shifted but before the derived constants use them. It sees
  // ACDE before its doping scaling and the placeholder K1 and K2.
  if (const int error = CheckBsim3Model(p, static_cast<int>(m.Get("PARAMCHK"))); error != kOk) return error;
  // Unlike the size checks, a negative overlap capacitance is reported and set to zero, and the
  // update goes on. The default from DLC can get here when CGDL exceeds DLC * cox.
  if (cgdoModel < 0.0) {
    ShowMessage("NE", p.owner, kBsim3CgdoMessage, cgdoModel);
    cgdoModel = 0.0;
  }
  if (cgsoModel < 0.0) {
    ShowMessage("NE", p.owner, kBsim3CgsoMessage, cgsoModel);
    cgsoModel = 0.0;
  }
  if (cgboModel < 0.0) {
    ShowMessage("NE", p.owner, kBsim3CgboMessage, cgboModel);
    cgboModel = 0.0;
  }
  p.cgdo = (cgdoModel + p.cf) * p.weffCV;
  p.cgso = (cgsoModel + p.cf) * p.weffCV;
  p.cgbo = cgboModel * p.leffCV;
  // The load multiplies this by the size of the channel charge to get the part of gtau that grows
  // with inversion.
  p.tconst = p.u0temp * p.elm / (p.cox * p.weffCV * p.leffCV * p.leffCV * p.leffCV);
  p.abulkCVfactor = 1.0 + std::pow(p.clc / p.leffCV, p.cle);

  // Inverts the GAMMA1 formula used below: 3.021e22 is 1 / (5.753e-12)^2.
  if (!m.Given("NCH") && m.Given("GAMMA1")) {
    const double g = p.gamma1 * p.cox;
    p.npeak = 3.021e22 * g * g;
  }
  if (!(p.npeak > 0.0)) p.npeak = 1.7e17;
  // Uses the nominal temperature, not the device's. A doping of 1.7e17 at 27 degrees gives about
  // 0.842 V.
  p.phi = 2.0 * vtm0 * std::log(p.npeak / ni);
  p.sqrtPhi = GuardedSqrt(p.phi);
  p.phis3 = p.sqrtPhi * p.phi;
  // The factor 1.0e6 turns the doping from cm^-3 into m^-3.
  p.xdep0 = GuardedSqrt(2.0 * kEpsSi / (kCharge * p.npeak * 1.0e6)) * p.sqrtPhi;
  p.sqrtXdep0 = GuardedSqrt(p.xdep0);
  p.litl = GuardedSqrt(3.0 * p.xj * p.tox);
  p.vbi = vtm0 * std::log(1.0e20 * p.npeak / (ni * ni));
  p.cdep0 = GuardedSqrt(kCharge * kEpsSi * p.npeak * 1.0e6 / 2.0 / p.phi);
  p.ldeb = GuardedSqrt(kEpsSi * vtm0 / (kCharge * p.npeak * 1.0e6)) / 3.0;
  // Must follow the final choice of npeak. A doping of 1.7e17 scales ACDE by 8.5^-0.25, about
  // 0.586.
  p.acde *= std::pow(p.npeak / 2.0e16, -0.25);

  const bool k1Given = m.Given("K1"), k2Given = m.Given("K2");
  if (k1Given || k2Given) {
    const std::string& model_name = p.modelName;
    if (!k1Given) {
      AddBsim3ModelWarning(warnings, kBsim3K1Warning, model_name);
      p.k1 = 0.53;
    }
    if (!k2Given) {
      AddBsim3ModelWarning(warnings, kBsim3K2Warning, model_name);
      p.k2 = -0.0186;
    }
    if (m.Given("NSUB")) AddBsim3ModelWarning(warnings, kBsim3NsubWarning, model_name);
    if (m.Given("XT")) AddBsim3ModelWarning(warnings, kBsim3XtWarning, model_name);
    if (m.Given("VBX")) AddBsim3ModelWarning(warnings, kBsim3VbxWarning, model_name);
    if (m.Given("VBM")) AddBsim3ModelWarning(warnings, kBsim3VbmWarning, model_name);
    if (m.Given("GAMMA1")) AddBsim3ModelWarning(warnings, kBsim3Gamma1Warning, model_name);
    if (m.Given("GAMMA2")) AddBsim3ModelWarning(warnings, kBsim3Gamma2Warning, model_name);
  } else {
    // The default is the bias at which the depletion depth reaches XT: with the default doping and
    // XT, 0.842 - 3.159 = -2.32 V. The sign changes below turn positive biases into reverse ones,
    // keeping the square roots real.
    if (!m.Given("VBX")) p.vbx = p.phi - 7.7348e-4 * p.npeak * p.xt * p.xt;
    if (p.vbx > 0.0) p.vbx = -p.vbx;
    if (p.vbm > 0.0) p.vbm = -p.vbm;
    if (!m.Given("GAMMA1")) p.gamma1 = 5.753e-12 * GuardedSqrt(p.npeak) / p.cox;
    if (!m.Given("GAMMA2")) p.gamma2 = 5.753e-12 * GuardedSqrt(p.nsub) / p.cox;
    const double g0 = p.gamma1 - p.gamma2;
    const double g1 = GuardedSqrt(p.phi - p.vbx) - p.sqrtPhi;
    const double g2 = GuardedSqrt(p.phi * (p.phi - p.vbm)) - p.phi;
    p.k2 = g0 * g1 / (2.0 * g2 + p.vbm);
    // Makes the slope of the threshold against sqrt(phi - Vbs), which is k1 + 2 k2 sqrt(phi -
    // Vbs), equal gamma2 at Vbs = vbm. It needs k2 from the line before.
    p.k1 = p.gamma2 - 2.0 * p.k2 * GuardedSqrt(p.phi - p.vbm);
  }
  // With a negative k2 the body effect stops growing at Vbs = phi - (k1 / (2 k2))^2. The limit is
  // 0.9 of that, held between -30 and -3 V: k1 0.53 and k2 -0.0186 give about -182, hence -30. The
  // vbm test afterwards may lower it further.
  if (p.k2 < 0.0) {
    const double h = 0.5 * p.k1 / p.k2;
    p.vbsc = 0.9 * (p.phi - h * h);
    if (p.vbsc > -3.0) {
      p.vbsc = -3.0;
    } else if (p.vbsc < -30.0) {
      p.vbsc = -30.0;
    }
  } else {
    p.vbsc = -30.0;
  }
  if (p.vbsc > p.vbm) p.vbsc = p.vbm;
  const bool vth0Given = m.Given("VTH0");
  // Flat-band voltage and threshold each follow from the other. Without VTH0 the flat band is -1
  // V; phi 0.842 and k1 0.53 then give a threshold of 0.328 V for N and -0.328 V for P.
  p.vfb = vth0Given ? p.type * p.vth0 - p.phi - p.k1 * p.sqrtPhi : -1.0;
  if (!vth0Given) p.vth0 = p.type * (p.vfb + p.phi + p.k1 * p.sqrtPhi);
  p.k1ox = p.k1 * p.tox / p.toxm;
  p.k2ox = p.k2 * p.tox / p.toxm;
  const double tx = std::sqrt(kEpsSi / kEpsOx * p.tox * p.xdep0);
  double e = std::exp(-0.5 * p.dsub * p.leff / tx);
  // The short-channel factor for the drain's effect on the threshold: it fades exponentially as
  // leff grows. thetaRout uses the same form with DROUT, and PDIBLC2 remains as its value for long
  // channels.
  p.theta0vb0 = e + 2.0 * e * e;
  e = std::exp(-0.5 * p.drout * p.leff / tx);
  p.thetaRout = p.pdibl1 * (e + 2.0 * e * e) + p.pdibl2;

  // The flat-band voltage of the charge models 1 to 3.
  {
    // Builds the threshold at zero body bias and device temperature from the short-channel,
    // narrow-width and doping terms, then takes off phi and the body term. It needs the final
    // vth0, k1 and k1ox, so it stays below them. The exponentials are replaced by kMinExp for
    // large negative arguments.
    const double tmp = std::sqrt(p.xdep0);
    const double tmp1 = p.vbi - p.phi;
    const double tmp2 = p.factor1 * tmp;
    double a = -0.5 * p.dvt1w * p.weff * p.leff / tmp2;
    double x = a > -kExpThreshold ? std::exp(a) : kMinExp;
    const double c2 = p.dvt0w * x * (1.0 + 2.0 * x) * tmp1;
    a = -0.5 * p.dvt1 * p.leff / tmp2;
    x = a > -kExpThreshold ? std::exp(a) : kMinExp;
    const double c3 = p.dvt0 * x * (1.0 + 2.0 * x) * tmp1;
    const double c4 = p.tox * p.phi / (p.weff + p.w0);
    const double s = std::sqrt(1.0 + p.nlx / p.leff);
    const double c5 = p.k1ox * (s - 1.0) * p.sqrtPhi + (p.kt1 + p.kt1l / p.leff) * (ratio - 1.0);
    const double v = p.type * p.vth0 - c2 - c3 + p.k3 * c4 + c5;
    p.vfbzb = v - p.phi - p.k1 * p.sqrtPhi;
  }
  d.vth0 = p.vth0;

  // Junction saturation currents, their limits and the zero-bias capacitances.
  const double nvtm = p.vtm * p.nj;
  // A junction with neither area nor perimeter still gets 1e-14 A, so its diode does not vanish.
  auto satCurrent = [&](double area, double perimeter) {
    if (area <= 0.0 && perimeter <= 0.0) return 1.0e-14;
    return area * p.jsTemp + perimeter * p.jsswTemp;
  };
  p.sourceSatCurrent = satCurrent(p.as, d.ps);
  p.drainSatCurrent = satCurrent(p.ad, d.pd);
  p.vjsm = p.isEvjsm = p.vjdm = p.isEvjdm = 0.0;
  if (p.sourceSatCurrent > 0.0 && p.ijth > 0.0) {
    // Solves the diode equation for the voltage where the current is IJTH; isEvjsm is then IJTH
    // plus the saturation current. The load's straight line thus starts at exactly IJTH and the
    // current has no jump. For 0.1 A and 1e-14 A at 27 degrees with NJ 1 it is about 0.774 V.
    p.vjsm = nvtm * std::log(p.ijth / p.sourceSatCurrent + 1.0);
    p.isEvjsm = p.sourceSatCurrent * std::exp(p.vjsm / nvtm);
  }
  if (p.drainSatCurrent > 0.0 && p.ijth > 0.0) {
    p.vjdm = nvtm * std::log(p.ijth / p.drainSatCurrent + 1.0);
    p.isEvjdm = p.drainSatCurrent * std::exp(p.vjdm / nvtm);
  }
  p.czbd = p.cjTemp * p.ad;
  p.czbs = p.cjTemp * p.as;
  // The gate edge takes up to weff of the perimeter and the rest is plain sidewall. With weff 10
  // um, a perimeter of 12 um splits into 10 and 2; one of 6 um counts wholly as gate edge.
  auto sidewalls = [&](double perimeter, double& sw, double& swg) {
    if (perimeter < p.weff) {
      swg = p.cjswgTemp * perimeter;
      sw = 0.0;
    } else {
      sw = p.cjswTemp * (perimeter - p.weff);
      swg = p.cjswgTemp * p.weff;
    }
  };
  sidewalls(p.pd, p.czbdsw, p.czbdswg);
  sidewalls(p.ps, p.czbssw, p.czbsswg);
  d.czbd = p.czbd;
  d.czbs = p.czbs;
  d.czbdsw = p.czbdsw;
  d.czbssw = p.czbssw;
  d.vt = nvtm;
  // The critical voltage for both junctions uses a fixed 1e-14 A rather than their own saturation
  // currents: about 0.73 V at 27 degrees with NJ 1.
  d.sourceVcrit = d.drainVcrit = nvtm * std::log(nvtm / (1.4142135623730951 * 1.0e-14));
  d.sourceSatCur = p.sourceSatCurrent;
  d.drainSatCur = p.drainSatCurrent;
  // These copies include the device multiplier, while the values in p do not, because the load
  // applies it when stamping.
  d.overlapGs = p.cgso * mult;
  d.overlapGd = p.cgdo * mult;
  d.overlapGb = p.cgbo * mult;
  // Clears the operating point. A small-signal load takes its voltages from the device, so it
  // needs a new solution after an update.
  d.vbs = d.vgs = d.vds = d.vbd = 0.0;
  d.mode = 1.0;
  p.qdef = 0.0;
  return kOk;
}

// Reads the model alone, so it can be asked before any device has its parameter set. The cast is
// just for the wrapper; nothing is written.
int Bsim3ModelNqsMod(const double* values) {
  const B3ModelValues m(const_cast<double*>(values));
  return static_cast<int>(m.Get("NQSMOD", 0.0));
}

// T_ABS wins over T_REL_GLOBAL, which is added to t. With t = 50, an offset of 10 gives 60, while
// a T_ABS of 25 gives 25 whatever the offset.
void UpdateBsim3ModelTemperature(double* values, double t) {
  const B3ModelValues m(values);
  double tdev = t;
  if (m.Given("T_ABS")) {
    tdev = m.Get("T_ABS");
  } else if (m.Given("T_REL_GLOBAL")) {
    tdev = t + m.Get("T_REL_GLOBAL");
  }
  // Once filled, T_MEASURED counts as given, so a later change of TNOM no longer has an effect.
  if (!m.Given("T_MEASURED")) m.Set("T_MEASURED", m.Get("TNOM", 27.0));
  m.Set("T", tdev);
}

// The warnings are cleared once and then gathered over the whole list, so a repeated pass does not
// double them. The first refused device ends the pass, leaving those after it without an update.
int UpdateBsim3InstanceTemps(EngineState& state, DeviceList& list) {
  state.run.bsim3Warnings.clear();
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim3Level) continue;
    if (UpdateBsim3Device(*d, state.run.options, state.run.bsim3Warnings) != kOk) return kErrorReported;
  }
  return kOk;
}
