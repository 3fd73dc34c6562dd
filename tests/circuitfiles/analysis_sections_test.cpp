/*
 * Checks that the analysis sections of a circuit file carry a document's settings to text and
 * back, in the formats 6.00 and 5.20. One handler per section serves both directions: Save calls
 * the handlers on a stream opened for writing, and Load lets the section name the stream has
 * reached pick the handler. Tests start either from a document filled in code or from section
 * text, then compare fields. Many also save what was read and compare the bytes, which catches
 * differences no field check names.
 */
#include "circuitfiles/analysis_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "circuitfiles/analysis_section_support.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/sensitivity_settings.h"
#include "core/case_compare.h"
#include "core/format_code.h"
#include "core/key_value_parsers.h"
#include "core/text_stream.h"
#include "engine/run_status.h"
#include "specialplots/perf_function_table.h"
#include "tests/support/temporary_folder.h"

namespace {

// Ties a section's name, without its brackets, to the function that both reads and writes it. The
// writing order of Save is the order of the rows, so moving a row changes the saved bytes.
struct SectionRow {
  const char* name;
  CircuitSectionHandler handler;
};
// The analysis sections in the order a circuit file writes them.
constexpr SectionRow kSections[] = {
    {"Analysis", AnalysisSection},     {"Monte Carlo Options", MonteCarloOptionsSection},
    {"Monte Carlo", MonteCarloSection}, {"Graph 3D", Graph3DSection},
    {"Performance", PerformanceSection}, {"Performance WaveForm", PerformanceWaveFormSection},
    {"Limits", LimitsSection},         {"WaveForm", WaveFormSection},
    {"Stepping", SteppingSection},     {"DSP", DspSection},
    {"TF", TfSection},                 {"SENS", SensSection},
};

// A performance window of the AC analysis with three curves, a graphic object and a tool bar,
// something in every field.
PerformanceWindowRecord SamplePerformanceWindow() {
  // The kind is AC, so a reader that forgot the Analysis key and left a window at the transient
  // kind would be noticed.
  PerformanceWindowRecord w;
  w.kind = kKindAc;
  w.title = "Peak of V(OUT)";
  w.autoTitle = 0;
  w.placement.flags = 0;
  w.placement.show_command = 1;
  w.placement.normal = {10, 20, 410, 320};
  w.printPreview = {1, {0.0, 0.5, 0.5, 1.0}};
  w.font.height = 12;
  w.gridColor = 7;
  w.graphBackground = 14;
  w.windowBackground = 13;
  w.selectColor = 11;
  w.selectBoxColor = 3;
  w.trackerIntercept = 1;
  w.trackerMouse = 1;
  w.trackerCursor = 0;
  w.sameYScales = 1;
  w.options = 0x1A;
  w.horizontalCursor = 1;
  w.tools.top = 0;
  w.tools.buttons = {{"SELECT", 1}, {"CURSOR", 0}};
  w.objects = {{"[AObject]", {"Analysis=AC", "Object=Text", "Text=peak"}}};
  const char* functions[] = {"Peak_Y", "Rise_Time", "Width"};
  // The curves differ by index, so that curves lost, merged or exchanged show up: the second
  // measures V(IN), the third has its own condition, and the first alone has automatic Y scaling
  // off.
  for (int j = 0; j < 3; ++j) {
    PlotSpec curve;
    curve.perfFunction = FindPerfFunction(functions[j]);
    curve.expression = j == 1 ? "V(IN)" : "V(OUT)";
    curve.boolean = j == 2 ? "T>1u" : "1";
    curve.args = {1.0, 0.1 * (j + 1), 0.9};
    curve.plotNum = j + 1;
    curve.xData = 1000 + j;
    curve.steppingCase[3] = j;
    curve.autoScale = {1, j == 0 ? 0 : 1};
    curve.rangeMin = {0.0, -1.5};
    curve.rangeMax = {10.0, 2.5};
    w.curves.push_back(curve);
  }
  return w;
}

// A transient window with something in its own fields and its plot specification. The kind
// matters: MonteCarloWindowKeysAndVersions adds this window behind an AC one and expects it to be
// written first.
MonteCarloWindowRecord SampleMonteCarloWindow() {
  MonteCarloWindowRecord w;
  w.kind = kKindTransient;
  w.title = "Spread";
  w.autoTitle = 0;
  w.placement.show_command = 1;
  w.placement.normal = {5, 6, 305, 206};
  w.printPreview = {1, {0.5, 0.0, 1.0, 0.5}};
  w.backgroundColor = 1;
  w.gridColor = 2;
  w.foreColor = 3;
  w.shadowColor = 4;
  w.windowBackground = 5;
  w.intervals = 25;
  SetFormatCode(w.format, "4E");
  w.spec.perfFunction = FindPerfFunction("Peak_Y");
  w.spec.expression = "V(OUT)";
  w.spec.monteCarloCase = 2;
  w.tools.buttons = {{"SELECT", 1}};
  return w;
}

class AnalysisSectionsTest : public ::testing::Test {
 protected:
  // Writes every analysis section of the document (those written with another section are
  // skipped) and returns the file's bytes.
  std::string Save(CircuitDocument& document, int32_t version, const std::string& name = "out.cir",
                   std::initializer_list<CircuitSectionHandler> only = {}) {
    // The stream gets its document, version and kept lines before it is opened, because the
    // handlers take all their context from the stream and have no other argument.
    CCirIO stream;
    stream.document = &document;
    stream.set_version(version);
    stream.SetKeptLines(&document.kept);
    EXPECT_EQ(stream.OpenWrite(folder_.Path(name)), 0);
    for (const SectionRow& row : kSections) {
      // The rows and curves still reach the file, since the handlers for the limits and
      // performance windows write them along with their own section. Calling these two as well
      // would be a second request for the same data.
      if (row.handler == WaveFormSection || row.handler == PerformanceWaveFormSection) continue;
      // An empty list of handlers means all of them; otherwise a handler runs only if its address
      // is in the list. The order stays that of kSections, whatever order the caller names them
      // in.
      if (only.size() != 0 && std::find(only.begin(), only.end(), row.handler) == only.end()) continue;
      EXPECT_EQ(row.handler(stream), 0) << row.name;
    }
    // The file is closed before it is read back, so that everything written has reached it.
    EXPECT_EQ(stream.Close(), 0);
    return folder_.Read(name);
  }

  // Reads the sections of the bytes into the document through the analysis handlers; other
  // sections are kept.
  int Load(CircuitDocument& document, int32_t version, const std::string& bytes) {
    const std::string path = folder_.Write("in.cir", bytes);
    CCirIO stream;
    stream.document = &document;
    stream.set_version(version);
    stream.SetKeptLines(&document.kept);
    EXPECT_EQ(stream.OpenRead(path), 0);
    std::string line;
    // This first read brings the stream to the first section header. From there on each handler
    // has to leave the stream at the next header, because the loop looks only at section_name()
    // and stops when that is empty.
    stream.NextKeyLine(line);
    int result = 0;
    while (result == 0 && !stream.section_name().empty()) {
      const SectionRow* found = nullptr;
      for (const SectionRow& row : kSections) {
        // The stream's name includes the brackets, so they are added to the table's name. Case
        // does not count.
        if (EqualsNoCase(stream.section_name(), "[" + std::string(row.name) + "]")) found = &row;
      }
      // A section without a handler goes to SkipSection, which moves the stream on; without that
      // the loop would meet the same name again and not end. The first result other than 0 stops
      // the reading.
      result = found != nullptr ? found->handler(stream) : stream.SkipSection();
    }
    stream.Close();
    return result;
  }

