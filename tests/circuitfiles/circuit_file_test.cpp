/*
 * Runs circuit files through OpenCircuitDocument, SaveCircuitFile and SaveCircuitVersion5 and
 * checks what comes out on each side. The fixture resets the program state, then loads the default
 * shapes and component libraries so that names in a file can resolve, and routes messages to a
 * recorder. Most tests write literal text into a temporary folder, open it into a CircuitDocument,
 * inspect the circuit, then save and compare bytes or search the saved text. The last error text
 * and the recorder describe the latest activity, so they are read straight after the open that
 * filled them.
 */
#include "circuitfiles/circuit_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_library.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/run_status.h"
#include "platform/system/locations.h"
#include "tests/support/temporary_folder.h"

namespace {

// Circuit files read against the program's default libraries; messages go to a recorder.
class CircuitFileTest : public ::testing::Test {
 protected:
  // The recorder is installed last, so a test starts with an empty list even if loading the shapes
  // or libraries reported something. A failed library load is fatal here, and GoogleTest then
  // skips the test body but still runs TearDown.
  void SetUp() override {
    ResetProgramState();
    SetProgramDataDirectory(QNTR_DATA_DIR);
    LoadDefaultShapes();
    ASSERT_EQ(LoadComponentLibraries(), 0);
    ClearMessages();
  }
  // The message route holds a plain pointer into sink_, which dies with the fixture, so the route
  // is emptied here before that happens.
  void TearDown() override {
    ResetProgramState();
    ProgramMessageRoutes().sink = nullptr;
    SetProgramDataDirectory("");
  }

  // Installs a new recorder instead of emptying the old one. The assignment destroys the old
  // recorder while the route still points to it, so the route has to be set again before anything
  // can report. References taken earlier from sink_->Messages() do not survive this call.
  void ClearMessages() {
    sink_ = std::make_unique<RecordingMessageSink>();
    ProgramMessageRoutes().sink = sink_.get();
  }

  // Keeps the order in which messages were recorded. Comparing the whole vector with an expected
  // one therefore also proves that nothing else was reported.
  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const RecordedMessage& m : sink_->Messages()) ids.push_back(m.message_id);
    return ids;
  }

  // Opens and expects success.
  std::unique_ptr<CircuitDocument> Open(const std::string& path, int flags = kOpenQuiet) {
    std::unique_ptr<CircuitDocument> document;
    // A fatal assertion cannot be used in a function that returns a value, so a failed open only
    // records the failure and may hand back null. Callers need their own ASSERT_NE before they use
    // the document.
    EXPECT_EQ(OpenCircuitDocument(path, flags, document, ProgramRunStatus()), 0) << LastErrorText();
    return document;
  }

  // A file written with CR LF line ends, as the program writes them.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string bytes;
    for (char c : text) {
      // Puts a CR before every LF, so test text must use bare "\n": "a\nb" is stored as four
      // bytes, and "\r\n" would be stored with two CRs. Lengths written inside a file must count
      // these added bytes.
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    return folder_.Write(name, bytes);
  }

  // Owns the recorder that the program's message route only borrows.
  std::unique_ptr<RecordingMessageSink> sink_;
  TemporaryFolder folder_;
};

// Points into the source tree, so tests read the examples there and save their results only to the
// temporary folder.
std::string Example(const char* name) { return std::string(QNTR_SOURCE_DIR) + "/examples/" + name; }

// Yields three items in file order (resistor, wire, rectangle) and two grid texts (the flag, then
// the grid text). The tests below rely on these counts and this order. Page=4 with no Page
// section, the lower-case attribute name and the empty last text are each there for an edge case
// that is checked.
const char kSmallCircuit[] =
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1024,768\n"
    "\n[Comp]\nName=Resistor\nGrid=10,10\nPage=4\n"
    "\n[Attr]\nONV=0,-12,part,R1\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n"
    "\n[Attr]\nONV=0,24,Note=,hand edited\n"  // a name the writer could not write
    "\n[Wire]\nGrids=14,10,20,10\n"
    "\n[Object]\nObject=Rectangle\nRounded=True\nGrids=30,30,40,40\nCFill=3\n"
    "\n[Flag]\nText=OUT\nGrid=20,10\n"
    "\n[Grid Text]\nText=\nGrid=40,10\n";

