/*
 * Checks how a model object is made from a .MODEL statement, or from the type table's defaults
 * when there is no statement. Tests either call InstantiateModel with statement index -1, or Parse
 * statements into defs_ and ask ModelFor for them by index, counted from 0 in parse order, so
 * parsing has to come first. The objects collect in per-type lists of build_, and whether a second
 * request finds the first object or gets another depends on run options, tolerances and model
 * type. Refusals show as a null result, with or without a message in sink_.
 */
#include "netlist/sim_model.h"

#include <gtest/gtest.h>

#include <bit>

#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "models/model_type_table.h"
#include "netlist/parameter_stepping.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

using SimModelTest = ModelStatementTest;

TEST_F(SimModelTest, DefaultModelsTakeTheTableDefaults) {
  struct Case {
    int type;
    int row;
    double value;
  };
  const Case cases[] = {
      {kModelDiode, 1, 1e-14},  {kModelDiode, 4, 2},        {kModelDiode, 27, NotGivenValue},
      {kModelNpn, 1, 100},      {kModelNpn, 22, 0.75},      {kModelNpn, 13, 0.5},
      {kModelNmos, 0, NotGivenValue}, {kModelNmos, 12, 1e-14}, {kModelNmos, 36, 1},
      {kModelOpamp, 3, 200000}, {kModelOpamp, 11, -15},     {kModelOpamp, 2, 3e-11},
  };
  for (const Case& c : cases) {
    SimModel* model = InstantiateModel(build_, defs_, c.type, -1, false, false);
    ASSERT_NE(model, nullptr) << c.type;
    EXPECT_EQ(model->statementIndex, -1);
    EXPECT_TRUE(model->qualifiedName.empty());
    // The two arrays have different sizes: values follows the type's valueCount, while
    // nominalValues has one entry for each of its rowCount rows.
    EXPECT_EQ(model->values.size(), static_cast<size_t>(ModelTypeOf(c.type).valueCount));
    // Comparing bit patterns demands the exact table value and would hold even for a NaN, which
    // never compares equal to itself.
    EXPECT_EQ(std::bit_cast<uint64_t>(model->values[c.row]), std::bit_cast<uint64_t>(c.value))
        << ModelTypeOf(c.type).spiceName << " row " << c.row;
    EXPECT_EQ(model->nominalValues->size(), static_cast<size_t>(ModelTypeOf(c.type).rowCount));
  }
}

TEST_F(SimModelTest, UnsetTimingValuesReadAsMinusOneUnlessDefaultsAreAsked) {
  SimModel* gate = InstantiateModel(build_, defs_, kModelGateTiming, -1, false, false);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(std::vector<double>(gate->values.begin(), gate->values.begin() + 6), std::vector<double>(6, -1.0));
  // The defaults are rewritten in place on the same object, so the six entries that read -1 above
  // now read 0.
  CopyModelDefaults(*gate, kModelGateTiming, true);
  EXPECT_EQ(std::vector<double>(gate->values.begin(), gate->values.begin() + 6), std::vector<double>(6, 0.0));
  // UPLD keeps its defaults whatever is asked.
  SimModel* logic = InstantiateModel(build_, defs_, kModelProgrammableLogicTiming, -1, false, false);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->values[7], 1);
}

TEST_F(SimModelTest, PartsShareOneObjectUnlessACopyIsNeeded) {
  ASSERT_EQ(Parse(".MODEL D1 D (IS=1N)"), kOk);
  SimModel* first = ModelFor(0);
  SimModel* second = ModelFor(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->qualifiedName, "D1");
  EXPECT_EQ(ModelObjectList(build_, kModelDiode).count, 1);

  run_.options.PRIVATEANALOG = 1;
  SimModel* copy = ModelFor(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, first);
  // A private copy records its source and shares the source's nominal values and tolerances; its
  // working values are its own. It also joins the diode list, which grows from 1 to 2.
  EXPECT_EQ(copy->copiedFrom, first);
  EXPECT_EQ(copy->nominalValues, first->nominalValues);
  EXPECT_EQ(copy->tolerances, first->tolerances);
  EXPECT_DOUBLE_EQ(copy->values[1], 1e-9);
  EXPECT_EQ(ModelObjectList(build_, kModelDiode).count, 2);

  // The digital option does not touch analog models, and the other way round.
  run_.options.PRIVATEANALOG = 0;
  run_.options.PRIVATEDIGITAL = 1;
  // With the option off again the request finds the original, not the copy made in between.
  EXPECT_EQ(ModelFor(0), first);
  ASSERT_EQ(Parse(".MODEL G1 UGATE (TPLHTY=5N)"), kOk);
  SimModel* gate = ModelFor(1);
  SimModel* gate_copy = ModelFor(1);
  ASSERT_NE(gate_copy, nullptr);
  EXPECT_NE(gate_copy, gate);
  EXPECT_DOUBLE_EQ(gate_copy->values[1], 5e-9);
}

