// Square roots of the MOSFET temperature update whose argument went negative at a high device
// temperature: the run goes on with 0.001 and lists one warning per model statement, with the
// temperature, for the numeric output.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

class ModelTemperatureWarningsTest : public TextCircuitTest {
 protected:
  // The list also holds warnings of other kinds, such as unknown parameters, so it is filtered by
  // kind with its order kept. The result holds copies.
  std::vector<ModelWarning> TemperatureWarnings() {
    std::vector<ModelWarning> found;
    for (const ModelWarning& w : ModelWarnings(CircuitDefinitions(circuit_))) {
      if (w.kind == kModelWarningTemperature) found.push_back(w);
    }
    return found;
  }
};

TEST_F(ModelTemperatureWarningsTest, ANegativeSurfacePotentialWarnsOncePerModel) {
  // M1 and M2 share MN, while M3 has MC with the same values: three devices, but two statements
  // that can warn.
  const std::string deck =
      "hot\nVDD d 0 DC 2\nVG g 0 DC 1.5\nM1 d g 0 0 MN W=10U L=1U\nM2 d g 0 0 MN W=20U L=1U\n"
      "M3 d g 0 0 MC W=10U L=1U\n.MODEL MN NMOS (LEVEL=1 VTO=0.7 KP=2E-5 PHI=0.6)\n"
      ".MODEL MC NMOS (LEVEL=1 VTO=0.7 KP=2E-5 PHI=0.6)\n.END\n";
  ASSERT_EQ(BuildText(deck), kOk) << LastMessageText();
  // The run at 27 degrees is the control. The same built circuit is then run at 500, so the
  // temperature alone brings the warnings.
  inputs_.limits[kTransientTemperature] = "27";
  ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
  EXPECT_TRUE(TemperatureWarnings().empty()) << "PHI stays positive at 27 degrees";

  inputs_.limits[kTransientTemperature] = "500";
  ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
  const std::vector<ModelWarning> warnings = TemperatureWarnings();
  // A warning per device would give three, since MN serves two of them.
  ASSERT_EQ(warnings.size(), 2u) << "one for each model, not one for each device or update";
  const std::vector<ModelStatement>& statements = CircuitDefinitions(circuit_).modelStatements;
  std::vector<std::string> names;
  for (const ModelWarning& w : warnings) {
    // Checked with ASSERT because the index is used as a subscript next.
    ASSERT_GE(w.statementIndex, 0);
    names.push_back(statements[static_cast<size_t>(w.statementIndex)].name);
    EXPECT_NEAR(ModelWarningTemperature(w), 500.0, 1e-9);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"MN", "MC"}));
}

}  // namespace