  // Loads into a fresh document, so nothing from the saved one can hide a key that was not read. A
  // failed load is reported with EXPECT because ASSERT cannot be used in a function that returns a
  // value; the caller then still gets the document as far as it was read.
  std::unique_ptr<CircuitDocument> Reload(const std::string& bytes, int32_t version) {
    auto document = std::make_unique<CircuitDocument>();
    EXPECT_EQ(Load(*document, version, bytes), 0);
    return document;
  }

  TemporaryFolder folder_;
};

// Gives a format by its text in one expression, so rows can be filled and compared with short
// codes such as "3E".
FormatCode Code(const char* text) {
  FormatCode format;
  SetFormatCode(format, text);
  return format;
}

// Starts from the default row and sets the fields both versions store. Line and text colour are
// the same here because the one key Color sets both on reading; a separate text colour is added by
// Fill for 6.00 alone. The Y scale format is left at its default.
WaveformRow Row(const char* y, char group, uint16_t options, int color) {
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = "T";
  row.yExpression = y;
  row.xRange = "1u,0";
  row.yRange = "Auto";
  row.plotGroup = group;
  row.options = options;
  row.style.lineColor = color;
  row.style.textColor = color;
  row.style.lineWidth = 2;
  row.xValueFormat = Code("3E");
  row.yValueFormat = Code("6");
  row.xScaleFormat = Code("2");
  return row;
}

// A document with something in every field the given version writes.
void Fill(CircuitDocument& d, int32_t version) {
  // Whatever is set under this condition is limited to 6.00. Setting it for 5.20 too would make
  // the field comparisons after a round trip fail, as the older format has no place for it.
  const bool v6 = version >= kCircuitVersion600;
  AnalysisSetups& a = d.analyses;
  a.kinds[kKindTransient].limits = {"10u", "1n", "101", "27"};
  a.kinds[kKindAc].limits = {"1e8,1e3", "201", "25", "5", "V1", "OUT"};
  a.kinds[kKindDc].limits = {"5,0,1", "VB", "10,0,.5", "VA", "51", "27", "5"};
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    AnalysisKindSetup& k = a.kinds[static_cast<size_t>(kind)];
    // Each kind gets its own number, 0x8040, 0x8041 and 0x8042, so options read into the wrong
    // kind do not compare equal.
    k.options = 0x8040u + static_cast<uint32_t>(kind);
    k.rows.push_back(Row("V(OUT)", '1', kWaveformLinearX | kWaveformLinearY, 12));
    k.rows.push_back(Row("I(R1)*2", '2', kWaveformOutput, 0));
    if (v6) {
      k.rows[0].style.textColor = 9;
      k.rows[0].style.linePattern = 2;
      k.rows[0].style.rainbow = 1;
      k.rows[0].slopeMethod = kSlopeDbPerDecade;
      k.rows[0].yValueFormat = Code("6G");
      // One kind differs from the other two here and in the cursor below, AC for the temperature
      // and DC for the cursor, which shows whether the value went to its own kind.
      k.temperatureType = kind == kKindAc ? kTemperatureList : kTemperatureLinear;
      d.analysisFile.window.horizontalCursor[static_cast<size_t>(kind)] = kind == kKindDc;
    }
    StepEntryTexts& e = k.stepping.entries[1];
    // Entries 1 and 4 are filled and the ones between stay empty, so the position of an entry has
    // to survive, not just the order of the used ones.
    e = {"R1", "Value", "1k", "10k", "1k", kStepOn | kStepLinear | kStepComponent};
    k.stepping.entries[4] = {"NPN Q2N2222", "BF", "100", "300", "100,200,300", kStepList | kStepModel};
    k.stepping.simultaneous = kind == kKindAc;
    // The kind's number plus one goes in beside the on flag, so the three kinds carry the values
    // 1, 2 and 3. The report condition is set for the first kind only, so an empty text has to
    // come back as well.
    k.monteCarlo = {kMonteCarloOn | static_cast<uint32_t>(kind + 1), "10", kind == 0 ? "V(OUT)>2" : ""};
  }
  // For 5.20 the pair is the one that FixOldSweepTypes gives when a second variable is named:
  // automatic for the first, linear for the second.
  a.dcSweepMethods = v6 ? std::array<int, 2>{kDcSweepList, kDcSweepLogarithmic}
                        : std::array<int, 2>{kDcSweepAuto, kDcSweepLinear};
  AnalysisWindowSettings& w = d.analysisFile.window;
  w.animateWait = 3;
  w.animateWaitTime = 250;
  w.sameYScales = 1;
  w.saveForFuture = {1, 0, 1};
  w.reduceDisplay = {2, 3, 4};
  w.reduceSave = {5, 6, 7};
  // The preview of one kind is switched on and the others keep their defaults, so both states go
  // through the file.
  w.printPreview[1] = {1, {0.5, 0.25, 1, 2}};
  if (v6) {
    CircuitWindowData& c = d.windowData;
    c.analysisPlacement.length = kWindowPlacementLength;
    c.analysisPlacement.normal = {10, 20, 400, 300};
    c.analysisTextFont.height = -13;
    c.analysisTextFont.flags = kFontBold;
    c.analysisGridColor = 7;
    w.tools.top = 0;
    w.tools.buttons = {{"SELECT", 1}, {"ZOOM", 0}};
    w.numericOutputHeaders = {"left", "", "right"};
    w.numericOutputDelimiter = 9;
    w.title = "Amplifier";
    w.autoTitle = 0;
    // No colour is a value of its own, different from a colour number, and has to come back as
    // such.
    w.selectBoxColor = kNoColor;
    w.trackerMouse = 1;
    d.analysisFile.transferFunction.outputs[0] = "V(OUT)";
    d.analysisFile.transferFunction.outputs[1] = "V(2)";
    d.analysisFile.transferFunction.inputSource = "V1";
    d.analysisFile.transferFunction.placeText = 1;
  }
  d.analysisFile.dsp[0] = {1, "1e6", "0", "1024"};
  // A window that is off but still has one text filled in; its minimum must not be lost.
  d.analysisFile.dsp[1] = {0, "", "10", ""};
}

// Puts a carriage return before each line feed, as circuit files have them. The input must use
// bare line feeds: a text that already has both would end up with two carriage returns.
std::string CrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

bool SameCode(const FormatCode& a, const FormatCode& b) { return a.code == b.code; }

// Compares field by field rather than as a whole, so that a failure names the field that did not
// survive. Formats are compared by their code text.
void ExpectSameRow(const WaveformRow& a, const WaveformRow& b) {
  EXPECT_EQ(a.xExpression, b.xExpression);
  EXPECT_EQ(a.yExpression, b.yExpression);
  EXPECT_EQ(a.xRange, b.xRange);
  EXPECT_EQ(a.yRange, b.yRange);
  EXPECT_EQ(a.plotGroup, b.plotGroup);
  EXPECT_EQ(a.options, b.options);
  EXPECT_EQ(a.style.lineColor, b.style.lineColor);
  EXPECT_EQ(a.style.textColor, b.style.textColor);
  EXPECT_EQ(a.style.lineWidth, b.style.lineWidth);
  EXPECT_EQ(a.style.linePattern, b.style.linePattern);
  EXPECT_EQ(a.style.rainbow, b.style.rainbow);
  EXPECT_EQ(a.slopeMethod, b.slopeMethod);
  EXPECT_TRUE(SameCode(a.xValueFormat, b.xValueFormat)) << a.xValueFormat.code << " " << b.xValueFormat.code;
  EXPECT_TRUE(SameCode(a.yValueFormat, b.yValueFormat)) << a.yValueFormat.code << " " << b.yValueFormat.code;
  EXPECT_TRUE(SameCode(a.xScaleFormat, b.xScaleFormat));
  EXPECT_TRUE(SameCode(a.yScaleFormat, b.yScaleFormat));
}