// The two saves are compared with each other and not with the example, because a first save may
// normalise what the example holds. From then on, opening and saving must change nothing.
TEST_F(CircuitFileTest, ExamplesSaveOpenAndSaveAgainGiveTheSameBytes) {
  for (const char* name : {"rc_filter.cir", "diode_bridge.cir"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<CircuitDocument> document = Open(Example(name));
    ASSERT_NE(document, nullptr);
    // Without these two checks, a reader that dropped everything would still pass, since two
    // equally empty saves match.
    EXPECT_GT(document->circuit.items.count, 5);
    EXPECT_FALSE(document->circuit.textArea.empty());
    const std::string first = folder_.Path("first.cir");
    ASSERT_EQ(SaveCircuitFile(*document, first), 0);
    std::unique_ptr<CircuitDocument> again = Open(first);
    ASSERT_NE(again, nullptr);
    const std::string second = folder_.Path("second.cir");
    ASSERT_EQ(SaveCircuitFile(*again, second), 0);
    EXPECT_EQ(folder_.Read("first.cir"), folder_.Read("second.cir"));
    // The analysis sections are written back as read.
    EXPECT_NE(folder_.Read("second.cir").find("[Limits]\r\nAnalysis=Transient\r\n"), std::string::npos);
  }
  // The recorder is not cleared between the two examples, so this covers every open and save in
  // the loop.
  EXPECT_TRUE(MessageIds().empty());
}

TEST_F(CircuitFileTest, ItemsAttributesAndTextsReadAsTheFileSays) {
  std::unique_ptr<CircuitDocument> document = Open(WriteFile("small.cir", kSmallCircuit), kOpenQuiet | kOpenNoRenumber);
  ASSERT_NE(document, nullptr);
  const Circuit& circuit = document->circuit;
  // The flag and the grid text are kept in a list of their own and do not count as items.
  ASSERT_EQ(circuit.items.count, 3);
  const SchematicItem* resistor = circuit.items.head;
  EXPECT_EQ(resistor->component, FindComponent("Resistor"));
  EXPECT_EQ(resistor->page, 4);
  // An attribute named part in any case is PART.
  EXPECT_EQ(GetAttributeValue(resistor, kAttrPart), "R1");
  // A name with an equals sign reads as it would be written back: without it.
  EXPECT_EQ(GetAttributeValue(resistor, "Note"), "hand edited");
  // Items keep file order: the head is the resistor, next is the wire, and the one after it is the
  // rectangle.
  const SchematicItem* object = resistor->next->next;
  // A filled rectangle with square corners has style 0x300, so Rounded=True accounts for the extra
  // 0x2.
  EXPECT_EQ(object->style, 0x302);  // a rounded rectangle
  EXPECT_EQ(object->fillColor, 3);
  ASSERT_EQ(circuit.gridTexts.count, 2);
  EXPECT_TRUE(circuit.gridTexts.head->IsFlag());
  // An empty Text does not drop the grid text; it is kept with a visible replacement.
  EXPECT_EQ(circuit.gridTexts.tail->text, "Missing text!");
  // Items on page 4 without Page sections: five pages.
  EXPECT_EQ(circuit.pages.size(), 5u);
  EXPECT_EQ(document->fileVersion, kCircuitVersion600);
  EXPECT_FALSE(document->modified);
}

// One document is saved in both layouts, so differences between the two files come from the
// writers and not from the input.
TEST_F(CircuitFileTest, ASixSaveBeginsWithItsHeaderAndAFiveTwentySaveWithTheOlderOne) {
  std::unique_ptr<CircuitDocument> document = Open(WriteFile("small.cir", kSmallCircuit));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(SaveCircuitFile(*document, folder_.Path("six.cir")), 0);
  const std::string six = folder_.Read("six.cir");
  // The first blank line ends the header section, so this compares all of [Main], including the
  // order of its keys. NLCnt=3 matches the three items and TXCnt=2 the two grid texts.
  EXPECT_EQ(six.substr(0, six.find("\r\n\r\n")),
            "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\nProgram=Quanterel\r\nScreen=1024,768\r\n"
            "QNTRVersion=6.2.1.0\r\nNLCnt=3\r\nTXCnt=2");
  // The leading line end ties the match to the start of a line, so the same text inside a value
  // would not count.
  EXPECT_NE(six.find("\r\n[Circuit]\r\n"), std::string::npos);
  EXPECT_EQ(six.find("[FontAndColor]"), std::string::npos);
  EXPECT_EQ(six.find("[Window Placement]"), std::string::npos);

  ASSERT_EQ(SaveCircuitVersion5(*document, folder_.Path("five.cir")), 0);
  const std::string five = folder_.Read("five.cir");
  // The counts stay the same as in the 6.00 header, while the version, the program line and the
  // QX5Version key differ.
  EXPECT_EQ(five.substr(0, five.find("\r\n\r\n")),
            "[Main]\r\nFileType=CIR\r\nVersion=5.20\r\nProgram=Quanterel V\r\nScreen=1024,768\r\n"
            "QX5Version=2.0\r\nNLCnt=3\r\nTXCnt=2");
  EXPECT_NE(five.find("\r\n[FontAndColor]\r\n"), std::string::npos);
  EXPECT_NE(five.find("\r\n[Window Placement]\r\n"), std::string::npos);
  EXPECT_EQ(five.find("[Circuit]"), std::string::npos);
  // The 5.20 rectangle keeps its border, fill and rounded corners in one Style value.
  EXPECT_NE(five.find("Object=Rectangle\r\nStyle=Border,Fill,Rounded\r\n"), std::string::npos);
  // Reads the 5.20 save back to show that the combined Style value loses nothing:
  // Border,Fill,Rounded has to become 0x302 and fill colour 3 again.
  std::unique_ptr<CircuitDocument> older = Open(folder_.Path("five.cir"));
  ASSERT_NE(older, nullptr);
  // The rectangle was the last of the three items and must still be last after the trip through
  // the other layout.
  const SchematicItem* object = older->circuit.items.tail;
  EXPECT_EQ(object->style, 0x302);
  EXPECT_EQ(object->fillColor, 3);
  // Border was among the styles, so the rectangle must come back with a line colour and not with
  // the value for none.
  EXPECT_NE(object->lineColor, kNoColorSlot);
}

// Section names, keys and the FileType value are all in lower case here, while the component name
// keeps its case. One item proves that [comp] was recognised too, not just the first line.
TEST_F(CircuitFileTest, ALowerCaseMainHeaderIsASectionedFile) {
  std::unique_ptr<CircuitDocument> document =
      Open(WriteFile("lower.cir", "[main]\nfiletype=cir\nversion=6.00\n\n[comp]\nname=Resistor\ngrid=10,10\n"));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->circuit.items.count, 1);
}

