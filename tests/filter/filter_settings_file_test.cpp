// The designer sheets' settings files: what one sheet writes, the same sheet reads back; hand
// edits are read as a user would expect; the stage circuit lists go through their legend.
#include "filter/filter_settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/program_state.h"
#include "filter/filter_data.h"
#include "tests/support/temporary_folder.h"

namespace {

// Each test starts from a reset program state and has a folder object of its own for the files it
// writes.
class FltFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  TemporaryFolder folder_;
};

// Forty zeros: more numbers than there are stage slots.
std::string LongList() {
  std::string list = "0";
  for (int i = 1; i < 40; ++i) list += ",0";
  return list;
}

}  // namespace

TEST_F(FltFileTest, EverySettingOfEitherSheetReadsBack) {
  CFilter active;
  SetActiveFilterDefaults(active);
  // The settings are moved off their defaults, for example SetArrays from 1 to 0 and the delay
  // mode from 2 to 1. The second filter starts from the defaults, so a setting lost on the way
  // through the file shows up as its default value.
  active.Spec.Type = kFilterNotch;
  active.Spec.Response = kResponseInverseChebyshev;
  active.Spec.StageCircuit[kFilterBandpass][kResponseChebyshev][2] = kCircuitDabp;
  active.Spec.OpampModel = "LF411";
  active.Spec.LowPassMode1.Stopband = 3210.5;
  active.Spec.DelayMode2.Order = 7;
  active.Spec.Mode[kFilterDelay] = 1;
  active.MacroName = "lp4.mac";
  active.SaveAs = 1;
  active.SaveTo = 2;
  active.PlotPhase = 1;
  active.SetArrays = 0;
  // This value has exactly 16 significant digits, so a writer that kept fewer would fail the exact
  // comparison below.
  active.F0[3] = 1234.567890123456;
  active.Gain[34] = 0.1;
  const std::string path = folder_.Path("Active.flt");
  ASSERT_EQ(WriteFltFile(active, FilterSheetKind::Active, path), 0);
  CFilter back;
  SetActiveFilterDefaults(back);
  ASSERT_EQ(LoadFltFile(back, FilterSheetKind::Active, path), 0);
  EXPECT_EQ(back.Spec.Type, kFilterNotch);
  EXPECT_EQ(back.Spec.Response, kResponseInverseChebyshev);
  EXPECT_EQ(back.Spec.StageCircuit, active.Spec.StageCircuit);
  EXPECT_EQ(back.Spec.OpampModel, "LF411");
  EXPECT_EQ(back.Spec.LowPassMode1.Stopband, 3210.5);
  EXPECT_EQ(back.Spec.DelayMode2.Order, 7);
  EXPECT_EQ(back.Spec.Mode, active.Spec.Mode);
  EXPECT_EQ(back.MacroName, "lp4.mac");
  EXPECT_EQ(back.SaveAs, 1);
  EXPECT_EQ(back.SaveTo, 2);
  EXPECT_EQ(back.PlotPhase, 1);
  EXPECT_EQ(back.SetArrays, 0);
  EXPECT_EQ(back.F0, active.F0);  // 16 significant digits
  EXPECT_EQ(back.Gain, active.Gain);

  CFilter passive;
  SetPassiveFilterDefaults(passive);
  passive.Spec.PassiveCircuit = kPassiveDual;
  passive.Spec.SourceLoadResistor = 600;
  passive.InductorValues.FileName = "/x/e12.ind";
  // The passive default is 1, so only a value really read from the file can give 0 below.
  passive.InductorValues.Exact = 0;
  const std::string passivePath = folder_.Path("Passive.flt");
  ASSERT_EQ(WriteFltFile(passive, FilterSheetKind::Passive, passivePath), 0);
  const std::string text = folder_.Read("Passive.flt");
  // Settings that belong to the active sheet, such as the op-amp, the stage gains and the circuit
  // lists with their legend, must stay out of a passive file.
  for (const char* absent : {"Opamp Model", "Gain 0", "Sallen-Key", "Circuits", "[Delay Mode 2]"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  // The passive circuit is stored by name, not by number, and lines end in CR LF.
  EXPECT_NE(text.find("Circuit=Dual\r\n"), std::string::npos);
  CFilter passiveBack;
  SetPassiveFilterDefaults(passiveBack);
  ASSERT_EQ(LoadFltFile(passiveBack, FilterSheetKind::Passive, passivePath), 0);
  EXPECT_EQ(passiveBack.Spec.PassiveCircuit, kPassiveDual);
  EXPECT_EQ(passiveBack.Spec.SourceLoadResistor, 600);
  EXPECT_EQ(passiveBack.InductorValues.FileName, "/x/e12.ind");
  EXPECT_EQ(passiveBack.InductorValues.Exact, 0);
}

TEST_F(FltFileTest, HandEditedValuesReadAsAUserExpects) {
  struct Case {
    const char* line;
    const char* what;
  };
  // The text mixes good and bad entries and ends its lines with a bare LF, which the reader must
  // accept as well as CR LF. The string is split after \x01 because a hex escape takes in all the
  // hex digits that follow, and would swallow the 741.
  const std::string path = folder_.Write(
      "Active.flt",
      "[Main]\nFileType=Active.flt\n\n[Data]\n"
      "Number of Data Points=50\nType=notch\nResponse=Sideways\nSave To=new\nSave As=\n"
      "F0 35=9\nF0 -1=9\nf0 3=7.5\nOdd Low Pass Stage=9\n; a comment\n"
      "Bandpass Butterworth Circuits=0,1\n"  // before the legend: matches nothing
      "Sallen-Key=5\nMFB=0\nTow-Thomas=1\n"
      "High-Pass Butterworth Circuits=5,1,0,1,77,5\n"  // 1 is Tow-Thomas, which has no high-pass
      "Low-Pass Butterworth Circuits=" + LongList() + "\n"
      // Names with a control character in them: kept as they were.
      "Macro Name=Notch\rFilter\nOpamp Model=LM\x01" "741\nResistor File=E96.txt\n"
      "\n[Unknown]\nType=Delay\n");
  CFilter filter;
  SetActiveFilterDefaults(filter);
  // These starting values differ from what the file asks for, so an entry that is ignored can be
  // told from one that is applied. The KHN fill likewise marks the high-pass slots that the list
  // does not reach.
  filter.MacroName = "kept";
  filter.Spec.OpampModel = "kept";
  filter.Spec.Response = kResponseBessel;
  filter.Spec.StageCircuit[kFilterHighPass][kResponseButterworth].fill(kCircuitKhn);
  ASSERT_EQ(LoadFltFile(filter, FilterSheetKind::Active, path), 0);
  // The 50 in the file is raised to 200 instead of being refused.
  EXPECT_EQ(filter.NumberOfDataPoints, 200);
  // Names match without regard to case, and the Type=Delay under the unknown section must not
  // override this one.
  EXPECT_EQ(filter.Spec.Type, kFilterNotch);
  EXPECT_EQ(filter.Spec.Response, kResponseBessel);  // no such response: unchanged
  EXPECT_EQ(filter.SaveTo, 1);
  EXPECT_EQ(filter.SaveAs, 2);
  EXPECT_EQ(filter.MacroName, "kept");
  EXPECT_EQ(filter.Spec.OpampModel, "kept");
  EXPECT_EQ(filter.ResistorValues.FileName, "E96.txt");
  EXPECT_EQ(filter.F0[3], 7.5);
  // Index 35 is dropped, not moved to the nearest slot, so slot 34 keeps its default.
  EXPECT_EQ(filter.F0[34], 0);
  EXPECT_EQ(filter.Spec.OddLowPassStage, 2);
  const auto& highPass = filter.Spec.StageCircuit[kFilterHighPass][kResponseButterworth];
  // The list 5,1,0,1,77,5 loses both 1s and the 77, which is not in the legend. The rest closes up
  // to 5,0,5, that is Sallen-Key, MFB, Sallen-Key in slots 0 to 2.
  EXPECT_EQ(highPass[0], kCircuitSallenKey);  // 5 is Sallen-Key by the legend
  EXPECT_EQ(highPass[1], kCircuitMfb);        // the Tow-Thomas entries are dropped
  EXPECT_EQ(highPass[2], kCircuitSallenKey);
  EXPECT_EQ(highPass[3], kCircuitKhn);        // slots past the list keep their circuits
  // By the later legend the leading 0 would mean MFB; the default Sallen-Key shows that the legend
  // works only on lists below it.
  EXPECT_EQ(filter.Spec.StageCircuit[kFilterBandpass][kResponseButterworth][0], kCircuitSallenKey);
  // The list of 40 zeros fills each used slot with MFB, and the surplus numbers are ignored.
  for (int slot = 0; slot < kFilterUsedStageCircuits; ++slot) {
    EXPECT_EQ(filter.Spec.StageCircuit[kFilterLowPass][kResponseButterworth][slot], kCircuitMfb) << slot;
  }

  CFilter missing;
  SetActiveFilterDefaults(missing);
  // A missing settings file is no error: the load returns 0 and the type keeps its default.
  EXPECT_EQ(LoadFltFile(missing, FilterSheetKind::Active, folder_.Path("none.flt")), 0);
  EXPECT_EQ(missing.Spec.Type, kFilterLowPass);
}
