/*
 * Checks how tables that join a key, the address of a value and a type carry settings to and from
 * lines of the form Key=value. WriteKeyTable writes the rows in table order. For reading, each
 * line is split into key and value, and ReadKeyTable converts the value by the row's type, stores
 * it through the row's address and reports whether the key was found.
 */
#include "core/key_table.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/key_value_file.h"
#include "tests/support/temporary_folder.h"

namespace {

// One value of every row type.
struct Settings {
  int32_t color = 5;
  uint8_t color_byte = 74;
  int32_t on = 1;
  WindowPlacement placement{0, 1, 1, {0, 0}, {0, 0}, {1, 2, 30, 40}};
  int32_t yes = 0;
  FormatCode format{"5E", 5, 'E'};
  double value = 1e-12;
  int32_t count = -4;
  FontSpec font{-11, 0, kFontItalic, 2};
  LineTextColorSet colors{1, 2, 3, 0, 2, 0};
  std::string text = "first\r\nsecond";
  std::string heap = "";
  int32_t truth = 1;
  int32_t slope = 1;

  // The rows hold the addresses of this object's members, so a table is usable only while the
  // object lives and stays in place.
  std::vector<CIOList> Table() {
    return {
        {"Color", &color, KeyType::kColorIndex},
        {"ColorByte", &color_byte, KeyType::kColorByte},
        {"On", &on, KeyType::kOnOff},
        {"Placement", &placement, KeyType::kPlacement},
        {"Yes", &yes, KeyType::kYesNo},
        {"Format", &format, KeyType::kFormatCode},
        {"Value", &value, KeyType::kDouble},
        {"Count", &count, KeyType::kInt},
        {"Written by the program", {}, KeyType::kComment},
        {"Font", &font, KeyType::kFont},
        {"Colors", &colors, KeyType::kLineColors},
        {"Text", &text, KeyType::kTextBuffer},
        {"Heap", &heap, KeyType::kHeapText},
        {"Truth", &truth, KeyType::kTrueFalse},
        {"Slope", &slope, KeyType::kSlopeUnit},
    };
  }
};

}  // namespace

TEST(KeyTable, EveryTypeRoundTripsThroughAFile) {
  TemporaryFolder folder;
  ResetFaceNameTable();
  Settings written;
  // A font refers to its face by an index into a shared table of names. Arial must be entered
  // after the reset, so that the index still leads to the name when the file is written.
  written.font.faceIndex = FontFaceIndex("Arial");
  IOKEYS out;
  ASSERT_EQ(out.OpenWrite(folder.Path("t.dat")), kOk);
  std::vector<CIOList> table = written.Table();
  EXPECT_EQ(out.WriteKeyTable(table), kOk);
  ASSERT_EQ(out.Close(), kOk);
  // The line break inside Text is written as the byte FE, since a real one would end the entry. An
  // empty heap text leaves just the key, with no equals sign.
  EXPECT_EQ(folder.Read("t.dat"),
            "Color=5\r\nColorByte=74\r\nOn=On\r\nPlacement=1,1, 0,0, 0,0, 1,2,30,40\r\nYes=No\r\n"
            "Format=5E\r\nValue=1e-12\r\nCount=-4\r\n;Written by the program\r\n"
            "Font=Height=-11,FStyle=2,Color=2,Name=Arial\r\n"
            "Colors=Line=2,Text=1,LineWidth=3,LinePattern=Dot\r\nText=first\xFEsecond\r\nHeap\r\n"
            "Truth=True\r\nSlope=dB/Octave\r\n");

  Settings read;
  // The defaults equal what the file holds, so these fields are moved away from them first;
  // otherwise a row that was never read would pass unnoticed.
  read.color = read.count = read.on = read.truth = read.slope = 0;
  read.color_byte = 0;
  read.text = read.heap = "x";
  std::vector<CIOList> read_table = read.Table();
  IOKEYS in;
  ASSERT_EQ(in.OpenReadPlain(folder.Path("t.dat")), kOk);
  std::string line, key, value;
  int matched = 0;
  while (in.NextLine()) {
    in.SplitLine(key, value);
    matched += ReadKeyTable(read_table, key, value);
  }
  EXPECT_EQ(matched, 14);  // every row but the comment
  EXPECT_EQ(read.color, 5);
  EXPECT_EQ(read.color_byte, 74);
  EXPECT_EQ(read.on, 1);
  // The length is not in the file, where the entry starts with the two ones; reading fills it in.
  EXPECT_EQ(read.placement.length, kWindowPlacementLength);
  EXPECT_EQ(read.placement.normal.bottom, 40);
  EXPECT_EQ(read.yes, 0);
  EXPECT_EQ(read.format.code, "5E");
  EXPECT_EQ(read.value, 1e-12);
  EXPECT_EQ(read.count, -4);
  EXPECT_FALSE(FontSpec::Differs(read.font, written.font));
  EXPECT_EQ(LineColorsText(read.colors), LineColorsText(written.colors));
  EXPECT_EQ(read.text, "first\r\nsecond");
  EXPECT_EQ(read.heap, "");
  EXPECT_EQ(read.truth, 1);
  EXPECT_EQ(read.slope, 1);
}

TEST(KeyTable, KeysMatchWithoutCaseAndUnknownKeysMatchNothing) {
  int32_t width = 0;
  double twice = 0;
  // Two rows share a key apart from case: one line fills both, each in its own type, and still
  // counts as one match. The comment row is not matched even by its own text.
  const CIOList table[] = {
      {"Width", &width, KeyType::kInt},
      {"WIDTH", &twice, KeyType::kDouble},
      {";comment", {}, KeyType::kComment},
  };
  EXPECT_EQ(ReadKeyTable(table, "width", "12"), 1);
  EXPECT_EQ(width, 12);
  EXPECT_EQ(twice, 12.0);
  EXPECT_EQ(ReadKeyTable(table, "HEIGHT", "3"), 0);
  EXPECT_EQ(ReadKeyTable(table, ";COMMENT", "3"), 0);
}

TEST(KeyTable, RowsWhoseValueDoesNotFitTheirTypeAreSkipped) {
  double not_an_int = 0;
  // The type asks for an int while the address is that of a double. The row is passed over
  // although its key matches, so nothing is stored through an address of the wrong type.
  const CIOList row{"Width", &not_an_int, KeyType::kInt};
  EXPECT_FALSE(KeyRowIsConsistent(row));
  EXPECT_EQ(ReadKeyTable({&row, 1}, "WIDTH", "5"), 0);
  EXPECT_EQ(not_an_int, 0.0);
}
