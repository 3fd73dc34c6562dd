/*
 * Exercises the reader and writer of the older, record-based circuit files, in which values are
 * found by their position and not by a key. Two builders produce complete 5.03 and 4.00 files as
 * text; tests pass them, whole or edited, to the fixture's Read, which returns the filled document
 * and sets the result. The 5.03 tests check each field and a write-and-read cycle, and the 4.00
 * test checks the conversions made on loading. The remaining tests cover damaged files, the text
 * conversion helpers and the independent copy of an open circuit.
 */
#include "circuitfiles/old_circuit_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/library_component.h"
#include "circuitfiles/circuit_document.h"
#include "core/font_spec.h"
#include "engine/run_status.h"
#include "tests/circuitfiles/old_circuit_fixture.h"

namespace {

// In memory the lines end in a bare LF, although the file stores and counts them with CR LF.
const std::string kTextArea = ".PARAM A=1\n*second line\n";

// A 5.03 file written by hand: a resistor with two attributes, a wire and a filled rectangle on
// page 2, a grid text, the limits of the three analyses, one transient waveform, Monte Carlo,
// DSP, stepping, one plot object and the window data, then the text area.
std::string Version503File(const std::string& version = "5.03") {
  // The version is a parameter so that the 5.00 test can start from this same text. Version,
  // product and maker lines come first, then the circuit's title.
  std::string text = version + "\nQuanterel V\nBrindlewick\nTest circuit\n";
  // Fonts elsewhere in the file refer to this list by index from 0, so the index 1 in the first
  // attribute means Courier New.
  text += ":**** FONTS ****\n2\nArial\nCourier New\n";
  text += ":**** COMPONENTS ****\n3\n";
  // The second and third numbers are the position (10, 20), the sixth is the orientation and the
  // last the attribute count. Each attribute then takes a name line, a value line and a line of
  // numbers, so a wrong count shifts everything read after it.
  text += "Resistor\n0,10,20,1,0,1,2\nPART\nR1\n12288,-12,1,1,0,2,5,-10\nVALUE\n10K\n8192,0,0,0,10\n0\n";
  // Wires and graphics have an empty name line. The first number is then the item kind, followed
  // by two corner points and the line colour.
  text += "\n1,10,20,30,20,3,0,0,0\n0\n";
  // The last line of the record is the page index, counted from 0, which puts this rectangle on
  // the second page.
  text += "\n2,40,40,60,60,4,805,5,0\n1\n";
  text += "0\n";
  text += ":**** GRID TEXT ****\n1\n15,25,-1,1,0,3,0,IN\n";
  text += ":**** ANALYSIS LIMITS ****\n3\n1u\n0\n51\n27\n5\n1Meg,1\n51\n27\n5\n\n\n6\n\nNone\n5,0,.1\nV1\n100\n27\n5\n";
  text += ":**** ANALYSIS OPTIONS ****\n64,64,0\n";
  // One row follows the count: options 130, plot group 1, the x and y expressions, the x and y
  // ranges, and the number format 5.3.
  text += ":**** TRANSIENT ANALYSIS MONITOR ****\n1\n5\n130\n1\nT\nv(OUT)\n1u,0\n2,-2\n5.3\n";
  text += ":**** AC ANALYSIS MONITOR ****\n0\n5\n";
  text += ":**** DC ANALYSIS MONITOR ****\n0\n5\n";
  text += ":**** MONTE CARLO ****\n5\n4097\n10\n\n\n\n\n0\n\n\n\n\n\n0\n\n\n\n\n\n";
  text += ":**** DSP ****\n3\n0\n1m\n0\n1024\n1\n\n\n\n";
  // A single entry is written here, and the reader shares it among all three analyses.
  text += ":**** STEPPING ****\n5\nR1\nValue\n1K\n10K\n1K\n0\n";
  text += ":**** ANALYSIS ELEMENTS ****\n1\n1,0.1,0.2,0.3,0.4,0,-1,256,5\n";
  text += ":**** ANALYSIS OPTIMIZE ****\n";
  for (int kind = 0; kind < 3; ++kind) text += "\n\n\n0\n0\n0\n\n";
  text += "26\n\n\n\n\n";
  text += ":**** WINDOW PLACEMENT ****\n0,1,-1,-1,-1,-1,10,10,400,300\n";
  for (int i = 0; i < 4; ++i) text += "0,0,0,0,0,0,0,0,0,0\n";
  text += ":**** WINDOW FONT COLORS ****\n-13,0,0,0,0\n0,8\n0,15\n-11,0,1,0,0\n0,0\n0,3\n0,4\n";
  text += ":**** SCHEMATIC OPTIONS ****\n1\n1\n0\n";
  // The last number on the first line is the page count, and the loop below must write one block
  // for each page. The 100,100 on the next line holds the splitter position.
  text += ":**** QUADS ****\n0,0,0,0,2\n100,100,0,0\n";
  for (int page = 0; page < 2; ++page) text += "0,0,0,0\n0,0,0,0\n0,0,0,0\n0,0,0,0\n1,1\n";
  text += "0\n";
  text += ":**** CIRCUIT FONTS AND COLORS ****\n-10,0,0,0,1\n0,2\n1\n0,3\n0,4\n0,5\n0,6\n0,7\n";
  text += std::string(10, '\n');
  // The length must count the line ends as stored: 12 bytes for the first line and 14 for the
  // second give 26. Building the area first keeps the number and the text in step.
  const std::string area = ".PARAM A=1\r\n*second line\r\n";
  text += ":**** TEXT PAGE DATA ****\n-12,0,1,0,0\n" + std::to_string(area.size()) + "\n:**** TEXT PAGE ****\n" + area;
  return text;
}

// A 4.00 file written by hand: two resistors both called R1, an inductor with temperature
// coefficients, a Short; grid texts with a pin label, an unused define, a .MUTUAL and a define
// with a caret; waveforms with node names and a derivative; 4.00 options, Monte Carlo, stepping
// and a plot text.
std::string Version400File() {
  // This layout has no section marks, so nothing but the counts and the order tells the reader
  // where one part ends and the next begins.
  std::string text = "4.00\nQuanterel IV\nBrindlewick\nOld circuit\n";
  text += "4\n";
  text += "Resistor\n10,10,0,0,x,R1\n";
  text += "Resistor\n20,10,0,1,a,b,R1\n";
  // The last field holds a value and not a part name, which is what makes the reader invent a name
  // and split off the temperature coefficients.
  text += "Inductor\n30,10,0,0,x,10U TC=0.01,0.002\n";
  text += "Short\n5,5,0,0,x,\n";
  text += "0\n";
  // K2 is used by the .PARAM line below it, while UNUSED is not used anywhere. That difference
  // decides which define stays on the schematic and which goes to the text area.
  text += "5\n10,0,-1,1,x,8,.pin3\n10,30,-1,0,x,8,.DEFINE UNUSED 5\n10,32,-1,0,x,8,.MUTUAL L1 L2 0.5\n";
  text += "10,34,-1,0,x,8,.define K2 2^3\n10,36,-1,0,x,8,.PARAM P=K2\n";
  text += "3\n1u\n0\n51\n27\n5\n1Meg,1\n51\n27\n5\n\n\n6\n\nNone\n5,0,.1\nV1\n100\n27\n5\n";
  text += "DR2b\n3c\n1b\n";
  // Transient: 5 columns, 2 rows, column by column, each cell after its row's plot group.
  text += "5\n2\n";
  text += "1\nT\n2\nT\n";
  text += "1\nOUT\n2\nD(V(1))^2\n";
  text += "1\n1u\n2\n1u\n";
  text += "1\n5,-5\n2\n@10\n";
  text += "1\n5.3\n2\n5.4\n";
  text += "5\n1\n1\nF\n1\ndb(OUT)\n1\nAuto\n1\nAuto\n1\n5.3\n";
  text += "5\n0\n";
  text += "5\n0,0,0\n0,0,0\n3,0,1\n0,0,0\n1,0,0\n3,0,1\n";
  text += "5\n1c\n10\n\n\n\n\nb\n1\n\n\n\n\nx\n\n\n\n\n\n";
  // One field names both the part and the parameter; the reader has to split it at the dot.
  text += "3\nQ1.BF\n50\n150\n50\n";
  text += "1\n1,0.5,1.5,-1,8,8,x,Peak\n";
  for (int kind = 0; kind < 3; ++kind) text += "\n\n\n0\n0\n0\n\n";
  text += "\n\n\n1b\n\n\n\n\n2\n";
  return text;
}

// Gives access to the whole attribute record, with font, flags and offsets, where
// GetAttributeValue yields only the value. The result can be null, so it is checked before its
// first use below.
const ComponentAttribute* Attribute(const SchematicItem* item, AttributeKey key) { return FindAttribute(item, key); }

TEST_F(OldCircuitFileTest, Version503FileReadsEveryPart) {
  int result = -1;
  // The fixture owns the document, so the reference holds until documents_ is cleared; a later
  // Read does not end it.
  CircuitDocument& document = Read(Version503File(), result, kOpenQuiet);
  ASSERT_EQ(result, 0) << ::testing::PrintToString(MessageIds());
  EXPECT_TRUE(MessageIds().empty());
  EXPECT_EQ(document.fileVersion, kCircuitVersion503);
  EXPECT_FALSE(document.modified);
  const Circuit& circuit = document.circuit;
  ASSERT_EQ(circuit.items.count, 3);

  const SchematicItem* resistor = circuit.items.head;
  EXPECT_EQ(resistor->component->name, "Resistor");
  EXPECT_EQ(resistor->x1, 10);
  EXPECT_EQ(resistor->y1, 20);
  EXPECT_EQ(resistor->orientation, 1);
  ASSERT_EQ(resistor->attributes.count, 2);
  const ComponentAttribute* part = Attribute(resistor, kAttrPart);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->value, "R1");
  // The file's 12288 is 0x3000.
  EXPECT_EQ(part->displayFlags, 0x3000);
  EXPECT_EQ(part->font.height, -12);
  EXPECT_EQ(part->font.flags, 1);
  // Going through the name proves that the index from the file was resolved against the file's own
  // font list.
  EXPECT_EQ(FaceName(part->font.faceIndex), "Courier New");
  EXPECT_EQ(part->font.colorSlot, 2);
  EXPECT_EQ(part->xOffset, 5);
  EXPECT_EQ(part->yOffset, -10);
  EXPECT_EQ(Attribute(resistor, kAttrValue)->value, "10K");

