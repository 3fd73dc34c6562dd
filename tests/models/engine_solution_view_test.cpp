#include "models/engine_solution_view.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/solution_name_binder.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_evaluator.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

// A divider solved by the engine: V1 (10 V) at IN, R1 1k from IN to OUT, R2 3k from OUT to
// ground, C1 across R2 (open at the operating point). Expressions are compiled against the
// engine state through the view and evaluated on the operating point.
class EngineSolutionViewTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    v1 = &AddVoltageSource(1, 0, 10.0);
    r1 = &AddResistor(1, 2, 1000);
    AddResistor(2, 0, 3000);
    c1 = &AddCapacitor(2, 0, 1e-9);
    AddDependentSource('E', 2, 0, 3, 0, 2.0);
    AddResistor(3, 0, 1000);
    view.nodeNames = {{"IN", 1}, {"OUT", 2}, {"E", 3}};
    view.partNames = {{"V1", v1}, {"R1", r1}, {"C1", c1}};
    DeviceRecord* e1 = run.deviceLists[kLinearDependentSourceList].items.head;
    view.partNames["E1"] = e1;
    ASSERT_EQ(Build(3), kOk);
    ASSERT_EQ(OperatingPoint(), kOk) << LastErrorText();
  }

  int Compile(const std::string& text, CRPNHeader& expr) {
    ExprParse request;
    InitExprParse(request, text, &expr, kExprInDc, kExprClassAnalog, state.run.expr);
    request.quiet = 1;
    return CompileExpression(request);
  }
  double Value(const std::string& text) {
    const int compiled = Compile(text, expr);
    EXPECT_EQ(compiled, kOk) << text << ": " << LastErrorText();
    Complex value;
    if (compiled == kOk) {
      EXPECT_EQ(EvaluateExpression(expr, &value), kOk) << text << ": " << LastErrorText();
    }
    return value.re;
  }

  TimeSource* v1 = nullptr;
  ResistorDevice* r1 = nullptr;
  CapacitorDevice* c1 = nullptr;
  EngineSolutionView view{state};
  ScopedSolutionNameBinder binding{state.run.expr, view};
  CRPNHeader expr;
};

TEST_F(EngineSolutionViewTest, NodeVoltagesAndDeviceCurrentsOfTheOperatingPoint) {
  struct Case {
    const char* text;
    double expected;
  };
  for (const Case& c : std::vector<Case>{
           {"V(OUT)", 7.5},
           {"V(IN,OUT)", 2.5},
           {"V(R1)", 2.5},
           {"I(R1)", 2.5e-3},
           {"I(V1)", -2.5e-3},   // the branch current flows into the plus terminal
           {"I(OUT,IN)", 2.5e-3},  // the device between the nodes: R1
           {"I(IN,OUT)", -2.5e-3},
           {"V(E1)", 15},        // its output nodes
           {"I(E1)", -15e-3},
           {"PG(E1)", 15 * 15e-3},  // into its 1k load
           {"R(R1)", 1000},
           {"C(C1)", 1e-9},
           {"Q(C1)", 7.5e-9},
           {"PD(R1)", 2.5 * 2.5e-3},
           {"PG(V1)", 10 * 2.5e-3},
           {"V(OUT)*I(R1)", 7.5 * 2.5e-3},
       }) {
    EXPECT_NEAR(Value(c.text), c.expected, 1e-6 * std::fabs(c.expected)) << c.text;
  }
}

TEST_F(EngineSolutionViewTest, CompiledExpressionsReadTheNextOperatingPoint) {
  CRPNHeader current;
  ASSERT_EQ(Compile("I(R1)", current), kOk) << LastErrorText();
  ASSERT_EQ(Compile("V(OUT)", expr), kOk) << LastErrorText();
  v1->wave.dcValue = 20.0;
  ASSERT_EQ(OperatingPoint(), kOk) << LastErrorText();
  Complex value;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_NEAR(value.re, 15.0, 1e-6);
  ASSERT_EQ(EvaluateExpression(current, &value), kOk);
  EXPECT_NEAR(value.re, 5e-3, 1e-9);
}

TEST_F(EngineSolutionViewTest, WhatTheViewCannotAnswerIsTheBindersUsualError) {
  for (const char* text : {"V(NOWHERE)", "I(R9)", "L(R1)", "I(IN,E)", "B(R1)"}) {
    EXPECT_NE(Compile(text, expr), kOk) << text;
    EXPECT_FALSE(LastErrorText().empty()) << text;
    ClearLastError();
  }
}

}  // namespace
