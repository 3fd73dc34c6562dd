/*
 * Tests that read package files from text into a list of PackageEntry, write them back, and look
 * up the package of a placed part. The fixture turns the package option on, since reading does
 * nothing while it is off, and ReadText sends a literal through a real file so that the whole
 * reader runs. Messages go to the recorder of SchematicFixture, where the tests count them.
 * Lookups use parts and components built by that base fixture.
 */
#include "circuit/package_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_libraries.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "tests/circuit/schematic_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class PackageLibraryTest : public SchematicFixture {
 protected:
  void SetUp() override {
    SchematicFixture::SetUp();
    ResetProgramState();
    // Set after the reset, so that the reset cannot undo it. With the option off
    // ReadPackageLibrary returns 0 and adds nothing, and the tests of the file format would find
    // an empty list.
    PackageOption() = true;
  }
  void TearDown() override {
    ResetProgramState();
    SchematicFixture::TearDown();
  }

  // Reads the text as a package file into list_.
  int ReadText(const std::string& text) {
    return ReadPackageLibrary(list_, folder_.Write("lib.pkg", text));
  }

  ItemList<PackageEntry> list_;
  TemporaryFolder folder_;
};

// The keys stand in the order the writer uses, because the written copy is compared with this text
// byte for byte. The first entry has C=2, so its pin lines are number, gate, name. The second has
// no C line, so the field after the number is already the name, as in P2=1,E.
constexpr const char* kSmallFile =
    "[Main]\n"
    "FileType=PKG\n"
    "Version=1.00\n"
    "Program=Quanterel\n"
    "\n"
    "[Data]\n"
    "Master=DIP14\n"
    "Accel=DIP14_300\n"
    "OrCad=DIP.100/14/W.300/L.700\n"
    "C=2\n"
    "O=74HC00\n"
    "PinCnt=4\n"
    "Comp=74LS00\n"
    "P0=1,A\n"
    "P1=2,A,IN B\n"
    "P2=NC#,B,01\n"
    "P3=14,B,A1\n"
    "\n"
    "Master=TO92\n"
    "Protel=TO-92\n"
    "PinCnt=3\n"
    "Comp=Q2N3904\n"
    "P0=3\n"
    "P1=2\n"
    "P2=1,E\n"
    "\n";

