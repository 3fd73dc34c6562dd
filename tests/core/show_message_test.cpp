/*
 * Drives ShowMessage with a string of letters in which a letter may take the next arguments, and
 * checks the text, caption, style, sound, owner and answer that come out. The routes are global:
 * the fixture points them at a recording sink and a fake main window, and a message goes to the
 * sensitivity report if set, else to the batch log, else to the sink as a box. The pending last
 * error is shared as well, so SetUp and TearDown reset both. Fakes stand for the windows, parts
 * and netlist lines that supply names and scopes.
 */
#include "core/show_message.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_buttons.h"
#include "core/message_routes.h"
#include "core/message_subjects.h"
#include "core/recording_message_sink.h"

namespace {

class FakeWindow : public MessageWindow {
 public:
  FakeWindow(int kind, std::string title) : kind_(kind), title_(std::move(title)) {}
  int WindowKind() const override { return kind_; }
  std::string FrameTitle() const override { return title_; }

 private:
  int kind_;
  std::string title_;
};

class FakeComponent : public MessageComponent {
 public:
  FakeComponent(std::optional<std::string> part, int scope) : part_(std::move(part)), scope_(scope) {}
  std::optional<std::string> PartName() const override { return part_; }
  int ScopeIndex() const override { return scope_; }

 private:
  std::optional<std::string> part_;
  int scope_;
};

class FakeTextLine : public MessageTextLine {
 public:
  FakeTextLine(std::string text, int scope) : text_(std::move(text)), scope_(scope) {}
  std::string Text() const override { return text_; }
  int ScopeIndex() const override { return scope_; }

 private:
  std::string text_;
  int scope_;
};

// A log that keeps what it was given.
class FakeLog : public MessageLog {
 public:
  void WriteMessage(const MessageSpec& message) override {
    captions.push_back(message.caption);
    texts.push_back(message.text);
  }
  void WriteLine(const std::string& line) override { texts.push_back(line); }
  std::vector<std::string> captions;
  std::vector<std::string> texts;
};

class ShowMessageTest : public ::testing::Test {
 protected:
  // Clearing comes first, since the routes and the last error outlive a test; what is installed
  // afterwards points into this fixture.
  void SetUp() override {
    ResetMessageRoutes();
    ClearLastError();
    MessageRoutes& routes = ProgramMessageRoutes();
    routes.sink = &sink;
    routes.main_frame = &main_frame;
    routes.sound_enabled = [this] { return sound_on; };
    routes.find_subcircuit_scope = [this](int index) -> std::optional<MessageScope> {
      const auto found = scopes.find(index);
      if (found == scopes.end()) return std::nullopt;
      return found->second;
    };
    routes.describe_netlist_item = [this](const MessageComponent* component,
                                          const MessageTextLine* line) {
      described.push_back({component, line});
    };
  }
  // The routes hold pointers to members of this fixture, so they must be cleared before it is
  // destroyed.
  void TearDown() override {
    ResetMessageRoutes();
    ClearLastError();
  }

  // For tests that have sent exactly one message so far; later ones read the sink's last message
  // themselves.
  const RecordedMessage& Shown() {
    EXPECT_EQ(sink.Messages().size(), 1u);
    return sink.Messages().back();
  }

