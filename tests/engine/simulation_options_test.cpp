/*
 * Checks the table of simulation options and the paths between its texts and a run's values. The
 * texts and the method setting are program-wide; loading parses them, clamps them to their range,
 * rewrites the clamped texts and stores the numbers in a run. The same settings are also written
 * to and read from a key=value section, and read from an older record that lists the texts by
 * position. Because the settings are shared, tests reset them, and a changed text has no effect on
 * a run until the options are loaded.
 */
#include "engine/simulation_options.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/format_code.h"
#include "core/key_value_file.h"
#include "core/program_state.h"
#include "core/text_stream.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "tests/support/temporary_folder.h"

namespace {

// Looks rows up by name so that the tests do not depend on positions. The name must be in the
// table, since Text uses the result as an index without another check.
int Row(const char* name) {
  const int row = FindSimulationOption(name);
  EXPECT_GE(row, 0) << name;
  return row;
}

// Returns a reference, so tests assign through it to set an option as a user would type it.
std::string& Text(const char* name) { return SimulationOptionTexts[Row(name)]; }

class SimulationOptionsTest : public ::testing::Test {
 protected:
  // Resets on both sides, since texts and method outlive a test; the thread's own run is expected
  // to hold the defaults again at the start of each one.
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(SimulationOptionsTest, TableHasThirtyEightRowsInOrder) {
  ASSERT_EQ(SimulationOptionTable.size(), 38u);
  const SimulationOptionRow& first = SimulationOptionTable.front();
  EXPECT_EQ(first.controlId, 5600);
  EXPECT_STREQ(first.name, "ABSTOL");
  EXPECT_STREQ(first.defaultText, "1pA");
  const SimulationOptionRow& gmin = SimulationOptionTable[Row("GMIN")];
  EXPECT_EQ(gmin.controlId, 5618);
  // The row holds one of several kinds of member pointer; std::get throws if it is not the kind
  // asked for, so this checks the value's type as well as the field.
  EXPECT_EQ(std::get<double ExprEngineValues::*>(gmin.value), &ExprEngineValues::gmin);
  EXPECT_FALSE(gmin.changeableDuringRun);
  const SimulationOptionRow& last = SimulationOptionTable.back();
  EXPECT_STREQ(last.name, "RMIN");
  EXPECT_EQ(last.controlId, 5639);
  EXPECT_EQ(last.dialects, 0u);
  const SimulationOptionRow& compact = SimulationOptionTable[Row("TRYTOCOMPACT")];
  EXPECT_EQ(compact.type, OptionType::kFlag);
  EXPECT_EQ(compact.dialects, kDialectSpice3);
}

// The rows name fields, not the program's records, so they read any pair of records alike.
TEST_F(SimulationOptionsTest, RowsReadTheFieldsOfTheRecordsGiven) {
  SimulationOptionValues options;
  ExprEngineValues values;
  options.RELTOL = 0.5;
  options.ITL1 = 42;
  values.gmin = 3e-9;
  EXPECT_EQ(SimulationOptionValue(SimulationOptionTable[Row("RELTOL")], options, values), 0.5);
  // ITL1 is compared as 42.0 because the accessor gives back a double whatever the field's own
  // type.
  EXPECT_EQ(SimulationOptionValue(SimulationOptionTable[Row("ITL1")], options, values), 42.0);
  EXPECT_EQ(SimulationOptionValue(SimulationOptionTable[Row("GMIN")], options, values), 3e-9);
  // The thread's own run is untouched.
  const RunContext& own = ThreadRun();
  EXPECT_DOUBLE_EQ(SimulationOptionValue(SimulationOptionTable[Row("RELTOL")], own.options, own.expr.values), 1e-3);
  EXPECT_DOUBLE_EQ(SimulationOptionValue(SimulationOptionTable[Row("GMIN")], own.options, own.expr.values), 1e-12);
}

// A run starts from the settings as they stand: at start-up, the defaults.
TEST_F(SimulationOptionsTest, DefaultsGiveTheEngineValues) {
  const RunContext run;
  EXPECT_DOUBLE_EQ(run.options.ABSTOL, 1e-12);
  EXPECT_DOUBLE_EQ(run.options.CHGTOL, 1e-14);
  EXPECT_DOUBLE_EQ(run.options.CPTIME, 1e9);
  EXPECT_DOUBLE_EQ(run.options.DIGFREQ, 1e10);
  EXPECT_EQ(run.options.DIGERRLIMIT, 10000);
  EXPECT_DOUBLE_EQ(run.expr.values.gmin, 1e-12);
  EXPECT_EQ(run.options.ITL1, 100);
  EXPECT_EQ(run.options.PRIVATEANALOG, 1);
  EXPECT_DOUBLE_EQ(run.options.VNTOL, 1e-6);
  EXPECT_EQ(run.methodInUse, kMethodTrapezoid);
}

TEST_F(SimulationOptionsTest, OutOfRangeValuesAreClampedAndTheirTextsRewritten) {
  struct Case {
    const char* name;
    const char* text;
    double value;
    const char* shown;
  };
  // Each row gives the typed text, the value after clamping and the text afterwards. For example,
  // WIDTH typed as 2k reads as 2000, is clamped to 1000, and its text becomes 1000 without the
  // suffix.
  const Case cases[] = {
      {"RELTOL", "0", 1e-50, "1e-50"},
      {"ABSTOL", "2", 1, "1"},
      {"ABSTOL", "junk", 1e-18, "1e-18"},  // a bad number reads as 0, then is clamped
      {"TNOM", "80", 50, "50"},
      {"CPTIME", "", 1e9, "1G"},           // empty: the default
      {"ITL1", "0", 1, "1"},
      {"WIDTH", "5", 10, "10"},
      {"WIDTH", "2k", 1000, "1000"},
      {"DIGIOLVL", "-3", 1, "1"},
      {"NOOUTMSG", "7", 1, "1"},
      {"RELTOL", "10u", 1e-5, "10u"},      // in range: the text stays as typed
  };
  for (const Case& c : cases) {
    Text(c.name) = c.text;
    // Without arguments the load goes to the thread's own run, which is why the value is read from
    // ThreadRun below. Cases are not reset in between: a text from one case stays until another
    // case overwrites it.
    LoadSimulationOptions();
    const SimulationOptionRow& row = SimulationOptionTable[Row(c.name)];
    const double value = SimulationOptionValue(row, ThreadRun().options, ThreadRun().expr.values);
    EXPECT_DOUBLE_EQ(value, c.value) << c.name << " " << c.text;
    EXPECT_EQ(Text(c.name), c.shown) << c.name << " " << c.text;
  }
}

TEST_F(SimulationOptionsTest, DuringARunOnlyChangeableRowsAreLoaded) {
  EXPECT_FALSE(OptionRowEditable(Row("GMIN"), true));
  EXPECT_FALSE(OptionRowEditable(Row("DIGFREQ"), true));
  EXPECT_TRUE(OptionRowEditable(Row("RELTOL"), true));
  EXPECT_TRUE(OptionRowEditable(kMethodGearControl, true));
  // Rows just outside the table, -1 and the row count, must be refused rather than looked up.
  EXPECT_FALSE(OptionRowEditable(-1, true));
  EXPECT_FALSE(OptionRowEditable(kSimulationOptionCount, true));

  RunContext run;
  // Taken before the GMIN text changes, so the comparison after the partial load shows that the
  // run kept its old value.
  const double gmin_before = run.expr.values.gmin;
  Text("GMIN") = "1n";
  Text("RELTOL") = "1u";
  MethodSetting = kMethodGear;
  // The partial load takes RELTOL and the method but passes over GMIN, whose text stays at 1n
  // until the full load below stores 1e-9.
  LoadSimulationOptions(run, OptionRows::kChangeableDuringRun);
  EXPECT_DOUBLE_EQ(run.expr.values.gmin, gmin_before);
  EXPECT_DOUBLE_EQ(run.options.RELTOL, 1e-6);
  EXPECT_EQ(run.methodInUse, kMethodGear);

  EXPECT_TRUE(OptionRowEditable(Row("GMIN"), false));
  LoadSimulationOptions(run, OptionRows::kAll);
  EXPECT_DOUBLE_EQ(run.expr.values.gmin, 1e-9);
}

TEST_F(SimulationOptionsTest, DefaultTextsFillEmptyTextsOrAll) {
  Text("RELTOL") = "";
  Text("ABSTOL") = "5p";
  MethodSetting = kMethodGear;
  ThreadRun().maxTimeStep = 1e-6;
  // Only the empty RELTOL text gets its default here; the typed ABSTOL and the chosen method are
  // kept.
  SetDefaultOptionTexts(kDefaultEmptyTexts);
  EXPECT_EQ(Text("RELTOL"), "1m");
  EXPECT_EQ(Text("ABSTOL"), "5p");
  EXPECT_EQ(MethodSetting, kMethodGear);
  // The texts are the settings'; a circuit's MAXTIMESTEP is its run's, which a load of the
  // options clears.
  EXPECT_EQ(ThreadRun().maxTimeStep, 1e-6);
  LoadSimulationOptions(ThreadRun(), OptionRows::kAll);
  EXPECT_EQ(ThreadRun().maxTimeStep, 0.0);

  // This mode overwrites typed texts too and puts the method back to trapezoid.
  SetDefaultOptionTexts(kDefaultEveryText);
  EXPECT_EQ(Text("ABSTOL"), "1pA");
  EXPECT_EQ(MethodSetting, kMethodTrapezoid);
}

class SimulationOptionsSectionTest : public SimulationOptionsTest {
 protected:
  // Reads the file's first section with the handler; returns the section line it stopped at.
  std::string ReadSection(const std::string& path) {
    IOKEYS in;
    EXPECT_EQ(in.OpenReadPlain(path), kOk);
    std::string line;
    // The first header has to be read before the handler is called, because the handler starts
    // with the keys that follow it.
    EXPECT_EQ(in.NextKeyLine(line), 0);
    EXPECT_EQ(in.section_name(), "[Global Settings]");
    EXPECT_EQ(SimulationOptionsSection(in), kOk);
    // The handler finds the end of its section by reading the next header, so the reader now
    // stands on that header. The name is copied before the file is closed.
    std::string stopped_at = in.section_name();
    EXPECT_EQ(in.Close(), kOk);
    return stopped_at;
  }