void ExpectSameStepping(const AnalysisStepping& a, const AnalysisStepping& b) {
  EXPECT_EQ(a.simultaneous, b.simultaneous);
  for (size_t j = 0; j < a.entries.size(); ++j) {
    const StepEntryTexts& x = a.entries[j];
    // The six fields of an entry are compared as one tuple, so the entry's number is added to the
    // message to tell which of them failed.
    const StepEntryTexts& y = b.entries[j];
    EXPECT_EQ(std::tie(x.name, x.param, x.from, x.to, x.value, x.flags),
              std::tie(y.name, y.param, y.from, y.to, y.value, y.flags))
        << "entry " << j;
  }
}

// Compares the settings of the analysis window, which live in two places: placement, font and grid
// colour in the window data, the rest in the analysis file part. The placement is checked by its
// right edge and length, not by every field.
void ExpectSameWindow(const CircuitDocument& x, const CircuitDocument& y) {
  const AnalysisWindowSettings& a = x.analysisFile.window;
  const AnalysisWindowSettings& b = y.analysisFile.window;
  EXPECT_EQ(x.windowData.analysisPlacement.normal.right, y.windowData.analysisPlacement.normal.right);
  EXPECT_EQ(x.windowData.analysisPlacement.length, y.windowData.analysisPlacement.length);
  EXPECT_FALSE(FontSpec::Differs(x.windowData.analysisTextFont, y.windowData.analysisTextFont));
  EXPECT_EQ(x.windowData.analysisGridColor, y.windowData.analysisGridColor);
  EXPECT_EQ(a.tools.top, b.tools.top);
  EXPECT_EQ(a.tools.buttons, b.tools.buttons);
  EXPECT_EQ(a.numericOutputHeaders, b.numericOutputHeaders);
  EXPECT_EQ(a.numericOutputDelimiter, b.numericOutputDelimiter);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.autoTitle, b.autoTitle);
  EXPECT_EQ(a.selectBoxColor, b.selectBoxColor);
  EXPECT_EQ(a.trackerMouse, b.trackerMouse);
  EXPECT_EQ(a.animateWait, b.animateWait);
  EXPECT_EQ(a.animateWaitTime, b.animateWaitTime);
  EXPECT_EQ(a.sameYScales, b.sameYScales);
  EXPECT_EQ(a.horizontalCursor, b.horizontalCursor);
  EXPECT_EQ(a.saveForFuture, b.saveForFuture);
  EXPECT_EQ(a.reduceDisplay, b.reduceDisplay);
  EXPECT_EQ(a.reduceSave, b.reduceSave);
  for (size_t kind = 0; kind < a.printPreview.size(); ++kind) {
    EXPECT_EQ(a.printPreview[kind].on, b.printPreview[kind].on);
    EXPECT_EQ(a.printPreview[kind].values, b.printPreview[kind].values);
  }
}

// Every section written and read back gives the same settings, and saving what was read gives
// the same bytes.
TEST_F(AnalysisSectionsTest, EverySectionReadsBackAsWritten) {
  for (int32_t version : {kCircuitVersion600, kCircuitVersion520}) {
    SCOPED_TRACE(version);
    CircuitDocument original;
    Fill(original, version);
    const std::string bytes = Save(original, version);
    auto read = Reload(bytes, version);
    const bool v6 = version >= kCircuitVersion600;
    // The 5.20 format stores one set of stepping entries, which the handler reads into the
    // transient kind. Load calls the handlers alone, so the step that spreads the set to the other
    // kinds has to be made here before comparing.
    if (!v6) CopyTransientStepping(read->analyses);
    for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
      SCOPED_TRACE(kind);
      const AnalysisKindSetup& a = original.analyses.kinds[static_cast<size_t>(kind)];
      const AnalysisKindSetup& b = read->analyses.kinds[static_cast<size_t>(kind)];
      EXPECT_EQ(a.limits, b.limits);
      EXPECT_EQ(a.options, b.options);
      EXPECT_EQ(a.temperatureType, b.temperatureType);
      // A fatal check, because the loop below indexes both lists by the size of the first.
      ASSERT_EQ(a.rows.size(), b.rows.size());
      for (size_t i = 0; i < a.rows.size(); ++i) ExpectSameRow(a.rows[i], b.rows[i]);
      // 5.20 keeps the stepping of one kind (the first of equals: transient) for all three.
      ExpectSameStepping(original.analyses.kinds[v6 ? static_cast<size_t>(kind) : 0].stepping, b.stepping);
      EXPECT_EQ(a.monteCarlo.options, b.monteCarlo.options);
      EXPECT_EQ(a.monteCarlo.runs, b.monteCarlo.runs);
      EXPECT_EQ(a.monteCarlo.reportWhen, b.monteCarlo.reportWhen);
    }
    EXPECT_EQ(original.analyses.dcSweepMethods, read->analyses.dcSweepMethods);
    ExpectSameWindow(original, *read);
    EXPECT_EQ(original.analysisFile.dsp, read->analysisFile.dsp);
    EXPECT_EQ(original.analysisFile.transferFunction, read->analysisFile.transferFunction);
    // The second save starts from what was read. Equal bytes also cover values that none of the
    // comparisons above looks at.
    EXPECT_EQ(Save(*read, version, "again.cir"), bytes);
  }
}

TEST_F(AnalysisSectionsTest, Version520WritesOnlyTheKindWithMostSteppingAndReadsItForAll) {
  CircuitDocument original;
  AnalysisSetups& a = original.analyses;
  a.kinds[kKindTransient].stepping.entries[0] = {"R1", "Value", "1", "2", "1", kStepOn | kStepLinear | kStepComponent};
  a.kinds[kKindAc].stepping.entries[2] = {"C1", "Value", "1p", "5p", "1p", kStepOn | kStepLog | kStepComponent};
  a.kinds[kKindAc].stepping.entries[7] = {"GAIN", "", "1", "3", "1", kStepOn | kStepLinear | kStepSymbolic};
  // The counts of active entries are now one for transient, two for AC and one for DC, so AC is
  // the kind that a 5.20 file keeps.
  a.kinds[kKindDc].stepping.entries[0].flags |= kStepOn;
  EXPECT_EQ(KindWithMostStepping(a), kKindAc);

  const std::string bytes = Save(original, kCircuitVersion520);
  // In 5.20 a stepping section has no Analysis key behind its header, so a reader could not tell
  // the kinds apart; this is why the other kinds' entries, such as R1, are left out.
  EXPECT_EQ(bytes.find("[Stepping]\r\nAnalysis="), std::string::npos);
  EXPECT_NE(bytes.find("Name=C1"), std::string::npos);
  EXPECT_EQ(bytes.find("Name=R1"), std::string::npos);

  auto read = Reload(bytes, kCircuitVersion520);
  CopyTransientStepping(read->analyses);
  // The entries written from AC come back as transient and are then copied, so after the round
  // trip all three kinds hold what AC had.
  for (const AnalysisKindSetup& kind : read->analyses.kinds) ExpectSameStepping(a.kinds[kKindAc].stepping, kind.stepping);
}

TEST_F(AnalysisSectionsTest, KindWithMostSteppingTakesTheFirstOnATie) {
  AnalysisSetups setups;
  // With no active entry at all the counts are equal at zero, and the first kind wins.
  EXPECT_EQ(KindWithMostStepping(setups), kKindTransient);
  setups.kinds[kKindDc].stepping.entries[3].flags |= kStepOn;
  setups.kinds[kKindAc].stepping.entries[9].flags |= kStepOn;
  // DC and AC have one active entry each. AC comes first in the order of the kinds; that its entry
  // stands at position 9 and the other at 3 makes no difference.
  EXPECT_EQ(KindWithMostStepping(setups), kKindAc);
}

