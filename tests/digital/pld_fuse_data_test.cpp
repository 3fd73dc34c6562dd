// PLD fuse data: DATA texts in their three radixes, JEDEC files with their default, L and K
// fields, the texts refused with the message that names the fault, and the inputs each output
// reads under the default and a file's layout.
#include "digital/pld_fuse_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fuses = std::vector<uint8_t>;

// DATA texts fill an array's fuses from the first; JEDEC files give their count and default and
// set fuses from their L and K fields. In a JEDEC file QF 8 with F0 connects every fuse no field
// sets, L0 10 sets fuse 0 open and fuse 1 connected; fields run over line ends.
TEST(PldFuseDataTest, FuseTextsGiveTheirFuses) {
  constexpr int32_t kJedec = -1;  // the count a JEDEC file gives itself
  struct Case {
    const char* text;
    int32_t count;
    Fuses fuses;
  } cases[] = {
      {"X$3$", 4, {0, 0, 1, 1}},                 // one hexadecimal digit: four fuses
      {"x $ a $", 6, {1, 0, 1, 0, 0, 0}},        // blanks dropped; the rest stays open
      {"O$52$", 5, {1, 0, 1, 0, 1}},             // octal digits give three bits; filling stops at the count
      {"B$1 0 1 1$ ignored", 4, {1, 0, 1, 1}},   // the text after the second "$" is not read
      {"", 3, {0, 0, 0}},                        // nothing: all open
      {"B1111", 2, {0, 0}},                      // without "$" nothing is read
      {"\x02" "Design spec*\r\nQF8*\r\nF0*\r\nL0 10*\r\nC0000*\x03", kJedec, {0, 1, 1, 1, 1, 1, 1, 1}},
      {"spec*QF8*F1*L2 0\n 0*N a note*", kJedec, {0, 0, 1, 1, 0, 0, 0, 0}},
      {"spec*QF8*K0 A5*", kJedec, {0, 1, 0, 1, 1, 0, 1, 0}},  // "1" is open: A5 = 1010 0101
      {"spec*QF4*F0*QP24*L3 1*", kJedec, {1, 1, 1, 0}},        // other Q fields are passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PldFuseMap map;
    PldFuseError error;
    const bool jedec = c.count == kJedec;
    ASSERT_EQ(jedec ? ReadJedecText(c.text, map, error) : ReadPldDataText(c.text, c.count, map, error), 0) << error.id;
    EXPECT_EQ(map.fuses, c.fuses);
    EXPECT_EQ(map.fromFile, jedec);
  }
}

TEST(PldFuseDataTest, DataTextsWithoutARadixOrWithOtherDigitsAreRefused) {
  struct Case {
    const char* text;
    int id;
    char letter;
  } cases[] = {{"D$12$", 13234, 0}, {"B$102$", 13235, '2'}, {"O$8$", 13235, '8'}, {"X$1Z$", 13235, 'Z'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PldFuseMap map;
    PldFuseError error;
    EXPECT_EQ(ReadPldDataText(c.text, 16, map, error), c.id);
    EXPECT_EQ(error.id, c.id);
    EXPECT_EQ(error.letter, c.letter);
  }
}

TEST(PldFuseDataTest, JedecFilesAreRefusedNamingTheFaultAndItsLine) {
  struct Case {
    const char* text;
    int id;
    int line;
    int32_t number;
  } cases[] = {
      {"spec*QF8*L0 0000*", 13241, 0, 4},              // address 4 has no state
      {"spec*\nL0 0*\nQF8*", 13236, 2, 0},             // an L field before QF
      {"spec*\nQF8*\nQF8*", 13239, 3, 0},              // two QF fields
      {"spec*QF8*F0*L8 0*", 13240, 1, 0},              // an address equal to the count
      {"spec*QF8*F0*L6 011*", 13240, 1, 0},            // fuses running past the count
      {"spec*QF999999999*F0*", 13240, 1, 0},           // a count beyond any device's
      {"spec*QF8*F2*", 13237, 1, 0},                   // a default that is neither 0 nor 1
      {"spec*QF8*F1*L 01*", 13238, 1, 0},              // no address before the blank
      {"spec*QF8*F1*L-2 01*", 13249, 1, -2},           // a negative address
      {"spec*QF8*F1*L0 0x1*", 13235, 1, 0},            // a character that is no fuse state
      {"spec*QF8*F1*", 13242, 0, 0},                   // no L or K field
      {"no field ends", 13242, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PldFuseMap map;
    PldFuseError error;
    EXPECT_EQ(ReadJedecText(c.text, map, error), c.id);
    EXPECT_EQ(error.id, c.id);
    if (c.line > 0) {
      EXPECT_EQ(error.line, c.line);
    }
    EXPECT_EQ(error.number, c.number);
  }
}

// Two inputs (nodes 5 and 6), two outputs. The plain kinds read an input where its fuse is
// connected; the complement kinds read the inverted input where only its complement fuse is.
TEST(PldFuseDataTest, EachOutputReadsTheInputsItsFusesConnect) {
  PldFuseMap map;
  map.fuses = {1, 0, 1, 1};
  std::vector<std::vector<int32_t>> reads;
  ASSERT_EQ(PldOutputInputs(map, DefaultPldLayout(2, false), {5, 6}, 2, false, reads), 0);
  EXPECT_EQ(reads, (std::vector<std::vector<int32_t>>{{5}, {5, 6}}));

  map.fuses = {0, 1, 1, 1, 0, 0, 0, 1};  // output 1: 5 inverted, 6; output 2: 6 inverted
  ASSERT_EQ(PldOutputInputs(map, DefaultPldLayout(2, true), {5, 6}, 2, true, reads), 0);
  EXPECT_EQ(reads, (std::vector<std::vector<int32_t>>{{-5, 6}, {-6}}));

  // A file's layout: true fuses from 4, complements from 5, inputs 2 apart, outputs 8 apart.
  map.fuses.assign(16, 0);
  map.fuses[4] = 1;   // output 1, input 1
  map.fuses[7] = 1;   // output 1, input 2 inverted
  map.fuses[14] = 1;  // output 2, input 2
  const PldFuseLayout layout = FilePldLayout(2, true, 4, 5, 2, 8);
  ASSERT_EQ(PldOutputInputs(map, layout, {5, 6}, 2, true, reads), 0);
  EXPECT_EQ(reads, (std::vector<std::vector<int32_t>>{{5, -6}, {6}}));
  // A layout that reads past the map is refused.
  EXPECT_EQ(PldOutputInputs(map, FilePldLayout(2, true, 4, 5, 2, 16), {5, 6}, 2, true, reads), 13250);
}

}  // namespace