  RecordingMessageSink sink;
  FakeWindow main_frame{0, "Quanterel"};
  bool sound_on = true;
  // Scope 2 has a prefix, so part R1 shows as X2.X1.R1; scope 3 has none, and R1 stays R1.
  std::map<int, MessageScope> scopes = {{2, {"X2.X1", "A.CIR"}}, {3, {"", "B.CIR"}}};
  std::vector<std::pair<const MessageComponent*, const MessageTextLine*>> described;
};

// The call is kept as a function so that it runs only after the loop has installed the sink for
// its case.
struct MessageCase {
  const char* name;
  std::function<int()> show;
  std::string text;
  std::string caption;
  int style;
  int beep;
};

TEST_F(ShowMessageTest, BuildsTextCaptionAndStyleFromTheLetters) {
  FakeWindow schematic(1, "AMP.CIR");
  FakeWindow plot(5, "Transient Analysis");
  FakeComponent r1("R1", 2);
  FakeComponent top_r1("R1", 3);
  FakeTextLine line("R5 1 2 10K", 3);
  // One character over the limit of 60, so it is cut to 60 and gets three dots; the text of
  // exactly 60 is shown whole.
  const std::string long_name(61, 'n');
  const std::string sixty(60, 's');
  // 20 + 30 + 4 = 54 characters, short enough to be shown whole.
  const std::string path = "/home/user/circuits/" + std::string(30, 'p') + ".CIR";
  // Letters take their arguments from left to right: in dLtE the window, scope 3, the text R5 and
  // then the id. The plot view names no file, so the file line B.CIR comes from the scope. A file
  // line given with M keeps the window's own from being added even when the two differ in case, as
  // amp.cir and AMP.CIR do.
  const std::vector<MessageCase> cases = {
      {"error", [] { return ShowMessage("E", kErrorSingularMatrix); },
       "Matrix is singular.\n", "QX6 Error", 0x10, 0x10},
      {"warning", [] { return ShowMessage("E", 15049); },
       "No items found.\n", "QX6 Warning", 0x1030, 0x10},
      {"style and caption given", [&] { return ShowMessage("PESB", &schematic, 15026, 4, ".IC"); },
       "Circuit contains illegal coordinates.\n", ".IC", 4, 0x10},
      {"caption cut to 29", [] { return ShowMessage("EB", 15002, std::string(40, 'c')); },
       "Insufficient memory.\n", "ccccccccccccccccccccccccccccc", 0x10, 0x10},
      {"plain format", [] { return ShowMessage("F", "Node %s has %d pins", "OUT", 3); },
       "Node OUT has 3 pins\n", "Quanterel", 0, 0},
      {"caption kind letter", [] { return ShowMessage("sF", 'W', "Check %s", "R1"); },
       "Check R1\n", "QX6 Warning", 0x1030, 0x10},
      {"table text takes the trailing arguments",
       [] { return ShowMessage("E", kErrorComponentsNotFound, "'Q9', 'U2'"); },
       "Component(s) not found.\n'Q9', 'U2'\n", "QX6 Error", 0x10, 0x10},
      {"extra text and scope file", [&] { return ShowMessage("dLtE", &plot, 3, "R5", 15002); },
       "Insufficient memory.\nText:\tR5\nFile:\tB.CIR", "QX6 Error", 0x10, 0x10},
      {"part in a scope", [&] { return ShowMessage("NE", &r1, 15002); },
       "Insufficient memory.\nPart:\tX2.X1.R1\nFile:\tA.CIR", "QX6 Error", 0x10, 0x10},
      {"part in a scope without prefix", [&] { return ShowMessage("NE", &top_r1, 15002); },
       "Insufficient memory.\nPart:\tR1\nFile:\tB.CIR", "QX6 Error", 0x10, 0x10},
      {"netlist line", [&] { return ShowMessage("TE", &line, 15002); },
       "Insufficient memory.\nText:\tR5 1 2 10K\nFile:\tB.CIR", "QX6 Error", 0x10, 0x10},
      {"file of a schematic view", [&] { return ShowMessage("dE", &schematic, 15002); },
       "Insufficient memory.\n\nFile:\tAMP.CIR", "QX6 Error", 0x10, 0x10},
      {"no file for a plot view", [&] { return ShowMessage("dE", &plot, 15002); },
       "Insufficient memory.\n", "QX6 Error", 0x10, 0x10},
      {"file line given is not repeated",
       [&] { return ShowMessage("dnME", &schematic, "file:", "amp.cir", 15002); },
       "Insufficient memory.\n\nfile:\tamp.cir", "QX6 Error", 0x10, 0x10},
      {"long value cut at 60", [&] { return ShowMessage("tE", long_name, 15002); },
       "Insufficient memory.\nText:\t" + std::string(60, 'n') + "...", "QX6 Error", 0x10, 0x10},
      {"value of 60 shown whole", [&] { return ShowMessage("tE", sixty, 15002); },
       "Insufficient memory.\nText:\t" + sixty, "QX6 Error", 0x10, 0x10},
      {"path converted to a text", [&] { return ShowMessage("tE", std::filesystem::path(path), 15002); },
       "Insufficient memory.\nText:\t" + path, "QX6 Error", 0x10, 0x10},
      {"unknown id", [] { return ShowMessage("E", 4); }, "\n", "Quanterel", 0, 0},
      {"unknown letters take nothing", [] { return ShowMessage("xE?", 15002); },
       "Insufficient memory.\n", "QX6 Error", 0x10, 0x10},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sink for each case keeps the count at one and the sounds apart.
    RecordingMessageSink case_sink;
    ProgramMessageRoutes().sink = &case_sink;
    EXPECT_EQ(c.show(), 0);  // the sink answers 0 until given a script
    ASSERT_EQ(case_sink.Messages().size(), 1u);
    const RecordedMessage& shown = case_sink.Messages()[0];
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.caption, c.caption);
    EXPECT_EQ(shown.style, c.style);
    EXPECT_EQ(case_sink.Sounds(), c.beep ? std::vector<int>{c.beep} : std::vector<int>{});
  }
}

