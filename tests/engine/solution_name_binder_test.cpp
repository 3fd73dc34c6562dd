/*
 * Checks how names such as V(R1), I(IN,OUT) or PD(R2) are resolved against a solved circuit, by
 * compiling expression text through a SolutionNameBinder and evaluating the result.
 * FakeSolutionView plays the circuit: it answers lookups of nodes, parts, branch unknowns and
 * stored values, and hands out pointers into its own containers. The fixture fills it with parts
 * that differ in where their voltages and currents come from, and the tests compare results, ops,
 * error texts and usage marks. Compiled ops keep those pointers, so the view's storage must stay
 * in place between compiling and evaluating. Expression settings and the last error outlive a
 * test, so they are reset on both sides of each one.
 */
#include "engine/solution_name_binder.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_list_table.h"
#include "models/device_kind_table.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator_hooks.h"
#include "tests/expr/expr_test_support.h"

namespace {

// A device of the fake circuit: its component code (which the fake's marks name it by) and class word, nodes, branch row and stored values.
struct FakeDevice {
  int kind = 0;
  uint32_t classWord = 0;
  int list = -1;           // its device list, whose kind row says how expressions read it
  int outputBranch = -1;   // a source's output branch unknown (-1: a current output)
  uint32_t listClass = 0;  // the device class of the list it is in (0: none searched)
  // Node numbers index the view's `solution`, with 0 as ground; the same holds for the controlled
  // nodes, ports and terminals below.
  int nodes[2] = {0, 0};
  int controlled[2] = {0, 0};
  int ports[4] = {0, 0, 0, 0};
  std::map<char, int> terminals;
  // Branch numbers index the same `solution` as the nodes do, past the last node; -1 means the
  // device has no such unknown.
  int branch = -1;
  int portBBranch = -1;
  bool enabled = true;
  // A real read takes the first double and a complex one takes both, so C1's pair gives 1e-4 in a
  // transient run and 1e-4 with -2e-4 imaginary in an AC run.
  std::map<DeviceQuantity, std::vector<double>> values;  // (re, im) pairs: complex currents
  std::map<char, double> terminalCurrents;
  // Nonzero means the device has a core. Its address is what gets handed out, so the number itself
  // is of no interest.
  double core = 0;
};

// A small solved circuit: nodes by name, a solution vector whose entries past the nodes are
// branch unknowns, and the parts in `devices`.
class FakeSolutionView : public SolutionView {
 public:
  std::map<std::string, int> nodes = {{"IN", 1}, {"OUT", 2}, {"B", 3}, {"C", 4}, {"E", 5}, {"X", 6}};
  // The index is the unknown's number: entry 0 is ground, 1 to 6 are the nodes in the map above,
  // and 7 to 10 are branches. V(OUT) is therefore entry 2, which is 4, and branch 8 carries 0.5.
  std::vector<double> solution = {0, 10, 4, 0.7, 6, 0.1, 3, /* branches */ -0.002, 0.5, 0.25, 0.125};
  std::vector<double> complexSolution;
  std::map<std::string, FakeDevice> devices;
  // Mutable because the view's interface reports device use through a const method.
  mutable std::vector<std::pair<int, bool>> marks;  // (kind, power)