// The text with the line ends the program's text files are written with.
std::string WithFileLineEnds(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The text must hold bare \n only: "A\n" becomes A, \r, \n, while a \r already there would be
    // doubled.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(PackageLibraryTest, ReadsEveryFieldAndWritesTheSameFile) {
  ASSERT_EQ(ReadText(kSmallFile), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  ASSERT_EQ(list_.count, 2);
  const PackageEntry& dip = *list_.head;
  EXPECT_EQ(dip.master, "DIP14");
  EXPECT_EQ(dip.accel, "DIP14_300");
  EXPECT_EQ(dip.orcad, "DIP.100/14/W.300/L.700");
  EXPECT_EQ(dip.gateCount, 2);
  EXPECT_EQ(dip.otherNames, std::vector<std::string>{"74HC00"});
  EXPECT_EQ(dip.component, nullptr);
  EXPECT_EQ(dip.PackageComponentName(), "74LS00");
  ASSERT_EQ(dip.PinCount(), 4);
  // P0=1,A gives no name, so the pin takes its position counted from 1 as its name.
  EXPECT_EQ(dip.pins[0].name, "1");
  EXPECT_EQ(dip.pins[0].gate, 'A');
  EXPECT_EQ(dip.pins[1].name, "IN B");
  EXPECT_EQ(dip.pins[2].number, kPackagePinNoConnection);
  // The name stays text: "01" must not turn into "1", or the copy written below would differ.
  EXPECT_EQ(dip.pins[2].name, "01");
  EXPECT_EQ(dip.pins[3].number, 14);
  EXPECT_EQ(dip.PackageDisplayName(), "74LS00 DIP14");
  const PackageEntry& to92 = *dip.next;
  EXPECT_EQ(to92.protel, "TO-92");
  EXPECT_EQ(to92.pins[2].name, "E");
  EXPECT_EQ(to92.pins[2].number, 1);

  const std::string copy = folder_.Path("copy.pkg");
  ASSERT_EQ(WritePackageLibrary(list_, copy), 0);
  // The source has bare \n and the copy has \r\n, so this also shows that the reader takes both
  // line ends and the writer makes one kind.
  EXPECT_EQ(folder_.Read("copy.pkg"), WithFileLineEnds(kSmallFile));
  ItemList<PackageEntry> again;
  ASSERT_EQ(ReadPackageLibrary(again, copy), 0);
  ASSERT_EQ(again.count, 2);
  EXPECT_EQ(again.head->pins[2].name, "01");
  EXPECT_EQ(again.tail->pins[2].name, "E");
}

TEST_F(PackageLibraryTest, PinLinesFollowTheGatesAndTheDefaultNames) {
  // Entry A has its pin lines out of order, and P9 lies outside its four pins: it is passed over
  // without an error. P3=NC# has no name and falls back to 3 + 1, "4".
  ASSERT_EQ(ReadText("Master=A\nPinCnt=4\nP3=NC#\nP0=5,OUT\nP9=1\n"
                     "Master=B\nC=2\nPinCnt=1\nP0=5,OUT\n"),
            0);
  const PackageEntry& a = *list_.head;
  EXPECT_EQ(a.pins[3].number, kPackagePinNoConnection);
  EXPECT_EQ(a.pins[3].name, "4");
  EXPECT_EQ(a.pins[0].number, 5);
  EXPECT_EQ(a.pins[0].name, "OUT");
  const PackageEntry& b = *a.next;
  // With C=2 the field after the number is the gate, and only its first letter counts: OUT gives
  // gate O. No name field follows, so the name is the default "1".
  EXPECT_EQ(b.pins[0].gate, 'O');
  EXPECT_EQ(b.pins[0].name, "1");
}

TEST_F(PackageLibraryTest, OnlyTheExactDecimalOfThePositionIsLeftOut) {
  PackageEntry* p = list_.NewItem(kPackageEntryTag);
  p->master = "X";
  p->ResizePins(3);
  p->pins[0].name = "1";
  p->pins[1].name = "02";
  p->pins[2].name = "A1";
  ASSERT_EQ(WritePackageLibrary(list_, folder_.Path("x.pkg")), 0);
  const std::string text = folder_.Read("x.pkg");
  // Pin 0 is named "1", just what the reader would supply, so only the number is written. "02" on
  // pin 1 is not the exact text "2" and has to be written, or it would come back as "2".
  EXPECT_NE(text.find("P0=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("P1=0,02\r\n"), std::string::npos);
  EXPECT_NE(text.find("P2=0,A1\r\n"), std::string::npos);
}

TEST_F(PackageLibraryTest, ComponentsAreLinkedAndOneNameIsLookedUpOnce) {
  ComponentLibrary& library =
      *ComponentLibraries()[static_cast<size_t>(FindOrAddLibraryFile("/a.cmp"))];
  // The component has to be in a listed library before the read, since the entries are linked to
  // components while the file is read.
  LibraryComponent* r = library.components.NewItem(kLibraryComponentTag);
  r->name = "RESISTOR";
  ASSERT_EQ(ReadText("Master=R1\nComp=resistor\nMaster=R2\nComp=RESISTOR\n"), 0);
  // Both spellings, resistor and RESISTOR, lead to the same component, so the match ignores case.
  EXPECT_EQ(list_.head->component, r);
  EXPECT_EQ(list_.tail->component, r);
  EXPECT_EQ(list_.tail->PackageComponentName(), "RESISTOR");
}

TEST_F(PackageLibraryTest, NothingIsReadWhileTheOptionIsOffAndAMissingFileSwitchesItOff) {
  PackageOption() = false;
  EXPECT_EQ(ReadText("Master=A\n"), 0);
  EXPECT_EQ(list_.count, 0);
  PackageOption() = true;
  // A missing file shows one message and also turns the option off, unlike a damaged file, which
  // leaves it on.
  EXPECT_EQ(ReadPackageLibrary(list_, folder_.Path("none.pkg")), kErrorReported);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_FALSE(PackageOption());
}

TEST_F(PackageLibraryTest, DamagedFilesAreRefusedWithAMessageAndAddNothing) {
  struct Bad {
    const char* what;
    const char* text;
    int message;
  };
  // Most texts begin with a good Master line, so an entry has been started when the bad value is
  // met. 99999999999 does not fit 32 bits, and 70000 is above 65535, the most 16 bits can hold.
  const Bad cases[] = {
      {"another kind of file", "[Main]\nFileType=CIR\n", kErrorUnrecognisedFileHeader},
      {"negative pin count", "Master=A\nPinCnt=-1\n", kErrorBadFormat},
      {"huge pin count", "Master=A\nPinCnt=99999999999\n", kErrorBadFormat},
      {"pin count not a number", "Master=A\nPinCnt=4x\n", kErrorBadFormat},
      {"pin number beyond 16 bits", "Master=A\nPinCnt=1\nP0=70000\n", kErrorBadFormat},
      {"pin number not a number", "Master=A\nPinCnt=1\nP0=abc\n", kErrorBadFormat},
      {"negative gate count", "Master=A\nC=-3\n", kErrorBadFormat},
  };
  // An entry from before the read shows that a refused file neither adds its own entry nor clears
  // the list.
  PackageEntry* kept = list_.NewItem(kPackageEntryTag);
  kept->master = "KEPT";
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.what);
    // The recorder keeps the messages of the earlier cases, so each case checks for exactly one
    // more than before.
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(ReadText(bad.text), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, bad.message);
    ASSERT_EQ(list_.count, 1);
    EXPECT_EQ(list_.head->master, "KEPT");
    EXPECT_TRUE(PackageOption());
  }
}

TEST_F(PackageLibraryTest, APartFindsItsPackageByAttributeModelNameOrComponent) {
  LibraryComponent& gate = Component(80, {{0, 0}, {1, 0}, {2, 0}}, "74LS00");
  LibraryComponent& variant = Component(80, {{0, 0}, {1, 0}, {2, 0}}, "74HC00");
  auto add = [&](const char* master, LibraryComponent* c) {
    PackageEntry* p = list_.NewItem(kPackageEntryTag);
    p->master = master;
    p->component = c;
    return p;
  };
  // The order matters: SO14 stands before the entry named 74HC00 and is linked to the same
  // component, so a search by component link alone would stop at SO14.
  const PackageEntry* soic = add("SO14", &variant);
  const PackageEntry* dip = add("dip14", &gate);
  const PackageEntry* own = add("74HC00", &variant);

  SchematicItem& by_package = Place(variant, 0, 0);
  SetAttribute(circuit_, by_package, kAttrPackage, "SO14");
  EXPECT_EQ(FindPackageForPart(list_, by_package), soic);

  SchematicItem& by_model = Place(variant, 0, 0);
  SetAttribute(circuit_, by_model, kAttrModel, "74LS00");
  // The part is placed with the 74HC00 component, but its model attribute names 74LS00, the
  // component linked to dip, and the attribute wins.
  EXPECT_EQ(FindPackageForPart(list_, by_model), dip);

  SchematicItem& placed_gate = Place(gate, 0, 0);
  SetAttribute(circuit_, placed_gate, kAttrPackage, "DIP14");
  // The attribute says DIP14 and the entry dip14: master names match without regard to case.
  EXPECT_EQ(FindPackageForPart(list_, placed_gate), dip);

  SchematicItem& by_component = Place(variant, 0, 0);
  // Without attributes the component's own name, 74HC00, finds the entry with that master name,
  // not the earlier SO14.
  EXPECT_EQ(FindPackageForPart(list_, by_component), own);

  SchematicItem& none = Place(gate, 0, 0);
  // The entry dip14 is linked to this component, but its master name is not 74LS00, so the link
  // alone does not make it the part's package.
  EXPECT_EQ(FindPackageForPart(list_, none), nullptr);
}

}  // namespace