  const SchematicItem* wire = resistor->next;
  EXPECT_EQ(wire->kind, kItemWire);
  EXPECT_EQ(wire->x2, 30);
  EXPECT_EQ(wire->lineColor, 3);
  EXPECT_EQ(wire->component, nullptr);

  // The older style word of a rectangle: pattern 2, weight 2, filled in its line colour.
  const SchematicItem* rectangle = wire->next;
  EXPECT_EQ(rectangle->kind, kItemGraphic);
  // The stored word 805 is 0x325. Only 0x300 remains as the style; pattern and weight are taken
  // out into their own fields, and the fill takes the line colour 4.
  EXPECT_EQ(rectangle->style, 0x300);
  EXPECT_EQ(rectangle->lineWeight, 2);
  EXPECT_EQ(rectangle->linePattern, 2);
  EXPECT_EQ(rectangle->fillColor, 4);
  EXPECT_EQ(rectangle->page, 1);

  ASSERT_EQ(circuit.gridTexts.count, 1);
  EXPECT_EQ(circuit.gridTexts.head->text, "IN");
  EXPECT_EQ(circuit.gridTexts.head->page, 1);
  EXPECT_EQ(circuit.gridTexts.head->font.colorSlot, 3);
  ASSERT_EQ(circuit.pages.size(), 2u);
  // The file holds no page names here, so the reader supplies one counted from 1: index 1 gives
  // "Page 2".
  EXPECT_EQ(circuit.pages[1].name, "Page 2");
  EXPECT_EQ(circuit.textArea, kTextArea);

