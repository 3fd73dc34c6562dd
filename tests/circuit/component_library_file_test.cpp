/*
 * Tests reading and writing component library files by building their bytes by hand, reading them
 * into a library and comparing fields, written bytes and messages. Two layouts occur: the current
 * one, version 15 behind a CMP header, and an older raw one, version 14 with no header, which is
 * converted and saved anew when a library is reloaded. Messages go to a recording sink whose
 * replies are queued before the call that asks, so each test plays the user's part. A damaged file
 * must leave the library as it was.
 */
#include "circuit/component_library_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/converted_library_name.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "tests/support/library_file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace {

using Bytes = LibraryFileBytes;

// A group tree of a root "Lib" (id 0) with one child "Passives" (id 1).
Bytes& SmallGroups(Bytes& b) { return b.Text("Lib").U16(0).U16(1).Text("Passives").U16(1).U16(0); }

// One battery with two pins and shape "Battery"; one Macro with a hidden pin and the AutoMacro
// outline.
std::string SmallLibraryFile() {
  Bytes b;
  b.Header("CMP", 15);
  SmallGroups(b).I32(2);
  // The first number after the shape name is the definition, followed by flags, group id, two more
  // words and the memo.
  b.Text("Battery").U16(kDefinitionBattery).U16(0x0800).U16(1).U16(0).U16(0).Text("A cell");
  // The text box 1, 2, 3, 4 comes first, then the pin count 2 and the component's name.
  b.U16(1).U16(2).U16(3).U16(4).U16(2).Text("BATTERY");
  // Positions of all pins come before their text positions: (0, 0) and (0, -4) here, then (5, 6)
  // and (7, 8) on the next line. The negative value is stored as its 16-bit pattern.
  b.U16(0).U16(0).U16(0).U16(static_cast<uint16_t>(-4));
  b.U16(5).U16(6).U16(7).U16(8);
  b.Text("AutoMacro").U16(kDefinitionMacro).U16(0).U16(1).U16(0).U16(0).Text("");
  b.U16(0).U16(0).U16(0).U16(0).U16(2).Text("AMP");
  b.U16(0).U16(0).U16(0).U16(2).U16(0).U16(0).U16(0).U16(0);
  // A visible pin's text has one leading character that Name() drops, so aIN gives IN. A hidden
  // pin's text holds two strings parted by a zero byte, the second being its node. The explicit
  // length 7 (3 + 1 + 3) keeps the string from ending at that zero.
  b.Text("aIN").U16(7).Raw(std::string("VCC\0VDD", 7));
  // The outline follows only for the AutoMacro shape and uses 32-bit numbers, unlike the 16-bit
  // coordinates before it.
  b.I32(-1).I32(-2).I32(3).I32(4);
  return b.str();
}

class ComponentLibraryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override {
    // Reloading tests add to the program-wide library list, so it is emptied here while sink_ is
    // still attached.
    FreeAllComponentLibraries();
    ResetMessageRoutes();
  }

  RecordingMessageSink sink_;
  TemporaryFolder folder_;
};

