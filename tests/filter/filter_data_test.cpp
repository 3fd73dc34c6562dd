/*
 * Checks the starting values that SetActiveFilterDefaults and SetPassiveFilterDefaults put into a
 * CFilter, and the short names that stand for stage templates. The defaults tests spoil some
 * fields first and then call the defaults function, so a field it skips keeps the spoiled value
 * and fails. The name test compares fixed combinations of zeros, circuit and type with literal
 * texts. The last test goes through an overridden SetDefaults, as a sheet does, and counts the
 * calls.
 */
#include "filter/filter_data.h"

#include <gtest/gtest.h>

TEST(FilterDataTest, DefaultsRestoreEveryFieldAndTheStageCircuits) {
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.Spec.Type = kFilterNotch;
  filter.Spec.LowPassMode1.Passband = 5;
  filter.Spec.StageCircuit[kFilterLowPass][kResponseBessel][3] = kCircuitKhn;
  filter.SetArrays = 0;
  filter.F0[2] = 7;
  SetActiveFilterDefaults(filter);
  EXPECT_EQ(filter.Spec.Type, kFilterLowPass);
  EXPECT_EQ(filter.Spec.LowPassMode1.Passband, 1000);
  // 3.0103 dB is 10 log10(2), the half-power point, so the default passband edge is a half-power
  // cut-off.
  EXPECT_NEAR(filter.Spec.LowPassMode1.PassbandRipple, 3.0103, 1e-4);
  EXPECT_EQ(filter.Spec.StageCircuit[kFilterLowPass][kResponseBessel][3], kCircuitSallenKey);
  EXPECT_EQ(filter.Spec.StageCircuit[kFilterDelay][kResponseBessel][32], kCircuitMfb);
  // Mode is indexed by filter type: the delay filter starts in mode 2, the other four in mode 1.
  EXPECT_EQ(filter.Spec.Mode, (std::array<int, 5>{1, 1, 1, 1, 2}));
  EXPECT_EQ(filter.SetArrays, 1);
  EXPECT_EQ(filter.F0[2], 0);
  EXPECT_EQ(filter.FormatPoly.code, "5G");
  EXPECT_EQ(filter.FormatComp.code, "5");
  EXPECT_EQ(filter.Spec.OpampModel, "$IDEAL");
  EXPECT_EQ(filter.InductorValues.Exact, 0);
  SetPassiveFilterDefaults(filter);
  EXPECT_EQ(filter.InductorValues.Exact, 1);
}

TEST(FilterDataTest, StageTemplateNames) {
  struct Case {
    int zeros;
    int circuit;
    int type;
    const char* name;
  };
  // A combination without a template gives asterisks; the circuit sweep in the design tests skips
  // names that start with one.
  for (const Case c : {Case{0, kCircuitSallenKey, kFilterLowPass, "LS"},
                       Case{1, kCircuitSallenKey, kFilterNotch, "RSE"},
                       Case{0, kCircuitMfb, kFilterDelay, "AM"},
                       Case{0, kCircuitDabp, kFilterBandpass, "PD"},
                       Case{1, kCircuitTowThomas2, kFilterHighPass, "LXE"},
                       Case{1, kCircuitMixed, kFilterDelay, "***"}}) {
    EXPECT_EQ(ActiveStageTemplateName(c.zeros, c.circuit, c.type), c.name);
  }
  EXPECT_EQ(PassiveStageTemplateName(kPassiveDual, kFilterNotch), "P_ND");
  EXPECT_EQ(PassiveStageTemplateName(kPassiveStandard, kFilterDelay), "**");
  EXPECT_EQ(CFilter().StageTemplateName(0, 0, 0), "");
  EXPECT_STREQ(kFilterNames[kFilterNameFirstResponse + kResponseInverseChebyshev],
               "Inverse Chebyshev");
  EXPECT_STREQ(kFilterNames[kFilterNameCount - 1], "GADJ");
}

// A sheet's own SetDefaults runs the sheet's defaults function; that function must run the
// filter's defaults, not call the sheet's SetDefaults again (which never returned).
TEST(FilterDataTest, ASheetThatOverridesSetDefaultsGetsItsDefaultsOnce) {
  struct Sheet : CFilter {
    explicit Sheet(bool active) : active_(active) {}
    void SetDefaults() override {
      ++calls;
      if (active_) {
        SetActiveFilterDefaults(*this);
      } else {
        SetPassiveFilterDefaults(*this);
      }
    }
    int calls = 0;
    bool active_;
  };
  for (const bool active : {true, false}) {
    Sheet sheet(active);
    sheet.Spec.Type = kFilterNotch;
    sheet.Spec.StageCircuit[kFilterDelay][kResponseBessel][0] = kCircuitKhn;
    sheet.InductorValues.Exact = 0;
    sheet.SetDefaults();
    EXPECT_EQ(sheet.calls, 1);
    EXPECT_EQ(sheet.Spec.Type, kFilterLowPass);
    // The passive defaults clear the circuit list to 0, so the KHN set above must not survive in
    // either sheet.
    EXPECT_EQ(sheet.Spec.StageCircuit[kFilterDelay][kResponseBessel][0], active ? kCircuitMfb : 0);
    EXPECT_EQ(sheet.InductorValues.Exact, active ? 0 : 1);
  }
}