  const AnalysisSetups& analyses = document.analyses;
  EXPECT_EQ(analyses.kinds[kKindTransient].limits[kTransientTimeRange], "1u");
  EXPECT_EQ(analyses.kinds[kKindAc].limits[kAcFrequencyRange], "1Meg,1");
  EXPECT_EQ(analyses.kinds[kKindDc].limits[kDcVariable1Name], "V1");
  // The second DC method is the word None in the limits, and it must turn into its own value
  // instead of being taken as a sweep.
  EXPECT_EQ(analyses.dcSweepMethods[1], kDcSweepNone);
  ASSERT_EQ(analyses.kinds[kKindTransient].rows.size(), 1u);
  const WaveformRow& row = analyses.kinds[kKindTransient].rows[0];
  EXPECT_EQ(row.yExpression, "v(OUT)");
  EXPECT_EQ(row.yRange, "2,-2");
  EXPECT_EQ(row.plotGroup, '1');
  EXPECT_EQ(row.options, 130);
  EXPECT_EQ(row.style.lineColor, 2);
  // The one format 5.3 in the file serves both axes, and the digit after the point becomes the
  // code.
  EXPECT_EQ(row.yValueFormat.code, "3");
  EXPECT_EQ(row.xValueFormat.code, "3");
  EXPECT_EQ(analyses.kinds[kKindTransient].monteCarlo.runs, "10");
  EXPECT_EQ(analyses.kinds[kKindTransient].monteCarlo.options, kMonteCarloOn | kMonteCarloGauss);
  // The stepping entry read for the transient analysis is copied to the other two.
  for (const AnalysisKindSetup& kind : analyses.kinds) {
    EXPECT_EQ(kind.stepping.entries[0].name, "R1");
    EXPECT_EQ(kind.stepping.entries[0].to, "10K");
    EXPECT_EQ(kind.stepping.entries[0].flags, kStepOn | kStepComponent | kStepLinear);
  }
  const CircuitWindowData& window = document.windowData;
  EXPECT_EQ(window.circuitPlacement.normal.right, 400);
  // The file has no length field. The reader fills it in for a real placement, while the all-zero
  // line for the analysis window leaves it at 0.
  EXPECT_EQ(window.circuitPlacement.length, kWindowPlacementLength);
  EXPECT_EQ(window.analysisPlacement.length, 0);
  EXPECT_EQ(window.analysisGridColor, 8);
  EXPECT_EQ(window.analysisGraphBackground, 15);
  EXPECT_EQ(window.splitterX, 100);
  EXPECT_EQ(window.nodeVoltageColor, 2);
  EXPECT_EQ(window.selectBoxColor, 7);
  ASSERT_EQ(window.pages.size(), 2u);
  EXPECT_EQ(window.pages[1].lastPoint[0], 1);
  const OldCircuitWindowData& analysis = document.oldWindow;
  EXPECT_EQ(analysis.dsp[kKindTransient].maximum, "1m");
  EXPECT_EQ(analysis.dsp[kKindAc].status, 1);
  ASSERT_EQ(analysis.plotObjects.size(), 1u);
  // The file's 256 is 0x100, and the 5 after it is the line colour.
  EXPECT_EQ(analysis.plotObjects[0].objectWord, 0x100);
  EXPECT_EQ(analysis.plotObjects[0].lineColor, 5);
  EXPECT_EQ(circuit.objectDefaultFont.colorSlot, 3);
}