// Files that are refused: the result of a quiet open, the message of a shown one, and neither
// a document nor a changed file.
TEST_F(CircuitFileTest, RefusedFilesGiveTheirErrorAndChangeNothing) {
  // The error does double duty: it is the result of a quiet open and the id of the one message
  // from an open that may report.
  struct Case {
    const char* name;
    std::string text;
    int error;
  };
  // The record-format cases are told apart by their first three lines: 5.20 with the right product
  // and maker asks for conversion, while a wrong product or maker line is plain bad format. The
  // binary case needs its explicit length of 10 because it holds NUL bytes, and its literal is
  // split so that the E is not read as part of the hexadecimal escape.
  const Case cases[] = {
      {"record-format 5.20", "5.20\nQuanterel V\nBrindlewick\n", kErrorOlderFileMustConvert},
      {"wrong product line", "5.01\nQuanterel X\nBrindlewick\n", kErrorBadFormat},
      {"wrong maker line", "4.00\nQuanterel IV\nSomeone\n", kErrorBadFormat},
      {"not a circuit", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), kErrorBadFormat},
      {"empty", "", kErrorBadFormat},
      {"truncated in Main", "[Main]\nVersion=6.00\n", kErrorBadFormat},
      {"another file type", "[Main]\nFileType=DAT\nVersion=6.00\n\n[Comp]\nName=Resistor\n", kErrorBadFormat},
      {"page beyond any schematic", "[Main]\nFileType=CIR\n\n[Page]\nIndex=99999999\n", kErrorBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so the bytes are read back afresh before the open for
    // the later comparison.
    const std::string path = WriteFile("refused.cir", c.text);
    const std::string before = folder_.Read("refused.cir");
    auto document = std::make_unique<CircuitDocument>();
    // The caller's pointer starts out non-null, so the test can tell a document left alone from
    // one that was reset or replaced by another empty one.
    CircuitDocument* const kept = document.get();
    EXPECT_EQ(OpenCircuitDocument(path, kOpenQuiet, document, ProgramRunStatus()), c.error);
    EXPECT_EQ(document.get(), kept);
    // For a refused file, the last error text is the path itself.
    EXPECT_EQ(LastErrorText(), path);
    // Only messages from the next, non-quiet open may count in the comparison that follows.
    ClearMessages();
    // Without kOpenQuiet the specific error goes out as a message, and the result only says that
    // it has been reported. A caller that needs the specific code must open quietly.
    EXPECT_EQ(OpenCircuitDocument(path, 0, document, ProgramRunStatus()), kErrorReported);
    EXPECT_EQ(MessageIds(), std::vector<int>{c.error});
    EXPECT_EQ(document.get(), kept);
    EXPECT_EQ(folder_.Read("refused.cir"), before);
  }
}

