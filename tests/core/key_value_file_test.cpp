/*
 * Checks the sectioned key=value text format in both directions: IOKEYS writes a file whose bytes
 * are compared, or reads a small text whose sections, keys and values are compared. Reading hands
 * out one line at a time, and parser functions split that line and turn its value into numbers,
 * fonts or placements. A KeptLines object carries text the reader does not know into a later
 * writing pass. Fonts name their face by index in a shared table, so the font tests reset it
 * first.
 */
#include "core/key_value_file.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/kept_lines.h"
#include "core/key_value_parsers.h"
#include "tests/support/temporary_folder.h"

namespace {

// Reads every key line of the file: "section|KEY|value" per line.
std::vector<std::string> ReadAllKeys(const std::string& path, bool heap_lines) {
  IOKEYS in;
  EXPECT_EQ(in.OpenReadPlain(path), kOk);
  std::vector<std::string> found;
  std::string section, line, key, value;
  for (;;) {
    // A false result means either a new section header or the end of the file, and an empty
    // section name marks the end.
    bool key_line = heap_lines ? in.NextLine() : in.NextKeyLine(line);
    if (!key_line) {
      if (in.section_name().empty()) break;
      section = in.section_name();
      continue;
    }
    if (heap_lines) {
      in.SplitLine(key, value);
    } else {
      SplitKeyValue(line, key, value);
    }
    found.push_back(section + "|" + key + "|" + value);
  }
  EXPECT_EQ(in.Close(), kOk);
  return found;
}

}  // namespace

TEST(KeyValueFile, WritesSectionsKeysAndHeaderAsTheFormatSays) {
  TemporaryFolder folder;
  IOKEYS out;
  ASSERT_EQ(out.OpenWrite(folder.Path("f.cir")), kOk);
  out.WriteSectionHeader("Main");
  // The version holds the major number above the low 16 bits and hundredths below them, so 0x60000
  // becomes 6.00 and 0x60014 would become 6.20.
  out.WriteFileHeader("CIR", 0x60000);
  out.WriteKeyText("Empty", "");
  // A raw line break would end the value early, so CR LF goes out as the single byte 0xFE.
  out.WriteKeyText("Notes", "two\r\nlines");
  out.WriteSectionHeader("Values");
  out.WriteKeyInt("Count", -3);
  out.WriteKeyDouble("Value", 0.1);
  out.WriteKeyColor("Color", 74);
  out.WriteKeyColor("Grid", 5);
  out.WriteKeyRect("Rect", IntRect{1, 2, 3, 4});
  out.WriteKeyBool("B", 1);
  out.WriteKeyYesNo("Y", 0);
  out.WriteKeyOnOff("O", 1);
  out.WriteKeySlopeUnit("Slope", 2);
  out.WriteKeyAnalysis(1);
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("f.cir"),
            "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\nProgram=Quanterel\r\nEmpty\r\n"
            "Notes=two\xFElines\r\n"
            "\r\n[Values]\r\nCount=-3\r\nValue=0.1\r\nColor=NONE\r\nGrid=5\r\nRect=1,2,3,4\r\n"
            "B=True\r\nY=No\r\nO=On\r\nSlope=dB/Decade\r\nAnalysis=AC\r\n");
}

TEST(KeyValueFile, ReadsKeysUpperCasedWithBlanksRemovedAndValuesWhole) {
  TemporaryFolder folder;
  std::string path = folder.Write(
      "f.dat",
      "[Main]\n ; a comment\n\n  Width = 5 \nFont=Height=10,FStyle=0,Color=3,Name=Arial\n"
      "Empty\nNotes=a\xFE" "b\r\n[Next]\nk=v\n");
  // A line is split at its first equals sign, so the font value keeps its own ones. Both LF and CR
  // LF end a line.
  std::vector<std::string> expected_fixed = {
      "[Main]|WIDTH|5", "[Main]|FONT|Height=10,FStyle=0,Color=3,Name=Arial", "[Main]|EMPTY|",
      "[Main]|NOTES|a\xFE" "b", "[Next]|K|v"};
  EXPECT_EQ(ReadAllKeys(path, false), expected_fixed);
  // The heap-line reader turns the line-break mark back into CR LF and does not skip comments.
  std::vector<std::string> expected_heap = {
      "[Main]|; A COMMENT|", "[Main]|WIDTH|5", "[Main]|FONT|Height=10,FStyle=0,Color=3,Name=Arial",
      "[Main]|EMPTY|", "[Main]|NOTES|a\r\nb", "[Next]|K|v"};
  EXPECT_EQ(ReadAllKeys(path, true), expected_heap);
}