TEST_F(ComponentLibraryFileTest, ReadsEveryFieldOfTheCurrentVersion) {
  ComponentLibrary library;
  ASSERT_EQ(ReadComponentLibrary(library, folder_.Write("small.cmp", SmallLibraryFile())), 0);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_EQ(library.version, 15);
  EXPECT_NE(library.fileTime, 0);
  EXPECT_EQ(library.rootGroup.name, "Lib");
  ASSERT_EQ(library.rootGroup.children.size(), 1u);
  EXPECT_EQ(library.rootGroup.children[0].name, "Passives");
  EXPECT_EQ(library.rootGroup.children[0].parent, &library.rootGroup);
  ASSERT_EQ(library.components.count, 2);
  const LibraryComponent& battery = *library.components.head;
  EXPECT_EQ(battery.shapeName, "Battery");
  EXPECT_FALSE(battery.autoMacro);
  EXPECT_EQ(battery.definition, kDefinitionBattery);
  EXPECT_EQ(battery.flags, 0x0800);
  EXPECT_EQ(battery.groupId, 1);
  EXPECT_EQ(battery.memo, "A cell");
  EXPECT_EQ(battery.textBox, (std::array<int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(battery.name, "BATTERY");
  ASSERT_EQ(battery.PinCount(), 2);
  EXPECT_EQ(battery.pins[1].y, -4);
  EXPECT_EQ(battery.pins[1].textY, 8);
  EXPECT_TRUE(battery.pins[0].text.empty());
  const LibraryComponent& amp = *battery.next;
  EXPECT_TRUE(amp.autoMacro);
  EXPECT_EQ(amp.autoMacroRect, (std::array<int16_t, 4>{-1, -2, 3, 4}));
  EXPECT_EQ(amp.pins[0].Name(), "IN");
  EXPECT_TRUE(amp.IsHiddenPin(1));
  EXPECT_EQ(amp.HiddenPinNode(1), "VDD");
  // Reading also builds the name index, with one entry for each of the two components.
  EXPECT_EQ(library.nameIndex.size(), 2u);
}

TEST_F(ComponentLibraryFileTest, WritingGivesTheSameBytesAndReadsBack) {
  const std::string original = SmallLibraryFile();
  ComponentLibrary library;
  ASSERT_EQ(ReadComponentLibrary(library, folder_.Write("small.cmp", original)), 0);
  library.fileName = folder_.Path("copy.cmp");
  ASSERT_EQ(WriteComponentLibrary(library), 0);
  // The copy is compared byte for byte, so a change to the order or width of any field shows up
  // here even if reader and writer still agree with each other.
  EXPECT_EQ(folder_.Read("copy.cmp"), original);

  ComponentLibrary again;
  ASSERT_EQ(ReadComponentLibrary(again, library.fileName), 0);
  ASSERT_EQ(again.components.count, 2);
  EXPECT_EQ(again.components.head->next->HiddenPinNode(1), "VDD");
}

TEST_F(ComponentLibraryFileTest, AComponentWithoutItsShapeKeepsTheNameItWasReadWith) {
  ComponentLibrary library;
  library.fileName = folder_.Path("one.cmp");
  LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
  c->name = "R";
  c->shapeName = "Missing Shape";
  ASSERT_EQ(WriteComponentLibrary(library), 0);
  ComponentLibrary read;
  ASSERT_EQ(ReadComponentLibrary(read, library.fileName), 0);
  EXPECT_EQ(read.components.head->shapeName, "Missing Shape");
  EXPECT_FALSE(read.components.head->autoMacro);
}

TEST_F(ComponentLibraryFileTest, ReadsOldRawFilesAndMarksPinTextsBeforeSubVersionNine) {
  for (const uint16_t sub_version : {8, 9}) {
    Bytes b;
    b.U16(14).U16(sub_version);
    SmallGroups(b);
    // Three texts are stored, but the first is dropped, so the second becomes titles[0] and the
    // third titles[1].
    b.U16(3).Text("0").Text("Analog").Text("5");  // palette names: text 0 is dropped
    b.U16(1);
    b.U16(3).U16(kDefinitionMacro).U16(0).U16(1).U16(0).U16(0).Text("memo");
    b.U16(0).U16(0).U16(0).U16(0).U16(1).Text("OLD");
    b.U16(1).U16(2).U16(3).U16(4).Text("aX");
    ComponentLibrary library;
    ComponentPaletteTitles titles;
    ASSERT_EQ(ReadComponentLibrary(library, folder_.Write("comp.qx5", b.str()), &titles), 0);
    EXPECT_EQ(library.version, 14);
    EXPECT_EQ(titles[0], "Analog");
    EXPECT_EQ(titles[1], "");  // a single digit keeps the palette's title
    ASSERT_EQ(library.components.count, 1);
    const LibraryComponent& c = *library.components.head;
    EXPECT_EQ(c.name, "OLD");
    EXPECT_EQ(c.pins[0].Name(), "X");
    EXPECT_TRUE(c.shapeName.empty());
    // The stored flags are 0 in both rounds, so for sub-version 8 the reader itself must have set
    // this bit.
    EXPECT_EQ((c.flags & kComponentShowPinText) != 0, sub_version < 9) << sub_version;
  }
}

// An old raw file of one Macro component.
std::string OldRawLibraryFile() {
  Bytes b;
  b.U16(14).U16(9);
  SmallGroups(b);
  b.U16(0).U16(1);
  b.U16(3).U16(kDefinitionMacro).U16(0).U16(1).U16(0).U16(0).Text("memo");
  b.U16(0).U16(0).U16(0).U16(0).U16(1).Text("OLD");
  b.U16(1).U16(2).U16(3).U16(4).Text("aX");
  return b.str();
}

TEST_F(ComponentLibraryFileTest, AnOldLibraryIsSavedInTheCurrentFormatOnOkAndDroppedOnCancel) {
  const std::string old_path = folder_.Write("comp.qx5", OldRawLibraryFile());
  // Saved in the data directory under the old file's title.
  std::filesystem::create_directories(folder_.Path("data"));
  SetDataDirectory(folder_.Path("data"));
  const std::string converted_name = DataDirectory() + "comp.CMP";
  FindOrAddLibraryFile(old_path);
  sink_.ScriptReplies({1});  // OK
  ASSERT_EQ(ReloadComponentLibrary(0), 0);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 13629);
  const ComponentLibrary& library = *ComponentLibraries()[0];
  EXPECT_EQ(library.fileName, converted_name);
  // Name and saved name both switch to the new file, so later saves go there and not to the old
  // one.
  EXPECT_EQ(library.savedFileName, converted_name);
  EXPECT_EQ(library.nameIndex.size(), 1u);
  ComponentLibrary written;
  ASSERT_EQ(ReadComponentLibrary(written, converted_name), 0);
  EXPECT_EQ(written.version, 15);
  EXPECT_EQ(written.rootGroup.name, converted_name);
  EXPECT_EQ(written.components.head->name, "OLD");
  // Converting leaves the old file's bytes untouched.
  EXPECT_EQ(folder_.Read("comp.qx5"), OldRawLibraryFile());

  // Without this, position 0 would still hold the converted library and the reload below would not
  // meet the old file.
  FreeAllComponentLibraries();
  FindOrAddLibraryFile(old_path);
  sink_.ScriptReplies({2});  // Cancel
  EXPECT_EQ(ReloadComponentLibrary(0), 15055);
  EXPECT_TRUE(ComponentLibraries().empty());
  // The sink keeps its messages across both reloads, one question from each.
  EXPECT_EQ(sink_.Messages().size(), 2u);
  // The data directory is program-wide and TearDown does not touch it, so the test sets it again
  // itself.
  SetDataDirectory("");
}

// Answers the conversion's name question with a fixed path, keeping the name it was offered.
class FixedLibraryName : public ConvertedLibraryName {
 public:
  explicit FixedLibraryName(std::string answer) : answer_(std::move(answer)) {}
  std::string Choose(const std::string& proposed) override {
    offered = proposed;
    return answer_;
  }
  std::string offered;

 private:
  std::string answer_;
};

TEST_F(ComponentLibraryFileTest, AnOldLibraryIsSavedUnderTheNameTheUserChoosesOrDroppedWithoutOne) {
  const std::string old_path = folder_.Write("comp.qx5", OldRawLibraryFile());
  std::filesystem::create_directories(folder_.Path("data"));
  SetDataDirectory(folder_.Path("data"));
  const std::string chosen = folder_.Path("mine.CMP");

  FindOrAddLibraryFile(old_path);
  sink_.ScriptReplies({1});  // OK
  FixedLibraryName named(chosen);
  ASSERT_EQ(ReloadComponentLibrary(0, &named), 0);
  EXPECT_EQ(named.offered, DataDirectory() + "comp.CMP");
  EXPECT_EQ(ComponentLibraries()[0]->fileName, chosen);
  EXPECT_EQ(ComponentLibraries()[0]->rootGroup.name, chosen);
  ComponentLibrary written;
  ASSERT_EQ(ReadComponentLibrary(written, chosen), 0);
  EXPECT_EQ(written.components.head->name, "OLD");
  // The proposed name is only an offer: nothing is written there once another is chosen.
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "comp.CMP"));

  // Cancelling the name (an empty answer) drops the library and writes nothing.
  FreeAllComponentLibraries();
  FindOrAddLibraryFile(old_path);
  sink_.ScriptReplies({1});
  FixedLibraryName cancelled("");
  EXPECT_EQ(ReloadComponentLibrary(0, &cancelled), 15055);
  EXPECT_TRUE(ComponentLibraries().empty());
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "comp.CMP"));
  EXPECT_EQ(folder_.Read("comp.qx5"), OldRawLibraryFile());
  SetDataDirectory("");
}