// Zork appears twice and Blorp once, so the expected list shows both that duplicates are merged
// and that names stand in order of first appearance.
TEST_F(CircuitFileTest, UnknownComponentsBecomePlaceholdersListedOnce) {
  const std::string path = WriteFile("unknown.cir",
                                     "[Main]\nFileType=CIR\nVersion=6.00\n"
                                     "\n[Comp]\nName=Zork\nGrid=10,10\n"
                                     "\n[Comp]\nName=Blorp\nGrid=20,10\n"
                                     "\n[Comp]\nName=Zork\nGrid=30,10\n"
                                     "\n[Comp]\nName=Resistor\nGrid=40,10\n");
  std::unique_ptr<CircuitDocument> document;
  // A quiet open cannot tell the user about missing components, so it fails and leaves the
  // document null.
  EXPECT_EQ(OpenCircuitDocument(path, kOpenQuiet, document, ProgramRunStatus()), kErrorComponentsNotFound);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(LastErrorText(), "'Zork', 'Blorp'");

  // The same file opens successfully when messages are allowed: one message lists the missing
  // names and placeholders take their places.
  ASSERT_EQ(OpenCircuitDocument(path, 0, document, ProgramRunStatus()), 0);
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(sink_->Messages().size(), 1u);
  EXPECT_EQ(sink_->Messages()[0].message_id, kErrorComponentsNotFound);
  EXPECT_NE(sink_->Messages()[0].text.find("'Zork', 'Blorp'"), std::string::npos);
  const SchematicItem* first = document->circuit.items.head;
  // The address is compared, because a placeholder item points at the one component returned by
  // NotFoundComponent. The missing name survives in the item's text attribute.
  EXPECT_EQ(first->component, &NotFoundComponent());
  EXPECT_EQ(GetAttributeValue(first, kAttrText), "Component 'Zork' Not Found");
  // Missing components before it must not stop a known one from resolving.
  EXPECT_EQ(document->circuit.items.tail->component, FindComponent("Resistor"));
}

