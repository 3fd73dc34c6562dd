/*
 * Drives CIO through files in a temporary folder and through a fake window whose text is read in
 * place of a file. The Field calls serve both directions: the way the stream was opened decides
 * whether a value is written or read. A failed write's error stays on the stream and comes back
 * from Close, so the result of Close matters as much as those of the writes. The window finder and
 * the message routes are program-wide, so whatever sets them has to put them back.
 */
#include "core/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/open_text_source.h"
#include "core/recording_message_sink.h"
#include "tests/support/temporary_folder.h"

namespace {

// A window showing a file, with the text as it stands in the window.
class FakeWindowTextStream : public OpenTextSource, public OpenTextSourceFinder {
 public:
  FakeWindowTextStream(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {
    // The finder is program-wide and now points to this object, so the destructor has to clear it,
    // or a later open would call a destroyed window. A second window built meanwhile would take
    // this one's place.
    SetOpenTextSourceFinder(this);
  }
  ~FakeWindowTextStream() override { SetOpenTextSourceFinder(nullptr); }

  std::string Text() const override { return text_; }
  // RefuseIfFileOpen compares this with the kind that asks: 2 may use the file, 1 may not.
  int WindowKind() const override { return 2; }
  int CachedLineCount() const override { return line_count_; }
  void SetCachedLineCount(int count) override { line_count_ = count; }
  OpenTextSource* FindOpenTextSource(const std::string& name) override {
    // Names match in any case, so a request for AMP.cir finds the window showing amp.cir.
    return name.size() == file_.size() && strcasecmp(name.c_str(), file_.c_str()) == 0 ? this
                                                                                      : nullptr;
  }

 private:
  std::string file_;
  std::string text_;
  // Filled in by the stream, which stores the number of lines here when it opens the window's
  // text.
  int line_count_ = 0;
};

}  // namespace

TEST(TextStream, WritesCrLfAndReadsLfOrCrLf) {
  TemporaryFolder folder;
  CIO out;
  ASSERT_EQ(out.OpenWrite(folder.Path("a.txt")), kOk);
  // A bare LF gains a CR, while a CR LF already there is left alone, so both lines end the same
  // way on disk.
  out.Write("one\ntwo\r\n");
  out.Printf("%d\n", 3);
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("a.txt"), "one\r\ntwo\r\n3\r\n");

  folder.Write("mixed.txt", "one\ntwo\r\nlast");
  CIO in;
  ASSERT_EQ(in.OpenReadPlain(folder.Path("mixed.txt")), kOk);
  std::string line;
  EXPECT_EQ(in.GetLine(line), kOk);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(in.GetLine(line), kOk);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(in.GetLine(line), kOk);  // a last line without a line end reads normally
  EXPECT_EQ(line, "last");
  EXPECT_EQ(in.GetLine(line), kErrorEndOfFile);
  EXPECT_EQ(in.Close(), kOk);
}

TEST(TextStream, FileSavedInLowerCaseOpensWhenAskedInUpperCase) {
  TemporaryFolder folder;
  CIO out;
  ASSERT_EQ(out.OpenWrite(folder.Path("amp.cir")), kOk);
  out.Write("R1 1 0 1k\n");
  ASSERT_EQ(out.Close(), kOk);

  CIO in;
  ASSERT_EQ(in.OpenRead(folder.Path("AMP.CIR")), kOk);
  // The stream keeps the name as it was asked for, not the spelling found on disk.
  EXPECT_EQ(in.name(), folder.Path("AMP.CIR"));
  std::string line;
  EXPECT_EQ(in.GetLine(line), kOk);
  EXPECT_EQ(line, "R1 1 0 1k");
  in.Close();

  // Saving under the other case replaces the same file instead of making a second one.
  ASSERT_EQ(out.OpenWrite(folder.Path("AMP.CIR")), kOk);
  out.Write("new\n");
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"amp.cir"});
  EXPECT_EQ(folder.Read("amp.cir"), "new\r\n");
}

TEST(TextStream, OpenFailuresLeaveTheStreamClosed) {
  TemporaryFolder folder;
  CIO stream;
  // A missing name shows only in the return value and leaves error() at kOk, whereas the failed
  // open below is held in error() too.
  EXPECT_EQ(stream.OpenRead(""), kErrorNoFileName);
  EXPECT_EQ(stream.OpenWrite(""), kErrorNoFileName);
  EXPECT_EQ(stream.error(), kOk);
  EXPECT_EQ(stream.mode(), kStreamClosed);

  std::string missing = folder.Path("none.cir");
  EXPECT_EQ(stream.OpenReadPlain(missing), SystemErrorCode(ENOENT));
  EXPECT_EQ(stream.error(), SystemErrorCode(ENOENT));
  EXPECT_EQ(stream.mode(), kStreamClosed);
  // The failed stream drops the name, so the path has to be read from the last error text.
  EXPECT_EQ(stream.name(), "");
  EXPECT_EQ(LastErrorText(), missing);
}