// The 5.03 writer's file reads back into the same document, and writing that again gives the
// same bytes; the file starts with the version and the product line.
TEST_F(OldCircuitFileTest, WrittenFileReadsBackEqual) {
  int result = -1;
  CircuitDocument& original = Read(Version503File(), result, kOpenQuiet);
  ASSERT_EQ(result, 0);
  // A freshly read 5.03 document is unmodified, so the flag is raised first to make its clearing
  // by the writer visible.
  original.modified = true;
  const std::string first = Path("first.cir");
  ASSERT_EQ(WriteOldCircuitFile(original, first, ProgramRunStatus()), 0);
  EXPECT_FALSE(original.modified);
  const std::string written = Bytes(first);
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(written.rfind("5.03\r\nQuanterel V\r\nBrindlewick\r\n", 0), 0u);

  // Reads under another file name. The document from the first Read stays alive for the
  // comparisons below.
  CircuitDocument& again = Read(written, result, kOpenQuiet, "again.cir");
  ASSERT_EQ(result, 0) << ::testing::PrintToString(MessageIds());
  EXPECT_EQ(again.circuit.items.count, original.circuit.items.count);
  EXPECT_EQ(again.circuit.gridTexts.count, original.circuit.gridTexts.count);
  EXPECT_EQ(again.circuit.textArea, original.circuit.textArea);
  const SchematicItem* rectangle = again.circuit.items.tail;
  EXPECT_EQ(rectangle->lineWeight, 2);
  EXPECT_EQ(rectangle->linePattern, 2);
  EXPECT_EQ(Attribute(again.circuit.items.head, kAttrPart)->font.faceIndex,
            Attribute(original.circuit.items.head, kAttrPart)->font.faceIndex);
  EXPECT_EQ(again.analyses.kinds[kKindTransient].rows[0].yExpression, "v(OUT)");
  EXPECT_EQ(again.analyses.kinds[kKindDc].limits, original.analyses.kinds[kKindDc].limits);
  EXPECT_EQ(again.windowData.circuitPlacement.normal.bottom, 300);

  const std::string second = Path("second.cir");
  ASSERT_EQ(WriteOldCircuitFile(again, second, ProgramRunStatus()), 0);
  // Compared with the first written file and not with the text built by hand, whose layout the
  // writer need not reproduce.
  EXPECT_EQ(Bytes(second), written);
}