TEST_F(SimModelTest, DevTolerancesAndSensitivityGiveEveryPartItsOwnObject) {
  ASSERT_EQ(Parse(".MODEL DV D (IS=1N DEV=10%)"), kOk);
  ASSERT_EQ(Parse(".MODEL DL D (IS=1N LOT=10%)"), kOk);
  SimModel* first = ModelFor(0);
  // DEV alone is enough to separate the parts. LOT leaves them on one object until
  // sensitivityActive is set, which separates them too.
  EXPECT_NE(ModelFor(0), first);
  SimModel* lot = ModelFor(1);
  EXPECT_EQ(ModelFor(1), lot);
  defs_.sensitivityActive = true;
  EXPECT_NE(ModelFor(1), lot);
}

TEST_F(SimModelTest, TransmissionLineModelsAreNeverShared) {
  ASSERT_EQ(Parse(".MODEL T1 TRN (Z0=50 TD=1N)"), kOk);
  SimModel* first = ModelFor(0);
  SimModel* second = ModelFor(0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // A null copiedFrom tells this apart from a private copy: the second object does not refer back
  // to the first.
  EXPECT_EQ(second->copiedFrom, nullptr);
  EXPECT_EQ(first->values[0], 50);
}

TEST_F(SimModelTest, AkoModelsInheritAllButTheTemperatureParameters) {
  ASSERT_EQ(Parse(".MODEL A D (IS=2N RS=5 T_MEASURED=50 T_ABS=40)"), kOk);
  ASSERT_EQ(Parse(".MODEL B AKO:A D (RS=7)"), kOk);
  ASSERT_EQ(Parse(".MODEL C AKO:B D (N=2)"), kOk);
  // Asking for C resolves the chain C, B, A. RS is 5 in A and 7 in B, and the nearer one wins; IS
  // is only in A and comes through both steps.
  SimModel* c = ModelFor(2);
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->values[1], 2e-9);  // IS from A
  EXPECT_EQ(c->values[11], 7);           // RS from B
  EXPECT_EQ(c->values[2], 2);            // its own N
  EXPECT_TRUE(IsNotGivenValue(c->values[27]));
  EXPECT_TRUE(IsNotGivenValue(c->values[28]));
  EXPECT_EQ(defs_.modelStatements[2].akoIndex, 1);
  EXPECT_EQ(defs_.modelStatements[1].akoIndex, 0);
  // The base kept for C is B with its own inheritance resolved, hence RS 7.
  ASSERT_NE(defs_.modelStatements[2].akoModel, nullptr);
  EXPECT_EQ(defs_.modelStatements[2].akoModel->values[11], 7);
  // Only its own parameters count as given.
  EXPECT_EQ(defs_.modelStatements[2].givenFlags[1], 0);
  EXPECT_EQ(defs_.modelStatements[2].givenFlags[2], 1);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(SimModelTest, AkoErrors) {
  ASSERT_EQ(Parse(".MODEL A AKO:B D"), kOk);
  ASSERT_EQ(Parse(".MODEL B AKO:A D"), kOk);
  ASSERT_EQ(Parse(".MODEL EX AKO:NONE D"), kOk);
  ASSERT_EQ(Parse(".MODEL SELF AKO:SELF D"), kOk);
  // B needs A and A needs B again, so the request ends in null instead of recursing without end.
  // The message names B, the model reached twice, but quotes A, whose AKO closes the loop. SELF is
  // the same case in one step.
  EXPECT_EQ(ModelFor(1), nullptr);
  EXPECT_EQ(ModelFor(2), nullptr);
  EXPECT_EQ(ModelFor(3), nullptr);
  EXPECT_EQ(MessageIds(), (std::vector<int>{11857, 11858, 11857}));
  EXPECT_EQ(sink_.Messages()[0].text, "Recursive AKO in Model statement B.\nText:\t.model A D(...)");
  EXPECT_EQ(sink_.Messages()[1].text, "Can't find AKO Model NONE.\nText:\t.model EX D(...)");
}

TEST_F(SimModelTest, APartRequestWithoutAStatementGivesNothingSilently) {
  // These two types have no default model to fall back on, so index -1 yields null, and an empty
  // sink shows that this is not reported as an error.
  EXPECT_EQ(InstantiateModel(build_, defs_, kModelRequestPart, -1, false, false), nullptr);
  EXPECT_EQ(InstantiateModel(build_, defs_, kModelCore, -1, false, false), nullptr);
  EXPECT_TRUE(sink_.Messages().empty());
  // With defaultOnly even CORE is a default model.
  SimModel* core = InstantiateModel(build_, defs_, kModelCore, -1, false, true);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->values[3], 400000);
}