TEST_F(ShowMessageTest, SilentIdsShowLogSoundAndRecordNothing) {
  FakeLog batch_log;
  for (const int id : {kOk, kErrorReported, kErrorStoppedByUser}) {
    SetLastErrorText("KEPT.CIR");
    EXPECT_EQ(ShowMessage("E", id), 0);
    ProgramMessageRoutes().batch_log = &batch_log;
    // The same id with a batch log installed and context letters given must write nothing either.
    EXPECT_EQ(ShowMessage("dNE", &main_frame, nullptr, id), 0);
    ProgramMessageRoutes().batch_log = nullptr;
    EXPECT_EQ(LastErrorText(), "KEPT.CIR");
  }
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_TRUE(sink.Sounds().empty());
  EXPECT_TRUE(batch_log.texts.empty());
  EXPECT_TRUE(described.empty());
}

TEST_F(ShowMessageTest, ReportThenBatchLogThenBoxTakeTheMessage) {
  FakeLog report;
  FakeLog batch_log;
  // One scripted answer is enough, because the two logged calls return 0 without asking the sink.
  sink.ScriptReplies({kButtonYes});
  MessageRoutes& routes = ProgramMessageRoutes();

  // Both logs are set, and the report alone takes the message; each later call removes one route
  // to reach the next.
  routes.sensitivity_report = &report;
  routes.batch_log = &batch_log;
  EXPECT_EQ(ShowMessage("SE", 4, 15002), 0);
  routes.sensitivity_report = nullptr;
  EXPECT_EQ(ShowMessage("SE", 4, 15002), 0);  // a question in a batch run is answered "none"
  routes.batch_log = nullptr;
  EXPECT_EQ(ShowMessage("SE", 4, 15002), kButtonYes);

  EXPECT_EQ(report.texts, std::vector<std::string>{"Insufficient memory.\n"});
  EXPECT_EQ(report.captions, std::vector<std::string>{"QX6 Error"});
  EXPECT_EQ(batch_log.texts, std::vector<std::string>{"Insufficient memory.\n"});
  EXPECT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Sounds().size(), 1u);  // logs never sound
}

TEST_F(ShowMessageTest, ContextLinesGoToTheBoxListUnlessLoggedOrAskedIntoTheText) {
  FakeWindow schematic(1, "A.CIR");
  // M takes a label and a text. The two pairs come first, and the window's file follows as the
  // third line, since LIB.LIB and A.CIR differ.
  ShowMessage("dMME", &schematic, "Model", "DX", "File:", "LIB.LIB", 15002);
  const RecordedMessage& listed = Shown();
  EXPECT_TRUE(listed.list_mode);
  EXPECT_EQ(listed.text, "Insufficient memory.\n");
  ASSERT_EQ(listed.context_lines.size(), 3u);
  EXPECT_EQ(listed.context_lines[0].label, "Model");
  EXPECT_EQ(listed.context_lines[2].label, "File:");
  EXPECT_EQ(listed.context_lines[2].text, "A.CIR");

  FakeLog batch_log;
  ProgramMessageRoutes().batch_log = &batch_log;
  // The same call with a batch log set: the context lines now follow the message in its text, with
  // a tab between label and value.
  ShowMessage("dMME", &schematic, "Model", "DX", "File:", "LIB.LIB", 15002);
  ASSERT_EQ(batch_log.texts.size(), 1u);
  EXPECT_EQ(batch_log.texts[0],
            "Insufficient memory.\n\nModel\tDX\nFile:\tLIB.LIB\nFile:\tA.CIR");
}

TEST_F(ShowMessageTest, PendingTextIsShownVerbatimAndConsumed) {
  SetLastErrorText("Can't open 'R%s%n.CIR'");
  // The pending text holds %s and %n, and a spare argument is on offer: formatting it again would
  // consume the argument or write through it, so it must pass unformatted.
  ShowMessage("E", kErrorPendingText, "surplus");
  EXPECT_EQ(Shown().text, "Can't open 'R%s%n.CIR'\n");
  EXPECT_EQ(Shown().caption, "Quanterel");
  EXPECT_EQ(Shown().message_id, 0);
  EXPECT_EQ(LastErrorText(), "");

  // An id is remembered with the filled text here, whereas the plain text above gave id 0.
  SetLastErrorFromId(kErrorFloatingPointFault, "division by zero");
  ShowMessage("E", kErrorPendingText);
  EXPECT_EQ(sink.Messages().back().text, "Floating point 'division by zero'.\n");
  EXPECT_EQ(sink.Messages().back().message_id, kErrorFloatingPointFault);  // selects the help
}