TEST(TextStream, WritesLongManyLineTextsWithCrLfInOrder) {
  // Lines of growing length, one longer than the stream gathers at once, bare and CR LF line
  // ends, and a write that ends in CR before one that begins with its LF.
  std::string text;
  std::string expected;
  for (int k = 0; k < 300; ++k) {
    const size_t length = static_cast<size_t>(k % 37) + (k == 150 ? 3000 : 0);
    const std::string line(length, static_cast<char>('a' + k % 26));
    text += line + (k % 5 == 0 ? "\r\n" : "\n");
    expected += line + "\r\n";
  }
  TemporaryFolder folder;
  CIO out;
  ASSERT_EQ(out.OpenWrite(folder.Path("long.txt")), kOk);
  EXPECT_EQ(out.Write(text), kOk);
  // The stream has to remember this CR until the next write; otherwise the LF there would gain
  // another one and the file would hold "end\r\r\n".
  EXPECT_EQ(out.Write("end\r"), kOk);
  EXPECT_EQ(out.Write("\nlast\n"), kOk);
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("long.txt"), expected + "end\r\nlast\r\n");
}

TEST(TextStream, AFailedWriteIsHeldUntilCloseAndKeepsTheOldFile) {
  TemporaryFolder folder;
  std::string path = folder.Write("out.txt", "old");
  CIO stream;
  ASSERT_EQ(stream.OpenWrite(path), kOk);
  EXPECT_EQ(stream.Write("first\n"), kOk);
  stream.set_error(SystemErrorCode(ENOSPC));  // as a failed second write leaves it
  // A held error is returned by later writes, and Close passes it on without replacing the old
  // file with a partial text.
  EXPECT_EQ(stream.Write("third\n"), SystemErrorCode(ENOSPC));
  EXPECT_EQ(stream.Close(), SystemErrorCode(ENOSPC));
  EXPECT_EQ(folder.Read("out.txt"), "old");

  // A write to a full device fails for real.
  CIO full;
  ASSERT_EQ(full.OpenWriteMode("/dev/full", "a"), kOk);
  // The result is not checked here because a buffered write may fail only when it is flushed;
  // Close has to report the failure at the latest.
  full.Write(std::string(100000, 'x'));
  EXPECT_NE(full.Close(), kOk);
}

TEST(TextStream, ReadsAnOpenWindowsTextInsteadOfTheFile) {
  TemporaryFolder folder;
  std::string path = folder.Write("amp.cir", "on disk\n");
  // The window's text differs from the file's, so the lines read show which of the two was used.
  FakeWindowTextStream window(path, "edited\r\nsecond\r\n");
  CIO in;
  ASSERT_EQ(in.OpenRead(folder.Path("AMP.cir")), kOk);
  // There is no file stream behind a window's text; the lines come from line_source.
  EXPECT_EQ(in.stream(), nullptr);
  EXPECT_EQ(in.line_source.window_line_count, 2);
  EXPECT_EQ(window.CachedLineCount(), 2);
  std::string line;
  EXPECT_EQ(in.GetLine(line), kOk);
  EXPECT_EQ(line, "edited");
  EXPECT_EQ(in.GetLine(line), kOk);
  EXPECT_EQ(line, "second");
  EXPECT_EQ(in.GetLine(line), kErrorEndOfFile);
  EXPECT_EQ(in.Close(), kOk);

  // A range from a position works out its line.
  EXPECT_EQ(in.OpenWindowText(&window, kLineFromPosition, 8), 1);
  // "edited\r\n" takes 8 characters, so position 8 begins the second line, which is number 1
  // counting from 0.
  EXPECT_EQ(in.line_source.line_number, 1);
  EXPECT_EQ(in.GetLine(line), kOk);
  EXPECT_EQ(line, "second");
}

