#include "models/user_waveform_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "tests/support/temporary_folder.h"

namespace {

const char kHeader[] =
    "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quanterel\n\n[Menu]\n"
    ";Simple    = T,X,Y\n;SimpleNoX = T,Y\n;Complex   = F,Xr,Xi,Yr,Yi\n;ComplexNoX= F,Yr,Yi\n"
    ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\n;Format=FormatType\n";

// A waveform section with its data lines.
std::string Section(const std::string& label, const std::string& main_x, const std::string& format, int count,
                    const std::string& lines) {
  return "\n[Waveform]\nLabel=" + label + "\nMainX=" + main_x + "\nLabelX=T\nLabelY=" + label +
         "\nFormat=" + format + "\nData Point Count=" + std::to_string(count) + "\n" + lines;
}

class UserWaveformFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
  }
  void TearDown() override { ResetMessageRoutes(); }

  int Read(const std::string& text, const std::string& label, const std::string& x_name = "T") {
    const std::string path = folder.Write("wave.usr", text);
    return ReadUserFileWaveform(path, label, x_name, nullptr, rows);
  }
  static std::vector<int> Ids(const RecordingMessageSink& from) {
    std::vector<int> ids;
    for (const RecordedMessage& m : from.Messages()) ids.push_back(m.message_id);
    return ids;
  }
  std::vector<int> Ids() const { return Ids(sink); }

  TemporaryFolder folder;
  RecordingMessageSink sink;
  UserSourceRows rows;
};

