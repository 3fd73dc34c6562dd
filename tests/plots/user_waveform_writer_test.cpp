// Waveforms saved into user waveform files and read back as a user-file source reads them: the
// same points; a label saved again replaces its waveform; deleting leaves the others.
#include "plots/user_waveform_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/error_codes.h"
#include "models/user_waveform_file.h"
#include "tests/support/temporary_folder.h"

namespace {

// Builds a real waveform of 50 points, 10 us apart from 0 to 490 us. The X column repeats the main
// column, and the imaginary columns stay empty. The scale sets the size of the sine, so a test can
// tell which of two saves it is reading.
UserWaveform Simple(const std::string& label, double scale) {
  UserWaveform w;
  w.label = label;
  w.mainX = "T";
  w.labelX = "T";
  w.labelY = "V(OUT)";
  for (int i = 0; i < 50; ++i) {
    const double t = i * 1e-5;
    w.main.push_back(t);
    w.xRe.push_back(t);
    w.yRe.push_back(scale * std::sin(1234.5 * t) + 1e-7 * i);
  }
  return w;
}

// The rows a user-file source reads back for the label against the main column.
UserSourceRows ReadBack(const std::string& path, const std::string& label, const char* x_name, int& result) {
  // The rows come back on failure too, so callers must check the result before they use them.
  UserSourceRows rows;
  result = ReadUserFileWaveform(path, label, x_name, nullptr, rows);
  return rows;
}

TEST(UserWaveformWriterTest, ASavedWaveformReadsBackWithTheSamePoints) {
  TemporaryFolder folder;
  const std::string path = folder.Path("saved.usr");
  const UserWaveform saved = Simple("out", 2.0);
  ASSERT_EQ(SaveWaveformToUserFile(path, saved), kOk);
  int result = -1;
  // Saved as "out" but asked for as "OUT": the lookup of a label ignores case.
  const UserSourceRows rows = ReadBack(path, "OUT", "T", result);
  ASSERT_EQ(result, kOk);
  // The loop below indexes both sides by the same i, so a differing count has to stop the test
  // here.
  ASSERT_EQ(rows.xValues.size(), saved.main.size());
  for (size_t i = 0; i < rows.xValues.size(); ++i) {
    // The tolerance is relative, so it is zero for the first point, where the time 0 must read
    // back exactly.
    EXPECT_NEAR(rows.xValues[i], saved.main[i], 1e-9 * std::fabs(saved.main[i]));
    EXPECT_NEAR(rows.rowValues[i].re, saved.yRe[i], 1e-9 * std::fabs(saved.yRe[i]) + 1e-300);
  }
  // A waveform saved from a transient run is not found for an AC run's main column.
  ReadBack(path, "OUT", "F", result);
  EXPECT_NE(result, kOk);
}

TEST(UserWaveformWriterTest, SavingALabelAgainReplacesItAndMovesItToTheEnd) {
  TemporaryFolder folder;
  const std::string path = folder.Path("two.usr");
  ASSERT_EQ(SaveWaveformToUserFile(path, Simple("a", 1.0)), kOk);
  ASSERT_EQ(SaveWaveformToUserFile(path, Simple("b", 1.0)), kOk);
  ASSERT_EQ(SaveWaveformToUserFile(path, Simple("A", 3.0)), kOk);
  const std::string text = folder.Read("two.usr");
  // The third save replaces "a", because labels differing only in case are the same label. The
  // menu takes the newer spelling and lists it after "b".
  EXPECT_NE(text.find("WaveformMenu=b\r\nWaveformMenu=A\r\n"), std::string::npos) << text;
  // std::string::find is case-sensitive, so this looks for the replaced section only and does not
  // match Label=A.
  EXPECT_EQ(text.find("Label=a\r\n"), std::string::npos);
  EXPECT_LT(text.find("Label=b"), text.find("Label=A"));
  int result = -1;
  const UserSourceRows rows = ReadBack(path, "a", "T", result);
  ASSERT_EQ(result, kOk);
  // Point 10 is at t = 1e-4, where the sine is about 0.1231. The newer waveform therefore reads
  // about 0.3694, while the replaced one would read about 0.1231.
  EXPECT_NEAR(rows.rowValues[10].re, Simple("A", 3.0).yRe[10], 1e-9);

  // Deleting the last one leaves the header and the menu comments.
  ASSERT_EQ(DeleteWaveformFromUserFile(path, "B"), kOk);
  // Both deletions name the label in the other case, so deleting matches labels as saving does.
  ASSERT_EQ(DeleteWaveformFromUserFile(path, "a"), kOk);
  const std::string empty = folder.Read("two.usr");
  EXPECT_EQ(empty.find("[Waveform]"), std::string::npos);
  EXPECT_EQ(empty.find("WaveformMenu"), std::string::npos);
  // Searching backwards from position 0 can only match at the start, so this checks that the text
  // begins with the header.
  EXPECT_EQ(empty.rfind("[Main]\r\nFileType=USR\r\nVersion=2.00\r\n", 0), 0u);
  EXPECT_NE(empty.find(";Format=FormatType\r\n"), std::string::npos);
}

TEST(UserWaveformWriterTest, AFileOfAnotherLayoutIsLeftAsItWas) {
  TemporaryFolder folder;
  const std::string old = "Version=1\r\n3\r\n1\r\nW\r\n0\r\n1\r\n";
  const std::string path = folder.Write("old.usr", old);
  EXPECT_EQ(SaveWaveformToUserFile(path, Simple("x", 1.0)), kErrorUnrecognisedFileHeader);
  // The refused save must leave the file's bytes unchanged.
  EXPECT_EQ(folder.Read("old.usr"), old);
  // Deleting needs an existing file, whereas the saves above create theirs.
  EXPECT_EQ(DeleteWaveformFromUserFile(folder.Path("missing.usr"), "x"), kErrorFileNotFound);
}

TEST(UserWaveformWriterTest, TheLabelsOfAFileAreItsMenuInFileOrder) {
  TemporaryFolder folder;
  const std::string path = folder.Path("labels.usr");
  ASSERT_EQ(SaveWaveformToUserFile(path, Simple("v(out) vs T", 1.0)), kOk);
  ASSERT_EQ(SaveWaveformToUserFile(path, Simple("second", 1.0)), kOk);
  // The old entry shows that the list is replaced, not appended to.
  std::vector<std::string> labels{"stale"};
  ASSERT_EQ(ListUserFileWaveforms(path, labels), kOk);
  EXPECT_EQ(labels, (std::vector<std::string>{"v(out) vs T", "second"}));
  // The last case has a valid header and a menu line that starts with a semicolon. That line is a
  // comment, so the result is kOk with no labels.
  const struct {
    const char* what;
    const char* text;  // null: no file
    int result;
  } cases[] = {
      {"no file", nullptr, kErrorFileNotFound},
      {"an older layout", "Version=1\r\n3\r\n", kErrorUnrecognisedFileHeader},
      {"an empty file", "", kErrorUnrecognisedFileHeader},
      {"a header without waveforms", "[Main]\r\nFileType=USR\r\n[Menu]\r\n;WaveformMenu=comment\r\n", kOk},
  };
  for (const auto& c : cases) {
    const std::string file = c.text != nullptr ? folder.Write("case.usr", c.text) : folder.Path("none.usr");
    labels = {"stale"};
    EXPECT_EQ(ListUserFileWaveforms(file, labels), c.result) << c.what;
    // The list is emptied on errors as well, so a caller never sees labels of an earlier file.
    EXPECT_TRUE(labels.empty()) << c.what;
  }
}

TEST(UserWaveformWriterTest, ComplexWaveformsKeepBothParts) {
  UserWaveform w;
  w.label = "H";
  w.mainX = "F";
  w.labelX = "F";
  w.labelY = "V(OUT)";
  w.complex = true;
  w.main = {10, 100};
  w.xRe = {10, 100};
  w.xIm = {0, 0};
  w.yRe = {0.5, 0.25};
  w.yIm = {-0.5, 0.125};
  // Each data line holds the main value, then X real and imaginary, then Y real and imaginary. The
  // first point gives 10, then 10,0, then 0.5,-0.5.
  EXPECT_EQ(WriteUserWaveform(w),
            "[Waveform]\r\nLabel=H\r\nMainX=F\r\nLabelX=F\r\nLabelY=V(OUT)\r\nFormat=Complex\r\n"
            "Data Point Count=2\r\n10,10,0,0.5,-0.5\r\n100,100,0,0.25,0.125\r\n");
}

}  // namespace