TEST_F(SimModelTest, ModelsOfSubcircuitScopesAreQualifiedAndMosfetsUseTheirLevelType) {
  // Scope index 2 becomes X1 directly below the circuit, and Parse files the first statement
  // there. The qualified name is then the scope name, a dot and the model name in upper case.
  defs_.scopes.resize(3);
  defs_.scopes[2].scopeName = "X1";
  defs_.scopes[2].parentScope = kCircuitScope;
  ASSERT_EQ(Parse(".MODEL inner NMOS (LEVEL=8 TOX=2N)", 2), kOk);
  ASSERT_EQ(Parse(".MODEL G D", kGlobalIncludeScope), kOk);
  SimModel* inner = ModelFor(0);
  SimModel* global = ModelFor(1);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(inner->qualifiedName, "X1.INNER");
  EXPECT_EQ(global->qualifiedName, "'QNTRINC'.G");
  // LEVEL=8 turns the NMOS statement into the BSIM3 type, so the object's list, its parameter
  // indexes and the size of givenFlags all go by that type. Looking up TOX under kModelNmos would
  // not be the matching index.
  EXPECT_EQ(inner->modelType, kModelBsim3N);
  EXPECT_EQ(ModelObjectList(build_, kModelBsim3N).head, inner);
  EXPECT_DOUBLE_EQ(inner->values[FindModelParamIndex(kModelBsim3N, "TOX")], 2e-9);
  EXPECT_EQ(defs_.modelStatements[0].givenFlags.size(), 426u);
}

TEST_F(SimModelTest, NominalValuesAreTheParsedValues) {
  ASSERT_EQ(Parse(".MODEL D1 D (IS=3N)"), kOk);
  SimModel* model = ModelFor(0);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->nominalValues->size(), 31u);
  EXPECT_DOUBLE_EQ((*model->nominalValues)[1], 3e-9);
}

// A model made while a stepped analysis runs takes the stepped value of its parameter, whether
// it is made new or found again.
TEST_F(SimModelTest, RunStateIsAppliedToEveryResult) {
  SteppingRun run;
  // The entry finds its target by model type, name and value row. The statement says 1e-9 and the
  // step 5e-9, so a result still reading 1e-9 would have missed the step.
  StepEntry& is = run.entries[0];
  is.resolved = true;
  is.modelType = kModelDiode;
  is.modelName = "D1";
  is.parameterIndex = 1;  // IS
  is.last = 5e-9;
  build_.activeStepping = &run;
  ASSERT_EQ(Parse(".MODEL D1 D (IS=1N)"), kOk);
  const SimModel* made = ModelFor(0);
  const SimModel* found = ModelFor(0);
  build_.activeStepping = nullptr;
  ASSERT_NE(made, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_DOUBLE_EQ(made->values[1], 5e-9);
  EXPECT_DOUBLE_EQ(found->values[1], 5e-9);
}

}  // namespace