TEST_F(AnalysisSectionsTest, SteppingKeysSelectTheirEntry) {
  // Three sections with different ways to pick an entry: the first names no kind, the second names
  // DC and entry 3, and the third names a kind that does not exist here.
  auto read = Reload(
      "[Stepping]\nName=Ignored\nIndex=11\nStatus=On\nName=R9\n"
      "[Stepping]\nAnalysis=DC\nIndex=3\nMethod=List\nParameter Type=Model\nName=NPN Q1\n"
      "[Stepping]\nAnalysis=Noise\nIndex=2\nName=Lost\n",
      kCircuitVersion600);
  const AnalysisSetups& a = read->analyses;
  // Without an Analysis key in 6.00 the keys have no kind to go to.
  EXPECT_EQ(a.kinds[kKindTransient].stepping.entries[0].name, "");
  // Index counts from 1 in the file and from 0 in the array, so Index=3 fills entries[2]. There is
  // no Status key, so the on flag stays clear.
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[2].flags, kStepList | kStepModel);
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[2].name, "NPN Q1");
  // Entry 2 of DC would hold "Lost" if the unknown kind of the third section had left the DC kind
  // of the section before it in force.
  EXPECT_EQ(a.kinds[kKindDc].stepping.entries[1].name, "");

  // 5.20: the kind starts as transient, and an index out of range selects the first entry.
  auto old = Reload("[Stepping]\nIndex=11\nStatus=On\nName=R9\n", kCircuitVersion520);
  EXPECT_EQ(old->analyses.kinds[kKindTransient].stepping.entries[0].name, "R9");
  // The file gave nothing but the status, so the on flag stands alone. The method and the
  // parameter type are missing until CompleteSteppingFlags supplies linear and component as the
  // defaults.
  EXPECT_EQ(old->analyses.kinds[kKindTransient].stepping.entries[0].flags, kStepOn);
  CompleteSteppingFlags(old->analyses);
  EXPECT_EQ(old->analyses.kinds[kKindTransient].stepping.entries[0].flags, kStepOn | kStepComponent | kStepLinear);
}

TEST_F(AnalysisSectionsTest, FixOldSweepTypesFollowsTheSecondVariable) {
  struct Case {
    const char* variable2;
    int expected;
  };
  // No second sweep means an empty text, the word None in any case, or exactly "0". The text "00"
  // shows that the comparison is by characters and not by number: it counts as a variable's name.
  const Case cases[] = {{"", kDcSweepNone}, {"None", kDcSweepNone}, {"none", kDcSweepNone},
                        {"0", kDcSweepNone}, {"V2", kDcSweepLinear}, {"00", kDcSweepLinear}};
  for (const Case& c : cases) {
    AnalysisSetups setups;
    // Neither of these values is expected in any case, so both methods must really have been
    // replaced for the checks to pass.
    setups.dcSweepMethods = {kDcSweepList, kDcSweepLogarithmic};
    setups.kinds[kKindDc].limits[kDcVariable2Name] = c.variable2;
    FixOldSweepTypes(setups);
    EXPECT_EQ(setups.dcSweepMethods[0], kDcSweepAuto) << c.variable2;
    EXPECT_EQ(setups.dcSweepMethods[1], c.expected) << c.variable2;
  }
  // A 5.20 file writes "None" for a second variable that is not swept.
  CircuitDocument d;
  d.analyses.kinds[kKindDc].limits[kDcVariable2Name] = "V2";
  d.analyses.dcSweepMethods[1] = kDcSweepNone;
  // The variable's name is still "V2" here, so the word None must come from the sweep method and
  // not from an empty name.
  EXPECT_NE(Save(d, kCircuitVersion520).find("I2=None\r\n"), std::string::npos);
}

TEST_F(AnalysisSectionsTest, ValueFormatsOfVersion520) {
  struct Case {
    const char* code;
    const char* written;
    const char* read;
  };
  // Codes with an exponent letter pass through unchanged. The others are written with "5." in
  // front of their digits, and reading gives the digits alone: "6G" becomes "5.6" and comes back
  // as "6", so the G is lost in 5.20.
  const Case cases[] = {{"3E", "3E", "3E"}, {"6G", "5.6", "6"}, {"4", "5.4", "4"}, {"2e", "2e", "2e"}};
  for (const Case& c : cases) {
    CircuitDocument d;
    WaveformRow row;
    InitWaveformRow(row);
    row.xValueFormat = Code(c.code);
    d.analyses.kinds[kKindAc].rows.push_back(row);
    const std::string bytes = Save(d, kCircuitVersion520);
    EXPECT_NE(bytes.find("VFmtX=" + std::string(c.written) + "\r\n"), std::string::npos) << bytes;
    auto read = Reload(bytes, kCircuitVersion520);
    ASSERT_EQ(read->analyses.kinds[kKindAc].rows.size(), 1u);
    EXPECT_EQ(read->analyses.kinds[kKindAc].rows[0].xValueFormat.code, c.read);
  }
}

TEST_F(AnalysisSectionsTest, LimitsAndRowsReadRules) {
  // Each section is bound to a kind by its Analysis key. Keys that come before it, or behind a
  // kind that is not known, are dropped without an error.
  auto read = Reload(
      "[Limits]\nTRange=ignored\nAnalysis=Transient\nTRange=1m\nNPts=11\nOPT=64\n"
      "[Limits]\nAnalysis=transient\nTRange=2m\nTemperature Type=List\n"
      "[Limits]\nAnalysis=Noise\nTRange=lost\n"
      "[WaveForm]\nAnalysis=Transient\n"
      "[WaveForm]\nYExp=lost\nAnalysis=Transient\nOptions=output,LinearY,Bogus\nPlt=2x\nColor=5\nLWdth=3\n",
      kCircuitVersion600);
  const AnalysisKindSetup& t = read->analyses.kinds[kKindTransient];
  // The second Limits section for the same kind, written in lower case, replaces the time range
  // and leaves the 11 points and the options of the first alone.
  EXPECT_EQ(t.limits[kTransientTimeRange], "2m");
  EXPECT_EQ(t.limits[kTransientPoints], "11");
  EXPECT_EQ(t.options, 64u);
  EXPECT_EQ(t.temperatureType, kTemperatureList);
  // Each WaveForm section adds a row as soon as its kind is known, so the one with no further key
  // counts too and shows the defaults, such as a line width of 1.
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].style.lineWidth, 1);
  EXPECT_EQ(t.rows[0].yExpression, "");
  // The expression stood before the Analysis key, when there was no row yet to take it.
  EXPECT_EQ(t.rows[1].yExpression, "");
  // Option names are separated by commas and read without regard to case; the unknown name Bogus
  // adds nothing and does not spoil the others.
  EXPECT_EQ(t.rows[1].options, kWaveformOutput | kWaveformLinearY);
  // Of the text "2x" the group takes the first character.
  EXPECT_EQ(t.rows[1].plotGroup, '2');
  EXPECT_EQ(t.rows[1].style.lineColor, 5);
  // The file has a Color key alone, and it sets the text colour along with the line colour.
  EXPECT_EQ(t.rows[1].style.textColor, 5);
  EXPECT_EQ(t.rows[1].style.lineWidth, 3);
}

