/*
 * Writes a small help file, reads it back and damages it, then checks the built program help file
 * against the tables that refer to it. The format tests build their topics in memory and go
 * through WriteHelpFile and ReadHelpFile in a temporary folder. The content tests load the real
 * file and look up the help ids and names of the component and statement tables, so a new table
 * row with a help id needs a topic and a keyword there. The last test goes through the program's
 * own loading instead of calling the reader.
 */
#include "app/help_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/component_definition.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "netlist/dot_commands.h"
#include "platform/system/locations.h"
#include "tests/support/temporary_folder.h"

namespace {

// Topic 6002 refers forward to 6004, and 6004 has no related topics, so the round trip covers both
// a list that points ahead and an empty one.
HelpTopicFile SmallHelp() {
  HelpTopicFile help;
  help.chapters = {{"Parts", {6002, 6004}}, {"Statements", {7006}}};
  help.topics = {{6002, "Resistor", {"Resistor", "R"}, "A resistor.\n- VALUE\n- MODEL", {6004}},
                 {6004, "Capacitor", {"Capacitor", "C"}, "A capacitor.", {}},
                 {7006, ".TRAN", {"TRAN", ".TRAN", "transient"}, "A transient run.", {6002, 6004}}};
  return help;
}

// Binary mode keeps the bytes untranslated, so offsets into the string are offsets into the file.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// caller reads them. Truncation lets one path serve several cases.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
  // Googletest builds a new fixture for each test, so files of one test are not seen by another.
  TemporaryFolder folder_;
};

TEST_F(HelpFileTest, WrittenTopicsReadBackAndAreFoundByIdAndKeyword) {
  const std::string path = folder_.Path("qx6.hlp");
  ASSERT_EQ(WriteHelpFile(path, SmallHelp()), kOk);
  HelpTopicFile help;
  ASSERT_EQ(ReadHelpFile(path, help), kOk);
  ASSERT_EQ(help.chapters.size(), 2u);
  EXPECT_EQ(help.chapters[1].title, "Statements");
  EXPECT_EQ(help.chapters[0].topics, (std::vector<int32_t>{6002, 6004}));
  ASSERT_NE(help.FindTopic(7006), nullptr);
  EXPECT_EQ(help.FindTopic(7006)->text, "A transient run.");
  EXPECT_EQ(help.FindTopic(7006)->related, (std::vector<int32_t>{6002, 6004}));
  // 6003 lies between two existing ids: a lookup that settled for a neighbour would fail here.
  EXPECT_EQ(help.FindTopic(6003), nullptr);
  // Keywords are found without regard to case; the index is sorted the same way.
  ASSERT_EQ(help.FindKeyword("Transient").size(), 1u);
  EXPECT_EQ(help.FindKeyword("Transient")[0]->id, 7006);
  // TRA begins both TRAN and transient, yet finds nothing: a keyword matches only as a whole.
  EXPECT_TRUE(help.FindKeyword("TRA").empty());
  std::vector<std::string> keys;
  for (const HelpIndexEntry& entry : help.Index()) keys.push_back(entry.keyword);
  EXPECT_EQ(keys, (std::vector<std::string>{".TRAN", "C", "Capacitor", "R", "Resistor", "TRAN", "transient"}));
}

TEST_F(HelpFileTest, DamagedFilesReadAsBadFormatAndLeaveNoTopics) {
  const std::string good = folder_.Path("good.hlp");
  ASSERT_EQ(WriteHelpFile(good, SmallHelp()), kOk);
  const std::string bytes = ReadBytes(good);
  std::string huge_count = bytes;
  // The chapter count right after the 24-byte header.
  huge_count[24] = '\xFF';
  // With the low byte FF and the high byte 7F, a little-endian count of 2 becomes 0x7F0000FF, over
  // two billion and still positive when signed. The reader must refuse it although the rest of the
  // file is intact.
  huge_count[27] = '\x7F';
  std::string wrong_tag = bytes;
  wrong_tag[0] = 'X';
  std::string wrong_version = bytes;
  wrong_version[4] = 9;
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"header only", bytes.substr(0, 24)},
                        Case{"cut in a topic", bytes.substr(0, bytes.size() - 5)}, Case{"huge count", huge_count},
                        Case{"wrong tag", wrong_tag}, Case{"wrong version", wrong_version}}) {
    const std::string path = folder_.Path("bad.hlp");
    WriteBytes(path, c.bytes);
    // The target starts filled, so the emptiness check below proves that a failed read clears old
    // topics.
    HelpTopicFile help = SmallHelp();
    EXPECT_NE(ReadHelpFile(path, help), kOk) << c.name;
    EXPECT_TRUE(help.topics.empty() && help.chapters.empty()) << c.name;
  }
  HelpTopicFile help;
  EXPECT_NE(ReadHelpFile(folder_.Path("missing.hlp"), help), kOk);
}