// An empty path counts as success with nothing reported. A path that cannot be opened gives result
// 15055 and exactly one message, keeps the document modified and does not create the missing
// folder.
TEST_F(OldCircuitFileTest, WriterRefusesNothingForAnEmptyPathAndReportsAFailedOpen) {
  CircuitDocument document;
  EXPECT_EQ(WriteOldCircuitFile(document, "", ProgramRunStatus()), 0);
  document.modified = true;
  EXPECT_EQ(WriteOldCircuitFile(document, Path("missing/folder.cir"), ProgramRunStatus()), 15055);
  EXPECT_TRUE(document.modified);
  EXPECT_EQ(MessageIds().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

// Every line prefix of a file of each layout fails with a message naming the file, without a
// crash or an endless read, and leaves the file as it was.
TEST_F(OldCircuitFileTest, TruncatedFilesOfEachLayoutFailWithAMessage) {
  for (const std::string& full : {Version503File(), Version400File()}) {
    size_t end = full.find('\n', full.find(":**** COMPONENTS") == std::string::npos ? 0 : full.find(":**** COMPONENTS"));
    end = std::max<size_t>(end, full.find("Old circuit\n"));
    for (; end + 1 < full.size(); end = full.find('\n', end + 1)) {
      if (end == std::string::npos) break;
      const std::string cut = full.substr(0, end + 1);
      ClearMessages();
      int result = 0;
      Read(cut, result);
      // The result is the same wherever the cut falls; the reason is found only in the messages.
      ASSERT_EQ(result, 15055) << "prefix of " << cut.size() << " bytes";
      const std::vector<int> ids = MessageIds();
      ASSERT_FALSE(ids.empty());
      // The last message is checked, not the whole list, because a file cut at a late point may
      // already have caused others. Which of the two ids appears depends on the point where the
      // data ran out.
      EXPECT_TRUE(ids.back() == 15007 || ids.back() == 15009) << ids.back();
      EXPECT_EQ(Bytes(Path("in.cir")), cut);
      // Releases the document of this prefix, since the fixture would otherwise keep one for every
      // pass of the loop.
      documents_.clear();
    }
  }
}

// One edit of a good 5.03 file: the first occurrence of from is replaced by to, and id is the
// single message expected.
struct CorruptCase {
  const char* what;
  std::string from;
  std::string to;
  int id;
};

// Each case changes one field and leaves the rest well formed, so the failure can be traced to
// that field. The huge counts have to be refused because the file cannot hold that many records.
// In the last case the inserted 0 lands behind the 26 and makes the length 260, far more than the
// bytes that follow.
TEST_F(OldCircuitFileTest, CorruptRecordsFailWithBadFormat) {
  const std::vector<CorruptCase> cases = {
      {"component orientation 9", "Resistor\n0,10,20,1,0,1,2", "Resistor\n0,10,20,1,0,9,2", 15009},
      {"item kind 7", "\n2,40,40", "\n7,40,40", 15009},
      {"mark misspelt", ":**** GRID TEXT", ":**** GRID TXT", 15009},
      {"plot group of two characters", "130\n1\nT", "130\n12\nT", 15009},
      {"attribute count beyond the file", "0,10,20,1,0,1,2\n", "0,10,20,1,0,1,2000000000\n", 15009},
      {"page count beyond the file", "0,0,0,0,2\n", "0,0,0,0,99999999\n", 15009},
      {"text length beyond the file", "\n:**** TEXT PAGE ****", "0\n:**** TEXT PAGE ****", 15009},
  };
  for (const CorruptCase& test : cases) {
    std::string text = Version503File();
    const size_t at = text.find(test.from);
    // If the builder's text changes, a case must fail here and not go on to read an undamaged
    // file.
    ASSERT_NE(at, std::string::npos) << test.what;
    text.replace(at, test.from.size(), test.to);
    ClearMessages();
    int result = 0;
    Read(text, result);
    EXPECT_EQ(result, 15055) << test.what;
    EXPECT_EQ(MessageIds(), std::vector<int>{test.id}) << test.what;
    documents_.clear();
  }
}

TEST_F(OldCircuitFileTest, OrientationIsTakenAsReadWithoutChecksAndAnEarlyEndSkipsTheRest) {
  std::string text = Version503File();
  // The 24 characters are the name line, 9 with its line end, plus the 15 of the number line. Only
  // the orientation changes, from 1 to 9.
  text.replace(text.find("Resistor\n0,10,20,1,0,1,2"), 24, "Resistor\n0,10,20,1,0,9,2");
  int result = -1;
  // The same value is refused in the test of corrupt records; kOpenNoChecks is what lets it
  // through.
  CircuitDocument& unchecked = Read(text, result, kOpenQuiet | kOpenNoChecks);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(unchecked.circuit.items.head->orientation, 9);

  // Limits that begin with the count -1 end the file after the grid texts.
  std::string early = Version503File();
  // The mark with its line end is 27 characters long, so the cut falls right after it and the -1
  // stands where the count of limits was.
  early.resize(early.find(":**** ANALYSIS LIMITS ****\n") + 27);
  early += "-1\n";
  CircuitDocument& ended = Read(early, result, kOpenQuiet, "early.cir");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ended.circuit.items.count, 3);
  EXPECT_EQ(ended.circuit.gridTexts.count, 1);
  // The page count comes from the later QUADS section, which is not reached, so there are no page
  // records even though one item lies on the second page.
  EXPECT_TRUE(ended.circuit.pages.empty());
}

// A 5.00 file has no Monte Carlo and DSP marks, no node voltage colour and none of the 5.03
// object fonts, and its fonts of height 0 carry no colour slot.
TEST_F(OldCircuitFileTest, Version500FileHoldsLess) {
  std::string text = Version503File("5.00");
  // Removes everything from the start of one text up to the start of the other, which itself
  // stays. A fatal assertion in a lambda leaves only the lambda, so the test goes on after a
  // failed edit.
  auto erase = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.erase(at, text.find(to, at) - at);
  };
  auto replace = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // Takes out only the mark; the Monte Carlo records stay, and the 10 runs checked below show that
  // they are still read. The DSP section goes with all its data.
  erase(":**** MONTE CARLO ****\n", "5\n4097");
  erase(":**** DSP ****\n", ":**** STEPPING");
  // A font of height 0 loses one number, its colour slot. The grid text in the next edit loses the
  // same field.
  replace("8192,0,0,0,10\n", "8192,0,0,10\n");
  replace("15,25,-1,1,0,3,0,IN", "15,25,-1,1,0,0,IN");
  // Here and in the next edit, colour pairs shrink to single numbers. The last edit also drops the
  // 0,2 line that gave the node voltage colour.
  replace("\n0,8\n0,15\n-11,0,1,0,0\n0,0\n0,3\n0,4\n", "\n0\n0\n-11,0,1,0,0\n0\n");
  replace("-10,0,0,0,1\n0,2\n1\n0,3\n0,4\n0,5\n0,6\n0,7\n", "-10,0,0,0,1\n1\n0\n0\n0\n0\n0\n");
  int result = -1;
  CircuitDocument& document = Read(text, result, kOpenQuiet);
  ASSERT_EQ(result, 0) << ::testing::PrintToString(MessageIds());
  EXPECT_EQ(document.windowData.nodeNumberFont.colorSlot, 1);
  // A value that the file does not hold must keep the default of a newly made window record.
  EXPECT_EQ(document.windowData.nodeVoltageColor, CircuitWindowData{}.nodeVoltageColor);
  EXPECT_EQ(document.windowData.numericOutputFont.height, -11);
  EXPECT_EQ(document.circuit.textArea, kTextArea);
  EXPECT_EQ(document.analyses.kinds[kKindTransient].monteCarlo.runs, "10");
  // Unlike a 5.03 file, which opens unmodified, this older one leaves the document marked as
  // changed.
  EXPECT_TRUE(document.modified);
}

