/*
 * Exercises reading one waveform out of a user waveform file, and converting files of two older
 * layouts in place. The reading tests build file text from a shared header and generated sections,
 * write it to a temporary folder, then check the returned code, the rows and the message ids
 * together. Messages go through the program-wide routes to a recording sink, which also answers
 * the conversion question, so the routes must point at a sink before a read. The conversion tests
 * compare the bytes on disk too, since the file itself is rewritten.
 */
#include "models/user_waveform_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "tests/support/temporary_folder.h"

namespace {

// Opening shared by the texts in the present layout. The refusal cases that change its FileType or
// Version, or leave out [Menu], get kErrorUnrecognisedFileHeader even though a good section
// follows.
const char kHeader[] =
    "[Main]\nFileType=USR\nVersion=2.00\nProgram=Quanterel\n\n[Menu]\n"
    ";Simple    = T,X,Y\n;SimpleNoX = T,Y\n;Complex   = F,Xr,Xi,Yr,Yi\n;ComplexNoX= F,Yr,Yi\n"
    ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\n;Format=FormatType\n";

// A waveform section with its data lines.
std::string Section(const std::string& label, const std::string& main_x, const std::string& format, int count,
                    const std::string& lines) {
  // The count is written as given and never checked against the lines, which lets a test declare
  // 100 points over 4 lines, or a count of -3. The label also serves as LabelY.
  return "\n[Waveform]\nLabel=" + label + "\nMainX=" + main_x + "\nLabelX=T\nLabelY=" + label +
         "\nFormat=" + format + "\nData Point Count=" + std::to_string(count) + "\n" + lines;
}

class UserWaveformFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, because it would otherwise undo the sink set on the next line.
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
  }
  // The routes are program-wide and hold a pointer to a member of this fixture, so they are reset
  // before the fixture is destroyed.
  void TearDown() override { ResetMessageRoutes(); }

  // Each call writes wave.usr again and reads into the same rows member, so what an earlier read
  // left there is still present when the next one starts.
  int Read(const std::string& text, const std::string& label, const std::string& x_name = "T") {
    const std::string path = folder.Write("wave.usr", text);
    return ReadUserFileWaveform(path, label, x_name, nullptr, rows);
  }
  // Takes the sink as an argument so that a test with a sink of its own can use it. Ids keep the
  // order of the messages, which the comparisons rely on.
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
  // Label and main column must both match, and the label's case is ignored: V(2) with T passes
  // over the V(2) section whose MainX is F and finds v(2), with three rows.
  ASSERT_EQ(Read(text, "V(2)"), kOk);
  EXPECT_EQ(rows.xValues, (std::vector<double>{0, 5e-4, 1e-3}));
  ASSERT_EQ(rows.rowValues.size(), 3u);
  // Row 1 is " 5E-4 , 5E-4 , 8 ", so spaces around the fields are accepted. A Simple row has no
  // imaginary part and gives 0.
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
    // The line is repeated because two points would be too few to use. The equal x values that
    // result are accepted.
    const std::string lines = std::string(c.line) + "\n" + c.line + "\n" + c.line + "\n";
    ASSERT_EQ(Read(std::string(kHeader) + Section("W", "T", c.format, 3, lines), "W"), kOk);
    ASSERT_EQ(rows.xValues.size(), 3u);
    EXPECT_EQ(rows.xValues[0], 2);
    EXPECT_EQ(rows.rowValues[0].re, c.re);
    EXPECT_EQ(rows.rowValues[0].im, c.im);
  }
}

TEST_F(UserWaveformFileTest, AShortWaveformWarnsAndKeepsItsPoints) {
  // Four of the 100 declared points are present: the read still succeeds, with a warning that
  // carries both numbers.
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
  // Marker values that no case's text contains. They are set once for the whole loop, so a refused
  // read that wrote to the rows would show at once.
  rows.xValues = {42};
  rows.rowValues = {{1, 2}};
  struct Case {
    const char* name;
    std::string text;
    std::string label;
    int result;
    int message;  // -1 none
  };
  // Valid by itself, so a case that uses it fails only through its header or the label asked for.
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
      // An older layout is converted only when the user answers Yes (the sink answers No).
      {"old layout", "Version=1\n1\n1\nW\n0\n1\n", "W", kErrorReported, 13549},
      {"oldest layout", "3\n1.0\n2.0\n3.0\n", "W", kErrorReported, 13549},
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
    // A sink for each case keeps one case's message out of the next case's expected list.
    RecordingMessageSink case_sink;
    ProgramMessageRoutes().sink = &case_sink;
    EXPECT_EQ(Read(c.text, c.label), c.result);
    EXPECT_EQ(Ids(case_sink), c.message < 0 ? std::vector<int>{} : std::vector<int>{c.message});
    EXPECT_EQ(rows.xValues, std::vector<double>{42});
  }
  EXPECT_EQ(ReadUserFileWaveform(folder.Path("none.usr"), "W", "T", nullptr, rows), kErrorSystemBase + ENOENT);
}