TEST_F(UserWaveformFileTest, FindsItsWaveformByLabelAndMainColumn) {
  const std::string text = std::string(kHeader) + "WaveformMenu=V(1)\nWaveformMenu=V(2)\nWaveformMenu=V(2)\n" +
                           Section("V(1)", "T", "Simple", 2, "0,0,1\n1E-3,1E-3,2\n") +
                           // The same label saved from an AC run: another main column.
                           Section("V(2)", "F", "Complex", 2, "1,1,0,3,4\n10,10,0,5,6\n") +
                           Section("v(2)", "T", "Simple", 3, "0,0,7\n 5E-4 , 5E-4 , 8 \n1E-3,1E-3,9\n");
  ASSERT_EQ(Read(text, "V(2)"), kOk);
  EXPECT_EQ(rows.xValues, (std::vector<double>{0, 5e-4, 1e-3}));
  ASSERT_EQ(rows.rowValues.size(), 3u);
  EXPECT_EQ(rows.rowValues[1].re, 8);
  EXPECT_EQ(rows.rowValues[1].im, 0);
  ASSERT_EQ(Read(text, "V(2)", "F"), kOk);
  EXPECT_EQ(rows.xValues, (std::vector<double>{1, 10}));
  EXPECT_EQ(rows.rowValues[1].re, 5);
  EXPECT_EQ(rows.rowValues[1].im, 6);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(UserWaveformFileTest, FormatsWithoutXColumns) {
  struct Case {
    const char* format;
    const char* line;
    double re;
    double im;
  };
  for (const Case& c : {Case{"SimpleNoX", "2,7", 7, 0}, Case{"ComplexNoX", "2,7,-1", 7, -1},
                        Case{"Complex", "2,0,0,7,-1", 7, -1}, Case{"Simple", "2,2,7", 7, 0}}) {
    SCOPED_TRACE(c.format);
    const std::string lines = std::string(c.line) + "\n" + c.line + "\n" + c.line + "\n";
    ASSERT_EQ(Read(std::string(kHeader) + Section("W", "T", c.format, 3, lines), "W"), kOk);
    ASSERT_EQ(rows.xValues.size(), 3u);
    EXPECT_EQ(rows.xValues[0], 2);
    EXPECT_EQ(rows.rowValues[0].re, c.re);
    EXPECT_EQ(rows.rowValues[0].im, c.im);
  }
}

TEST_F(UserWaveformFileTest, AShortWaveformWarnsAndKeepsItsPoints) {
  ASSERT_EQ(Read(std::string(kHeader) + Section("W", "T", "Simple", 100, "0,0,1\n1,1,2\n2,2,3\n3,3,4\n"), "W"), kOk);
  EXPECT_EQ(rows.xValues.size(), 4u);
  EXPECT_EQ(Ids(), (std::vector<int>{13548}));
  EXPECT_NE(sink.Messages()[0].text.find("Found 4 data points out of 100."), std::string::npos);
  // Two points are too few to use.
  rows = {};
  EXPECT_EQ(Read(std::string(kHeader) + Section("W", "T", "Simple", 100, "0,0,1\n1,1,2\n"), "W"), kErrorEndOfFile);
  EXPECT_TRUE(rows.xValues.empty());
}

TEST_F(UserWaveformFileTest, BadFilesAreRefusedWithoutTouchingTheRows) {
  rows.xValues = {42};
  rows.rowValues = {{1, 2}};
  struct Case {
    const char* name;
    std::string text;
    std::string label;
    int result;
    int message;  // -1 none
  };
  const std::string good = Section("W", "T", "Simple", 3, "0,0,1\n1,1,2\n2,2,3\n");
  const Case cases[] = {
      {"missing label", std::string(kHeader) + good, "X", kErrorReported, 13547},
      {"not a user file", "[Main]\nFileType=CIR\nVersion=2.00\nProgram=Quanterel\n[Menu]\n" + good, "W",
       kErrorUnrecognisedFileHeader, -1},
      {"another version", "[Main]\nFileType=USR\nVersion=1.00\nProgram=Quanterel\n[Menu]\n" + good, "W",
       kErrorUnrecognisedFileHeader, -1},
      {"no menu", "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quanterel\n" + good, "W",
       kErrorUnrecognisedFileHeader, -1},
      {"empty file", "", "W", kErrorUnrecognisedFileHeader, -1},
      {"binary", std::string("\x7f" "ELF\x01\x02", 6), "W", kErrorUnrecognisedFileHeader, -1},
      {"old layout", "Version=1\n1\n1\nW\n0\n1\n", "W", kErrorReported, 19978},
      {"oldest layout", "3\n1.0\n2.0\n3.0\n", "W", kErrorReported, 19978},
      {"text in a data line", std::string(kHeader) + Section("W", "T", "Simple", 3, "0,0,1\n1,one,2\n2,2,3\n"), "W",
       kErrorReported, 19979},
      {"missing field", std::string(kHeader) + Section("W", "T", "Simple", 3, "0,0,1\n1,1\n2,2,3\n"), "W",
       kErrorReported, 19979},
      {"not finite", std::string(kHeader) + Section("W", "T", "Simple", 3, "0,0,1\n1,1,nan\n2,2,3\n"), "W",
       kErrorReported, 19979},
      {"negative count", std::string(kHeader) + Section("W", "T", "Simple", -3, "0,0,1\n"), "W",
       kErrorUnrecognisedFileHeader, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingMessageSink case_sink;
    ProgramMessageRoutes().sink = &case_sink;
    EXPECT_EQ(Read(c.text, c.label), c.result);
    EXPECT_EQ(Ids(case_sink), c.message < 0 ? std::vector<int>{} : std::vector<int>{c.message});
    EXPECT_EQ(rows.xValues, std::vector<double>{42});
  }
  EXPECT_EQ(ReadUserFileWaveform(folder.Path("none.usr"), "W", "T", nullptr, rows), kErrorSystemBase + ENOENT);
}

TEST_F(UserWaveformFileTest, PathTakesTheUserFileExtensionInTheDataFolder) {
  EXPECT_EQ(PathExtension(UserFilePath("wave")), ".USR");
  EXPECT_EQ(UserFilePath("  wave.txt "), UserFilePath("wave.USR"));
  EXPECT_EQ(UserFilePath(folder.Path("w.dat")), folder.Path("w.USR"));
}

}  // namespace
