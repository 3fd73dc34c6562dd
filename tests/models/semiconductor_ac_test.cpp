// The small-signal stamps of the semiconductor kinds: at an operating point the real part of each
// kind's AC admittance is the Jacobian its DC load stamps, the imaginary part holds its junction,
// diffusion and gate capacitances where the device's terminals put them, the transposed pass
// writes the transpose, and a solved small-signal circuit gives the closed-form response and
// terminal currents.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "engine/ac_stamps.h"
#include "engine/device_kinds.h"
#include "engine/device_passes.h"
#include "engine/integration.h"
#include "models/bipolar_transistor.h"
#include "models/diode.h"
#include "models/fet_temperature.h"
#include "models/gaasfet.h"
#include "models/jfet.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/mosfet.h"
#include "engine/noise_sources.h"
#include "expr/expr_functions_noise.h"
#include "tests/models/analog_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

constexpr double kPiSemiconductorAc = 3.14159265358979323846;

// The row of a parameter in the table is also its slot in the value vector. Defaults fill the
// first params.size() slots, the slots above them start at 0, and the given values then overwrite
// by row. So count must be at least params.size(), and each key of given must be below count.
template <size_t N>
std::vector<double> ModelValuesSemiconductorAc(const std::array<ModelParamInfo, N>& params, size_t count,
                                const std::map<int, double>& given) {
  std::vector<double> values(count, 0.0);
  for (size_t row = 0; row < params.size(); ++row) values[row] = params[row].defaultValue;
  for (const auto& [row, value] : given) values[static_cast<size_t>(row)] = value;
  return values;
}

// Preparation comes before the temperature update, and the bipolar, JFET, GaAsFET and MOSFET
// builders below keep the same order. The caller has to hold the returned vector for as long as
// the device exists, because the Add functions store only a pointer to its data.
std::vector<double> DiodeModelSemiconductorAc(const std::map<int, double>& given) {
  std::vector<double> v = ModelValuesSemiconductorAc(kDiodeParams, diode_slot::kCount, given);
  ModelPrepOptions options;
  PrepareDiodeModel(v, options);
  UpdateDiodeModelTemperature(v, 27.0, options);
  return v;
}

std::vector<double> BipolarModelSemiconductorAc(const std::map<int, double>& given) {
  std::vector<double> v = ModelValuesSemiconductorAc(kBipolarParams, bjt_slot::kCount, given);
  ModelPrepOptions options;
  PrepareBipolarModel(v, options, false);
  UpdateBipolarModelTemps(v, 27.0, options);
  return v;
}

std::vector<double> JfetModel(const std::map<int, double>& given) {
  std::vector<double> v = ModelValuesSemiconductorAc(kJfetParams, jfet_slot::kCount, given);
  ModelPrepOptions options;
  PrepareJfetModel(v, options, false);
  UpdateJfetModelTemps(v, 27.0, options);
  return v;
}

std::vector<double> GasfetModel(const std::map<int, double>& given) {
  std::vector<double> v = ModelValuesSemiconductorAc(kGasfetParams, gasfet_slot::kCount, given);
  ModelPrepOptions options;
  PrepareGasfetModel(v, options, false);
  UpdateGasfetModelTemperature(v, 27.0, options);
  return v;
}

// The preparation's status is checked with EXPECT because a gtest ASSERT cannot be used in a
// function that returns a value. On a failure the test is marked failed but goes on with the
// vector as it stands.
std::vector<double> MosModelSemiconductorAc(const std::map<int, double>& given) {
  std::vector<double> v = ModelValuesSemiconductorAc(kMosfetParams, mos_slot::kCount, given);
  ModelPrepOptions options;
  EXPECT_EQ(PrepareMosModel(v, 27.0, 1.0, options, false), 0);
  UpdateMosModelTemperature(v, 27.0, options);
  return v;
}

using Entry = std::pair<int, int>;