TEST_F(ShowMessageTest, ErrorsButNotWarningsDescribeTheirNetlistItem) {
  FakeComponent q1("Q1", -1);
  FakeTextLine line("Q1 1 2 3 NPN", 1);
  ShowMessage("NTE", &q1, &line, 15002);
  ShowMessage("TE", &line, 15002);
  ShowMessage("E", 15002);
  // This id is a warning, so it adds no entry; with the caption Note in the next call it does,
  // which makes four entries for five calls.
  ShowMessage("NE", &q1, 15049);
  ShowMessage("NEB", &q1, 15049, "Note");  // the final caption decides
  using Described = std::pair<const MessageComponent*, const MessageTextLine*>;
  EXPECT_EQ(described, (std::vector<Described>{{&q1, nullptr},
                                               {nullptr, &line},
                                               {nullptr, nullptr},
                                               {&q1, nullptr}}));
}

TEST_F(ShowMessageTest, QuestionsAreAnsweredFromTheScriptThenByTheDefault) {
  // Two answers for three questions: the third gets the default reply.
  sink.ScriptReplies({kButtonYesToAll, kButtonNoToAll});
  EXPECT_EQ(ShowMessage("SF", 6, "Save %s?", "A.CIR"), kButtonYesToAll);
  EXPECT_EQ(ShowMessage("SF", 6, "Save %s?", "B.CIR"), kButtonNoToAll);
  sink.SetDefaultReply(kButtonClosed);
  EXPECT_EQ(ShowMessage("SF", 6, "Save %s?", "C.CIR"), kButtonClosed);
  const RecordedMessage& last = sink.Messages().back();
  EXPECT_EQ(last.buttons, (std::vector<int>{kButtonYes, kButtonYesToAll, kButtonNo,
                                            kButtonNoToAll, kButtonCancel}));
  EXPECT_EQ(last.text, "Save C.CIR?\n");
}

TEST_F(ShowMessageTest, SoundFollowsTheBuiltStyleAndTheSoundOption) {
  ShowMessage("SE", 0x20, 15002);  // a later style does not change the sound
  ShowMessage("E", 15026);
  // The option is read at the time of the call, so the third message is silent and two sounds
  // remain.
  sound_on = false;
  ShowMessage("E", 15002);
  EXPECT_EQ(sink.Sounds(), (std::vector<int>{0x10, 0x10}));
  EXPECT_EQ(sink.Messages()[0].style, 0x20);
  EXPECT_EQ(sink.Messages()[0].beep_type, 0x10);
}

TEST_F(ShowMessageTest, OwnerIsTheGivenWindowElseTheActiveOneElseTheMainFrame) {
  FakeWindow active(2, "NET.CKT");
  FakeWindow given(1, "A.CIR");
  // No active_window route is set yet, so this one falls through to the main frame.
  ShowMessage("E", 15002);
  ProgramMessageRoutes().active_window = [&] { return &active; };
  ShowMessage("E", 15002);
  ShowMessage("PEO", &given, 15002, 100, -50);
  // With these letters the window passed in does not become the owner; the active one does.
  ShowMessage("DAE", &given, 15002);
  const std::vector<RecordedMessage>& shown = sink.Messages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].owner, &main_frame);
  EXPECT_EQ(shown[1].owner, &active);
  EXPECT_EQ(shown[2].owner, &given);
  EXPECT_EQ(shown[2].offset_x, 100);
  EXPECT_EQ(shown[2].offset_y, -50);
  EXPECT_EQ(shown[3].owner, &active);
  EXPECT_EQ(shown[1].text, "Insufficient memory.\n");  // "P" and "A" name no file
}

TEST(ShowMessageDeathTest, LetterGivenTheWrongKindOfArgumentIsAProgrammingError) {
  // This test has no fixture, so it clears the routes itself, before its local sink is installed
  // and again before that sink goes away.
  ResetMessageRoutes();
  RecordingMessageSink sink;
  ProgramMessageRoutes().sink = &sink;
  // In a debug build the call must die with a message that contains "integer"; in a release build
  // the macro just runs it, and the sink is there to receive what is shown.
  EXPECT_DEBUG_DEATH(ShowMessage("E", "15002"), "integer");
  ResetMessageRoutes();
}

}  // namespace

namespace {

// A run that fails with a code whose text takes arguments (13993, the device kind) leaves them in
// the pending error: the plot window and the batch show the filled text, never the bare "%s";
// a code without pending particulars shows as itself.
TEST_F(ShowMessageTest, ARunFailureShowsItsPendingParticulars) {
  SetLastErrorFromId(13993, "lossy lines");
  // A null window adds no file line. The code goes through MessageIdForFailure first, which lets
  // the filled pending text replace the format with its %s.
  ShowMessage("dE", nullptr, MessageIdForFailure(13993));
  EXPECT_EQ(Shown().text, "Devices of the kind 'lossy lines' cannot be simulated yet.\n");
  // By now the particulars have been shown and none are pending, so a code maps to itself, and 0
  // stays 0.
  EXPECT_EQ(MessageIdForFailure(kErrorSingularMatrix), kErrorSingularMatrix);
  EXPECT_EQ(MessageIdForFailure(0), 0);
}

}  // namespace
