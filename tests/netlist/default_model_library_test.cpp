// The program's default model library, NOM.LIB: every statement in it is a model the simulator
// takes without a warning, and every opamp makes a working macro.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "models/model_type_table.h"
#include "models/model_type_validation.h"
#include "models/opamp_model_check.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

// Works in two passes: the first drops comments and subcircuit blocks and joins continuation
// lines, the second parses each statement and checks the row it added. A failed ASSERT ends the
// test at that statement, while a failed EXPECT lets the rest be checked.
TEST_F(ModelStatementTest, EveryStatementOfTheDefaultModelLibraryParsesWithValidValues) {
  std::ifstream in(std::string(QNTR_DATA_DIR) + "/NOM.LIB");
  ASSERT_TRUE(in);
  std::set<int> types;
  std::set<std::string> names;
  int statements = 0;
  // The statements with their "+" lines joined; the subcircuit blocks are read by the circuits
  // that call them (tests/netlist/atod_interfaces_test.cpp).
  std::vector<std::string> lines;
  bool in_subcircuit = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '*') continue;
    if (EqualsNoCase(line.substr(0, 8), ".SUBCKT ")) in_subcircuit = true;
    if (in_subcircuit) {
      // The .SUBCKT line itself passes through here and is skipped too. Five characters are
      // compared, so ".ENDS AMP" closes a block as well. Depth is not counted: the first .ENDS
      // ends the skipping.
      in_subcircuit = !EqualsNoCase(line.substr(0, 5), ".ENDS");
      continue;
    }
    // A "+" line with no statement before it is kept as a line of its own and then fails the
    // .MODEL check below.
    if (line[0] == '+' && !lines.empty()) {
      lines.back() += " " + line.substr(1);
    } else {
      lines.push_back(line);
    }
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(EqualsNoCase(line.substr(0, 7), ".MODEL "));
    ASSERT_EQ(Parse(line), kOk);
    const int row = static_cast<int>(defs_.modelStatements.size()) - 1;
    EXPECT_TRUE(names.insert(LastRow().name).second) << "repeated model name";
    SimModel* model = ModelFor(row);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(ModelWarnings(defs_).empty());
    const int type = ObjectModelType(LastRow());
    types.insert(type);
    // r indexes both the type's parameter table and the model's values, so the two must keep the
    // same order.
    for (int r = 0; r < ModelTypeOf(type).rowCount; ++r) {
      if (ModelTypeOf(type).params[r].kind != kParamReal) continue;
      EXPECT_EQ(ValidateModelParameter(nullptr, type, r, model->values[static_cast<size_t>(r)], "", false), 0)
          << GetModelParamName(type, r);
    }
    if (type == kModelOpamp) {
      std::array<double, 25> macro{};
      EXPECT_EQ(CheckOpampModel(model->values, macro, 27.0, -1.0, 1e-12, LastRow().name), 0);
    }
    ++statements;
  }
  EXPECT_TRUE(sink_.Messages().empty());
  // An empty or shortened library would give the loop nothing to fail on; the count and the list
  // of types catch that.
  EXPECT_GT(statements, 50);
  for (int type : {kModelDiode, kModelNpn, kModelPnp, kModelNmos, kModelPmos, kModelNjf, kModelPjf,
                   kModelOpamp, kModelDigitalIo, kModelDigitalOutput, kModelDigitalInput, kModelPulseSource,
                   kModelSineSource}) {
    EXPECT_EQ(types.count(type), 1u) << ModelTypeOf(type).spiceName;
  }
}

}  // namespace