TEST(TextStream, AFileOpenInAWindowOfAnotherKindIsRefused) {
  RecordingMessageSink sink;
  ProgramMessageRoutes().sink = &sink;
  FakeWindowTextStream window("/data/amp.cir", "");
  // The same kind passes, and so does a name that no window shows; only the other kind asking for
  // the window's file is refused.
  EXPECT_EQ(RefuseIfFileOpen(2, "/data/AMP.CIR"), kOk);
  EXPECT_EQ(RefuseIfFileOpen(1, "/data/other.cir"), kOk);
  EXPECT_EQ(RefuseIfFileOpen(1, "/data/AMP.CIR"), kErrorReported);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].message_id, kErrorFileNameInUse);
  EXPECT_NE(sink.Messages()[0].text.find("That file name is already in use.\n/data/AMP.CIR."),
            std::string::npos)
      << sink.Messages()[0].text;
  // Has to run before the sink goes out of scope, or the routes would keep a pointer to a
  // destroyed object.
  ResetMessageRoutes();
}

TEST(TextStream, LoadsAByteRangeOfADiskFile) {
  TemporaryFolder folder;
  std::string path = folder.Write("lib.txt", "0123456789");
  CIO in;
  ASSERT_EQ(in.OpenReadPlain(path), kOk);
  // Both ends are included, so 2 to 5 loads four bytes. The line number is worked out from the
  // position and is 0, as no line end comes before it.
  in.LoadLineRange(kLineFromPosition, 2, 5);
  EXPECT_EQ(in.line_source.text_buffer, "2345");
  EXPECT_EQ(in.line_source.buffer_file_offset, 2);
  EXPECT_EQ(in.line_source.line_number, 0);
  // A line number passed in is taken as it stands: 3, although the range begins at the start of
  // the file.
  in.LoadLineRange(3, 0, kRangeToEndOfFile);
  EXPECT_EQ(in.line_source.text_buffer, "0123456789");
  EXPECT_EQ(in.line_source.line_number, 3);
  in.Close();

  // An empty file loads nothing and reads as ended.
  ASSERT_EQ(in.OpenReadPlain(folder.Write("empty.txt", "")), kOk);
  in.LoadLineRange(0, 0, kRangeToEndOfFile);
  std::string line;
  EXPECT_EQ(in.GetLine(line), kErrorEndOfFile);
}