TEST_F(ComponentLibraryFileTest, ALibraryTooLargeToReadBackIsNotWritten) {
  ComponentLibrary library;
  library.fileName = folder_.Path("big.cmp");
  // The bound is inclusive, which makes one component more than the limit.
  for (int i = 0; i <= kMaxLibraryComponents; ++i) library.components.NewItem(kLibraryComponentTag);
  EXPECT_EQ(WriteComponentLibrary(library), kErrorReported);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 17951);
  EXPECT_FALSE(std::filesystem::exists(library.fileName));
}

TEST_F(ComponentLibraryFileTest, AFileChangedOnDiskIsOverwrittenOnlyAfterYes) {
  ComponentLibrary library;
  const std::string path = folder_.Write("lib.cmp", SmallLibraryFile());
  ASSERT_EQ(ReadComponentLibrary(library, path), 0);
  library.fileName = path;
  library.fileTime = 1;  // not the file's own time: another program changed it
  sink_.ScriptReplies({7});  // No
  // Answering No is not an error: the call returns 0 although it writes nothing.
  EXPECT_EQ(WriteComponentLibrary(library), 0);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 13508);
  // An unchanged library would be written with the bytes the file already has, so it is emptied to
  // make the write after Yes visible.
  library.components.FreeAll();
  EXPECT_EQ(folder_.Read("lib.cmp"), SmallLibraryFile());
  sink_.ScriptReplies({6});  // Yes
  EXPECT_EQ(WriteComponentLibrary(library), 0);
  EXPECT_NE(folder_.Read("lib.cmp"), SmallLibraryFile());
}

