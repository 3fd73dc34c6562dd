/*
 * Checks the text file an analysis writes beside its circuit, by producing real files in a
 * temporary folder and comparing their whole text, carriage returns included. Apart from the
 * naming test, the tests go through Open, some writing and Close, and look at the disk only after
 * Close. Open, WriteHeader and Close give 0 on success. Close also settles whether the file stays,
 * since one that received no text no longer exists afterwards.
 */
#include "plots/numeric_output.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis_limits.h"
#include "netlist/model_statement.h"
#include "plots/waveform_rows.h"
#include "tests/support/temporary_folder.h"

namespace {

// Just the last extension is replaced, so amp.v2.ckt keeps its .v2; a path without a dot gets the
// extension appended.
TEST(NumericOutputTest, TheFileLiesBesideTheCircuitNamedAfterTheAnalysis) {
  EXPECT_EQ(NumericOutputFileName("/c/amp.cir", kKindTransient), "/c/amp.TNO");
  EXPECT_EQ(NumericOutputFileName("/c/amp.v2.ckt", kKindAc), "/c/amp.v2.ANO");
  EXPECT_EQ(NumericOutputFileName("/c/amp", kKindDc), "/c/amp.DNO");
}

TEST(NumericOutputTest, TheHeaderListsTheLimitsOptionsAndModelWarnings) {
  TemporaryFolder folder;
  AnalysisKindSetup setup;
  setup.limits[kTransientTimeRange] = "1m";
  setup.limits[kTransientMaxStep] = "1u";
  setup.limits[kTransientPoints] = "51";
  setup.limits[kTransientTemperature] = "27";
  // The run data choice is a number kept in a bit field of the options, so it has to be shifted
  // into place before it joins the flag bits. The operating point only flag stays clear and prints
  // as Off.
  setup.options = kLimitsOperatingPoint | (kRunDataSave << kLimitsRunDataShift);
  std::vector<ModelStatement> statements(1);
  statements[0].name = "DX";
  std::vector<ModelWarning> warnings(3);
  // The third value is the kind: 1 reads as an unknown parameter, 2 as a duplicated one and 4 as
  // an unknown .options parameter, whose line names no model although its statement index is 0
  // too.
  warnings[0] = {"XTI2", 0, 1, {0, 0}};
  warnings[1] = {"IS", 0, 2, {0, 0}};
  warnings[2] = {"FOO", 0, 4, {0, 0}};

  NumericOutputFile file;
  ASSERT_EQ(file.Open(folder.Path("rc.ckt"), kKindTransient), 0);
  NumericOutputHeader header;
  header.setup = &setup;
  // $name becomes rc, the file name without its extension, and the two empty title lines leave no
  // blank lines behind.
  ASSERT_EQ(file.WriteHeader(TitleText{"$Analysis of $name", "", ""}, "rc.ckt", 80, header, warnings, statements), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(folder.Read("rc.TNO"),
            "Transient Analysis of rc\r\n"
            "Time Range           1m\r\n"
            "Maximum Time Step    1u\r\n"
            "Number of Points     51\r\n"
            "Temperature          Linear 27\r\n"
            "Run Options          Save\r\n"
            "State Variables      Zero\r\n"
            "Operating Point      On\r\n"
            "Operating Point Only Off\r\n"
            "\r\n"
            "Warning unknown parameter XTI2 in model DX.\r\n"
            "Warning duplicated parameter IS in model DX.\r\n"
            "Warning unknown .options parameter FOO.\r\n"
            "\r\n");
}

// The temperature warnings close the file: one line per model (N/A for a model without a
// statement) and the advice; the other kinds are the header's.
TEST(NumericOutputTest, TemperatureWarningsNameTheModelAndTheTemperature) {
  TemporaryFolder folder;
  std::vector<ModelStatement> statements(1);
  statements[0].name = "MN";
  std::vector<ModelWarning> warnings(3);
  warnings[0] = {"XTI2", 0, 1, {0, 0}};
  warnings[1].statementIndex = 0;
  warnings[1].kind = kModelWarningTemperature;
  SetModelWarningTemperature(warnings[1], 500.0);
  // -1 refers to no statement, so the writer has to test for it before indexing the one-entry
  // vector.
  warnings[2].statementIndex = -1;
  warnings[2].kind = kModelWarningTemperature;
  SetModelWarningTemperature(warnings[2], 427.5);

  NumericOutputFile file;
  ASSERT_EQ(file.Open(folder.Path("hot.cir"), kKindDc), 0);
  WriteModelTemperatureWarnings(file.Stream(), warnings, statements);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(folder.Read("hot.DNO"),
            "\r\n"
            "Warning MN temperature adjusted PHI (or PB, VJ, VJE, or VJC) went negative at temperature=500.000000.\r\n"
            "Warning N/A temperature adjusted PHI (or PB, VJ, VJE, or VJC) went negative at temperature=427.500000.\r\n"
            "Check model parameter value and or the operating temperature.\r\n");

  // Without temperature warnings nothing is written (and the empty file goes).
  NumericOutputFile quiet;
  ASSERT_EQ(quiet.Open(folder.Path("cool.cir"), kKindDc), 0);
  WriteModelTemperatureWarnings(quiet.Stream(), {warnings[0]}, statements);
  ASSERT_EQ(quiet.Close(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("cool.DNO")));
}

TEST(NumericOutputTest, AnEmptyFileIsDeletedAndAFileWithTextStays) {
  TemporaryFolder folder;
  NumericOutputFile empty;
  ASSERT_EQ(empty.Open(folder.Path("a.cir"), kKindAc), 0);
  ASSERT_EQ(empty.Close(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("a.ANO")));
  NumericOutputFile kept;
  ASSERT_EQ(kept.Open(folder.Path("a.cir"), kKindAc), 0);
  kept.WriteRunLine("Temperature = 50 ", 80);
  ASSERT_EQ(kept.Close(), 0);
  // The run line is centred in 80 characters with the half dropped: (80 - 17) / 2 gives 31 blanks.
  EXPECT_EQ(folder.Read("a.ANO"), "\r\n" + std::string(31, ' ') + "Temperature = 50 \r\n\r\n");
}

}  // namespace