TEST(KeyValueFile, HeaderCheckAcceptsOnlyThisProgramsFiles) {
  struct Case {
    const char* lines;
    int expected;
    int32_t version;
  };
  // The expected version shows how far the check got: with a wrong program name the version line
  // has already been read and 0x60000 comes back, while a wrong type or order gives 0. The second
  // row passes despite other letter case, blanks round the equals sign and text after the program
  // name.
  const Case cases[] = {
      {"FileType=CIR\nVersion=6.2\nProgram=Quanterel\n", kOk, 0x60014},
      {"filetype = cir\nVERSION=5.20\nProgram=quanterel v\n", kOk, 0x50014},
      {"FileType=CIR\nVersion=6.00\nProgram=Other\n", kErrorUnrecognisedFileHeader, 0x60000},
      {"FileType=PKG\nVersion=6.00\nProgram=Quanterel\n", kErrorUnrecognisedFileHeader, 0},
      {"Version=6.00\nFileType=CIR\nProgram=Quanterel\n", kErrorUnrecognisedFileHeader, 0},
      {"FileType=CIR\n", kErrorUnrecognisedFileHeader, 0},
      {"\x01\x02garbage\xff\n", kErrorUnrecognisedFileHeader, 0},
      {"", kErrorUnrecognisedFileHeader, 0},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    IOKEYS in;
    ASSERT_EQ(in.OpenReadPlain(folder.Write("h.cir", c.lines)), kOk);
    int32_t version = 0;
    EXPECT_EQ(in.CheckFileHeader("CIR", version), c.expected) << c.lines;
    EXPECT_EQ(version, c.version) << c.lines;
  }
}

TEST(KeyValueFile, ReadErrorsStopReadingAndAreHeldForClose) {
  IOKEYS in;
  TemporaryFolder folder;
  ASSERT_EQ(in.OpenReadPlain(folder.path()), kOk);  // reading a folder fails
  std::string line;
  // The open itself succeeds. The error arises at this first read and stays in the reader, so
  // NextLine fails too and Close reports it.
  EXPECT_EQ(in.NextKeyLine(line), 0);
  EXPECT_NE(in.error(), kOk);
  EXPECT_EQ(in.NextLine(), 0);
  EXPECT_NE(in.Close(), kOk);
}

TEST(KeyValueFile, UnknownSectionsAndKeysAreWrittenBackVerbatim) {
  TemporaryFolder folder;
  std::string path = folder.Write(
      "qntr.dat",
      "[Main]\r\nFileType=QNTR.DAT\r\nFuture Key = kept  as is\r\nWidth=5\r\n\r\n"
      "[Newer Section]\r\n; its comment\r\nA=1\r\nB\r\n\r\n[Options]\r\nOld=1\r\n");
  // Reader and writer both get a pointer to this object, so it has to outlive them.
  KeptLines kept;
  int32_t width = 0;
  {
    IOKEYS in;
    in.SetKeptLines(&kept);
    ASSERT_EQ(in.OpenReadPlain(path), kOk);
    std::string line, key, value;
    // This call consumes the [Main] header and returns false, which leaves the section name set
    // for the loop below.
    in.NextKeyLine(line);  // [Main]
    while (!in.section_name().empty()) {
      std::string section = in.section_name();
      if (section == "[Newer Section]") {
        // SkipSection stores the section's lines and moves on to the next header, so the outer
        // loop has to test the section name again.
        ASSERT_EQ(in.SkipSection(), kOk);
        continue;
      }
      while (in.NextKeyLine(line)) {
        SplitKeyValue(line, key, value);
        if (key == "WIDTH") {
          width = std::stoi(value);
        } else if (key != "FILETYPE") {
          // KeepLine stores the line just read in its raw form, so the two blanks inside the value
          // survive. FILETYPE and WIDTH are not kept because the writer produces them itself and
          // they would appear twice.
          in.KeepLine();
        }
      }
    }
    ASSERT_EQ(in.Close(), kOk);
  }
  EXPECT_EQ(width, 5);

  IOKEYS out;
  out.SetKeptLines(&kept);
  ASSERT_EQ(out.OpenWrite(path), kOk);
  out.WriteSectionHeader("Main");
  out.WriteKeyText("FileType", "QNTR.DAT");
  out.WriteKeyInt("Width", 6);
  out.WriteSectionHeader("Options");
  ASSERT_EQ(out.Close(), kOk);
  // Kept lines follow the keys written to their section, and a kept section that the writer did
  // not open comes after the last one.
  EXPECT_EQ(folder.Read("qntr.dat"),
            "[Main]\r\nFileType=QNTR.DAT\r\nWidth=6\r\nFuture Key = kept  as is\r\n"
            "\r\n[Options]\r\nOld=1\r\n"
            "\r\n[Newer Section]\r\n; its comment\r\nA=1\r\nB\r\n");
}

