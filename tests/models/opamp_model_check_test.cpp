/*
 * Checks CheckOpampModel, which either refuses an op-amp model with a message number or fills an
 * array of 25 derived values. The tests start from the table's defaults at LEVEL 3, change a few
 * slots, and compare the result, the text of the last error and some of the values. The last error
 * is shared state, so the tests that read it clear it before the call.
 */
#include "models/opamp_model_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "models/model_type_params.h"

namespace {


std::vector<double> OpampModel(const std::map<int, double>& given) {
  std::vector<double> values(kOpampParams.size(), 0.0);
  for (size_t row = 0; row < kOpampParams.size(); ++row) values[row] = kOpampParams[row].defaultValue;
  // Set before the given values, so a case can still choose another LEVEL.
  values[opamp_slot::kLevel] = 3.0;
  for (const auto& [row, value] : given) values[static_cast<size_t>(row)] = value;
  return values;
}

struct CheckCase {
  const char* what;
  std::map<int, double> given;
  int result;
  const char* text;
};

// Two refusals sit exactly on their limit: Ibias = 1e-9 equals Ioff/2 = 2e-9 / 2, and the DC
// output resistance of 75 equals the default AC one, so equality is refused as well.
const CheckCase kCases[] = {
    {"the defaults", {}, 0, ""},
    {"PNP inputs", {{opamp_slot::kType, 2.0}}, 0, ""},
    {"JFET inputs", {{opamp_slot::kType, 3.0}}, 0, ""},
    {"bias below half the offset", {{opamp_slot::kIbias, 1e-9}, {opamp_slot::kIoff, 2e-9}}, 15016,
     "In the OPAMP 'X1', Ibias must be > Ioff/2."},
    {"equal output resistances", {{opamp_slot::kRoutDc, 75.0}}, 15018,
     "In the OPAMP 'X1', ZoDC must be greater than ZoAC."},
    {"supply below its swing", {{opamp_slot::kVcc, 12.0}}, 15028, "In the OPAMP 'X1', Vcc must be >= VPS."},
    {"positive slew rate 0", {{opamp_slot::kSrp, 0.0}}, kOpampSlewRateZeroMessage,
     "In the OPAMP 'X1', SRP and SRN must not be 0."},
    {"negative slew rate 0", {{opamp_slot::kSrn, 0.0}, {opamp_slot::kType, 3.0}}, kOpampSlewRateZeroMessage,
     "In the OPAMP 'X1', SRP and SRN must not be 0."},
    {"gain-bandwidth 0", {{opamp_slot::kGbw, 0.0}}, kOpampGainBandwidthZeroMessage,
     "In the OPAMP 'X1', GBW must not be 0."},
    {"TYPE 0", {{opamp_slot::kType, 0.0}}, kOpampTypeMessage,
     "In the OPAMP 'X1', TYPE must be 1 (NPN inputs), 2 (PNP inputs) or 3 (JFET inputs)."},
    {"TYPE 4", {{opamp_slot::kType, 4.0}}, kOpampTypeMessage,
     "In the OPAMP 'X1', TYPE must be 1 (NPN inputs), 2 (PNP inputs) or 3 (JFET inputs)."},
};

TEST(OpampModelCheckTest, RefusesModelsThatMakeNoMacro) {
  for (const CheckCase& c : kCases) {
    // Otherwise the text left by an earlier case could satisfy the search below; two slew rate
    // cases expect the same words.
    ClearLastError();
    std::array<double, 25> values{};
    const std::vector<double> model = OpampModel(c.given);
    EXPECT_EQ(CheckOpampModel(model, values, 27.0, -1.0, 1e-12, "X1"), c.result) << c.what;
    if (c.result != 0) {
      EXPECT_NE(LastErrorText().find(c.text), std::string::npos) << c.what << ": " << LastErrorText();
    } else {
      // A division by a zero parameter would show up here as an infinity or a NaN.
      for (const double v : values) EXPECT_TRUE(std::isfinite(v)) << c.what;
    }
  }
}

TEST(OpampModelCheckTest, TooLittlePowerStillGivesEveryValue) {
  ClearLastError();
  std::array<double, 25> values{};
  const std::vector<double> model = OpampModel({{opamp_slot::kPd, 1e-6}});
  // Unlike a plain refusal, this result must come with the derived values filled in, so the array
  // is inspected after the error.
  EXPECT_EQ(CheckOpampModel(model, values, 27.0, -1.0, 1e-12, "X1"), 15050);
  EXPECT_NE(LastErrorText().find("PD must be larger than"), std::string::npos);
  EXPECT_EQ(values[20], 1e12);
  EXPECT_GT(values[0], 0.0);
}

TEST(OpampModelCheckTest, NpnInputStageValues) {
  std::array<double, 25> values{};
  const std::vector<double> model = OpampModel({});
  ASSERT_EQ(CheckOpampModel(model, values, 27.0, -1.0, 1e-12, "X1"), 0);
  // 30e-12 * 5e5 / 2 = 7.5e-6 A. Divided by the bias current of 1e-7 plus and minus half the
  // offset of 1e-9, it gives about 74.6 and 75.4 for the two inputs.
  const double ic = 30e-12 * 5e5 / 2.0;
  EXPECT_DOUBLE_EQ(values[23], ic / (1e-7 + 0.5e-9));
  EXPECT_DOUBLE_EQ(values[24], ic / (1e-7 - 0.5e-9));
  EXPECT_EQ(values[14], 1e-19);  // SRP = SRN: the emitter capacitance would be exactly 0
  EXPECT_DOUBLE_EQ(values[0], 125.0 - 75.0);
}

}  // namespace