TEST_F(OldCircuitFileTest, Version400FileIsConverted) {
  int result = -1;
  CircuitDocument& document = Read(Version400File(), result);
  ASSERT_EQ(result, 0) << ::testing::PrintToString(MessageIds());
  // The open succeeds with exactly one message, so 13503 does not signal a failure here.
  EXPECT_EQ(MessageIds(), std::vector<int>{13503});
  const Circuit& circuit = document.circuit;

  std::vector<std::string> parts;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    parts.push_back(item->kind == kItemWire ? "wire" : GetAttributeValue(item, kAttrPart));
  }
  // The second R1 and the inductor whose name was its value get new names; the Short became a
  // wire between its pins; the .MUTUAL text became K1 at (5, 5).
  EXPECT_EQ(parts, (std::vector<std::string>{"R1", "R2", "L1", "wire", "K1"}));
  const SchematicItem* inductor = circuit.items.head->next->next;
  // "10U TC=0.01,0.002" is divided: the value keeps 10U, and both coefficients move into a new
  // model line in the text area that the part refers to by name.
  EXPECT_EQ(GetAttributeValue(inductor, kAttrValue), "10U");
  EXPECT_EQ(GetAttributeValue(inductor, kAttrModel), "IND1");
  EXPECT_NE(circuit.textArea.find(".MODEL IND1 IND (TC1=0.01 TC2=0.002 )"), std::string::npos) << circuit.textArea;
  const SchematicItem* wire = inductor->next;
  EXPECT_EQ(wire->x1, 5);
  // The Short stood at x 5 and its pins are two grid units apart, so the wire runs from 5 to 7.
  EXPECT_EQ(wire->x2, 7);
  EXPECT_EQ(wire->component, nullptr);
  const SchematicItem* coupling = wire->next;
  EXPECT_EQ(coupling->x1, 5);
  EXPECT_EQ(coupling->y1, 5);
  EXPECT_EQ(GetAttributeValue(coupling, kAttrCoupling), "0.5");

  std::vector<std::string> texts;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) texts.push_back(text->text);
  // Caret powers become **, and the used define stays. The closing notice is added because other
  // texts were moved away.
  EXPECT_EQ(texts, (std::vector<std::string>{"PinC", ".define K2 2**3", ".PARAM P=K2",
                                             "** Some text moved to Text area Type Ctrl+G **"}));
  EXPECT_EQ(circuit.gridTexts.head->y, 1);
  // Moved texts start with an asterisk in place of the dot, so they stay readable without acting
  // as commands.
  EXPECT_NE(circuit.textArea.find("*DEFINE UNUSED 5"), std::string::npos) << circuit.textArea;
  EXPECT_NE(circuit.textArea.find("*MUTUAL L1 L2 0.5"), std::string::npos) << circuit.textArea;

  const AnalysisSetups& analyses = document.analyses;
  const auto& rows = analyses.kinds[kKindTransient].rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].xExpression, "T");
  // A bare node name becomes a voltage, as with OUT here and inside db(OUT) further down.
  EXPECT_EQ(rows[0].yExpression, "v(OUT)");
  // Two conversions meet in one text: D(...) becomes Del(...) and ^2 becomes **2.
  EXPECT_EQ(rows[1].yExpression, "Del(V(1))**2");
  // The @ of the file's "@10" turns into a space, so the range keeps its length.
  EXPECT_EQ(rows[1].yRange, " 10");
  EXPECT_EQ(rows[1].plotGroup, '2');
  EXPECT_EQ(rows[0].options, kWaveformOutput | kWaveformLinearX | kWaveformLinearY);
  EXPECT_EQ(rows[1].options, kWaveformOutput | kWaveformLinearY);
  // The row's style comes from the current defaults at the same row index.
  EXPECT_EQ(rows[1].style.lineColor, CurrentWaveformDefaults().analysisStyles[1].lineColor);
  EXPECT_EQ(analyses.kinds[kKindAc].rows[0].yExpression, "db(v(OUT))");
  EXPECT_EQ(analyses.kinds[kKindAc].rows[0].options, kWaveformOutput | kWaveformLinearY);
  EXPECT_EQ(analyses.kinds[kKindTransient].options, 0x01u | 0x02u | 0x400u);
  EXPECT_EQ(analyses.kinds[kKindAc].options, 0x2000u | 0x100u | 0x40u);
  EXPECT_EQ(analyses.kinds[kKindTransient].monteCarlo.options, kMonteCarloUniform | kMonteCarloOn);
  EXPECT_EQ(analyses.kinds[kKindAc].monteCarlo.options, kMonteCarloGauss);
  const StepEntryTexts& step = analyses.kinds[kKindDc].stepping.entries[0];
  // Q1.BF has been split into part and parameter, and the step is flagged as one of a model.
  EXPECT_EQ(step.name, "Q1");
  EXPECT_EQ(step.param, "BF");
  EXPECT_EQ(step.flags, kStepOn | kStepModel | kStepLog);
  ASSERT_EQ(document.oldWindow.plotObjects.size(), 1u);
  EXPECT_EQ(document.oldWindow.plotObjects[0].text, "Peak");
  EXPECT_EQ(document.oldWindow.plotObjects[0].font.height, -10);
  EXPECT_EQ(document.windowData.viewFlags, 0x130);
  EXPECT_TRUE(document.modified);
}