  int FindNodeByName(std::string_view name, int) const override {
    auto it = nodes.find(std::string(name));
    return it == nodes.end() ? -1 : it->second;
  }
  int NodeCount(bool) const override { return 6; }
  // Returns the entry's address, not its value, so an op bound to it sees later solutions. An
  // index outside the vector, such as the -1 of a missing branch, gives null.
  const double* SolutionEntry(int index) const override {
    return index >= 0 && index < static_cast<int>(solution.size()) ? &solution[index] : nullptr;
  }
  const uint16_t* DigitalNodeState(int) const override { return nullptr; }
  // Leaves `part` untouched when the name is unknown.
  bool FindPart(std::string_view name, int, BoundDevice& part) const override {
    auto it = devices.find(std::string(name));
    if (it == devices.end()) return false;
    part = Bound(it->second);
    return true;
  }
  // Matches the class by equality, so a device whose listClass is 0 is not found by a search for a
  // nonzero class. Disabled devices are listed too, with their flag, and leaving them out is up to
  // the caller.
  void ListDevices(uint32_t deviceClass, std::vector<DeviceBetweenNodes>& out) const override {
    for (const auto& [name, d] : devices) {
      if (d.listClass != deviceClass) continue;
      DeviceBetweenNodes entry;
      entry.device = Bound(d);
      entry.node[0] = d.nodes[0];
      entry.node[1] = d.nodes[1];
      entry.enabled = d.enabled;
      out.push_back(entry);
    }
  }
  int DeviceNode(const BoundDevice& device, DeviceNodeRole role) const override {
    const FakeDevice& d = Of(device);
    switch (role) {
      case DeviceNodeRole::kFirst: return d.nodes[0];
      case DeviceNodeRole::kSecond: return d.nodes[1];
      case DeviceNodeRole::kControlledPlus: return d.controlled[0];
      case DeviceNodeRole::kControlledMinus: return d.controlled[1];
      case DeviceNodeRole::kPortAPlus: return d.ports[0];
      case DeviceNodeRole::kPortAMinus: return d.ports[1];
      case DeviceNodeRole::kPortBPlus: return d.ports[2];
      case DeviceNodeRole::kPortBMinus: return d.ports[3];
    }
    // Reached only for a role outside the cases above, since each of them returns.
    return -1;
  }
  // A letter the device lacks gives 0, the same answer as a terminal tied to ground.
  int TerminalNode(const BoundDevice& device, char letter) const override {
    auto it = Of(device).terminals.find(letter);
    return it == Of(device).terminals.end() ? 0 : it->second;
  }
  // The output branch is asked for with a special port value, tested first; after that 'B' picks
  // port B and any other port falls back to the main branch.
  int BranchIndex(const BoundDevice& device, char port) const override {
    if (port == kOutputBranch) return Of(device).outputBranch;
    return port == 'B' ? Of(device).portBBranch : Of(device).branch;
  }
  // Terminal currents are looked up by their first letter and everything else by quantity alone,
  // so QBE(Q1) reads the one charge stored for Q1. Null tells the caller that the device does not
  // keep the quantity.
  const double* DeviceValue(const BoundDevice& device, DeviceQuantity quantity, char first, char,
                            bool) const override {
    const FakeDevice& d = Of(device);
    if (quantity == DeviceQuantity::kTerminalCurrent) {
      auto it = d.terminalCurrents.find(first);
      return it == d.terminalCurrents.end() ? nullptr : &it->second;
    }
    auto it = d.values.find(quantity);
    return it == d.values.end() ? nullptr : it->second.data();
  }
  // Gives the address of the field inside the device held by the map, so a test can compare it
  // with what the evaluator's hook receives.
  const void* MagneticCore(const BoundDevice& device) const override {
    return Of(device).core != 0 ? &Of(device).core : nullptr;
  }
  void MarkDeviceUse(const BoundDevice& device, bool power) const override {
    marks.emplace_back(Of(device).kind, power);
  }

 private:
  // The record pointer is the address of the device inside the `devices` map. Map elements do not
  // move when others are added, so it stays good until that device is erased.
  static BoundDevice Bound(const FakeDevice& d) { return {&d, d.classWord, d.list}; }
  static const FakeDevice& Of(const BoundDevice& device) { return *static_cast<const FakeDevice*>(device.record); }
};

// The dissipated power is made up as r times 1e-3 and does not follow from the solution: R2 with
// 500 ohms reports 0.5.
FakeDevice FakeResistor(int a, int b, double r) {
  FakeDevice d;
  d.kind = 2;
  d.classWord = 0x8001;
  d.list = kResistorList;
  d.listClass = 0x1;
  d.nodes[0] = a;
  d.nodes[1] = b;
  d.values[DeviceQuantity::kResistance] = {r};
  d.values[DeviceQuantity::kPowerDissipated] = {r * 1e-3};
  return d;
}

class SolutionNameBinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetExprEngineValues(ThreadExprContext());
    ClearLastError();
    view.devices["R1"] = FakeResistor(1, 2, 1000);
    view.devices["R2"] = FakeResistor(2, 0, 500);