TEST(TextStream, CommaRecordFieldsRoundTrip) {
  TemporaryFolder folder;
  double real = 1234567.0;
  int32_t whole = 42, second = -7;
  uint32_t unsigned_whole = 4000000000u;
  int16_t small = -300;
  uint8_t byte = 200;
  IntRect rect{1, 2, 3, 4};
  std::string text = "a, b, c";
  std::string multi = "line one\r\nline two";
  int32_t stored = 0;
  {
    CIO out;
    ASSERT_EQ(out.OpenWrite(folder.Path("old.cir")), kOk);
    // A flag of 0 puts a comma after the value and kFieldEndsLine a line end. FieldRect and
    // FieldHeapText end their line without being told.
    out.FieldDouble(real, 0);
    out.FieldInt32(whole, 0);
    out.FieldIntPair(whole, second, kFieldEndsLine);
    out.FieldUInt32(unsigned_whole, 0);
    out.FieldInt16(small, 0);
    out.FieldUInt8(byte, kFieldEndsLine);
    out.FieldRect(rect);
    out.FieldText(text, kFieldEndsLine);
    // The line break inside the text is stored as the single byte 0xFE, so the value stays on one
    // line; reading turns it back into CR LF.
    out.FieldHeapText(multi);
    // Writing puts out the 9 and also copies it to stored. Reading ignores the value passed and
    // fills the reference from the file.
    out.FieldInt32Value(9, stored);
    out.SectionMark("Comp");
    ASSERT_EQ(out.Close(), kOk);
  }
  EXPECT_EQ(stored, 9);
  EXPECT_EQ(folder.Read("old.cir"),
            "1.23457e+06,42,42,-7\r\n4000000000,-300,200\r\n1,2,3,4\r\na, b, c\r\n"
            "line one\xFEline two\r\n9\r\n:**** COMP ****\r\n");

  CIO in;
  ASSERT_EQ(in.OpenReadPlain(folder.Path("old.cir")), kOk);
  double real_in = 0;
  int32_t a = 0, b = 0, c = 0, out_value = 0;
  uint32_t u = 0;
  int16_t s = 0;
  uint8_t y = 0;
  IntRect r;
  std::string t, m;
  EXPECT_EQ(in.FieldDouble(real_in, 0), kOk);
  // Reading can pass 0 throughout, even where writing ended the line, since a comma and a line end
  // both finish a field.
  in.FieldInt32(a, 0);
  in.FieldIntPair(b, c, 0);
  in.FieldUInt32(u, 0);
  in.FieldInt16(s, 0);
  in.FieldUInt8(y, 0);
  in.FieldRect(r);
  // Takes the rest of the line, so the commas inside the text do not split it.
  in.FieldText(t, 0);
  in.FieldHeapText(m);
  in.FieldInt32Value(0, out_value);
  // The name is upper-cased in both directions, so "Comp" written and "comp" asked for both stand
  // for COMP.
  EXPECT_EQ(in.SectionMark("comp"), kOk);
  EXPECT_EQ(real_in, 1234570.0);  // the format keeps six digits
  EXPECT_EQ(a, 42);
  EXPECT_EQ(c, -7);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(s, -300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(t, "a, b, c");
  EXPECT_EQ(m, multi);
  EXPECT_EQ(out_value, 9);
  EXPECT_EQ(in.FieldInt32(a, 0), kErrorEndOfFile);
  std::string heap_line = "kept";
  EXPECT_EQ(in.FieldHeapLine(heap_line, 0), kOk);  // never an error, empty at the end
  EXPECT_EQ(heap_line, "");
}

TEST(TextStream, FieldReadersTrimAndCutAsTheFormatSays) {
  TemporaryFolder folder;
  std::string long_field(95, 'x');
  CIO in;
  ASSERT_EQ(in.OpenReadPlain(folder.Write("f.txt", "42 , 7\n" + long_field + "\n,\n")), kOk);
  int32_t value = 0;
  in.FieldInt32(value, 0);
  EXPECT_EQ(value, 42);
  in.FieldInt32(value, 0);
  EXPECT_EQ(value, 7);
  std::string field;
  EXPECT_EQ(in.ReadField(field), kOk);
  EXPECT_EQ(field, std::string(90, 'x'));  // cut at 90; the rest is the next field
  EXPECT_EQ(in.ReadField(field), kOk);
  EXPECT_EQ(field, "xxxxx");
  EXPECT_EQ(in.ReadField(field), kOk);  // an empty field before a comma
  EXPECT_EQ(field, "");
  // The comma on the last line ends one empty field and begins another; skipping that one reaches
  // the end of the file.
  EXPECT_EQ(in.FieldSkipN(1), kOk);
  EXPECT_EQ(in.ReadField(field), kErrorEndOfFile);
}

TEST(TextStream, SectionMarkThatDiffersIsBadFormat) {
  TemporaryFolder folder;
  // An extra letter, lower case, a trailing space and an empty file: the line has to match
  // exactly, as case is folded only in the name passed in.
  const char* files[] = {":**** COMPS ****\n", ":**** comp ****\n", ":**** COMP **** \n", ""};
  for (const char* bytes : files) {
    CIO in;
    ASSERT_EQ(in.OpenReadPlain(folder.Write("m.txt", bytes)), kOk);
    EXPECT_EQ(in.SectionMark("Comp"), kErrorBadFormat) << bytes;
  }
}

TEST(TextStream, CountsReadFromTextAreCheckedAgainstTheFile) {
  TemporaryFolder folder;
  CIO in;
  ASSERT_EQ(in.OpenReadPlain(folder.Write("c.txt", "2\nab\ncd\n")), kOk);
  int32_t count = 0;
  in.FieldInt32(count, 0);
  // Two items of at least 3 bytes need 6, which this file of 8 bytes can hold; a million items of
  // 1 byte cannot fit.
  EXPECT_EQ(in.CheckCount(count, 3), kOk);
  EXPECT_EQ(in.CheckCount(-1, 1), kErrorBadFormat);
  // Clears the error held from the negative count, so that the next failure comes from its own
  // check.
  in.set_error(kOk);
  EXPECT_EQ(in.CheckCount(1000000, 1), kErrorBadFormat);
}

TEST(TextStream, PrintCenteredStandsInTheMiddleOfTheWidth) {
  TemporaryFolder folder;
  CIO out;
  // Mode "wb" leaves line ends as they are, so the expected text has bare LFs.
  ASSERT_EQ(out.OpenWriteMode(folder.Path("c.txt"), "wb"), kOk);
  // (20 - 4) / 2 gives 8 leading spaces. A text wider than its width gets none and is not cut.
  out.PrintCentered(20, "%s", "abcd");
  out.PrintCentered(4, "%s", "too long");
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("c.txt"), std::string(8, ' ') + "abcd\ntoo long\n");
}