TEST_F(AnalysisSectionsTest, MonteCarloOptionsWithoutDistributionAreNormal) {
  auto read = Reload("[Monte Carlo Options]\nAnalysis=AC\nStatus=On\nNumber of Runs=25\n"
                     "[Monte Carlo Options]\nAnalysis=DC\nDistribution=Worst Case\n",
                     kCircuitVersion600);
  const AnalysisSetups& a = read->analyses;
  // The status sets the on flag and leaves the distribution open, so the normal one is filled in.
  EXPECT_EQ(a.kinds[kKindAc].monteCarlo.options, kMonteCarloOn | kMonteCarloGauss);
  EXPECT_EQ(a.kinds[kKindAc].monteCarlo.runs, "25");
  // A distribution without a status is stored, but does not switch the Monte Carlo runs on.
  EXPECT_EQ(a.kinds[kKindDc].monteCarlo.options, kMonteCarloWorstCase);
  // This kind had no section at all and has the same default distribution.
  EXPECT_EQ(a.kinds[kKindTransient].monteCarlo.options, kMonteCarloGauss);
}

// The analysis window's Tools and AObject sections and the sensitivity settings come back byte
// for byte and in their order.
TEST_F(AnalysisSectionsTest, KeptSectionsComeBackByteForByte) {
  // Files are written with CR LF line ends.
  const std::string file = CrLf(
      "[Analysis]\nAnimateWait=0\nAnimateWaitTime=0\nSame Y Scales=No\nT.Save_For_Future=No\n"
      "A.Save_For_Future=No\nD.Save_For_Future=No\nT.Reduce_Display=1\nT.Reduce_Save=1\n"
      "A.Reduce_Display=1\nA.Reduce_Save=1\nD.Reduce_Display=1\nD.Reduce_Save=1\n"
      "\n[Tools]\nPos=Top\nSELECT=Yes\n"
      "\n[AObject]\nAnalysis=AC\nObject=Line\nPos=1,2,3,4\n"
      "\n[SENS]\nOutput=V(1)\n");
  CircuitDocument d;
  ASSERT_EQ(Load(d, kCircuitVersion600, file), 0);
  EXPECT_EQ(d.analysisFile.window.tools.top, 1);
  EXPECT_EQ(d.analysisFile.window.objects.size(), 1u);
  // The handlers took in each section of the text, so nothing is left over for the general store
  // of kept lines and sections.
  EXPECT_TRUE(d.kept.empty());
  EXPECT_TRUE(d.keptSections.empty());
  // Only the two handlers whose sections occur in the text are run, since any other section would
  // stand between the ones compared.
  const std::string saved = Save(d, kCircuitVersion600, "out.cir", {AnalysisSection, SensSection});
  const size_t tools = file.find("\r\n[Tools]");
  ASSERT_NE(saved.find("\r\n[Tools]"), std::string::npos);
  // The comparison begins at the line end before [Tools] in both texts and runs to the end. The
  // keys of the Analysis section in front of it are not compared.
  EXPECT_EQ(saved.substr(saved.find("\r\n[Tools]")), file.substr(tools));
}

// A 3D window's section: its own keys, then any other key goes to its plot specification; keys
// neither knows are kept; its Tools and AObject sections follow it; written back it reads again
// to the same bytes, and in 5.20 the keys of 6.00 alone are left out.
TEST_F(AnalysisSectionsTest, Graph3DWindowReadsIntoItsRecordAndBack) {
  // The text puts known keys, plot specification keys and one unknown key in a single section. The
  // second Graph 3D section names a kind that is not known, so it must not become a window.
  const std::string file = CrLf(
      "[Graph 3D]\nXRot=5\nAnalysis=AC\nTitle=Gain\nAutoTitle=Yes\nWinBackGround Color=3\n"
      "WireGrid Color=4\nGrid Color=5\nBackGroundX=6\nBackGroundY=7\nBackGroundZ=NONE\nSelect Color=9\n"
      "Color=3\nIsolines=Off\nAxis Background=Off\nGrid=On\nAxes=Off\nScales=On\nContour=On\n"
      "Flash Cursor=On\nPatches X=12\nPatches Z=7\nXRot=40\nYRot=20.5\nZRot=x\nPerformance=Yes\n"
      "VFmtX=4\nSFmtZ=2E\nSlope Calculation=dB/Decade\nFunction=Y_Level\nExpression=DB(V(OUT))\n"
      "Arg 1=100\nXData=1000\nZData=1001\nSteppingCase 2=1\nLater Key=kept\n"
      "\n[Tools]\nPos=Left\nSELECT=Yes\n"
      "\n[AObject]\nObject=Text\nText=hello\n"
      "\n[Graph 3D]\nAnalysis=Noise\nTitle=none\n");
  CircuitDocument d;
  ASSERT_EQ(Load(d, kCircuitVersion600, file), 0);
  ASSERT_EQ(d.analysisFile.graph3dWindows.size(), 1u);
  const Graph3DWindowRecord& w = d.analysisFile.graph3dWindows[0];
  EXPECT_EQ(w.kind, kKindAc);
  EXPECT_EQ(w.title, "Gain");
  EXPECT_EQ(w.autoTitle, 1);
  EXPECT_EQ(w.windowBackground, 3);
  EXPECT_EQ(w.wireGridColor, 4);
  EXPECT_EQ(w.gridColor, 5);
  // The three plane colours are stored in the order X, Y, Z, and the word NONE gives kNoColor for
  // the last.
  EXPECT_EQ(w.planeColor, (std::array<int32_t, 3>{6, 7, kNoColor}));
  EXPECT_EQ(w.selectColor, 9);
  EXPECT_EQ(w.patchColorMode, 3);
  EXPECT_EQ(w.isolines, 0);
  EXPECT_EQ(w.axisBackground, 0);
  EXPECT_EQ(w.grid, 1);
  EXPECT_EQ(w.axes, 0);
  EXPECT_EQ(w.contour, 1);
  EXPECT_EQ(w.flashCursor, 1);
  EXPECT_EQ(w.patchesX, 12);
  EXPECT_EQ(w.patchesZ, 7);
  // The key before Analysis belongs to no window; a rotation that is no number stays.
  EXPECT_EQ(w.rotation, (std::array<double, 3>{40, 20.5, 0}));
  EXPECT_EQ(w.performance, 1);
  EXPECT_EQ(w.axisValueFormat[0].code, "4");
  // The letter at the end of the key picks the axis: X is 0 and Z is 2.
  EXPECT_EQ(w.axisScaleFormat[2].code, "2E");
  EXPECT_EQ(w.slopeMethod, 2);
  EXPECT_EQ(w.plotSpec.perfFunction, FindPerfFunction("Y_Level"));
  EXPECT_EQ(w.plotSpec.expression, "DB(V(OUT))");
  // The number in the key is the array index itself, here and for SteppingCase, unlike the Index
  // key of the stepping section, which counts from 1.
  EXPECT_EQ(w.plotSpec.args[1], 100.0);
  EXPECT_EQ(w.plotSpec.xData, 1000);
  EXPECT_EQ(w.plotSpec.zData, 1001);
  EXPECT_EQ(w.plotSpec.steppingCase[2], 1);
  // A key that neither the window nor its plot specification knows is kept as a whole line, so
  // that it can be written back.
  EXPECT_EQ(w.keptLines, std::vector<std::string>{"Later Key=kept"});
  EXPECT_EQ(w.tools.top, 0);
  ASSERT_EQ(w.objects.size(), 1u);
  EXPECT_EQ(w.objects[0].lines[1], "Text=hello");
  // The section of the unknown kind is dropped and not kept, so it does not come back when the
  // document is saved.
  EXPECT_TRUE(d.keptSections.empty());

  const std::string saved = Save(d, kCircuitVersion600, "first.cir", {Graph3DSection});
  // Each search text includes the line ends around it where the whole line is known, so a key that
  // merely ends the same way cannot match.
  for (const char* key : {"\r\nXRot=40\r\n", "\r\nYRot=20.5\r\n", "\r\nSlope Calculation=", "\r\nLater Key=kept\r\n",
                          "\r\nSelect Color=9\r\n", "\r\nXData=1000\r\n"}) {
    EXPECT_NE(saved.find(key), std::string::npos) << key;
  }
  EXPECT_LT(saved.find("[Graph 3D]"), saved.find("[Tools]"));
  EXPECT_LT(saved.find("[Tools]"), saved.find("[AObject]"));
  CircuitDocument again;
  ASSERT_EQ(Load(again, kCircuitVersion600, saved), 0);
  // The first save is compared with the second and not with the text above, since the writer
  // chooses its own order and set of keys.
  EXPECT_EQ(Save(again, kCircuitVersion600, "second.cir", {Graph3DSection}), saved);
  const std::string v5 = Save(d, kCircuitVersion520, "v5.cir", {Graph3DSection});
  for (const char* key : {"Select Color=", "Slope Calculation=", "[Tools]"}) EXPECT_EQ(v5.find(key), std::string::npos) << key;
  CircuitDocument old;
  ASSERT_EQ(Load(old, kCircuitVersion520, v5), 0);
  ASSERT_EQ(old.analysisFile.graph3dWindows.size(), 1u);
  // Leaving out the 6.00 keys must still give a section that the 5.20 reader accepts with its
  // other values intact.
  EXPECT_EQ(old.analysisFile.graph3dWindows[0].patchesZ, 7);
}