// Binary mode keeps the \r\n line ends as they are on disk, which the exact comparisons need.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same lines as kHeader but with \r\n ends, as the conversion writes them.
const char kConvertedHeader[] =
    "[Main]\r\nFileType=USR\r\nVersion=2.00\r\nProgram=Quanterel\r\n\r\n[Menu]\r\n"
    ";Simple    = T,X,Y\r\n;SimpleNoX = T,Y\r\n;Complex   = F,Xr,Xi,Yr,Yi\r\n;ComplexNoX= F,Yr,Yi\r\n"
    ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\r\n;Format=FormatType\r\n";

// A file of the Version 1 layout, converted on Yes, keeps each waveform with its times (with
// engineering suffixes read) and reads as the present layout from then on, without a question.
TEST_F(UserWaveformFileTest, AVersionOneFileIsConvertedWhenTheUserAgrees) {
  // After the version come the point count (3), the waveform count (2), then for each waveform its
  // name and alternating time and value lines. OUT is therefore (0, 1), (1u, 2m), (2u, 3).
  const std::string path = folder.Write("old.usr", "Version=1\r\n3\r\n2\r\nIN\r\n0\r\n0\r\n1u\r\n5\r\n2u\r\n0\r\n"
                                                   "OUT\r\n0\r\n1\r\n1u\r\n2m\r\n2u\r\n3\r\n");
  sink.ScriptReplies({kButtonYes});
  ASSERT_EQ(ReadUserFileWaveform(path, "out", "T", nullptr, rows), kOk);
  EXPECT_EQ(Ids(), (std::vector<int>{13549}));
  EXPECT_EQ(rows.xValues, (std::vector<double>{0, 1e-6, 2e-6}));
  ASSERT_EQ(rows.rowValues.size(), 3u);
  EXPECT_EQ(rows.rowValues[1].re, 2e-3);
  // Each time is written twice, as the T and the X of the Simple format, and suffixes become plain
  // numbers: 2m is stored as 0.002.
  EXPECT_EQ(FileText(path), std::string(kConvertedHeader) +
                                "WaveformMenu=IN\r\nWaveformMenu=OUT\r\n"
                                "\r\n[Waveform]\r\nLabel=IN\r\nMainX=T\r\nLabelX=T\r\nLabelY=IN\r\nFormat=Simple\r\n"
                                "Data Point Count=3\r\n0,0,0\r\n1E-06,1E-06,5\r\n2E-06,2E-06,0\r\n"
                                "\r\n[Waveform]\r\nLabel=OUT\r\nMainX=T\r\nLabelX=T\r\nLabelY=OUT\r\nFormat=Simple\r\n"
                                "Data Point Count=3\r\n0,0,1\r\n1E-06,1E-06,0.002\r\n2E-06,2E-06,3\r\n");
  // The second read finds the converted file, so the list of ids still holds the single question
  // from the first.
  ASSERT_EQ(ReadUserFileWaveform(path, "IN", "T", nullptr, rows), kOk);
  EXPECT_EQ(Ids(), (std::vector<int>{13549}));
}