    // An inductor's current is an unknown of its own: branch 8, which holds 0.5.
    FakeDevice inductor;
    inductor.kind = 3;
    inductor.list = kInductorList;
    inductor.classWord = 0x8004;
    inductor.listClass = 0x4;
    inductor.nodes[0] = 2;
    inductor.nodes[1] = 6;
    inductor.branch = 8;
    inductor.values[DeviceQuantity::kFlux] = {2e-6};
    inductor.values[DeviceQuantity::kInductance] = {1e-3};
    inductor.core = 1;
    view.devices["L1"] = inductor;

    // The capacitor has no branch unknown, so its current can come only from the stored pair.
    FakeDevice capacitor;
    capacitor.kind = 4;
    capacitor.list = kCapacitorList;
    capacitor.classWord = 0x8002;
    capacitor.listClass = 0x2;
    capacitor.nodes[0] = 6;
    capacitor.nodes[1] = 0;
    capacitor.values[DeviceQuantity::kCurrent] = {1e-4, -2e-4};
    capacitor.values[DeviceQuantity::kCharge] = {3e-9};
    capacitor.values[DeviceQuantity::kCapacitance] = {1e-9};
    view.devices["C1"] = capacitor;

    FakeDevice source;  // VSpice between IN and ground, branch row 7
    source.kind = 30;
    source.list = kIndependentSourceList;
    source.outputBranch = 7;
    source.classWord = 0x8800;
    source.listClass = 0x800;
    source.nodes[0] = 1;
    source.branch = 7;
    source.values[DeviceQuantity::kPowerGenerated] = {0.02};
    view.devices["V1"] = source;

    // The transistor has currents by terminal letter but no plain current, and a listClass of 0,
    // so IC(Q1) works while I(Q1) is refused.
    FakeDevice npn;
    npn.kind = 6;
    npn.list = kBipolarTransistorList;
    npn.classWord = 0x10;
    npn.terminals = {{'B', 3}, {'C', 4}, {'E', 5}};
    npn.terminalCurrents = {{'C', 1.5e-3}, {'B', 1e-5}};
    npn.values[DeviceQuantity::kCharge] = {4e-12};
    view.devices["Q1"] = npn;

    FakeDevice opamp;
    opamp.kind = 19;
    opamp.list = kOpampList;
    opamp.classWord = 0x200;
    opamp.terminals = {{'P', 3}, {'M', 5}, {'O', 2}, {'C', 1}, {'E', 0}};
    view.devices["X1"] = opamp;

    // The output unknown, entry 10 with 0.125, differs from the controlling branch, entry 9 with
    // 0.25, so reading the wrong one shows in the result.
    FakeDevice vofi;  // H source: its controlling branch 9, its output's unknown after it
    vofi.kind = 29;
    vofi.list = kLinearDependentSourceList;
    vofi.outputBranch = 10;
    vofi.classWord = 0x4000;
    vofi.listClass = 0x4000;
    vofi.nodes[0] = 4;
    vofi.nodes[1] = 5;
    vofi.controlled[0] = 4;
    vofi.controlled[1] = 5;
    vofi.branch = 9;
    view.devices["H1"] = vofi;

    // With no output branch set, the current has to come from the stored value. The class word
    // equals H1's, so only the output branch tells the two cases apart.
    FakeDevice iofv;  // G source keeps its output current
    iofv.kind = 26;
    iofv.list = kLinearDependentSourceList;
    iofv.classWord = 0x4000;
    iofv.controlled[0] = 3;
    iofv.controlled[1] = 0;
    iofv.values[DeviceQuantity::kCurrent] = {2.5e-3};
    view.devices["G1"] = iofv;