// The sensitivity dialog's settings go into the SENS section and come back from it; a 5.20 file
// has none.
TEST_F(AnalysisSectionsTest, SensitivitySettingsRoundTripThroughTheSensSection) {
  CircuitDocument d;
  SensitivitySettings settings;
  settings.outputs[0] = "V(OUT)";
  // The gap between outputs 0 and 3 is deliberate: the section has no position for an output, just
  // one Output line for each that is filled.
  settings.outputs[3] = "I(RE)";
  settings.multiple = true;
  settings.parameterType = kStepModel;
  WriteSensitivitySettings(settings, d.analysisFile.sensitivity);
  const std::string bytes = Save(d, kCircuitVersion600, "sens.cir", {SensSection});
  EXPECT_NE(bytes.find("[SENS]\r\nOutput=V(OUT)\r\nOutput=I(RE)\r\nMultiple=True\r\nParameter Type=Model\r\n"),
            std::string::npos)
      << bytes;
  auto read = Reload(bytes, kCircuitVersion600);
  // Empty outputs are not kept, so the outputs close up.
  SensitivitySettings expected = settings;
  expected.outputs[1] = "I(RE)";
  expected.outputs[3].clear();
  EXPECT_EQ(ReadSensitivitySettings(read->analysisFile.sensitivity), expected);
  EXPECT_EQ(Save(d, kCircuitVersion520, "sens520.cir", {SensSection}).find("SENS"), std::string::npos);
  // Keys are read without regard to case; an unknown type reads as none.
  auto typed = Reload(CrLf("[SENS]\noutput=V(1)\nMULTIPLE=false\nparameter type=symbolic\n"), kCircuitVersion600);
  const SensitivitySettings symbolic = ReadSensitivitySettings(typed->analysisFile.sensitivity);
  EXPECT_EQ(symbolic.outputs[0], "V(1)");
  EXPECT_FALSE(symbolic.multiple);
  EXPECT_EQ(symbolic.parameterType, kStepSymbolic);
  // No section at all reads as the default settings, so a file without one needs no special case.
  EXPECT_EQ(ReadSensitivitySettings({}), SensitivitySettings{});
}

// The DC analysis's DSP window is kept in the DSP section beside the transient and AC ones, but
// only once it was set: a file without one keeps the two kinds' keys alone.
TEST_F(AnalysisSectionsTest, DspSectionKeepsTheDcWindowOnlyWhenSet) {
  CircuitDocument d;
  // Only the transient window is set. The AC one has empty texts and is written as its status
  // alone.
  d.analysisFile.dsp[kKindTransient] = {1, "1m", "0", "1024"};
  const std::string unset = Save(d, kCircuitVersion600, "dsp.cir", {DspSection});
  EXPECT_NE(unset.find("[DSP]\r\nT.Status=On\r\nT.Max=1m\r\nT.Min=0\r\nT.NPts=1024\r\nA.Status=Off\r\n"),
            std::string::npos)
      << unset;
  // Searching for the bare prefix rules out every DC key at once.
  EXPECT_EQ(unset.find("D."), std::string::npos) << unset;

  d.analysisFile.dsp[kKindDc] = {1, "5", "-5", "512"};
  const std::string set = Save(d, kCircuitVersion600, "dsp_dc.cir", {DspSection});
  EXPECT_NE(set.find("A.Status=Off\r\nD.Status=On\r\nD.Max=5\r\nD.Min=-5\r\nD.NPts=512\r\n"), std::string::npos)
      << set;
  auto read = Reload(set, kCircuitVersion600);
  // All three windows are compared, so the added DC keys must not have changed the other two.
  EXPECT_EQ(read->analysisFile.dsp, d.analysisFile.dsp);
  // A window turned off again is still kept while its texts hold something.
  d.analysisFile.dsp[kKindDc].on = 0;
  EXPECT_NE(Save(d, kCircuitVersion600, "dsp_off.cir", {DspSection}).find("D.Status=Off\r\nD.Max=5"), std::string::npos);
}

// The whole file: saved, opened and saved again gives the same bytes, and the settings and the
// kept plot windows come back in their places.
TEST_F(AnalysisSectionsTest, WholeFileSavesTheSameAfterOpening) {
  for (int32_t version : {kCircuitVersion600, kCircuitVersion520}) {
    SCOPED_TRACE(version);
    CircuitDocument original;
    Fill(original, version);
    Graph3DWindowRecord graph3d;
    graph3d.kind = kKindAc;
    graph3d.rotation = {30, 30, 0};
    graph3d.plotSpec.expression = "V(OUT)";
    graph3d.objects = {{"[AObject]", {"Object=Line"}}};
    original.analysisFile.graph3dWindows.push_back(graph3d);
    original.analysisFile.performanceWindows.push_back(SamplePerformanceWindow());
    original.analysisFile.monteCarloWindows.push_back(SampleMonteCarloWindow());
    const std::string first = folder_.Path("first.cir");
    // Here the program's own save and open functions are used in place of Save and Load, so the
    // order of the sections and the steps after reading are covered too. That is why no test code
    // spreads the 5.20 stepping to the other kinds.
    ASSERT_EQ(WriteCircuitFile(original, first, version), 0);
    std::unique_ptr<CircuitDocument> opened;
    ASSERT_EQ(OpenCircuitDocument(first, kOpenQuiet, opened, ProgramRunStatus()), 0);
    ASSERT_NE(opened, nullptr);
    // Anything found here would be a section that was written but had no reader.
    EXPECT_TRUE(opened->keptSections.empty());
    ASSERT_EQ(opened->analysisFile.graph3dWindows.size(), 1u);
    EXPECT_EQ(opened->analysisFile.graph3dWindows[0].rotation[1], 30.0);
    EXPECT_EQ(opened->analysisFile.graph3dWindows[0].plotSpec.expression, "V(OUT)");
    EXPECT_EQ(opened->analysisFile.graph3dWindows[0].objects.size(), 1u);
    ASSERT_EQ(opened->analysisFile.performanceWindows.size(), 1u);
    EXPECT_EQ(opened->analysisFile.performanceWindows[0].curves.size(), 3u);
    ASSERT_EQ(opened->analysisFile.monteCarloWindows.size(), 1u);
    EXPECT_EQ(opened->analysisFile.monteCarloWindows[0].spec.expression, "V(OUT)");
    for (size_t kind = 0; kind < opened->analyses.kinds.size(); ++kind) {
      // 5.20 keeps the transient stepping for all kinds.
      ExpectSameStepping(original.analyses.kinds[version < kCircuitVersion600 ? 0 : kind].stepping,
                         opened->analyses.kinds[kind].stepping);
      EXPECT_EQ(opened->analyses.kinds[kind].rows.size(), 2u);
    }
    ASSERT_EQ(WriteCircuitFile(*opened, folder_.Path("second.cir"), version), 0);
    EXPECT_EQ(folder_.Read("first.cir"), folder_.Read("second.cir"));
  }
}