// The oldest layout keeps no times: the transient run's span spreads them evenly; a point count
// below 1 counts as 256; a first line with a point is already the first of 256 values.
TEST_F(UserWaveformFileTest, TheOldestLayoutTakesItsTimesFromTheTransientSpan) {
  // The 4 on the file's first line is the point count, so the step is (4e-3 - 1e-3) / 3 = 1e-3 and
  // both ends of the span are points.
  const UserFileTimeSpan span{1e-3, 4e-3};
  const std::string path = folder.Write("oldest.usr", "4\n0\n1\n2.5\n1\n");
  sink.SetDefaultReply(kButtonYes);
  ASSERT_EQ(ReadUserFileWaveform(path, "Label vs T", "T", nullptr, rows, &span), kOk);
  EXPECT_EQ(rows.xValues, (std::vector<double>{1e-3, 2e-3, 3e-3, 4e-3}));
  EXPECT_EQ(rows.rowValues[2].re, 2.5);

  std::string values;
  // The first line becomes "0.5": with its point it is read as a value, not as a count of 0, and
  // all 256 lines are data.
  for (int i = 0; i < 256; ++i) values += std::to_string(i) + ".5\n";
  const std::string counted = folder.Write("counted.usr", values);
  // Called directly, the conversion asks no question; the span is needed here and not by the read
  // that follows, as the times are then in the file.
  ASSERT_EQ(ConvertOldUserFile(counted, &span), kOk);
  ASSERT_EQ(ReadUserFileWaveform(counted, "label vs t", "T", nullptr, rows), kOk);
  ASSERT_EQ(rows.xValues.size(), 256u);
  EXPECT_EQ(rows.rowValues[0].re, 0.5);
  EXPECT_DOUBLE_EQ(rows.xValues[255], 4e-3);
  // Here the first line is a count of 0, taken as 256, which the same 256 values satisfy exactly.
  const std::string zero = folder.Write("zero.usr", "0\n" + values);
  ASSERT_EQ(ConvertOldUserFile(zero, &span), kOk);
  ASSERT_EQ(ReadUserFileWaveform(zero, "Label vs T", "T", nullptr, rows), kOk);
  EXPECT_EQ(rows.xValues.size(), 256u);
}

// A conversion that cannot finish leaves the file as it was.
TEST_F(UserWaveformFileTest, AFailedConversionLeavesTheFileAsItWas) {
  const UserFileTimeSpan span{0, 1};
  struct Case {
    const char* name;
    const char* text;
    const UserFileTimeSpan* span;
    int result;
  };
  // In "cut short" 5 points are declared but only the pairs (0, 1) and (1, 2) follow. In "count
  // below 1 is 256" a single pair follows, and the end-of-file result shows that 0 was not taken
  // as an empty waveform.
  const Case cases[] = {
      {"cut short", "Version=1\n5\n1\nW\n0\n1\n1\n2\n", &span, kErrorEndOfFile},
      {"count below 1 is 256", "Version=1\n0\n1\nW\n1\n2\n", &span, kErrorEndOfFile},
      {"text for a value", "Version=1\n2\n1\nW\n0\n1\n1\nhigh\n", &span, kErrorUnrecognisedFileHeader},
      {"oldest cut short", "4\n1\n2\n", &span, kErrorEndOfFile},
      {"oldest without a run", "3\n1\n2\n3\n", nullptr, kErrorOldestUserFileNeedsRun},
      {"no older layout", "hello\n1\n", &span, kErrorUnrecognisedFileHeader},
      {"empty", "", &span, kErrorUnrecognisedFileHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write("bad.usr", c.text);
    EXPECT_EQ(ConvertOldUserFile(path, c.span), c.result);
    EXPECT_EQ(FileText(path), c.text);
  }
  // Read by a run: the question, then the message that names the file.
  const std::string path = folder.Write("oldest.usr", "3\n1\n2\n3\n");
  sink.SetDefaultReply(kButtonYes);
  // With no span the conversion fails after the Yes; the read then returns kErrorReported in place
  // of the conversion's own code, because message 19978 has already told the user.
  EXPECT_EQ(ReadUserFileWaveform(path, "Label vs T", "F", nullptr, rows), kErrorReported);
  EXPECT_EQ(Ids(), (std::vector<int>{13549, 19978}));
  EXPECT_EQ(FileText(path), "3\n1\n2\n3\n");
}

TEST_F(UserWaveformFileTest, PathTakesTheUserFileExtensionInTheDataFolder) {
  EXPECT_EQ(PathExtension(UserFilePath("wave")), ".USR");
  // Outer spaces are dropped and an existing extension is replaced, not added to. Both sides pass
  // through UserFilePath, so the check does not depend on which folder it picks.
  EXPECT_EQ(UserFilePath("  wave.txt "), UserFilePath("wave.USR"));
  // A name that already has a folder keeps it; only the extension changes.
  EXPECT_EQ(UserFilePath(folder.Path("w.dat")), folder.Path("w.USR"));
}

}  // namespace