class SemiconductorAcTest : public AnalogCircuitTest {
 protected:
  // The tight tolerances leave the operating point close enough to the exact solution for the
  // closed forms, which are compared to about 1e-6. The gmin of 1e-12 is also the 1e-12 that the
  // diode test adds to its hand-computed junction conductance, so the two must change together.
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    run.expr.values.gmin = 1e-12;
    run.options.RELTOL = 1e-9;
    run.options.VNTOL = 1e-12;
    run.options.ABSTOL = 1e-18;
  }

  // Each state takes four entries of the state vector: a first diode starts at entry 0 and a
  // second one at 4. The counter has to advance by exactly the states a device uses, or the next
  // device would share its entries.
  DiodeDevice& AddDiode(int a, int k, int inner, const std::vector<double>& model) {
    DiodeDevice& d = Add<DiodeDevice>(kDiodeList);
    d.anodeNode = a;
    d.cathodeNode = k;
    d.internalAnodeNode = inner;
    d.model = model.data();
    d.stateIndex = 4 * states_++;
    return d;
  }
  // Nodes: collector, base, emitter, then the inner ones and the substrate.
  BjtDevice& AddBjt(std::array<int, 7> n, const std::vector<double>& model, int type) {
    // Five states are reserved, so a device added after the first transistor starts at entry 20.
    // The sign is +1 for NPN alone; the lateral PNP gets -1 like the PNP. Scaling runs last, when
    // the type and the model pointer are already in the record.
    BjtDevice& q = Add<BjtDevice>(kBipolarTransistorList);
    q.collectorNode = n[0];
    q.baseNode = n[1];
    q.emitterNode = n[2];
    q.collectorPrime = n[3];
    q.basePrime = n[4];
    q.emitterPrime = n[5];
    q.substrateNode = n[6];
    q.modelType = type;
    q.typeSign = type == kModelNpn ? 1.0 : -1.0;
    q.model = model.data();
    q.stateIndex = 4 * states_;
    states_ += 5;
    ScaleBipolarDevice(q);
    return q;
  }
  // Nodes: drain, gate, source, then the inner drain and inner source. A test without RD or RS
  // passes the outer node again as the inner one, as in {1, 2, 0, 1, 0}.
  JfetDevice& AddJfet(std::array<int, 5> n, const std::vector<double>& model) {
    JfetDevice& j = Add<JfetDevice>(kJfetList);
    j.drainNode = n[0];
    j.gateNode = n[1];
    j.sourceNode = n[2];
    j.drainPrime = n[3];
    j.sourcePrime = n[4];
    j.model = model.data();
    j.stateIndex = 4 * states_;
    states_ += 2;
    return j;
  }
  // Nodes: drain, gate, source, then the inner drain, gate and source in that same order. Three
  // states are reserved, which is twelve entries.
  GasfetDevice& AddGasfet(std::array<int, 6> n, const std::vector<double>& model) {
    GasfetDevice& g = Add<GasfetDevice>(kGaAsFetList);
    g.drainNode = n[0];
    g.gateNode = n[1];
    g.sourceNode = n[2];
    g.drainPrime = n[3];
    g.gatePrime = n[4];
    g.sourcePrime = n[5];
    g.model = model.data();
    g.stateIndex = 4 * states_;
    states_ += 3;
    return g;
  }
  // Nodes: drain, gate, source, bulk, then the inner ones. MOSFETs come last (their states close
  // the state vector).
  MosfetDevice& AddMosfet(std::array<int, 8> n, const std::vector<double>& model, int level, double w,
                          double l) {
    // Unlike the other Add functions this one sets no state index; it only counts the states. The
    // width and length are in metres and are marked as given, so that they count as the instance's
    // own values.
    MosfetDevice& d = Add<MosfetDevice>(kMosfetList);
    d.drainNode = n[0];
    d.gateNode = n[1];
    d.sourceNode = n[2];
    d.bulkNode = n[3];
    d.drainPrimeNode = n[4];
    d.gatePrimeNode = n[5];
    d.sourcePrimeNode = n[6];
    d.bulkPrimeNode = n[7];
    d.model = model.data();
    d.level = level;
    d.w = w;
    d.l = l;
    d.wGiven = d.lGiven = 1;
    states_ += kMosfetStateCount;
    return d;
  }

  // The operating point, then one small-signal load that leaves the capacitances in the records.
  void SolveOperatingPoint(int nodes) {
    // The MOSFETs' sizes and working values come from their temperature update.
    ASSERT_EQ(UpdateMos123InstanceTemps(state, run.deviceLists[kMosfetList]), kOk);
    // The node count is kept only after the build has succeeded. A failed ASSERT here leaves just
    // this helper, so the calling test runs on and may report further errors that follow from the
    // first one.
    ASSERT_EQ(Build(nodes), kOk) << LastErrorText();
    ASSERT_EQ(OperatingPoint(), kOk);
    nodes_ = nodes;
  }
  // The node block of the matrix the DC load stamps at the operating point.
  std::map<Entry, double> OperatingPointJacobian() {
    // The load is repeated on a cleared matrix at the converged solution, so only its own stamps
    // are read back. Rows and columns above nodes_ belong to the voltage sources' branches and are
    // left out. A voltage source stamps nothing in the node block, so in circuits biased by
    // voltage sources alone the block holds just the device under test.
    state.Matrix()->Clear();
    state.EngineInitMode = kLoadFloat;
    EXPECT_EQ(LoadAllDevices(state), kOk);
    std::map<Entry, double> values;
    for (int r = 1; r <= nodes_; ++r) {
      for (int c = 1; c <= nodes_; ++c) values[{r, c}] = *state.Matrix()->GetElement(r, c);
    }
    return values;
  }
  // Call this after the operating point and before StampKind: the AC stamps use the conductances
  // and capacitances that this load leaves in the device records. What it writes to the matrix
  // does not matter, since StampKind clears the matrix first.
  void SmallSignalLoad() {
    state.EngineInitMode = kLoadSmallSignal;
    ASSERT_EQ(LoadAllDevices(state), kOk);
  }
  // One pass of a kind's AC stamps at omega, on a cleared matrix; `others` adds the stamps of the
  // rest of the circuit (whose kinds stamp elsewhere) within the same pass.
  void StampKind(int list, double omega, bool first = true, const std::function<void()>& others = {}) {
    // Omega is set before the pass begins, and the extra stamps go in before the pass ends. With
    // first = false the set-up of BeginAcStamping is kept from an earlier call, which is how the
    // transposed pass follows a plain one at the same operating point.
    state.Matrix()->Clear();
    if (first) BeginAcStamping(state);
    state.ac.omega = omega;
    BeginAcPass(state);
    ASSERT_EQ(DeviceKindOf(list)->acLoad(state, run.deviceLists[list]), kOk);
    if (others) others();
    ASSERT_EQ(EndAcPass(state), kOk);
  }
  // Factors and solves the complex system.
  void SolveAc() {
    // The excitation has to be in state.ac.rightHandSide before this call, and so after StampKind.
    // The solution vector is overwritten, so results of an earlier solve must be read first.
    ASSERT_EQ(state.Matrix()->FactorComplex(), kOk);
    ASSERT_EQ(state.Matrix()->Solve(state.ac.rightHandSide, state.ac.solution), kOk);
  }
  // The complex terminal currents the current pass left in the first device of the list.
  std::vector<std::complex<double>> TerminalCurrents(int list) {
    // Only the head of the list is read, and the list number alone decides the cast. The default
    // branch takes the record for a MOSFET, so a new kind needs its own case here. The kind's AC
    // current pass must have run, because the fields are only copied out.
    DeviceRecord* d = run.deviceLists[list].items.head;
    switch (list) {
      case kDiodeList: {
        const auto* x = static_cast<const DiodeDevice*>(d);
        // Its one current leaves through the cathode.
        return {{x->id, x->idImag}, {-x->id, -x->idImag}};
      }
      case kBipolarTransistorList: {
        const auto* q = static_cast<const BjtDevice*>(d);
        return {{q->ic, q->icImag}, {q->ib, q->ibImag}, {q->ie, q->ieImag}, {q->isub, q->isubImag}};
      }
      case kJfetList: {
        const auto* j = static_cast<const JfetDevice*>(d);
        return {{j->id, j->idImag}, {j->ig, j->igImag}, {j->is, j->isImag}};
      }
      case kGaAsFetList: {
        const auto* g = static_cast<const GasfetDevice*>(d);
        return {{g->id, g->idImag}, {g->ig, g->igImag}, {g->is, g->isImag}};
      }
      default: {
        const auto* m = static_cast<const MosfetDevice*>(d);
        return {{m->id, m->idImag}, {m->ig, m->igImag}, {m->is, m->isImag}, {m->ib, m->ibImag}};
      }
    }
  }
  // The element pointer addresses the real part, with the imaginary part next to it in
  // ElementValue. This is why the DC readers can take the same pointer as a plain double.
  ElementValue At(int r, int c) { return *reinterpret_cast<ElementValue*>(state.Matrix()->GetElement(r, c)); }

  int nodes_ = 0;
};