  TemporaryFolder folder;
};

TEST_F(SimulationOptionsSectionTest, WrittenSectionReadsBackTheSameSettings) {
  Text("RELTOL") = "100u";
  Text("ITL4") = "0";  // clamped to 1 when the section is written
  Text("DIGINITSTATE") = "2";
  MethodSetting = kMethodGear;
  {
    IOKEYS out;
    ASSERT_EQ(out.OpenWrite(folder.Path("qntr.dat")), kOk);
    out.WriteSectionHeader("Global Settings");
    EXPECT_EQ(SimulationOptionsSection(out), kOk);
    // Gives the reader a following header to stop at, and shows that the section ends with a blank
    // line.
    out.WriteSectionHeader("Next");
    ASSERT_EQ(out.Close(), kOk);
  }
  const std::string written = folder.Read("qntr.dat");
  EXPECT_EQ(written.rfind("[Global Settings]\r\nABSTOL=1pA\r\nCHGTOL=.01pC\r\n", 0), 0u) << written;
  // The file keeps the 0 as typed while the setting ends up as 1, so the text is written before
  // the clamp rewrites it. Reading the file back clamps again and also gives 1.
  EXPECT_NE(written.find("\r\nITL4=0\r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\nRMIN=1u\r\nMETHOD=GEAR\r\n\r\n[Next]\r\n"), std::string::npos);
  EXPECT_EQ(Text("ITL4"), "1");

  // Puts the defaults back, so that the values checked below can only have come from the file.
  ResetSimulationOptions();
  EXPECT_EQ(ReadSection(folder.Path("qntr.dat")), "[Next]");
  EXPECT_EQ(Text("RELTOL"), "100u");
  EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, 1e-4);
  EXPECT_EQ(Text("ITL4"), "1");
  EXPECT_EQ(ThreadRun().options.DIGINITSTATE, 2);
  EXPECT_EQ(MethodSetting, kMethodGear);
  EXPECT_EQ(ThreadRun().methodInUse, kMethodGear);
}

TEST_F(SimulationOptionsSectionTest, ReadsKeysWithoutRegardToCaseAndKeepsLongTextsShort) {
  struct Case {
    const char* method;
    int32_t expected;
  };
  for (const Case c : {Case{"gear", kMethodGear}, Case{"Gear", kMethodGear},
                       Case{"TRAP", kMethodTrapezoid}, Case{"anything", kMethodTrapezoid}}) {
    ResetSimulationOptions();
    // Starts from the opposite method, so the expected one shows that the Method line was applied
    // and not merely left alone.
    MethodSetting = c.expected == kMethodGear ? kMethodTrapezoid : kMethodGear;
    // The file mixes spaces around the equals sign, an unknown key that must be skipped, an
    // over-long number and an out-of-range one. The RELTOL under the next header must not be
    // applied: the value stays at 1e-6.
    const std::string path = folder.Write(
        "in.dat", std::string("[Global Settings]\nreltol = 1u\nUnknownKey=5\ncptime=123456789012345678\nabstol=2\n"
                              "Method=") + c.method + "\n[Other]\nRELTOL=9\n");
    EXPECT_EQ(ReadSection(path), "[Other]");
    EXPECT_EQ(MethodSetting, c.expected) << c.method;
    EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, 1e-6);
    // The 18 typed digits are cut to 14 characters before parsing, so the value follows the
    // shortened text.
    EXPECT_EQ(Text("CPTIME"), "12345678901234");
    EXPECT_DOUBLE_EQ(ThreadRun().options.CPTIME, 12345678901234.0);
    EXPECT_EQ(Text("ABSTOL"), "1");  // clamped to its maximum
  }
}