// A performance window's section with its Tools, AObject and three curve sections is read into
// one window record, written back in that order, and reads again to the same bytes.
TEST_F(AnalysisSectionsTest, PerformanceWindowReadsIntoItsRecordAndBack) {
  // The first Title stands before the Analysis key and must lose to the second. Each curve section
  // brings keys of its own, so a value that lands in the wrong curve is seen.
  const std::string file = CrLf(
      "[Performance]\nTitle=before the kind\nAnalysis=DC\nTitle=Rise\nAutoTitle=No\n"
      "Window Placement=0,1, -1,-1, -1,-1, 10,20,410,320\nPrintPreview=On,0,0.5,0.5,1\n"
      "Grid Color=7\nGraph Background=14\nWinBackGround Color=NONE\nSelect Color=11\n"
      "Tracker Intercept=True\nTracker Cursor=False\nScaleColor=On\nSame Y Scales=Yes\nOptions=26\n"
      "Horizontal Cursor=True\nFuture Key=kept\n"
      "\n[Tools]\nPos=Left\nSELECT=Yes\n"
      "\n[AObject]\nObject=Text\nText=hello\n"
      "\n[Performance WaveForm]\nFunction=Rise_Time\nExpression=V(1)\nArg 1=0.2\nArg 2=0.8\nSteppingCase 4=2\n"
      "\n[Performance WaveForm]\nFunction=Fall_Time\nNot A Spec Key=1\n"
      "\n[Performance WaveForm]\nFunction=Peak_Y\nPlotNum=2\nAuto Scale Y=No\nRange Max Y=5\n");
  CircuitDocument d;
  ASSERT_EQ(Load(d, kCircuitVersion600, file), 0);
  ASSERT_EQ(d.analysisFile.performanceWindows.size(), 1u);
  const PerformanceWindowRecord& w = d.analysisFile.performanceWindows[0];
  EXPECT_EQ(w.kind, kKindDc);
  EXPECT_EQ(w.title, "Rise");
  EXPECT_EQ(w.autoTitle, 0);
  // The last four numbers of the placement text are the window's normal rectangle: 10, 20, 410,
  // 320.
  EXPECT_EQ(w.placement.normal.right, 410);
  EXPECT_EQ(w.printPreview.on, 1);
  // The preview text is the switch followed by four numbers; values[3] is the last of them.
  EXPECT_EQ(w.printPreview.values[3], 1.0);
  EXPECT_EQ(w.gridColor, 7);
  EXPECT_EQ(w.graphBackground, 14);
  EXPECT_EQ(w.windowBackground, kNoColor);
  EXPECT_EQ(w.selectColor, 11);
  EXPECT_EQ(w.trackerIntercept, 1);
  EXPECT_EQ(w.trackerCursor, 0);
  EXPECT_EQ(w.sameYScales, 1);
  EXPECT_EQ(w.options, 26u);
  EXPECT_EQ(w.horizontalCursor, 1);
  // The unknown key inside the second curve's section does not turn up among the window's lines,
  // and ScaleColor counts as a known key.
  EXPECT_EQ(w.keptLines, std::vector<std::string>{"Future Key=kept"});
  EXPECT_EQ(w.tools.top, 0);
  ASSERT_EQ(w.objects.size(), 1u);
  EXPECT_EQ(w.objects[0].lines[1], "Text=hello");
  ASSERT_EQ(w.curves.size(), 3u);
  EXPECT_EQ(w.curves[0].perfFunction, FindPerfFunction("Rise_Time"));
  EXPECT_EQ(w.curves[0].expression, "V(1)");
  EXPECT_EQ(w.curves[0].args[1], 0.2);
  EXPECT_EQ(w.curves[0].steppingCase[4], 2);
  EXPECT_EQ(w.curves[1].perfFunction, FindPerfFunction("Fall_Time"));
  EXPECT_EQ(w.curves[2].plotNum, 2);
  // Index 1 of the scale arrays is the Y axis, as the keys Auto Scale Y and Range Max Y show.
  EXPECT_EQ(w.curves[2].autoScale[1], 0);
  EXPECT_EQ(w.curves[2].rangeMax[1], 5.0);
  EXPECT_TRUE(d.keptSections.empty());

  const std::string saved = Save(d, kCircuitVersion600, "first.cir", {PerformanceSection});
  const std::vector<std::string> order = {"[Performance]", "[Tools]", "[AObject]", "[Performance WaveForm]",
                                          "[Performance WaveForm]", "[Performance WaveForm]"};
  size_t at = 0;
  for (const std::string& header : order) {
    // The line end put in front lets the first header match at the very start of the file. Moving
    // one past each hit forces the three equal curve headers to be three separate places, each
    // behind the one before.
    at = ("\r\n" + saved).find("\r\n" + header + "\r\n", at);
    ASSERT_NE(at, std::string::npos) << header;
    ++at;
  }
  EXPECT_NE(saved.find("Future Key=kept"), std::string::npos);
  CircuitDocument again;
  ASSERT_EQ(Load(again, kCircuitVersion600, saved), 0);
  EXPECT_EQ(Save(again, kCircuitVersion600, "second.cir", {PerformanceSection}), saved);
}