// The builder pushes its model into a vector owned by the caller, because the device keeps a
// pointer into the model that has to outlive the builder. The node count it returns includes the
// inner nodes and sets the size of the compared block.
struct KindCase {
  const char* what;
  int list;
  // Builds the circuit and returns its node count.
  std::function<int(std::vector<std::vector<double>>&)> build;
};

// The real part of every kind's stamp is its DC Jacobian at the operating point, whatever the
// frequency: the conductances, transconductances (normal and reversed), series resistances and
// junction conductances sit where the load put them.
class AcRealPartTest : public SemiconductorAcTest {};

TEST_F(AcRealPartTest, RealPartIsTheOperatingPointJacobianForEveryKind) {
  using namespace bjt_slot;
  const std::vector<KindCase> cases = {
      {"diode with RS", kDiodeList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(DiodeModelSemiconductorAc({{diode_slot::kIs, 1e-14}, {diode_slot::kRs, 5.0}, {diode_slot::kCjo, 1e-12}}));
         AddVoltageSource(1, 0, 0.7);
         AddDiode(1, 0, 2, m.back());
         return 2;
       }},
      {"NPN with RB RC RE and substrate", kBipolarTransistorList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 100.0}, {kVaf, 40.0}, {kRb, 50.0}, {kRc, 5.0},
                                   {kRe, 2.0}, {kCje, 1e-12}, {kCjc, 0.5e-12}, {kCjs, 1e-12}, {kTf, 1e-10},
                                   {kIss, 1e-16}, {kIkf, 0.05}}));
         AddVoltageSource(1, 0, 5.0);
         AddVoltageSource(2, 0, 0.75);
         // RC, RB and RE are all given, so the inner collector, base and emitter get nodes 3, 4
         // and 5 of their own. The emitter and the substrate are grounded.
         AddBjt({1, 2, 0, 3, 4, 5, 0}, m.back(), kModelNpn);
         return 5;
       }},
      {"PNP", kBipolarTransistorList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 60.0}, {kVaf, 30.0}, {kRb, 20.0}, {kCjs, 1e-12}}));
         AddVoltageSource(1, 0, -3.0);
         AddVoltageSource(2, 0, -0.7);
         // Only RB is given, so node 3 is the inner base, while the inner collector and emitter
         // repeat nodes 1 and 0.
         AddBjt({1, 2, 0, 1, 3, 0, 0}, m.back(), kModelPnp);
         return 3;
       }},
      {"lateral PNP with substrate diode", kBipolarTransistorList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 60.0}, {kIss, 1e-15}, {kCjs, 1e-12}}));
         AddVoltageSource(1, 0, -3.0);
         AddVoltageSource(2, 0, -0.7);
         AddVoltageSource(3, 0, -0.2);
         // The substrate has its own biased node here, so its coupling to the transistor shows in
         // row and column 3 instead of vanishing into ground.
         AddBjt({1, 2, 0, 1, 2, 0, 3}, m.back(), kModelLateralPnp);
         return 3;
       }},
      {"JFET with RD RS", kJfetList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(JfetModel({{jfet_slot::kVto, -2.0}, {jfet_slot::kBeta, 1e-3}, {jfet_slot::kLambda, 0.02},
                                {jfet_slot::kRd, 10.0}, {jfet_slot::kRs, 5.0}, {jfet_slot::kCgs, 2e-12}}));
         AddVoltageSource(1, 0, 5.0);
         AddVoltageSource(2, 0, -0.5);
         AddJfet({1, 2, 0, 3, 4}, m.back());
         return 4;
       }},
      {"JFET inverse", kJfetList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(JfetModel({{jfet_slot::kVto, -2.0}, {jfet_slot::kBeta, 1e-3}, {jfet_slot::kLambda, 0.02}}));
         // The drain lies 1 V below the source, so the two swap roles. The controlling voltage is
         // then gate to drain, -1.5 - (-1.0) = -0.5 V, which is 1.5 V above VTO, and the channel
         // conducts in reverse.
         AddVoltageSource(1, 0, -1.0);
         AddVoltageSource(2, 0, -1.5);
         AddJfet({1, 2, 0, 1, 0}, m.back());
         return 2;
       }},
      {"GaAsFET level 2 with RG RD RS", kGaAsFetList,
       [this](std::vector<std::vector<double>>& m) {
         m.push_back(GasfetModel({{gasfet_slot::kLevel, 2.0}, {gasfet_slot::kVto, -1.5}, {gasfet_slot::kBeta, 0.01},
                                  {gasfet_slot::kRg, 2.0}, {gasfet_slot::kRd, 3.0}, {gasfet_slot::kRs, 1.0},
                                  {gasfet_slot::kCgs, 1e-12}, {gasfet_slot::kCds, 0.1e-12}}));
         AddVoltageSource(1, 0, 3.0);
         AddVoltageSource(2, 0, -0.5);
         AddGasfet({1, 2, 0, 3, 4, 5}, m.back());
         return 5;
       }},
      {"MOSFET level 1 with series resistances", kMosfetList,
       [this](std::vector<std::vector<double>>& m) {
         using namespace mos_slot;
         m.push_back(MosModelSemiconductorAc({{kVto, 0.8}, {kKp, 50e-6}, {kGamma, 0.4}, {kLambda, 0.02}, {kRd, 20.0},
                               {kRs, 10.0}, {kCbd, 1e-13}, {kCbs, 1e-13}, {kTox, 2e-8}, {kCgso, 1e-10}}));
         AddVoltageSource(1, 0, 3.0);
         AddVoltageSource(2, 0, 2.0);
         AddVoltageSource(3, 0, -1.0);
         // Nodes 4 and 5 are the inner drain and source behind RD and RS. The gate and bulk have
         // no series resistance, so nodes 2 and 3 are repeated as their inner nodes.
         AddMosfet({1, 2, 0, 3, 4, 2, 5, 3}, m.back(), 1, 10e-6, 2e-6);
         return 5;
       }},
      {"MOSFET level 1 reversed", kMosfetList,
       [this](std::vector<std::vector<double>>& m) {
         using namespace mos_slot;
         m.push_back(MosModelSemiconductorAc({{kVto, 0.8}, {kKp, 50e-6}, {kGamma, 0.4}, {kLambda, 0.02}, {kTox, 2e-8}}));
         // With the drain at -1 V and the source at 0 the channel runs reversed: seen from the
         // drain, the gate is at 2.5 V, the other end at 1 V and the bulk at -1 V. The bulk at -2
         // V keeps both bulk junctions reverse biased.
         AddVoltageSource(1, 0, -1.0);
         AddVoltageSource(2, 0, 1.5);
         AddVoltageSource(3, 0, -2.0);
         AddMosfet({1, 2, 0, 3, 1, 2, 0, 3}, m.back(), 1, 10e-6, 2e-6);
         return 3;
       }},
      {"MOSFET level 3", kMosfetList,
       [this](std::vector<std::vector<double>>& m) {
         using namespace mos_slot;
         m.push_back(MosModelSemiconductorAc({{kLevel, 3.0}, {kVto, 0.7}, {kTox, 20e-9}, {kNsub, 1e16}, {kUo, 500.0},
                               {kTheta, 0.1}, {kVmax, 1.5e5}, {kKappa, 0.3}, {kEta, 0.05}, {kXj, 0.2e-6}}));
         AddVoltageSource(1, 0, 2.0);
         AddVoltageSource(2, 0, 1.8);
         AddMosfet({1, 2, 0, 0, 1, 2, 0, 0}, m.back(), 3, 4e-6, 1e-6);
         return 2;
       }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    std::vector<std::vector<double>> models;
    // The device holds a pointer into the pushed vector, so the models must live until the end of
    // this loop pass. The reserve keeps the outer vector from reallocating while a builder pushes.
    models.reserve(4);
    SolveOperatingPoint(c.build(models));
    // The Jacobian is copied out by value here, since the small-signal load and the AC stamps
    // reuse the same matrix.
    const std::map<Entry, double> jacobian = OperatingPointJacobian();
    SmallSignalLoad();
    // No bipolar case gives PTF. Excess phase would make the real part of the transconductance
    // depend on the frequency, and the comparison with the DC Jacobian would no longer hold.
    StampKind(c.list, 2 * kPiSemiconductorAc * 1e6);
    // The tolerance is relative to the largest entry of the block, not to each entry. Entries that
    // are zero, or small differences of large conductances, could not meet a tolerance relative to
    // themselves.
    double scale = 0.0;
    for (const auto& [at, g] : jacobian) scale = std::fmax(scale, std::fabs(g));
    for (const auto& [at, g] : jacobian) {
      EXPECT_NEAR(At(at.first, at.second).real, g, 1e-12 * scale) << "(" << at.first << ", " << at.second << ")";
    }

    // The current pass: with the first source driven and the others shorted, the currents into
    // the device's terminals add up to zero.
    StampKind(c.list, 2 * kPiSemiconductorAc * 1e8, true, [&] {
      // Each source gets its branch equation but no excitation, which makes it an AC short. The 1
      // V then placed on one branch row is the only drive of the circuit.
      for (DeviceRecord* d = run.deviceLists[kIndependentSourceList].items.head; d != nullptr; d = d->next) {
        const auto* v = static_cast<const TimeSource*>(d);
        ASSERT_EQ(AddAcBranch(state, v->branchRow, v->plusNode, v->minusNode), kOk);
      }
    });
    AddAcExcitation(state, static_cast<TimeSource*>(run.deviceLists[kIndependentSourceList].items.head)->branchRow,
                    1.0, 0.0);
    SolveAc();
    ASSERT_EQ(DeviceKindOf(c.list)->acCurrents(state, run.deviceLists[c.list]), kOk);
    const std::vector<std::complex<double>> currents = TerminalCurrents(c.list);
    std::complex<double> sum;
    double largest = 0.0;
    for (const std::complex<double>& i : currents) {
      sum += i;
      largest = std::fmax(largest, std::abs(i));
    }
    // This guards the balance below: currents that were all zero would add up to zero as well and
    // hide a current pass that did nothing.
    EXPECT_GT(largest, 0.0);
    EXPECT_NEAR(std::abs(sum), 0.0, 1e-9 * largest);
  }
}

