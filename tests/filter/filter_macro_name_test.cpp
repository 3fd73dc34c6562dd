// The automatic macro name: the letters of the type, response and circuit and two requirement
// texts, in the data directory.
#include "filter/filter_macro_name.h"

#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/program_state.h"
#include "filter/filter_data.h"

TEST(FilterMacroNameTest, NamesFollowTypeResponseAndCircuits) {
  ResetProgramState();
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.SectionCount = 2;
  filter.Order = 4;
  EXPECT_EQ(AutoMacroName(filter, "1000", "2000"), DataDirectory() + "L_B_S_1000_2000.MAC");

  filter.Spec.Type = kFilterBandpass;
  filter.Spec.Response = kResponseChebyshev;
  EXPECT_EQ(MacroNameLetters(filter), "B_C_S");
  EXPECT_EQ(AutoMacroName(filter, "1000", "4"), DataDirectory() + "B_C_S_1000_4.MAC");

  // A later stage with another circuit makes the filter mixed; one beyond the stages does not.
  filter.Spec.StageCircuit[kFilterBandpass][kResponseChebyshev][2] = kCircuitKhn;
  EXPECT_EQ(MacroNameLetters(filter), "B_C_S");
  filter.Spec.StageCircuit[kFilterBandpass][kResponseChebyshev][1] = kCircuitKhn;
  EXPECT_EQ(MacroNameLetters(filter), "B_C_X");
  filter.Spec.StageCircuit[kFilterBandpass][kResponseChebyshev][0] = kCircuitTowThomas2;
  filter.Spec.StageCircuit[kFilterBandpass][kResponseChebyshev][1] = kCircuitTowThomas2;
  EXPECT_EQ(MacroNameLetters(filter), "B_C_2");

  filter.Spec.Type = kFilterDelay;
  filter.Spec.Response = kResponseBessel;
  EXPECT_EQ(MacroNameLetters(filter), "D_BE_M");

  CFilter passive;
  SetPassiveFilterDefaults(passive);
  passive.IsActive = 0;
  passive.Spec.Type = kFilterNotch;
  passive.Spec.Response = kResponseElliptic;
  passive.Spec.PassiveCircuit = kPassiveDual;
  EXPECT_EQ(MacroNameLetters(passive), "N_E_D");
  // The texts are taken as they stand, at most 99 characters.
  EXPECT_EQ(AutoMacroName(passive, "1e3", std::string(120, '9')),
            DataDirectory() + "N_E_D_1e3_" + std::string(99, '9') + ".MAC");
}