// The rules of reading the window sections: what comes before the kind, an unknown kind, curve
// sections that have no performance window to go to, and two windows of two kinds written kind by
// kind.
TEST_F(AnalysisSectionsTest, PlotWindowSectionsReadRules) {
  // Each case gives the section text and how many windows, curves and unread sections it must
  // leave. The curve count is that of the window read first, so in the third case it is 1 for AC
  // although the transient window has two.
  struct Case {
    const char* what;
    const char* file;
    size_t performance;
    size_t curves_of_first;
    size_t monte_carlo;
    size_t kept_sections;
  };
  const Case cases[] = {
      {"unknown kind: no window, its curve section kept unread",
       "[Performance]\nAnalysis=Noise\nTitle=x\n\n[Performance WaveForm]\nFunction=Peak_Y\n", 0, 0, 0, 1},
      {"curve section after a Monte Carlo window joins no performance window",
       "[Performance]\nAnalysis=AC\n\n[Monte Carlo]\nAnalysis=AC\n\n[Performance WaveForm]\nFunction=Peak_Y\n", 1, 0,
       1, 1},
      {"curves go to the window just read",
       "[Performance]\nAnalysis=AC\n\n[Performance WaveForm]\n\n[Performance]\nAnalysis=Transient\n"
       "\n[Performance WaveForm]\n\n[Performance WaveForm]\n",
       2, 1, 0, 0},
      {"a Monte Carlo section without a kind makes no window",
       "[Monte Carlo]\nTitle=x\nIntervals=5\n", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CircuitDocument d;
    ASSERT_EQ(Load(d, kCircuitVersion600, CrLf(c.file)), 0);
    EXPECT_EQ(d.analysisFile.performanceWindows.size(), c.performance);
    // Two of the cases leave no performance window, and there is then no first element to look at.
    if (c.performance > 0) {
      EXPECT_EQ(d.analysisFile.performanceWindows[0].curves.size(), c.curves_of_first);
    }
    EXPECT_EQ(d.analysisFile.monteCarloWindows.size(), c.monte_carlo);
    // A curve section without a window to join ends up here in full, so saving does not lose it.
    EXPECT_EQ(d.keptSections.size(), c.kept_sections);
  }
  // Written kind by kind: the transient window first though it was read second.
  CircuitDocument d;
  // This case read AC before transient, so the order of reading and the order of the kinds differ.
  ASSERT_EQ(Load(d, kCircuitVersion600, CrLf(cases[2].file)), 0);
  const std::string saved = Save(d, kCircuitVersion600, "out.cir", {PerformanceSection});
  EXPECT_LT(saved.find("Analysis=Transient"), saved.find("Analysis=AC"));
}

// The Analysis section records which of the plot's colours the file carries, so that only those
// replace a new plot's colours; the values themselves are read as before.
TEST_F(AnalysisSectionsTest, AnalysisSectionRecordsWhichPlotColoursTheFileCarries) {
  struct Case {
    const char* what;
    const char* file;
    // One bit for each colour key that was found in the text, whatever value the key had.
    uint32_t keys;
  };
  const Case cases[] = {
      {"no colour keys", "[Analysis]\nAutoTitle=Yes\n", 0},
      {"graph background only", "[Analysis]\nAnalysis Graph Background=14\n", kPlotKeyGraphBackground},
      {"every colour key, any case",
       "[Analysis]\nanalysis grid color=3\nAnalysis Graph Background=14\nAnalysis Window Background=7\n"
       "Select Color=9\nSELECT BOX COLOR=10\n",
       kPlotKeyAllColors},
      {"select box alone is not the select colour", "[Analysis]\nSelect Box Color=10\n", kPlotKeySelectBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CircuitDocument d;
    ASSERT_EQ(Load(d, kCircuitVersion600, CrLf(c.file)), 0);
    // The title key of the first case must leave the mask at 0, or a new plot's colours would be
    // replaced by defaults.
    EXPECT_EQ(d.analysisFile.window.colorKeys, c.keys);
  }
  CircuitDocument d;
  // The case with all five keys is loaded once more to look at the values. They are spread over
  // two parts of the document, the window data and the analysis window settings.
  ASSERT_EQ(Load(d, kCircuitVersion600, CrLf(cases[2].file)), 0);
  EXPECT_EQ(d.windowData.analysisGridColor, 3);
  EXPECT_EQ(d.windowData.analysisGraphBackground, 14);
  EXPECT_EQ(d.windowData.analysisWindowBackground, 7);
  EXPECT_EQ(d.analysisFile.window.selectColor, 9);
  EXPECT_EQ(d.analysisFile.window.selectBoxColor, 10);
}

// A Monte Carlo window's section: its own keys, then any other key goes to its plot
// specification; in 5.20 the keys of 6.00 alone are left out.
TEST_F(AnalysisSectionsTest, MonteCarloWindowKeysAndVersions) {
  // As in the other window sections, what precedes the Analysis key is lost: the first
  // Intervals=99 has no window to go to, and the later 25 counts.
  CircuitDocument d;
  ASSERT_EQ(Load(d, kCircuitVersion600,
                 CrLf("[Monte Carlo]\nIntervals=99\nAnalysis=AC\nTitle=Spread\nAutoTitle=No\nBackGroundColor=1\n"
                      "Grid Color=2\nFore Color=3\nShadow Color=4\nIntervals=25\nFormat=4E\nFunction=Peak_Y\n"
                      "Expression=V(OUT)\nBoolean=T>1u\nMCCase=2\nOdd=1\n\n[AObject]\nObject=Line\n")),
            0);
  ASSERT_EQ(d.analysisFile.monteCarloWindows.size(), 1u);
  const MonteCarloWindowRecord& w = d.analysisFile.monteCarloWindows[0];
  EXPECT_EQ(w.kind, kKindAc);
  EXPECT_EQ(w.title, "Spread");
  EXPECT_EQ(w.autoTitle, 0);
  EXPECT_EQ(w.backgroundColor, 1);
  EXPECT_EQ(w.gridColor, 2);
  EXPECT_EQ(w.foreColor, 3);
  EXPECT_EQ(w.shadowColor, 4);
  EXPECT_EQ(w.intervals, 25);
  EXPECT_EQ(w.format.code, "4E");
  EXPECT_EQ(w.spec.perfFunction, FindPerfFunction("Peak_Y"));
  // From Function on, the keys are unknown to the window itself and are handed to its plot
  // specification; Odd is unknown to both and is kept as a line.
  EXPECT_EQ(w.spec.expression, "V(OUT)");
  EXPECT_EQ(w.spec.boolean, "T>1u");
  EXPECT_EQ(w.spec.monteCarloCase, 2);
  EXPECT_EQ(w.keptLines, std::vector<std::string>{"Odd=1"});
  EXPECT_EQ(w.objects.size(), 1u);

  // Added behind the AC window read above, so the list is not in the order of the kinds when it is
  // saved.
  d.analysisFile.monteCarloWindows.push_back(SampleMonteCarloWindow());
  d.analysisFile.performanceWindows.push_back(SamplePerformanceWindow());
  const std::string v6 = Save(d, kCircuitVersion600, "v6.cir", {MonteCarloSection, PerformanceSection});
  const std::string v5 = Save(d, kCircuitVersion520, "v5.cir", {MonteCarloSection, PerformanceSection});
  // The same keys must be present in one version and missing in the other. Checking both sides
  // means that a misspelt key cannot pass just because it is found nowhere.
  for (const char* key : {"Select Color=", "Select Box Color=", "Tracker Mouse=", "Horizontal Cursor=", "[Tools]"}) {
    EXPECT_NE(v6.find(key), std::string::npos) << key;
    EXPECT_EQ(v5.find(key), std::string::npos) << key;
  }
  // Each version reads back what it wrote.
  for (const auto& [version, bytes] : {std::pair{kCircuitVersion600, v6}, std::pair{kCircuitVersion520, v5}}) {
    CircuitDocument back;
    // The bytes are read with the version that wrote them, as the handlers take the format from
    // the stream and not from these sections.
    ASSERT_EQ(Load(back, version, bytes), 0);
    ASSERT_EQ(back.analysisFile.monteCarloWindows.size(), 2u);
    // Written kind by kind: the transient window comes first.
    EXPECT_EQ(back.analysisFile.monteCarloWindows[0].kind, kKindTransient);
    // Compared with a fresh sample, since the document read back has no link to the one saved.
    // Both versions store the preview.
    EXPECT_EQ(back.analysisFile.monteCarloWindows[0].printPreview, SampleMonteCarloWindow().printPreview);
    EXPECT_EQ(back.analysisFile.monteCarloWindows[0].format.code, "4E");
    ASSERT_EQ(back.analysisFile.performanceWindows.size(), 1u);
    EXPECT_EQ(back.analysisFile.performanceWindows[0].curves.size(), 3u);
    // The condition of the last curve shows that the curve sections are complete and in order in
    // 5.20 as well, although that format leaves out the [Tools] section.
    EXPECT_EQ(back.analysisFile.performanceWindows[0].curves[2].boolean, "T>1u");
  }
}

}  // namespace