// The susceptances: omega times each capacitance, between the terminals the device puts it on.
TEST_F(SemiconductorAcTest, DiodeJunctionCapacitanceSitsBetweenInnerAnodeAndCathode) {
  using namespace diode_slot;
  const auto model = DiodeModelSemiconductorAc({{kCjo, 2e-12}, {kVj, 0.8}, {kM, 0.5}, {kRs, 10.0}});
  AddVoltageSource(1, 0, -2.0);
  AddDiode(1, 0, 2, model);
  SolveOperatingPoint(2);
  SmallSignalLoad();
  const double omega = 2 * kPiSemiconductorAc * 1e7;
  StampKind(kDiodeList, omega);
  // The junction sits at -2 V, since the tiny leakage drops almost nothing across RS. That gives 2
  // pF / sqrt(1 + 2 / 0.8) = 2 pF / sqrt(3.5), about 1.07 pF.
  const double cj = 2e-12 / std::sqrt(1.0 + 2.0 / 0.8);
  EXPECT_NEAR(At(2, 2).imaginary, omega * cj, 1e-6 * omega * cj);
  EXPECT_NEAR(At(1, 2).real, -0.1, 1e-15);
  // The outer anode touches only RS, so its diagonal is purely real. The capacitance starts at the
  // inner anode, and with the cathode grounded it shows on the diagonal of node 2 alone.
  EXPECT_EQ(At(1, 1).imaginary, 0.0);
}