    // The line shares unknowns 9 and 10 with H1, which does no harm because the solution is given
    // and not computed: IA(T1) reads 0.25 and IB(T1) reads 0.125.
    FakeDevice line;
    line.kind = 15;
    line.list = kIdealTransmissionLineList;
    line.classWord = 0x2000;
    line.ports[0] = 1;
    line.ports[1] = 5;
    line.ports[2] = 2;
    line.ports[3] = 0;
    line.branch = 9;
    line.portBBranch = 10;
    view.devices["T1"] = line;
  }
  void TearDown() override {
    ResetExprEngineValues(ThreadExprContext());
    ClearLastError();
  }

  // Compiles and evaluates the text against the view's solution.
  Complex Value(const std::string& text, uint32_t mask = kExprInTransient) {
    // A failed compile is reported without ending the test, and the default Complex is returned.
    // The compiled ops stay in `expr`, so a test can inspect them or evaluate them again
    // afterwards.
    Complex value;
    const int compiled = CompileQuietly(text, expr, mask);
    EXPECT_EQ(compiled, kOk) << text << ": " << LastErrorText();
    if (compiled == kOk) {
      EXPECT_EQ(EvaluateExpression(expr, &value), kOk) << text << ": " << LastErrorText();
    }
    return value;
  }
  // Expects the compile to fail and returns the message it left behind.
  std::string Error(const std::string& text) {
    EXPECT_NE(CompileQuietly(text, expr, kExprInTransient), kOk) << text;
    return LastErrorText();
  }

  // The order of these members matters: the binder refers to the view and `bound` to the binder,
  // so each is built after what it uses and destroyed before it.
  FakeSolutionView view;
  SolutionNameBinder binder{view};
  ScopedBinder bound{binder};
  CRPNHeader expr;
};

TEST_F(SolutionNameBinderTest, VoltagesOfNodesAndParts) {
  struct Case {
    const char* text;
    double expected;
  };
  for (const Case& c : std::vector<Case>{
           {"V(OUT)", 4},
           {"V(IN,OUT)", 6},
           {"V(R1)", 6},           // V(IN) - V(OUT)
           {"V(R2)", 4},           // to ground: V(OUT) alone
           {"VBE(Q1)", 0.6},       // V(B) - V(E)
           {"VC(Q1)", 6},          // V(C)
           {"VCE(Q1)", 5.9},
           {"VOUT(X1)", 4},        // the opamp ignores a second letter other than M
           {"VPM(X1)", 0.6},
           {"V(H1)", 5.9},         // a dependent source: its controlled nodes
           {"VA(T1)", 9.9},        // a line's port A
           {"VAP(T1)", 10},
           {"VAM(T1)", 0.1},
           {"VB(T1)", 4},
           {"2*V(R1)+1", 13},
       }) {
    // The tolerance covers rounding in differences such as 0.7 - 0.1, which are not exact in
    // binary.
    EXPECT_NEAR(Value(c.text).re, c.expected, 1e-12) << c.text;
  }
  // The ops hold the solution's addresses: a new solution is read without compiling again.
  Value("V(R1)");
  // Written in place, so the vector keeps its storage and the bound addresses stay good. V(R1)
  // becomes 10 - 1 = 9.
  view.solution[2] = 1;
  Complex value;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 9);
}

// A part's voltage compiles to the same ops, bound to the same entries, as the node form.
TEST_F(SolutionNameBinderTest, PartVoltagesCompileLikeTheirNodes) {
  struct Case {
    const char* part;
    const char* nodes;
  };
  for (const Case& c : std::vector<Case>{{"V(R1)", "V(IN)-V(OUT)"}, {"VBE(Q1)", "V(B)-V(E)"}, {"VC(Q1)", "V(C)"}}) {
    CRPNHeader expected;
    ASSERT_EQ(CompileQuietly(c.nodes, expected, kExprInTransient), kOk) << c.nodes;
    ASSERT_EQ(CompileQuietly(c.part, expr, kExprInTransient), kOk) << c.part;
    // Stops the test on a difference, since the loop below indexes both op lists by the same k.
    ASSERT_EQ(Opcodes(expr), Opcodes(expected)) << c.part;
    for (size_t k = 0; k < expr.ops.size(); ++k) {
      EXPECT_EQ(expr.ops[k].operand.address, expected.ops[k].operand.address) << c.part << " op " << k;
    }
  }
}