struct BadFile {
  const char* what;
  const char* name;
  std::string bytes;
  int message;
};

// Keeps the first bytes of the sample file, to end it in the middle of a chosen field.
std::string Truncated(size_t keep) { return SmallLibraryFile().substr(0, keep); }

// Ends right after the component count, so any positive count promises more than the file holds.
std::string WithCount(int32_t count) {
  Bytes b;
  b.Header("CMP", 15);
  SmallGroups(b).I32(count);
  return b.str();
}

// Overwrites one 16-bit field, low byte first as the file stores it: 999 becomes E7 03. The file's
// length stays the same.
std::string WithFirstComponentField(size_t offset, uint16_t value) {
  std::string bytes = SmallLibraryFile();
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
  return bytes;
}

// The offset of the first component in SmallLibraryFile: the header, the two groups, the count.
size_t FirstComponentOffset() { return 24 + (2 + 3 + 4) + (2 + 8 + 4) + 4; }

TEST_F(ComponentLibraryFileTest, DamagedFilesAreRefusedWithAMessageAndChangeNothing) {
  Bytes deep;
  deep.Header("CMP", 15);
  for (int i = 0; i < 20; ++i) deep.Text("g").U16(0).U16(1);
  // The offsets come to 51 for the component, 60 for its definition (past the length and 7 letters
  // of Battery) and 86 for the pin count (past five words, the memo's 2 + 6 bytes and the 8-byte
  // text box). They must change along with SmallLibraryFile.
  const size_t first = FirstComponentOffset();
  const size_t definition = first + 2 + 7;
  const size_t pin_count = definition + 2 * 5 + 2 + 6 + 8;
  const std::vector<BadFile> cases = {
      {"empty file", "a.cmp", "", kErrorUnrecognisedFileHeader},
      {"other tag", "a.cmp", Bytes().Header("SHP", 15).str(), kErrorUnrecognisedFileHeader},
      {"version 14 behind a header", "a.cmp", Bytes().Header("CMP", 14).str(), 14051},
      {"version 16", "a.cmp", Bytes().Header("CMP", 16).str(), 14051},
      {"raw version 12", "a.qx5", Bytes().U16(12).U16(0).str(), 14051},
      {"raw file of one byte", "a.qx5", "\x0e", 14051},
      {"cut in the groups", "a.cmp", Truncated(30), kErrorBadFormat},
      {"cut in a component", "a.cmp", Truncated(first + 20), kErrorBadFormat},
      {"cut in the outline", "a.cmp", Truncated(SmallLibraryFile().size() - 3), kErrorBadFormat},
      {"negative count", "a.cmp", WithCount(-1), kErrorBadFormat},
      {"count beyond the file", "a.cmp", WithCount(1000000), kErrorBadFormat},
      {"groups nested too deep", "a.cmp", deep.str(), kErrorBadFormat},
      {"unknown definition", "a.cmp", WithFirstComponentField(definition, 999), kErrorBadFormat},
      {"pin count beyond the file", "a.cmp", WithFirstComponentField(pin_count, 60000),
       kErrorBadFormat},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    ComponentLibrary library;
    library.components.NewItem(kLibraryComponentTag)->name = "KEPT";
    library.rootGroup.name = "Kept";
    library.version = 15;
    // The sink collects messages over all cases, so each case counts from where the last one
    // ended.
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(ReadComponentLibrary(library, folder_.Write(bad.name, bad.bytes)), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, bad.message);
    // The library was filled before the read, so this shows that a failed read neither empties it
    // nor adds the components it had already parsed.
    ASSERT_EQ(library.components.count, 1);
    EXPECT_EQ(library.components.head->name, "KEPT");
    EXPECT_EQ(library.rootGroup.name, "Kept");
  }
}

TEST_F(ComponentLibraryFileTest, AMissingFileGivesItsErrorWithoutAMessage) {
  ComponentLibrary library;
  // Unlike a damaged file, a missing one is left for the caller to report.
  EXPECT_NE(ReadComponentLibrary(library, folder_.Path("none.cmp")), 0);
  EXPECT_TRUE(sink_.Messages().empty());
}

}  // namespace