TEST_F(SemiconductorAcTest, BipolarCapacitancesByTerminalPair) {
  using namespace bjt_slot;
  // All junctions reverse biased: only depletion capacitances, with half of CJC on the outer base.
  const auto model = BipolarModelSemiconductorAc({{kRb, 100.0}, {kCje, 1e-12}, {kVje, 0.75}, {kMje, 0.5}, {kCjc, 2e-12},
                                   {kVjc, 0.75}, {kMjc, 0.5}, {kXcjc, 0.5}, {kCjs, 3e-12}, {kVjs, 0.75},
                                   {kMjs, 0.5}});
  const double omega = 2 * kPiSemiconductorAc * 1e8;
  // The square root stands for the grading coefficient 0.5 and the 0.75 for the junction
  // potential, both as given in the model above for all three junctions. The formula needs v below
  // 0.75; the biases used here are all negative.
  auto depletion = [](double cj0, double v) { return cj0 / std::sqrt(1.0 - v / 0.75); };
  struct Case {
    const char* what;
    int type;
    // The substrate junction's other side: the collector (1), or the inner base (4) for LPNP.
    int substrateSide;
    double vc, vb, vs;
  };
  for (const Case& c : {Case{"NPN", kModelNpn, 1, 3.0, -1.0, -2.0}, Case{"PNP", kModelPnp, 1, -3.0, 1.0, 2.0},
                        Case{"LPNP", kModelLateralPnp, 4, -3.0, 1.0, -2.0}}) {
    SCOPED_TRACE(c.what);
    StartOver();
    AddVoltageSource(1, 0, c.vc);
    AddVoltageSource(2, 0, c.vb);
    AddVoltageSource(5, 0, c.vs);
    // Nodes: c 1, b 2, e 0, inner base 4 behind RB, substrate 5 (the inner collector is node 1).
    BjtDevice& q = AddBjt({1, 2, 0, 1, 4, 0, 5}, model, c.type);
    SolveOperatingPoint(5);
    SmallSignalLoad();
    StampKind(kBipolarTransistorList, omega);
    const double t = q.typeSign;
    // The outer base voltage stands in for the inner one, because only leakage flows through RB.
    // All three cases give vbe = -1 V and vbc = -4 V, so each half of CJC is 1 pF / sqrt(1 + 4 /
    // 0.75), about 0.4 pF.
    const double vbe = t * c.vb, vbc = t * (c.vb - c.vc);
    // NPN and PNP give -5 V between substrate and collector, about 1.08 pF. The lateral PNP's
    // substrate junction faces the base and takes no type sign: -2 - 1 = -3 V, or 3 pF / sqrt(5),
    // about 1.34 pF.
    const double vcs = c.type == kModelLateralPnp ? c.vs - c.vb : t * (c.vs - c.vc);
    EXPECT_NEAR(-At(4, 1).imaginary, omega * depletion(1e-12, vbc), 1e-6 * omega * 1e-12)
        << "inner base - collector carries XCJC x CJC";
    EXPECT_NEAR(-At(2, 1).imaginary, omega * depletion(1e-12, vbc), 1e-6 * omega * 1e-12)
        << "outer base - collector carries (1 - XCJC) x CJC";
    EXPECT_NEAR(At(4, 4).imaginary, omega * (depletion(1e-12, vbe) + depletion(1e-12, vbc)) +
                                        (c.substrateSide == 4 ? omega * depletion(3e-12, vcs) : 0.0),
                1e-6 * omega * 1e-12);
    // The substrate must couple to one side only, so its entry towards the other node has to be
    // exactly zero and not merely small.
    const int other = c.substrateSide == 4 ? 1 : 4;
    EXPECT_NEAR(-At(5, c.substrateSide).imaginary, omega * depletion(3e-12, vcs), 1e-6 * omega * 1e-12);
    EXPECT_EQ(At(5, other).imaginary, 0.0);
    EXPECT_NEAR(At(5, 5).imaginary, omega * depletion(3e-12, vcs), 1e-6 * omega * 1e-12);
  }
}