TEST_F(SolutionNameBinderTest, CurrentsByKind) {
  struct Case {
    const char* text;
    double expected;
  };
  for (const Case& c : std::vector<Case>{
           {"I(R1)", 6e-3},     // (V(IN) - V(OUT)) / R
           {"I(R2)", 8e-3},
           {"I(L1)", 0.5},      // its branch unknown
           {"I(V1)", -0.002},
           {"I(C1)", 1e-4},     // its stored current
           {"IC(Q1)", 1.5e-3},  // the terminal current
           {"IB(Q1)", 1e-5},
           {"I(H1)", 0.125},    // current-controlled: the unknown after its branch
           {"I(G1)", 2.5e-3},   // the stored output current
           {"IA(T1)", 0.25},
           {"IB(T1)", 0.125},
       }) {
    // The resistor currents are computed from the solution, for example (4 - 0) / 500 = 8e-3 for
    // R2, while the others are read directly from an unknown or a stored value.
    EXPECT_NEAR(Value(c.text).re, c.expected, 1e-15) << c.text;
  }
}

// The binding reads a kind as the installed kind table's row says, not by a list of its own.
TEST_F(SolutionNameBinderTest, AKindIsReadAsTheInstalledKindRowSays) {
  std::array<DeviceKindRow, kDeviceListCount> rows = DeviceKindTable;
  // The stored current of 0.25 is far from the 6e-3 that voltage over resistance gives, so the
  // result shows which rule was used.
  rows[kResistorList].expression.current = ExpressionCurrent::kStored;
  view.devices["R1"].values[DeviceQuantity::kCurrent] = {0.25};
  InstallDeviceKinds(rows);
  const double stored = Value("I(R1)").re;
  // The installed table is shared by everything that compiles, so the usual rows go back before
  // the next read, which must again give (10 - 4) / 1000.
  InstallModelDeviceKinds();
  EXPECT_EQ(stored, 0.25);
  EXPECT_NEAR(Value("I(R1)").re, 6e-3, 1e-15);
  // A device the view places in no list reads no current.
  view.devices["R1"].list = -1;
  EXPECT_EQ(Error("I(R1)"), "Unknown identifier 'R1' in 'I(R1)'.");
}

TEST_F(SolutionNameBinderTest, CurrentsBetweenNodesTakeTheirSignFromTheOrder) {
  // The nodes in the device's own order give the opposite of the part's current.
  EXPECT_NEAR(Value("I(IN,OUT)").re, -6e-3, 1e-15);
  EXPECT_NEAR(Value("I(OUT,IN)").re, 6e-3, 1e-15);
  EXPECT_NEAR(Value("I(OUT,X)").re, -0.5, 1e-15);  // the inductor, negated
  EXPECT_NEAR(Value("I(X,OUT)").re, 0.5, 1e-15);
  // The negated current has to act as one operand of the subtraction: 1 - (-0.5) = 1.5.
  EXPECT_NEAR(Value("1-I(OUT,X)").re, 1.5, 1e-15);
  // H1 sits between nodes 4 and 5 and its output unknown is 0.125, negated because the nodes are
  // named in its own order.
  EXPECT_NEAR(Value("I(C,E)").re, -0.125, 1e-15);  // a function source's output nodes

  // A disabled device does not count; two devices are ambiguous; none is reported.
  view.devices["R3"] = FakeResistor(1, 2, 10);
  EXPECT_EQ(Error("I(IN,OUT)"), "More than one device found between nodes IN and OUT.");
  view.devices["R3"].enabled = false;
  EXPECT_NEAR(Value("I(IN,OUT)").re, -6e-3, 1e-15);
  EXPECT_EQ(Error("I(IN,C)"), "Can't find device between nodes IN and C.");
}

TEST_F(SolutionNameBinderTest, OtherQuantities) {
  struct Case {
    const char* text;
    double expected;
  };
  for (const Case& c : std::vector<Case>{{"Q(C1)", 3e-9},  {"C(C1)", 1e-9},  {"X(L1)", 2e-6},
                                         {"L(L1)", 1e-3},  {"R(R1)", 1000},  {"PG(V1)", 0.02},
                                         {"PD(R2)", 0.5},  {"QBE(Q1)", 4e-12}}) {
    // At 1e-18 even the picocoulomb charge is really compared; for the larger values this amounts
    // to asking for the exact stored number.
    EXPECT_NEAR(Value(c.text).re, c.expected, 1e-18) << c.text;
  }
  // A quantity the device does not keep stays an unknown name.
  EXPECT_EQ(Error("PS(C1)"), "Unknown identifier 'C1' in 'PS(C1)'.");
}