TEST_F(SimulationOptionsTest, OlderRecordReadsTextsFormatsAndRecalc) {
  TemporaryFolder folder;
  struct Case {
    const char* file;
    int result;
    const char* reltol;
    double abstol;
  };
  // The record starts with the number of texts, which fill the rows in table order, so a short
  // record leaves later rows such as RELTOL at their default 1m. In the long one 5u stands at
  // RELTOL's place, and two of the 40 texts are beyond the 38 rows. A negative count is a format
  // error; a count of 3 with one text runs into the end of the file.
  const Case cases[] = {
      // Three texts (ABSTOL, CHGTOL, CPTIME), the two format codes, NodeRecalc.
      {"3\n2p\n.02pC\n5\n4E\n2\n1\n", kOk, "1m", 2e-12},
      // More texts than the table has rows: the extras are read and dropped.
      {"40\n" "1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n"
       "1p\n1p\n1p\n1p\n1p\n1p\n1p\n5u\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n1p\n"
       "4E\n2\n1\n",
       kOk, "5u", 1e-12},
      {"-1\n", kErrorBadFormat, "1m", 1e-12},
      {"3\n2p\n", kErrorEndOfFile, "1m", 1e-12},
  };
  for (const Case& c : cases) {
    ResetSimulationOptions();
    CIO in;
    ASSERT_EQ(in.OpenReadPlain(folder.Write("old.dat", c.file)), kOk);
    FormatCode tag_format, node_format;
    int32_t recalc = 0;
    EXPECT_EQ(SimulationOptionsFileSection(in, tag_format, node_format, recalc), c.result) << c.file;
    in.Close();
    EXPECT_EQ(Text("RELTOL"), c.reltol) << c.file;
    // After a failed read only RELTOL is checked; the format codes and the recalc flag have no
    // expected values then.
    if (c.result != kOk) continue;
    EXPECT_DOUBLE_EQ(ThreadRun().options.ABSTOL, c.abstol) << c.file;
    EXPECT_EQ(tag_format.code, "4E");
    EXPECT_EQ(node_format.code, "2");
    EXPECT_EQ(recalc, 1);
  }
}

}  // namespace