TEST_F(SemiconductorAcTest, ExcessPhaseTurnsTheTransconductance) {
  using namespace bjt_slot;
  const double ptf_degrees = 30.0, tf = 1e-9;
  const auto model = BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 100.0}, {kVaf, 50.0}, {kTf, tf}, {kPtf, ptf_degrees}});
  AddVoltageSource(1, 0, 5.0);
  AddVoltageSource(2, 0, 0.7);
  BjtDevice& q = AddBjt({1, 2, 0, 1, 2, 0, 0}, model, kModelNpn);
  SolveOperatingPoint(2);
  SmallSignalLoad();
  const double omega = 2 * kPiSemiconductorAc * 50e6;
  StampKind(kBipolarTransistorList, omega);
  // PTF is the phase in degrees at the frequency where omega x TF = 1, so it grows with omega.
  // Here omega x TF is about 0.314 and 30 degrees are 0.524 rad, which gives about 0.164 rad.
  const double phase = omega * ptf_degrees * kPiSemiconductorAc / 180.0 * tf;
  // The rotation acts on gm + go together, and the unrotated go is then taken off again. At zero
  // phase the expected entry falls back to the DC value gm - gmu.
  const double g = q.gm + q.go;
  // Collector row, base column: gm' - gmu + j(gm'' - omega Cmu).
  EXPECT_NEAR(At(1, 2).real, g * std::cos(phase) - q.go - q.gmu, 1e-9 * g);
  // There is no RB, so the inner and outer base are the same node and both parts of the
  // base-collector capacitance add up in this entry.
  EXPECT_NEAR(At(1, 2).imaginary, -g * std::sin(phase) - omega * (q.capbc + q.capbx), 1e-9 * g);
  EXPECT_NEAR(At(1, 1).real, q.gmu + q.go, 1e-9 * g);
}

TEST_F(SemiconductorAcTest, MosfetGateCapacitancesInAccumulationWithOverlaps) {
  using namespace mos_slot;
  const double cgso = 2e-10, cgdo = 3e-10, cgbo = 4e-10, w = 10e-6, l = 2e-6;
  const auto model = MosModelSemiconductorAc({{kVto, 0.8}, {kKp, 50e-6}, {kTox, 2e-8}, {kCgso, cgso}, {kCgdo, cgdo},
                               {kCgbo, cgbo}, {kPhi, 0.6}});
  AddVoltageSource(1, 0, 1.0);
  AddVoltageSource(2, 0, -3.0);
  MosfetDevice& d = AddMosfet({1, 2, 0, 0, 1, 2, 0, 0}, model, 1, w, l);
  SolveOperatingPoint(2);
  SmallSignalLoad();
  const double omega = 2 * kPiSemiconductorAc * 1e6;
  StampKind(kMosfetList, omega);
  // The gate is 3 V below the grounded source and bulk, deep in accumulation, so the whole oxide
  // capacitance lies between gate and bulk. It uses the effective width and length that the
  // temperature update left in the record.
  const double cox = kEpsOxide / 2e-8 * d.weff * d.leff;
  EXPECT_NEAR(d.mos.oxideCap, cox, 1e-9 * cox);
  // Gate row: to drain -omega CGDO W; diagonal omega (Cox + CGSO W + CGDO W + CGBO Leff).
  EXPECT_NEAR(At(2, 1).imaginary, -omega * cgdo * w, 1e-9 * omega * cox);
  // Source and bulk are both ground, so Cox and the source and bulk overlaps have no column of
  // their own and show only on this diagonal. The source and drain overlaps scale with the width,
  // the bulk overlap with the effective length.
  EXPECT_NEAR(At(2, 2).imaginary, omega * (cox + cgso * w + cgdo * w + cgbo * d.leff), 1e-9 * omega * cox);
}

TEST_F(SemiconductorAcTest, TransposedPassWritesTheTranspose) {
  using namespace bjt_slot;
  const auto model = BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 100.0}, {kVaf, 40.0}, {kRb, 50.0}, {kRc, 5.0},
                                   {kCje, 1e-12}, {kCjc, 0.5e-12}, {kTf, 1e-10}, {kPtf, 20.0}});
  AddVoltageSource(1, 0, 5.0);
  AddVoltageSource(2, 0, 0.75);
  AddBjt({1, 2, 0, 3, 4, 0, 0}, model, kModelNpn);
  SolveOperatingPoint(4);
  SmallSignalLoad();
  const double omega = 2 * kPiSemiconductorAc * 3e7;
  StampKind(kBipolarTransistorList, omega);
  // The plain pass is saved first, because the second StampKind clears the matrix. The
  // transconductance, turned by PTF, makes both the real and the imaginary parts unsymmetric, so a
  // pass that ignored the flag would not match.
  std::map<Entry, ElementValue> plain;
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) plain[{r, c}] = At(r, c);
  }
  state.ac.transposed = true;
  StampKind(kBipolarTransistorList, omega, false);
  for (const auto& [at, value] : plain) {
    // Exact equality is meant: the transposed pass should write the same numbers to swapped
    // positions, with no rounding of its own.
    EXPECT_EQ(At(at.second, at.first).real, value.real) << at.first << "," << at.second;
    EXPECT_EQ(At(at.second, at.first).imaginary, value.imaginary) << at.first << "," << at.second;
  }
}