// Adds unknown keys to known sections, an unknown section that occurs twice, and a comment line
// between two keys, so that data from a newer program is kept by a save.
TEST_F(CircuitFileTest, UnknownSectionsAndKeysAreWrittenBackUnchanged) {
  const std::string path = WriteFile("future.cir",
                                     "[Main]\nFileType=CIR\nVersion=6.00\nColour Depth=32\n"
                                     "\n[Hologram]\nBeam=Green\n; a note\nAngle=45\n"
                                     "\n[Comp]\nName=Resistor\nGrid=10,10\nGlow=Yes\n"
                                     "\n[Attr]\nONV=0,0,PART,R1\nBlink=2\n"
                                     "\n[Comp]\nName=Resistor\nGrid=20,10\nGlow=No\n"
                                     "\n[Hologram]\nBeam=Red\n"
                                     "\n[Page]\nIndex=0\nName=Main\nTint=Blue\n");
  std::unique_ptr<CircuitDocument> document = Open(path);
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(SaveCircuitFile(*document, folder_.Path("saved.cir")), 0);
  const std::string saved = folder_.Read("saved.cir");
  // Each string spans neighbouring lines, so it checks position as well as presence. Unknown keys
  // follow the known ones of their own section: Glow=Yes stands before that resistor's [Attr], and
  // Tint=Blue comes after the Grid=0,0 that the writer adds to the page. The two Hologram sections
  // stay separate.
  for (const char* kept : {"NLCnt=2\r\nTXCnt=0\r\nColour Depth=32\r\n", "Grid=10,10\r\nGlow=Yes\r\n\r\n[Attr]\r\nONV=0,0,PART,R1\r\nBlink=2\r\n",
                           "Grid=20,10\r\nGlow=No\r\n", "[Hologram]\r\nBeam=Green\r\n; a note\r\nAngle=45\r\n",
                           "[Hologram]\r\nBeam=Red\r\n", "Name=Main\r\nGrid=0,0\r\nTint=Blue\r\n"}) {
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  }
  std::unique_ptr<CircuitDocument> again = Open(folder_.Path("saved.cir"));
  ASSERT_NE(again, nullptr);
  // A second trip must not duplicate or move the kept lines.
  ASSERT_EQ(SaveCircuitFile(*again, folder_.Path("again.cir")), 0);
  EXPECT_EQ(folder_.Read("again.cir"), saved);
}

// The length decides where the text ends, not a blank line or the next section header.
TEST_F(CircuitFileTest, TheTextAreaTakesExactlyItsLength) {
  struct Case {
    const char* name;
    std::string tail;
    std::string text;
  };
  // Len counts stored bytes, CR included: .OPTIONS is 8, the line end 2 and the asterisk 1, which
  // makes 11. A length past the end of the file is cut to what is there, so Len=5000 before three
  // bytes gives those three.
  const Case cases[] = {
      {"two lines", "Len=11\n.OPTIONS\n*\n\n[Printer]\nT.AutoTile=Yes\n", ".OPTIONS\r\n*"},
      {"empty", "Len=0\n\n[Printer]\nT.AutoTile=Yes\n", ""},
      {"longer than the file", "Len=5000\nabc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CircuitDocument> document =
        Open(WriteFile("text.cir", "[Main]\nFileType=CIR\n\n[Text Area]\n" + c.tail));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->circuit.textArea, c.text);
  }
}

TEST_F(CircuitFileTest, AFailedSaveKeepsTheModifiedFlagAndTheOldFile) {
  std::unique_ptr<CircuitDocument> document = Open(WriteFile("small.cir", kSmallCircuit));
  ASSERT_NE(document, nullptr);
  // Set by hand so that both outcomes can be seen: a failed save must leave it true and a
  // successful one must clear it.
  document->modified = true;
  EXPECT_NE(SaveCircuitFile(*document, folder_.Path("no such folder/small.cir")), 0);
  EXPECT_TRUE(document->modified);
  // Saves over the file that the document was read from, which is the case where leftovers or a
  // half-written file would matter.
  ASSERT_EQ(SaveCircuitFile(*document, folder_.Path("small.cir")), 0);
  EXPECT_FALSE(document->modified);
  // No temporary file is left beside the saved one.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++files;
  // The count covers the failed attempt as well: small.cir is the only entry in the folder after
  // both saves.
  EXPECT_EQ(files, 1);
}

}  // namespace