TEST_F(SolutionNameBinderTest, CoreQuantitiesHandTheCoreToTheirOp) {
  ExprEvaluatorHooks hooks = CurrentExprEvaluatorHooks();
  const ExprEvaluatorHooks saved = hooks;
  // The hook below captures nothing, so it reports the pointer it was given through a static.
  static const void* seen = nullptr;
  hooks.coreQuantity = [](const void* device, int opcode) {
    seen = device;
    return opcode == kOpFluxDensity ? 7.0 : 9.0;
  };
  SetExprEvaluatorHooks(hooks);
  const Complex b = Value("B(L1)");
  const Complex h = Value("H(L1)");
  // The hooks outlive this test, so the saved ones return before any check is made.
  SetExprEvaluatorHooks(saved);
  // `expr` holds the last text compiled, H(L1): one op that supplies the device pointer and one
  // that turns it into the field.
  EXPECT_EQ(Opcodes(expr), (std::vector<int>{kOpDevice, kOpFieldStrength}));
  EXPECT_GT(b.re, 0);
  // Comparing the ratio ignores any scale the two ops share; the check above keeps both from being
  // zero.
  EXPECT_DOUBLE_EQ(b.re / h.re, 7.0 / 9.0);
  EXPECT_EQ(seen, &view.devices["L1"].core);
}

TEST_F(SolutionNameBinderTest, LookupFailuresAreReportedOnce) {
  EXPECT_EQ(Error("I(R9)"), "Can't find label 'R9' in I(...)");
  EXPECT_EQ(Error("I(Q1)"), "Illegal expression using I(Q1).");
  // A part named T really exists here, so the error comes from the reserved name and not from a
  // failed lookup.
  view.devices["T"] = FakeResistor(1, 0, 1);
  EXPECT_EQ(Error("I(T)"), "Illegal use of reserved variable or symbol, 'T'.");
}

TEST_F(SolutionNameBinderTest, AnAcAnalysisReadsComplexValues) {
  ThreadExprContext().values.runningAnalysisKind = 1;
  // Holds (re, im) pairs, so unknown k sits at 2k and 2k + 1. OUT is node 2 and reads entries 4
  // and 5, which are 3 and 4; branch 8 reads entries 16 and 17, which are 15 and 16.
  const std::vector<double> complexSolution = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                               13, 14, 15, 16, 17, 18, 19, 20};
  ThreadExprContext().values.complexSolution = complexSolution.data();
  const Complex out = Value("V(OUT)", kExprInAc);
  EXPECT_EQ(out.re, 3);
  EXPECT_EQ(out.im, 4);
  ASSERT_FALSE(expr.ops.empty());
  EXPECT_EQ(expr.ops[0].opcode, kOpAcNodeVoltage);
  // The capacitor's current comes from the pair stored in the device, not from the complex
  // solution.
  const Complex capacitor = Value("I(C1)", kExprInAc);
  EXPECT_EQ(capacitor.re, 1e-4);
  EXPECT_EQ(capacitor.im, -2e-4);
  const Complex inductor = Value("I(L1)", kExprInAc);  // branch row 8
  EXPECT_EQ(inductor.re, 15);
  EXPECT_EQ(inductor.im, 16);
}

TEST_F(SolutionNameBinderTest, TheDeviceUseFlagMarksKindsWhoseCurrentsOrPowersAreRead) {
  ExprParse request;
  InitExprParse(request, "I(C1)+PG(V1)+V(R1)", &expr, kExprInTransient, kExprClassAnalog, ThreadExprContext());
  request.quiet = 1;
  request.deviceUseFlag = 1;
  ASSERT_EQ(CompileExpression(request), kOk) << LastErrorText();
  // C1 is marked for a current and V1 for a power, in the order of the text; V(R1) reads only
  // voltages and leaves no mark.
  EXPECT_EQ(view.marks, (std::vector<std::pair<int, bool>>{{4, false}, {30, true}}));
  view.marks.clear();
  // The same current compiled without the flag must mark nothing.
  Value("I(C1)");
  EXPECT_TRUE(view.marks.empty());
}

}  // namespace