// A forward-biased diode with its series resistance, fed by a unit AC current at the anode and
// held by a resistor: V = 1 / (1/R + 1 / (RS + 1 / (gd + j omega C))). The current pass gives the
// junction's current (gd + j omega C) V(junction).
TEST_F(SemiconductorAcTest, SolvedDiodeCircuitFollowsTheClosedForm) {
  using namespace diode_slot;
  const double is = 1e-10, rs = 20.0, cjo = 5e-12, tt = 1e-9, r = 1000.0;
  const auto model = DiodeModelSemiconductorAc({{kIs, is}, {kRs, rs}, {kCjo, cjo}, {kTt, tt}});
  AddCurrentSource(0, 1, 1e-3);
  AddResistor(1, 0, r);
  DiodeDevice& d = AddDiode(1, 0, 2, model);
  SolveOperatingPoint(2);
  SmallSignalLoad();
  const double vt = ThermalVoltage(27.0);
  // The bias is taken from the solved operating point, not from a formula. The cathode is
  // grounded, so the voltage of node 2 is the junction voltage itself.
  const double vd = V(2);
  // This is the slope of IS (exp(vd / vt) - 1) plus the gmin set in SetUp. The capacitance below
  // it is the depletion part plus the diffusion part TT x gd; the depletion formula holds only
  // below FC x VJ, which the ASSERT checks.
  const double gd = is / vt * std::exp(vd / vt) + 1e-12;
  const double cj = cjo / std::sqrt(1.0 - vd / model[kVj]) + tt * gd;
  ASSERT_LT(vd, 0.5 * model[kVj]);  // below FC x VJ
  for (const double f : {1e3, 1e7, 1e9}) {
    SCOPED_TRACE(f);
    const double omega = 2 * kPiSemiconductorAc * f;
    // The resistor's conductance is written directly (its AC stamp belongs to another kind).
    StampKind(kDiodeList, omega, true, [&] { ASSERT_EQ(AddAcConductance(state, 1, 0, 1.0 / r), kOk); });
    // Row 1 is a node, not a branch, so this injects 1 A and the voltage of node 1 equals the
    // impedance seen there. The 1 mA bias source is open for AC and needs no stamp.
    AddAcExcitation(state, 1, 1.0, 0.0);
    SolveAc();
    const std::complex<double> yj(gd, omega * cj);
    const std::complex<double> v1 = 1.0 / (1.0 / r + 1.0 / (rs + 1.0 / yj));
    const AcValue got = AcSolutionValue(state, 1);
    EXPECT_NEAR(got.real, v1.real(), 1e-6 * std::abs(v1));
    EXPECT_NEAR(got.imaginary, v1.imag(), 1e-6 * std::abs(v1));
    ASSERT_EQ(ComputeDiodeAcCurrents(state, run.deviceLists[kDiodeList]), kOk);
    const std::complex<double> i = v1 / (rs + 1.0 / yj);
    EXPECT_NEAR(d.id, i.real(), 1e-6 * std::abs(i));
    EXPECT_NEAR(d.idImag, i.imag(), 1e-6 * std::abs(i));
  }
}

// The current pass: the terminal currents of a transistor add up to zero, the base current is
// the one driven into the base, and the substrate's is the one its resistor takes.
TEST_F(SemiconductorAcTest, TransistorTerminalCurrentsBalance) {
  using namespace bjt_slot;
  const auto model = BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 100.0}, {kRb, 100.0}, {kRe, 1.0}, {kCje, 1e-12},
                                   {kCjc, 1e-12}, {kCjs, 1e-12}});
  TimeSource& supply = AddVoltageSource(1, 0, 5.0);
  AddCurrentSource(0, 2, 10e-6);
  // The base and emitter have inner nodes 3 and 4 behind RB and RE, and the collector has none.
  // The substrate gets node 5 so that its current can be checked through the resistor there.
  BjtDevice& q = AddBjt({1, 2, 0, 1, 3, 4, 5}, model, kModelNpn);
  AddResistor(5, 0, 1e3);
  SolveOperatingPoint(5);
  SmallSignalLoad();
  for (const double f : {10.0, 1e8}) {
    SCOPED_TRACE(f);
    // The supply is an AC short, the substrate has its resistor, a current drives the base.
    StampKind(kBipolarTransistorList, 2 * kPiSemiconductorAc * f, true, [&] {
      ASSERT_EQ(AddAcBranch(state, supply.branchRow, 1, 0), kOk);
      ASSERT_EQ(AddAcConductance(state, 5, 0, 1e-3), kOk);
    });
    // The AC drive of 1 uA enters at the base node, which has no other AC path beside the
    // transistor. The base current must therefore be 1e-6 with no imaginary part at both
    // frequencies.
    AddAcExcitation(state, 2, 1e-6, 0.0);
    SolveAc();
    ASSERT_EQ(ComputeBjtAcCurrents(state, run.deviceLists[kBipolarTransistorList]), kOk);
    const double scale = std::hypot(q.ic, q.icImag);
    EXPECT_GT(scale, 1e-6);
    EXPECT_NEAR(q.ic + q.ib + q.ie + q.isub, 0.0, 1e-9 * scale);
    EXPECT_NEAR(q.icImag + q.ibImag + q.ieImag + q.isubImag, 0.0, 1e-9 * scale);
    EXPECT_NEAR(q.ib, 1e-6, 1e-12);
    EXPECT_NEAR(q.ibImag, 0.0, 1e-12);
    const AcValue vs = AcSolutionValue(state, 5);
    // Terminal currents count as positive into the device. What enters the substrate comes from
    // ground through the 1k resistor, which is minus the node voltage times 1e-3.
    EXPECT_NEAR(q.isub, -vs.real * 1e-3, 1e-9 * scale);
    EXPECT_NEAR(q.isubImag, -vs.imaginary * 1e-3, 1e-9 * scale);
  }
}