// The same file that converts in an ordinary load is turned down here with another message, 13505.
// The document must stay empty, without a partly converted circuit.
TEST_F(OldCircuitFileTest, Version400FileIsRefusedInAHiddenLoad) {
  int result = -1;
  CircuitDocument& document = Read(Version400File(), result, kOpenHidden);
  EXPECT_EQ(result, 15055);
  EXPECT_EQ(MessageIds(), std::vector<int>{13505});
  EXPECT_EQ(document.circuit.items.count, 0);
}

struct TextCase {
  const char* in;
  const char* out;
};

// These helpers work on plain strings and need no fixture.
TEST(OldCircuitTextConversion, CaretDerivativeAndNodeDifference) {
  // A caret at the start leaves the whole text alone, including later carets. The return value
  // must say whether anything changed, which the comparison of input with expected output works
  // out.
  for (const TextCase& test : std::vector<TextCase>{{"a^2", "a**2"}, {"a^b^c", "a**b**c"}, {"^a^b", "^a^b"}, {"ab", "ab"}}) {
    std::string text = test.in;
    EXPECT_EQ(ConvertCaretToPower(text), std::string(test.in) != test.out) << test.in;
    EXPECT_EQ(text, test.out);
  }
  // The case of the letter is kept and a space before the bracket is allowed. ID(x) stays because
  // the D belongs to a longer name, and a lone D stays because no bracket follows.
  for (const TextCase& test : std::vector<TextCase>{{"D(V(1))", "Del(V(1))"},
                                                    {"d (x)+D(y)", "del (x)+Del(y)"},
                                                    {"ID(x)", "ID(x)"},
                                                    {"D", "D"},
                                                    {"2*d(x)", "2*del(x)"}}) {
    std::string text = test.in;
    ConvertDerivative(text);
    EXPECT_EQ(text, test.out) << test.in;
  }
  std::string difference = "v(A-B)";
  // The separator is passed in, and each side gets its own v(...) around it.
  SplitNodeDifference(difference, '-');
  EXPECT_EQ(difference, "v(A)-v(B)");
}