// The program's own help file, made by the build from data/help/.
HelpTopicFile ProgramHelpFile() {
  HelpTopicFile help;
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  // After a failed read the callers' own lookups fail too.
  EXPECT_EQ(ReadHelpFile(std::string(QNTR_DATA_DIR) + "/" + kHelpFileName, help), kOk);
  return help;
}

TEST_F(HelpFileTest, EveryTopicTheProgramAsksForHasAText) {
  const HelpTopicFile help = ProgramHelpFile();
  // A set, because several table rows may share one help id; 0 marks a row without a topic.
  std::set<int32_t> asked = {kHelpContents, kHelpProductSupport,
                             903,  // probe mode
                             // the dialogs and sheet pages of the schematic's attributes, texts,
                             // search and macros
                             3001, 11500, 17213, 17224, 17226, 18200, 18201, 18203, 18208};
  for (const ComponentDefinition& row : ComponentDefinitions) {
    if (row.helpId != 0) asked.insert(row.helpId);
  }
  for (const DotCommandRow& row : DotCommandTable) {
    if (row.helpId != 0) asked.insert(row.helpId);
  }
  for (int32_t id : asked) {
    const HelpTopic* topic = help.FindTopic(id);
    ASSERT_NE(topic, nullptr) << "no topic " << id;
    EXPECT_FALSE(topic->title.empty()) << id;
    EXPECT_GT(topic->text.size(), 20u) << id;
  }
  // Every topic is in the contents once, and every related topic exists.
  std::multiset<int32_t> listed;
  // A multiset keeps repeats, so a topic listed in two chapters counts 2 and fails, as does one
  // listed nowhere with 0.
  for (const HelpChapter& chapter : help.chapters) listed.insert(chapter.topics.begin(), chapter.topics.end());
  for (const HelpTopic& topic : help.topics) {
    EXPECT_EQ(listed.count(topic.id), 1u) << topic.id;
    for (int32_t related : topic.related) EXPECT_NE(help.FindTopic(related), nullptr) << topic.id;
  }
}

TEST_F(HelpFileTest, EveryStatementKeywordAndKindNameFindsItsTopicByKeyword) {
  const HelpTopicFile help = ProgramHelpFile();
  // A word selected in circuit text: a statement's keyword leads to that statement's topic (among
  // others where a kind has the same name: .TIE and the Tie).
  for (const DotCommandRow& row : DotCommandTable) {
    if (row.helpId == 0) continue;
    const auto found = help.FindKeyword(row.keyword);
    ASSERT_FALSE(found.empty()) << row.keyword;
    bool statement_found = false;
    // The match may stand anywhere in the result, so the order of topics sharing a keyword does
    // not matter.
    for (const HelpTopic* topic : found) statement_found = statement_found || topic->id == row.helpId;
    EXPECT_TRUE(statement_found) << row.keyword;
  }
  // A component kind's name leads to the topic of its kind.
  for (const ComponentDefinition& row : ComponentDefinitions) {
    if (row.helpId == 0 || row.displayName[0] == '\0') continue;
    const auto found = help.FindKeyword(row.displayName);
    ASSERT_FALSE(found.empty()) << row.displayName;
    bool kind_found = false;
    for (const HelpTopic* topic : found) kind_found = kind_found || topic->id == row.helpId;
    EXPECT_TRUE(kind_found) << row.displayName;
  }
}

TEST_F(HelpFileTest, TheProgramReadsItsHelpFileFromItsDataFolder) {
  // The folder must be set before the reload, which looks for the file there.
  SetProgramDataDirectory(QNTR_DATA_DIR);
  ReloadProgramHelp();
  EXPECT_EQ(ProgramHelpError(), kOk);
  EXPECT_NE(ProgramHelp().FindTopic(6002), nullptr);
}

}  // namespace