TEST(KeyValueParsers, FlagsColoursAndUnits) {
  EXPECT_EQ(IsTrue("TRUE"), 1);
  EXPECT_EQ(IsTrue("Truely"), 0);
  EXPECT_EQ(IsYes("yes"), 1);
  EXPECT_EQ(IsOn("Off"), 0);
  struct ColorCase {
    const char* text;
    int32_t index;
  };
  // 74 stands for no colour. Other indexes from 64 up wrap, so 70 gives 6 and 64 gives 0, while a
  // negative number or a text that is no number gives 0.
  const ColorCase colors[] = {{"NONE", 74}, {"none", 74}, {"74", 74}, {"70", 6},
                              {"-3", 0},    {"12", 12},   {"x", 0},   {"64", 0}};
  for (const ColorCase& c : colors) EXPECT_EQ(ParseColorIndex(c.text), c.index) << c.text;
  EXPECT_EQ(SlopeUnitFromText("db/octave"), 1);
  EXPECT_EQ(SlopeUnitFromText("other"), 0);
  EXPECT_EQ(AnalysisKindFromText("dc"), 2);
  EXPECT_EQ(AnalysisKindFromText("Noise"), -1);
}

TEST(KeyValueParsers, VersionTextsBothWays) {
  struct Case {
    const char* text;
    int32_t version;
    const char* written;
  };
  // One digit after the point counts as tenths, so 6.2 is 20 hundredths (0x14) and 6.05 is 5. A
  // third digit is dropped, and writing gives two digits.
  const Case cases[] = {
      {"6.2", 0x60014, "6.20"}, {"6.20", 0x60014, "6.20"}, {"5.3", 0x5001E, "5.30"},
      {"6.05", 0x60005, "6.05"}, {"6", 0x60000, "6.00"},    {"6.", 0x60000, "6.00"},
      {"5.203", 0x50014, "5.20"}, {"", 0, "0.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseVersionText(c.text), c.version) << c.text;
    EXPECT_EQ(VersionText(c.version), c.written) << c.text;
  }
}

TEST(KeyValueParsers, CommaAndQuotedFields) {
  std::string_view list = " 12, x ,3.5";
  EXPECT_EQ(NextCommaInt(list), 12);
  EXPECT_EQ(NextCommaField(list), "x ");
  EXPECT_EQ(NextCommaDouble(list), 3.5);
  EXPECT_EQ(list, "");

  // The comma inside the quotes belongs to the field. The one after the closing quote is consumed
  // together with the blank before it.
  std::string_view quoted = "\"a, b\" , rest";
  EXPECT_EQ(NextQuotedField(quoted), "a, b");
  EXPECT_EQ(quoted, " rest");
  std::string_view comma = ",next";
  EXPECT_EQ(NextQuotedField(comma), "");
  EXPECT_EQ(comma, "next");
  // Text that does not start with a quote or comma is left unconsumed, so an empty result does not
  // mean that the view has moved on.
  std::string_view plain = "plain";
  EXPECT_EQ(NextQuotedField(plain), "");
  EXPECT_EQ(plain, "plain");

  EXPECT_EQ(FindListValue("Line=3, Text = 4 ,LineWidth=2", "text"), "4");
  EXPECT_EQ(FindListValue("Line=3", "Text"), "");
}

TEST(KeyValueParsers, PlacementFontAndLineColoursRoundTrip) {
  WindowPlacement placement{0, 2, 1, {-1, -1}, {-8, -30}, {10, 20, 300, 400}};
  WindowPlacement read;
  ParsePlacement(PlacementText(placement), read);
  EXPECT_EQ(PlacementText(placement), "2,1, -1,-1, -8,-30, 10,20,300,400");
  EXPECT_EQ(read.length, kWindowPlacementLength);
  EXPECT_EQ(PlacementText(read), PlacementText(placement));
  // Left and right are both 5, so the rectangle has no width. The length 0 replaces the valid one
  // from the parse above.
  ParsePlacement("0,1, 0,0, 0,0, 5,5,5,9", read);
  EXPECT_EQ(read.length, 0);  // an empty placement is never applied

  ResetFaceNameTable();
  FontSpec font{-13, FontFaceIndex("Courier New"), kFontBold, 7};
  FontSpec back{};
  ParseFont(FontText(font), back);
  EXPECT_FALSE(FontSpec::Differs(font, back));
  // Only the fields named in the text change: the flags go from 1 to 4 and the height stays 5.
  FontSpec partial{5, 0, 1, 2};
  ParseFont("FStyle=4", partial);
  EXPECT_EQ(partial.height, 5);
  EXPECT_EQ(partial.flags, 4);

  LineTextColorSet colors{3, 9, 2, 0, 3, 1};
  EXPECT_EQ(LineColorsText(colors), "Line=9,Text=3,LineWidth=2,LinePattern=DashDot,Rainbow=Yes");
  LineTextColorSet colors_back;
  ParseLineColors(LineColorsText(colors), colors_back);
  EXPECT_EQ(LineColorsText(colors_back), LineColorsText(colors));
  // Width 1 and the zero fields are left out of the text.
  EXPECT_EQ(LineColorsText(LineTextColorSet{1, 2, 1, 0, 0, 0}), "Line=2,Text=1");
}

TEST(KeyValueFile, FaceNamesHoldNothingAFileCannotCarryBack) {
  ResetFaceNameTable();
  struct Case {
    std::string given;
    std::string kept;
  };
  // A comma separates the fields of a font text and 0xFE is the line-break mark, so neither may
  // stay in a face name. The last name is cut before its y, and the blanks then left at its end go
  // too.
  const Case cases[] = {
      {"C\v", "C"},
      {" \tCourier New\r\n", "Courier New"},
      {"Ari\x01\x7F" "al", "Arial"},
      {"Symbol\xFE", "Symbol"},
      {"Times,Bold", "Times"},
      {std::string(30, 'x') + "  y", std::string(30, 'x')},
  };
  for (const Case& c : cases) {
    FontSpec font{-12, FontFaceIndex(c.given), 0, 0};
    EXPECT_EQ(FaceName(font.faceIndex), c.kept) << c.given;
    // Written in both forms a font takes, the face reads back as the same entry.
    FontSpec back{};
    ParseFont(FontText(font), back);
    EXPECT_EQ(back.faceIndex, font.faceIndex) << c.given;
  }
}

TEST(KeyValueFile, FontChangesWriteOnlyWhatDiffers) {
  TemporaryFolder folder;
  ResetFaceNameTable();
  FontSpec base{-12, FontFaceIndex("Arial"), 0, 0};
  FontSpec changed = base;
  changed.flags = 2;
  changed.faceIndex = FontFaceIndex("Courier");
  IOKEYS out;
  ASSERT_EQ(out.OpenWrite(folder.Path("f.dat")), kOk);
  // Equal fonts write nothing. The next call writes only style and face, and there the Font key
  // holds a bare face name instead of the field list.
  out.WriteFontChanges(base, base);
  out.WriteFontChanges(changed, base);
  out.WriteKeyFont("Font", base);
  ASSERT_EQ(out.Close(), kOk);
  EXPECT_EQ(folder.Read("f.dat"),
            "FStyle=2\r\nFont=Courier\r\nFont=Height=-12,FStyle=0,Color=0,Name=Arial\r\n");
}