// A common-emitter stage against ngspice: the small-signal gain from the input source to the
// collector, and the output noise of the stage's resistors and transistor at the collector (the
// adjoint solve with the transposed stamps and a unit current at the output).
TEST_F(SemiconductorAcTest, CommonEmitterStageGainAndNoiseMatchNgspice) {
  REQUIRE_NGSPICE();
  // Nodes 1, 2, 3 and 5 have the same meaning in the netlist and in the circuit built below. Node
  // 4 is left free in the netlist because it is the inner base here, while ngspice makes its own
  // for RB.
  const std::string elements =
      "VCC 1 0 DC 12\nVIN 5 0 DC 0.68 AC 1\nRS 5 3 1k\nRC 1 2 4.7k\nQ1 2 3 0 QN\n"
      ".model QN NPN(IS=1e-15 BF=100 VAF=50 RB=100 CJE=1p CJC=0.5p TF=0.3n KF=1e-15 AF=1)\n"
      ".options reltol=1e-9 vntol=1e-12 abstol=1e-18 gmin=1e-12\n";
  NGSPICE_ROWS(gain_rows, "ce stage\n" + elements + ".ac dec 1 1k 100meg\n.print ac vdb(2)\n.end\n");
  NGSPICE_ROWS(noise_rows,
               "ce noise\n" + elements + ".noise v(2) VIN dec 1 1k 100meg\n.print noise onoise_spectrum\n.end\n");
  // One point per decade from 1 kHz to 100 MHz gives six rows. Both runs use the same sweep, so
  // row i stands for the same frequency in each.
  ASSERT_EQ(gain_rows.size(), 6u);
  ASSERT_EQ(noise_rows.size(), 6u);

  using namespace bjt_slot;
  // These values repeat the .model line above and must change together with it, as must the
  // element values and the tolerances.
  const auto model = BipolarModelSemiconductorAc({{kIs, 1e-15}, {kBf, 100.0}, {kVaf, 50.0}, {kRb, 100.0}, {kCje, 1e-12},
                                   {kCjc, 0.5e-12}, {kTf, 0.3e-9}, {kKf, 1e-15}, {kAf, 1.0}});
  TimeSource& vcc = AddVoltageSource(1, 0, 12.0);
  TimeSource& vin = AddVoltageSource(5, 0, 0.68);
  AddResistor(5, 3, 1e3);
  AddResistor(1, 2, 4.7e3);
  AddBjt({2, 3, 0, 2, 4, 0, 0}, model, kModelNpn);
  SolveOperatingPoint(5);
  SmallSignalLoad();
  // This is the temperature the model was prepared for and also the default of ngspice. Thermal
  // noise depends on it directly, so another value would shift the noise comparison.
  run.expr.values.temp = 27.0;
  // The sources and resistors, written directly (their AC stamps belong to other kinds).
  auto others = [&] {
    ASSERT_EQ(AddAcBranch(state, vcc.branchRow, 1, 0), kOk);
    ASSERT_EQ(AddAcBranch(state, vin.branchRow, 5, 0), kOk);
    ASSERT_EQ(AddAcConductance(state, 5, 3, 1e-3), kOk);
    ASSERT_EQ(AddAcConductance(state, 1, 2, 1.0 / 4.7e3), kOk);
  };
  for (size_t i = 0; i < gain_rows.size(); ++i) {
    const double f = gain_rows[i].first;
    SCOPED_TRACE(f);
    // The previous frequency left the flag set for its noise solve, so the gain solve has to reset
    // it before it stamps.
    state.ac.transposed = false;
    StampKind(kBipolarTransistorList, 2 * kPiSemiconductorAc * f, true, others);
    AddAcExcitation(state, vin.branchRow, 1.0, 0.0);
    SolveAc();
    const AcValue v = AcSolutionValue(state, 2);
    // The input is driven with 1, so the magnitude at node 2 is the gain itself. The 0.1 dB
    // allowed is about 1.2 percent.
    EXPECT_NEAR(20.0 * std::log10(std::hypot(v.real, v.imaginary)), gain_rows[i].second, 0.1);

    state.ac.transposed = true;
    StampKind(kBipolarTransistorList, 2 * kPiSemiconductorAc * f, false, others);
    // The adjoint solve must be driven by the output current alone; the 1 V that the gain solve
    // put on the input's branch row must not remain.
    std::fill(state.ac.rightHandSide.begin(), state.ac.rightHandSide.end(), 0.0);
    // With the transposed matrix and a unit current at the output, the solution at each node is
    // the transfer from a current injected there to the voltage of node 2. One solve thus covers
    // all noise sources. The minus sign drops out, because noise uses squared magnitudes.
    AddAcExcitation(state, 2, -1.0, 0.0);
    SolveAc();
    state.ac.noiseOn = true;
    state.ac.frequency = f;
    ASSERT_EQ(AllocNoiseSources(state), kOk);
    ASSERT_EQ(ComputeNoise(state), kOk);
    ExprNoiseData data;
    data.sources = state.ac.noiseSources;
    // This points into the solution vector without copying it, so the noise value has to be taken
    // before the next solve overwrites the adjoint solution.
    data.adjoint = state.ac.solution.data();
    const double onoise = NoiseValue(data, false);
    EXPECT_NEAR(onoise, noise_rows[i].second, 0.01 * noise_rows[i].second);
  }
}

}  // namespace