TEST_F(OldCircuitFileTest, PassiveModelConversion) {
  CircuitDocument document;
  Circuit& circuit = document.circuit;
  LibraryComponent* resistor = FindComponent("Resistor");
  LibraryComponent* capacitor = FindComponent("Capacitor");
  // Every part starts with the model OLD, so the test can tell a model that was cleared or
  // replaced from one that was never touched.
  auto place = [&](LibraryComponent* component, const char* value) -> SchematicItem& {
    SchematicItem* item = circuit.NewComponentObject();
    item->component = component;
    SetAttribute(circuit, *item, kAttrValue, value);
    SetAttribute(circuit, *item, kAttrModel, "OLD");
    return *item;
  };
  int32_t counter = 0;
  SchematicItem& plain = place(resistor, "1K TC=0.01");
  // A resistor with only TC keeps it in its value and needs no model, unlike the inductor in the
  // 4.00 file. The old model name is cleared and no number is used up.
  ConvertVersion4PassiveModel(document, plain, counter);
  EXPECT_EQ(GetAttributeValue(&plain, kAttrValue), "1K TC=0.01");
  EXPECT_EQ(GetAttributeValue(&plain, kAttrModel), "");
  SchematicItem& lot = place(resistor, "1K LOT=5%");
  // LOT cannot stay in the value, so a model is made. It is RES1 because the counter was still 0.
  ConvertVersion4PassiveModel(document, lot, counter);
  EXPECT_EQ(GetAttributeValue(&lot, kAttrValue), "1K");
  EXPECT_EQ(GetAttributeValue(&lot, kAttrModel), "RES1");
  SchematicItem& poly = place(capacitor, "POLY 1U 2");
  ConvertVersion4PassiveModel(document, poly, counter);
  EXPECT_EQ(GetAttributeValue(&poly, kAttrValue), "1U");
  // Only the LOT resistor used a number; the POLY capacitor is reduced to its first coefficient
  // without making a numbered model.
  EXPECT_EQ(counter, 1);
  EXPECT_NE(circuit.textArea.find(".MODEL RES1 RES (R=1.0 LOT=5%)"), std::string::npos) << circuit.textArea;
}

// The hidden copy of an open circuit owns its records: changing or freeing the open circuit
// leaves it as it was.
TEST_F(OldCircuitFileTest, HiddenCopySharesNoRecords) {
  int result = -1;
  // Held by pointer, outside the fixture's own documents, so that it can be freed in the middle of
  // the test.
  auto open = std::make_unique<CircuitDocument>();
  result = ReadCircuitForTest(*open, WriteFile("open.cir", Version503File()), kOpenQuiet);
  ASSERT_EQ(result, 0);
  std::unique_ptr<CircuitDocument> hidden = CopyOpenCircuitToHiddenWindow(*open, kOpenNoRenumber, ProgramRunStatus());
  ASSERT_NE(hidden, nullptr);
  EXPECT_NE(hidden->circuit.items.head, open->circuit.items.head);
  // A shared record would show these edits in the copy. Freeing the original afterwards also
  // covers pointers left behind, since the checks below would then read released memory.
  SetAttribute(open->circuit, *open->circuit.items.head, kAttrPart, "R9");
  open->circuit.gridTexts.head->text = "OUT";
  open.reset();
  ASSERT_EQ(hidden->circuit.items.count, 3);
  EXPECT_EQ(GetAttributeValue(hidden->circuit.items.head, kAttrPart), "R1");
  EXPECT_EQ(hidden->circuit.gridTexts.head->text, "IN");
  EXPECT_EQ(hidden->circuit.textArea, kTextArea);
  EXPECT_EQ(hidden->circuit.pages.size(), 2u);
}

}  // namespace
