// The filter circuit generation: the stage template file, the stage circuits built from it, and
// whole designs built into schematics and run by the AC analysis, whose response must follow
// the designer's ideal response.
#include "filter/generate/filter_circuit_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/shape.h"
#include "circuit/shape_geometry.h"
#include "circuit/shape_library.h"
#include "circuit/text_metrics.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/analysis_limits.h"
#include "editors/drawing/wire_rewiring.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "filter/filter_data.h"
#include "filter/filter_design.h"
#include "filter/generate/filter_circuit_texts.h"
#include "filter/generate/filter_circuit_windows.h"
#include "filter/generate/filter_stage_circuit.h"
#include "filter/generate/stage_template_file.h"
#include "filter/plot/requirements_mask.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/netlist_build_state.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/circuit_plot_names.h"
#include "plots/plot_object.h"
#include "plots/waveform_rows.h"
#include "platform/system/locations.h"

namespace {

// Schematic "windows" that are plain circuits, each with its plot settings.
class TestWindows : public FilterCircuitWindows {
 public:
  struct Window {
    std::unique_ptr<Circuit> circuit;
    AnalysisSetups setups;
    std::vector<PlotObject> plotObjects;
    std::string path;
    bool shown = false;
    bool closed = false;
  };
  Circuit* NewSchematicWindow() override { return &Add("").circuit.operator*(); }
  Circuit* TopmostSchematic() override { return topmost; }
  Circuit* WindowOfFile(const std::string& path) override {
    for (auto& w : windows) {
      if (w->path == path) return w->circuit.get();
    }
    return nullptr;
  }
  Circuit* ReopenSchematicFile(const std::string& path, int& answer) override {
    answer = reopenAnswer;
    return answer == 6 ? Add(path).circuit.get() : nullptr;
  }
  AnalysisSetups* PlotSettings(Circuit& circuit) override { return &Of(circuit).setups; }
  void AddPlotObjects(Circuit& circuit, const std::vector<PlotObject>& objects) override {
    std::vector<PlotObject>& all = Of(circuit).plotObjects;
    all.insert(all.end(), objects.begin(), objects.end());
  }
  int SaveCircuit(Circuit& circuit, const std::string& path) override {
    saved.push_back(path);
    (void)circuit;
    return 0;
  }
  void ShowGenerated(Circuit& circuit) override { Of(circuit).shown = true; }
  void CloseWindow(Circuit& circuit) override { Of(circuit).closed = true; }
  void ComponentLibraryChanged() override { ++libraryChanges; }

  Window& Add(const std::string& path) {
    windows.push_back(std::make_unique<Window>());
    windows.back()->circuit = std::make_unique<Circuit>();
    windows.back()->circuit->pages.push_back(SchematicPage{});
    windows.back()->path = path;
    return *windows.back();
  }
  Window& Of(const Circuit& circuit) {
    for (auto& w : windows) {
      if (w->circuit.get() == &circuit) return *w;
    }
    return *windows.front();
  }
  std::vector<std::unique_ptr<Window>> windows;
  Circuit* topmost = nullptr;
  int reopenAnswer = 6;  // the user's answer when the macro file is there already
  std::vector<std::string> saved;
  int libraryChanges = 0;
};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The expression with the names that the circuit's ".define" grid texts define replaced by their
// values (a define's text runs over its lines), until none is left.
std::string ExpandTextDefines(const Circuit& circuit, std::string expression) {
  std::map<std::string, std::string> defines;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->text.rfind(".define ", 0) != 0) continue;
    std::string joined;
    for (char c : text->text.substr(8)) joined += c == '\r' ? ' ' : c == '\n' ? '\0' : c;
    joined.erase(std::remove(joined.begin(), joined.end(), '\0'), joined.end());
    const size_t blank = joined.find(' ');
    if (blank == std::string::npos) continue;
    std::string value = joined.substr(blank + 1);
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    defines[joined.substr(0, blank)] = value;
  }
  for (int pass = 0; pass < 8; ++pass) {
    bool changed = false;
    for (const auto& [name, value] : defines) {
      for (size_t at = expression.find(name); at != std::string::npos; at = expression.find(name, at + 1)) {
        const bool before = at > 0 && IsNameChar(expression[at - 1]);
        const bool after = at + name.size() < expression.size() && IsNameChar(expression[at + name.size()]);
        if (before || after) continue;
        expression.replace(at, name.size(), "(" + value + ")");
        changed = true;
        at += value.size() + 1;
      }
    }
    if (!changed) break;
  }
  return expression;
}

class FilterCircuitBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    InitDeviceLists(ThreadRun().deviceLists);
    SetProgramDataDirectory(QNTR_DATA_DIR);
    LoadDefaultShapes();
    ASSERT_EQ(LoadComponentLibraries(), 0);
    InstalledFilterCircuitWindows() = &windows_;
  }
  void TearDown() override {
    InstalledFilterCircuitWindows() = nullptr;
    ResetProgramState();
    ResetMessageRoutes();
    SetProgramDataDirectory("");
  }

  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const RecordedMessage& m : sink_.Messages()) ids.push_back(m.message_id);
    return ids;
  }

  // The AC run of the window's circuit with its own settings: the frequencies and the recorded
  // expressions at each.
  struct Response {
    std::vector<double> f;
    std::vector<std::vector<double>> values;
  };
  Response RunAc(TestWindows::Window& window, const std::vector<std::string>& expressions) {
    Response response;
    AnalysisData data;
    data.schematic = true;
    data.Setups() = window.setups;
    AnalysisRunResults results(data);
    AnalysisRunDriver driver(*window.circuit);
    driver.RunAnalysis(kKindAc, false);
    EXPECT_EQ(driver.BuildError, 0) << testing::PrintToString(MessageIds());
    if (driver.BuildError != 0) return response;
    NameSolution(data, *window.circuit, driver.Context());
    data.definitions = &CircuitDefinitions(*window.circuit);
    std::vector<std::string> expanded;
    for (const std::string& e : expressions) expanded.push_back(ExpandTextDefines(*window.circuit, e));
    results.RecordWaveforms(expanded);
    const int result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindAc), results);
    EXPECT_EQ(result, 0) << (sink_.Messages().empty() ? std::string() : sink_.Messages().back().text);
    if (result == 0 && !results.Runs().empty()) {
      const RecordedRun& run = results.Runs().back();
      EXPECT_EQ(run.waveformError, 0) << LastErrorText();
      response.f = run.x;
      response.values = run.waveforms;
    }
    driver.EndAnalysis(true);
    return response;
  }

  RecordingMessageSink sink_;
  TestWindows windows_;
};

}  // namespace

// Every stage circuit the generation can ask for is in the file and builds: an "In" on the left
// edge of its drawing and an "Out" on the right edge (so that stages placed side by side join),
// parts with their library components.
TEST_F(FilterCircuitBuildTest, EveryStageTemplateOfTheGeneratorBuilds) {
  StageTemplateTable table;
  ASSERT_EQ(ReadFilterTable(table), 0);
  const FilterLibraryParts parts = FilterLibraryParts::Find();
  std::vector<std::string> names = {"RME", "LODD1", "LODD2", "LODD3", "HODD1", "HODD2", "HODD3", "GADJ",
                                    "P_LS_E", "P_HS_E", "P_PS_E", "P_NS_E", "P_LD_E", "P_HD_E", "P_PD_E", "P_ND_E"};
  for (int type = 0; type < kFilterTypeCount; ++type) {
    for (int circuit = 0; circuit < 2; ++circuit) names.push_back(PassiveStageTemplateName(circuit, type));
    // The stage grid offers the circuits up to Tow-Thomas 2; "Mixed" names no stage's circuit.
    for (int circuit = kCircuitSallenKey; circuit <= kCircuitTowThomas2; ++circuit) {
      for (int zerosForm = 0; zerosForm < 2; ++zerosForm) names.push_back(ActiveStageTemplateName(zerosForm, circuit, type));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '*'; }), names.end());
  EXPECT_EQ(names.size(), 61u);  // every template the table holds
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    StageExtent extent;
    GridPoint in{-1, -1};
    GridPoint out{-1, -1};
    std::unique_ptr<Circuit> stage = PlaceFilterStage(table, name, parts, extent, in, out);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(in.x, extent.left);
    EXPECT_EQ(out.x, extent.right);
    EXPECT_LT(extent.left, extent.right);
    // The first stage's step source stands below "In" (a passive filter's left of its source
    // resistor): an active stage keeps that column free.
    const bool passive = name.rfind("P_", 0) == 0;
    auto belowIn = [&](GridPoint p) { return !passive && p.x == in.x && p.y > in.y && p.y <= in.y + 6; };
    for (const SchematicItem* item = stage->items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent) {
        EXPECT_NE(item->component, nullptr);
        for (int pin = 0; pin < static_cast<int>(item->PinTable().size()); ++pin) EXPECT_FALSE(belowIn(PinPosition(item, pin)));
      } else if (item->kind == kItemWire) {
        EXPECT_FALSE(item->x1 == in.x && item->x2 == in.x && std::max(item->y1, item->y2) > in.y)
            << "a wire down from In";
      }
    }
  }
  // Names are found without regard to case; names the table lacks give nothing.
  EXPECT_EQ(table.Find("lodd2"), table.Find("LODD2"));
  EXPECT_EQ(BuildFilterStageCircuit(table, "**", parts), nullptr);
}

// The file's bytes: what the table writes reads back; a damaged header, a count beyond the table
// or a template reaching past the items is not a template file.
TEST_F(FilterCircuitBuildTest, TemplateFileBytesReadBackAndDamageIsRejected) {
  StageTemplateTable table;
  table.TemplateName = {"AB", "ab"};
  table.TemplateLength = {2, 1};
  table.TemplateFirstItem = {0, 2};
  StageTemplateItem text;
  text.Text = "In";
  text.X = 3;
  StageTemplateItem wire;
  wire.Kind = kTemplateWire;
  wire.X2 = -7;
  wire.Y2 = 9;
  StageTemplateItem part;
  part.Kind = 2;
  part.Text = "R12";
  part.Orientation = 5;
  table.TemplateItems = {text, wire, part};
  table.TemplateCount = 2;
  table.TotalItems = 3;
  const std::string bytes = StageTemplateFileBytes(table);
  ASSERT_EQ(bytes.size(), 32u + 2 * 16 + 3 * 40);
  StageTemplateTable back;
  ASSERT_EQ(ParseStageTemplateFile(bytes, back), 0);
  EXPECT_EQ(back.TemplateName, table.TemplateName);
  EXPECT_EQ(back.Find("ab"), 0);  // the first of two equal names
  EXPECT_EQ(back.TemplateItems[1].X2, -7);
  EXPECT_EQ(back.TemplateItems[1].Y2, 9);
  EXPECT_EQ(back.TemplateItems[2].Text, "R12");
  EXPECT_EQ(back.TemplateItems[2].Orientation, 5);

  struct Damage {
    const char* what;
    size_t at;
    char byte;
  };
  for (const Damage& d : {Damage{"tag", 0, 'X'}, Damage{"product", 9, 'x'}, Damage{"count", 27, 1},
                          Damage{"first item", 32 + 16 + 8 + 4, 3}, Damage{"name not ended", 32, 'A'}}) {
    std::string damaged = bytes;
    damaged[d.at] = d.byte;
    if (std::string(d.what) == "name not ended") damaged.replace(32, 8, "ABCDEFGH");
    StageTemplateTable t;
    EXPECT_EQ(ParseStageTemplateFile(damaged, t), kErrorUnrecognisedFileHeader) << d.what;
    EXPECT_EQ(t.TemplateCount, 0) << d.what;
  }
  StageTemplateTable t;
  EXPECT_EQ(ParseStageTemplateFile(bytes.substr(0, bytes.size() - 1), t), kErrorUnrecognisedFileHeader);
}

TEST_F(FilterCircuitBuildTest, AMissingTemplateFileIsReportedWithItsPath) {
  SetProgramDataDirectory("/nonexistent-folder");
  StageTemplateTable table;
  EXPECT_EQ(ReadFilterTable(table), kErrorReported);
  ASSERT_EQ(MessageIds(), std::vector<int>{13651});
  EXPECT_NE(sink_.Messages()[0].text.find("/nonexistent-folder/FILTER.BIN"), std::string::npos);
}

namespace {

// One design of the response table: built as a new schematic and run by the AC analysis.
struct ResponseDesign {
  const char* what;
  bool active;
  int type;
  int response;
  int circuit;  // active: every stage's circuit; passive: Standard or Dual
  int order;    // 0: from the band edges
  double lowEdge;   // the band checked, Hz
  double highEdge;
  double stopEdge;  // a stopband edge checked too (0 none)
  bool outside = false;  // the band checked is below lowEdge and above highEdge (a notch)
  double delayGain = 0;  // dB, of a delay design
};

const ResponseDesign kResponseDesigns[] = {
    {"low-pass Butterworth", true, kFilterLowPass, kResponseButterworth, kCircuitSallenKey, 0, 0, 1000, 2000},
    {"low-pass Chebyshev, odd", true, kFilterLowPass, kResponseChebyshev, kCircuitSallenKey, 5, 0, 1000, 2000},
    {"low-pass Bessel, MFB", true, kFilterLowPass, kResponseBessel, kCircuitMfb, 3, 0, 1000, 2000},
    {"high-pass Butterworth", true, kFilterHighPass, kResponseButterworth, kCircuitSallenKey, 0, 2000, 1e9, 1000},
    {"high-pass Chebyshev, MFB", true, kFilterHighPass, kResponseChebyshev, kCircuitMfb, 3, 2000, 1e9, 1000},
    {"band-pass Butterworth", true, kFilterBandpass, kResponseButterworth, kCircuitSallenKey, 0, 950, 1050, 900},
    {"band-pass Chebyshev, MFB", true, kFilterBandpass, kResponseChebyshev, kCircuitMfb, 0, 950, 1050, 1100},
    {"low-pass Chebyshev, Tow-Thomas", true, kFilterLowPass, kResponseChebyshev, kCircuitTowThomas, 4, 0, 1000, 2000},
    {"low-pass Butterworth, Fleischer-Tow", true, kFilterLowPass, kResponseButterworth, kCircuitFleischerTow, 0, 0, 1000, 2000},
    {"low-pass elliptic, Tow-Thomas 2", true, kFilterLowPass, kResponseElliptic, kCircuitTowThomas2, 0, 0, 1000, 2000},
    {"high-pass Chebyshev, Tow-Thomas 2", true, kFilterHighPass, kResponseChebyshev, kCircuitTowThomas2, 4, 2000, 1e9, 1000},
    {"notch Butterworth, Tow-Thomas 2", true, kFilterNotch, kResponseButterworth, kCircuitTowThomas2, 0, 900, 1100, 950, true},
    {"delay Bessel", true, kFilterDelay, kResponseBessel, kCircuitMfb, 0, 0, 1e9, 0},
    {"passive low-pass Butterworth", false, kFilterLowPass, kResponseButterworth, kPassiveStandard, 5, 0, 1000, 2000},
    {"passive low-pass Chebyshev, dual", false, kFilterLowPass, kResponseChebyshev, kPassiveDual, 5, 0, 1000, 2000},
    {"passive high-pass Butterworth", false, kFilterHighPass, kResponseButterworth, kPassiveStandard, 4, 2000, 1e9, 1000},
    {"passive band-pass Butterworth, dual", false, kFilterBandpass, kResponseButterworth, kPassiveDual, 0, 950, 1050, 900},
    {"passive band-pass Butterworth of odd order", false, kFilterBandpass, kResponseButterworth, kPassiveStandard, 3, 950, 1050, 0},
    {"passive low-pass Butterworth, dual, even order", false, kFilterLowPass, kResponseButterworth, kPassiveDual, 4, 0, 1000, 2000},
    {"passive high-pass Butterworth, dual, even order", false, kFilterHighPass, kResponseButterworth, kPassiveDual, 4, 2000, 1e9, 1000},
    {"passive notch Butterworth, dual", false, kFilterNotch, kResponseButterworth, kPassiveDual, 0, 900, 1100, 950, true},
    {"passive low-pass Chebyshev", false, kFilterLowPass, kResponseChebyshev, kPassiveStandard, 5, 0, 1000, 2000},
    {"passive high-pass Chebyshev, dual", false, kFilterHighPass, kResponseChebyshev, kPassiveDual, 5, 2000, 1e9, 1000},
    {"passive band-pass Chebyshev", false, kFilterBandpass, kResponseChebyshev, kPassiveStandard, 0, 950, 1050, 900},
    // Sallen-Key stages with zeros (the twin-T), the Sallen-Key notch and the multiple-feedback
    // notch that ends an odd-order notch with zeros.
    {"low-pass elliptic, Sallen-Key", true, kFilterLowPass, kResponseElliptic, kCircuitSallenKey, 0, 0, 1000, 2000},
    {"low-pass inverse Chebyshev, Sallen-Key", true, kFilterLowPass, kResponseInverseChebyshev, kCircuitSallenKey, 0, 0, 1000, 2000},
    {"high-pass elliptic, Sallen-Key", true, kFilterHighPass, kResponseElliptic, kCircuitSallenKey, 0, 2000, 1e9, 1000},
    {"band-pass elliptic, Sallen-Key", true, kFilterBandpass, kResponseElliptic, kCircuitSallenKey, 0, 950, 1050, 900},
    {"notch Butterworth, Sallen-Key", true, kFilterNotch, kResponseButterworth, kCircuitSallenKey, 0, 900, 1100, 950, true},
    {"notch elliptic, Sallen-Key", true, kFilterNotch, kResponseElliptic, kCircuitSallenKey, 0, 900, 1100, 950, true},
    {"notch elliptic of odd order, Sallen-Key", true, kFilterNotch, kResponseElliptic, kCircuitSallenKey, 3, 950, 1050, 0, true},
    // Fleischer-Tow, every type and the forms with zeros.
    {"high-pass Butterworth, Fleischer-Tow", true, kFilterHighPass, kResponseButterworth, kCircuitFleischerTow, 0, 2000, 1e9, 1000},
    {"band-pass Chebyshev, Fleischer-Tow", true, kFilterBandpass, kResponseChebyshev, kCircuitFleischerTow, 0, 950, 1050, 900},
    {"notch Chebyshev, Fleischer-Tow", true, kFilterNotch, kResponseChebyshev, kCircuitFleischerTow, 0, 900, 1100, 950, true},
    {"delay Bessel, Fleischer-Tow", true, kFilterDelay, kResponseBessel, kCircuitFleischerTow, 0, 0, 1e9, 0},
    {"low-pass elliptic, Fleischer-Tow", true, kFilterLowPass, kResponseElliptic, kCircuitFleischerTow, 0, 0, 1000, 2000},
    {"high-pass inverse Chebyshev, Fleischer-Tow", true, kFilterHighPass, kResponseInverseChebyshev, kCircuitFleischerTow, 0, 2000, 1e9, 1000},
    {"band-pass elliptic, Fleischer-Tow", true, kFilterBandpass, kResponseElliptic, kCircuitFleischerTow, 0, 950, 1050, 900},
    {"notch elliptic, Fleischer-Tow", true, kFilterNotch, kResponseElliptic, kCircuitFleischerTow, 0, 900, 1100, 950, true},
    // Tow-Thomas and Acker-Mossberg band-pass, notch and all-pass; KHN; DABP.
    {"band-pass Butterworth, Tow-Thomas", true, kFilterBandpass, kResponseButterworth, kCircuitTowThomas, 0, 950, 1050, 900},
    {"notch Butterworth, Tow-Thomas", true, kFilterNotch, kResponseButterworth, kCircuitTowThomas, 0, 900, 1100, 950, true},
    {"notch Butterworth of odd order, Tow-Thomas", true, kFilterNotch, kResponseButterworth, kCircuitTowThomas, 3, 950, 1050, 0, true},
    {"delay Bessel, Tow-Thomas", true, kFilterDelay, kResponseBessel, kCircuitTowThomas, 0, 0, 1e9, 0},
    {"low-pass Butterworth, Acker-Mossberg", true, kFilterLowPass, kResponseButterworth, kCircuitAckerMossberg, 0, 0, 1000, 2000},
    {"band-pass Chebyshev, Acker-Mossberg", true, kFilterBandpass, kResponseChebyshev, kCircuitAckerMossberg, 0, 950, 1050, 900},
    {"notch Chebyshev, Acker-Mossberg", true, kFilterNotch, kResponseChebyshev, kCircuitAckerMossberg, 0, 900, 1100, 950, true},
    {"delay Chebyshev, Acker-Mossberg", true, kFilterDelay, kResponseChebyshev, kCircuitAckerMossberg, 0, 0, 1e9, 0},
    {"low-pass Chebyshev, KHN", true, kFilterLowPass, kResponseChebyshev, kCircuitKhn, 4, 0, 1000, 2000},
    {"high-pass Butterworth, KHN", true, kFilterHighPass, kResponseButterworth, kCircuitKhn, 0, 2000, 1e9, 1000},
    {"band-pass Butterworth, KHN", true, kFilterBandpass, kResponseButterworth, kCircuitKhn, 0, 950, 1050, 900},
    {"notch Butterworth, KHN", true, kFilterNotch, kResponseButterworth, kCircuitKhn, 0, 900, 1100, 950, true},
    {"band-pass Chebyshev, DABP", true, kFilterBandpass, kResponseChebyshev, kCircuitDabp, 0, 950, 1050, 900},
    {"delay Bessel, DABP", true, kFilterDelay, kResponseBessel, kCircuitDabp, 0, 0, 1e9, 0},
    {"delay Bessel with gain, DABP", true, kFilterDelay, kResponseBessel, kCircuitDabp, 0, 0, 1e9, 0, false, 6},
    {"delay Bessel with gain, Tow-Thomas", true, kFilterDelay, kResponseBessel, kCircuitTowThomas, 0, 0, 1e9, 0, false, 6},
};

// The filter of a design of the table, to be built as a new schematic.
CFilter FilterOf(const ResponseDesign& d) {
  CFilter filter;
  if (d.active) {
    SetActiveFilterDefaults(filter);
    for (auto& response : filter.Spec.StageCircuit[d.type]) response.fill(d.circuit);
  } else {
    SetPassiveFilterDefaults(filter);
    filter.IsActive = 0;
    filter.Spec.PassiveCircuit = d.circuit;
  }
  filter.Spec.Type = d.type;
  filter.Spec.Response = d.response;
  filter.Spec.TypeText = kFilterNames[static_cast<size_t>(kFilterNameFirstType + d.type)];
  filter.Spec.ResponseText = kFilterNames[static_cast<size_t>(kFilterNameFirstResponse + d.response)];
  if (d.order != 0) {
    filter.Spec.Mode[static_cast<size_t>(d.type)] = 2;
    filter.Spec.LowHighMode2.Order = d.order;
    filter.Spec.LowHighMode2.CutoffFrequency = d.type == kFilterHighPass ? 2000 : 1000;
    filter.Spec.BandNotchMode2.Order = d.order;  // centre 1000 Hz, Q 10
  }
  if (d.type == kFilterDelay) {
    filter.Spec.DelayMode2.Order = 4;
    filter.Spec.DelayMode2.Gain = d.delayGain;
  }
  filter.SaveAs = 1;
  filter.SaveTo = 1;
  return filter;
}

void PrintTo(const ResponseDesign& design, std::ostream* os) { *os << design.what; }

class GeneratedCircuitResponseTest : public FilterCircuitBuildTest, public ::testing::WithParamInterface<ResponseDesign> {};

std::string ResponseDesignName(const ::testing::TestParamInfo<ResponseDesign>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
  }
  return name;
}

}  // namespace

// A design built as a new schematic and run by the AC analysis: the gain follows the ideal
// response (the LP, HP, BP, BR or AP definition the circuit carries) within 0.1 dB over the
// passband and at the stopband edge. An all-pass (delay) design has a flat gain whatever its
// phase, so there the output over the ideal response must also be one real number throughout.
TEST_P(GeneratedCircuitResponseTest, GeneratedCircuitsFollowTheIdealResponse) {
  const ResponseDesign& d = GetParam();
  static const char* const kIdeal[] = {"LP", "HP", "BP", "BR", "AP"};
  CFilter filter = FilterOf(d);
  ASSERT_EQ(DesignFilter(filter, 1), 0) << testing::PrintToString(MessageIds());
  ASSERT_EQ(windows_.windows.size(), 1u);
  TestWindows::Window& window = *windows_.windows.front();
  EXPECT_TRUE(window.shown);
  // Designed from its bands, the circuit's AC plot shows the requirements behind the gain; from an
  // order, or for a delay, there are none to show.
  const bool fromBands = d.order == 0 && d.type != kFilterDelay;
  ASSERT_EQ(window.plotObjects.size(), fromBands ? 1u : 0u);
  if (fromBands) {
    EXPECT_EQ(window.plotObjects[0].points, RequirementsMaskPoints(filter));
  }
  const std::string out = d.active ? "V(OUT)" : "2*V(OUT)";
  const std::string ideal = kIdeal[d.type];
  std::vector<std::string> expressions = {"DB(" + out + ")", "DB(" + ideal + ")"};
  if (d.type == kFilterDelay) {
    expressions.push_back("RE(" + out + "/" + ideal + ")");
    expressions.push_back("IM(" + out + "/" + ideal + ")");
  }
  const Response r = RunAc(window, expressions);
  ASSERT_EQ(r.values.size(), expressions.size());
  for (const std::vector<double>& values : r.values) ASSERT_EQ(values.size(), r.f.size());
  ASSERT_GT(r.f.size(), 100u);
  int checked = 0;
  size_t nearestStop = 0;
  for (size_t i = 0; i < r.f.size(); ++i) {
    if (std::fabs(std::log(r.f[i] / std::max(d.stopEdge, 1e-9))) <
        std::fabs(std::log(r.f[nearestStop] / std::max(d.stopEdge, 1e-9)))) {
      nearestStop = i;
    }
    const bool inside = r.f[i] >= d.lowEdge && r.f[i] <= d.highEdge;
    if (inside == d.outside) continue;
    EXPECT_NEAR(r.values[0][i], r.values[1][i], 0.1) << "at " << r.f[i] << " Hz";
    ++checked;
  }
  EXPECT_GT(checked, 5);
  if (d.stopEdge > 0) {
    EXPECT_NEAR(r.values[0][nearestStop], r.values[1][nearestStop], 0.1) << "at " << r.f[nearestStop] << " Hz";
  }
  if (d.type == kFilterDelay) {
    const double ratio = r.values[2][0];
    ASSERT_GT(std::fabs(ratio), 0.1);
    for (size_t i = 0; i < r.f.size(); ++i) {
      EXPECT_NEAR(r.values[2][i], ratio, 0.01 * std::fabs(ratio)) << "at " << r.f[i] << " Hz";
      EXPECT_NEAR(r.values[3][i], 0, 0.01 * std::fabs(ratio)) << "at " << r.f[i] << " Hz";
    }
  }
}

namespace {

// Eighths of a grid unit, the resolution of the shapes.
struct Box {
  int32_t left, top, right, bottom;
  std::string name;
};

std::string PartNameOf(const SchematicItem& item) {
  const std::string name = GetAttributeValue(&item, kAttrPart);
  return name.empty() ? "a " + item.component->name + " at " + std::to_string(item.x1) + "," + std::to_string(item.y1) : name;
}

// Whether the open segment from a to b (a wire, in eighths) passes inside the box.
bool SegmentEntersBox(int32_t ax, int32_t ay, int32_t bx, int32_t by, const Box& box) {
  const int32_t left = std::min(ax, bx), right = std::max(ax, bx);
  const int32_t top = std::min(ay, by), bottom = std::max(ay, by);
  return left < box.right && right > box.left && top < box.bottom && bottom > box.top;
}

// The block a grid text covers, in eighths: it rises from its anchor, the bottom left corner, by
// its lines, as wide as its widest line in the circuit's text font.
Box TextBox(const Circuit& circuit, const GridTextItem& text) {
  const TextMetrics& metrics = CurrentTextMetrics();
  int width = 0;
  int lines = 0;
  for (size_t start = 0; start <= text.text.size(); ++lines) {
    size_t end = text.text.find('\n', start);
    if (end == std::string::npos) end = text.text.size();
    std::string_view line = std::string_view(text.text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    width = std::max(width, metrics.TextWidth(circuit.gridTextFont, line));
    start = end + 1;
  }
  const int height = lines * metrics.LineHeight(circuit.gridTextFont);
  // As the schematic draws it: several lines are 5 pixels wider, the block one more, and a framed
  // or filled block's box one pixel wider each side.
  if (lines > 1) width += 5;
  const int framed = text.lineColor != kNoColorSlot || text.fillColor != kNoColorSlot ? 1 : 0;
  const std::string name = "text \"" + text.text.substr(0, text.text.find('\r')) + "\"";
  return {text.x * 8 - framed, text.y * 8 - height, text.x * 8 + width + 1 + framed, text.y * 8, name};
}

bool BoxesOverlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The blocks a part's shown texts (its name, its value) cover as the schematic draws them: each
// line stands on its anchor, the part's origin moved by the text's offset, as its bottom left
// corner.
std::vector<Box> PartTextBoxes(const SchematicItem& item) {
  std::vector<Box> boxes;
  const TextMetrics& metrics = CurrentTextMetrics();
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if ((a->displayFlags & (kAttributeShowName | kAttributeShowValue)) == 0) continue;
    const std::string text = AttributeDisplayText(a, a->displayFlags);
    if (text.empty()) continue;
    const int32_t x = item.x1 * 8 + a->xOffset;
    const int32_t y = item.y1 * 8 + a->yOffset;
    boxes.push_back({x, y - metrics.LineHeight(a->font), x + metrics.TextWidth(a->font, text), y,
                     PartNameOf(item) + "'s \"" + text + "\""});
  }
  return boxes;
}

// What is drawn over something else in a circuit: two parts whose drawings overlap, a wire that
// runs over a part, two wires along one line over a stretch, a pin that lies on a wire between
// its ends (it looks joined but is not), and a text block (the title, a stage's title, the
// polynomials) over a part, a wire or another block. Parts may touch at their edges; node names
// stand on their wires.
std::vector<std::string> LayoutOverlaps(const Circuit& circuit) {
  std::vector<Box> texts;
  std::vector<Box> nodeNames;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->text.empty()) continue;
    (text->IsNodeName() ? nodeNames : texts).push_back(TextBox(circuit, *text));
  }
  std::vector<Box> partTexts;
  std::vector<Box> parts;
  std::vector<const SchematicItem*> wires;
  std::vector<std::pair<GridPoint, std::string>> pins;
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemWire) {
      wires.push_back(item);
    } else if (item->kind == kItemComponent && item->component != nullptr && item->component->shape != nullptr) {
      const ShapeRect r =
          NormalizeRect(TransformRectForDraw(item->component->shape->rect, item->orientation, item->x1 * 8, item->y1 * 8));
      // A shape's outline may reach its pins; a part's inside starts one eighth in.
      parts.push_back({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, PartNameOf(*item)});
      for (const Box& text : PartTextBoxes(*item)) partTexts.push_back(text);
      for (const GridPoint& p : GetConnectionPoints(*item)) pins.emplace_back(p, PartNameOf(*item));
    }
  }
  std::vector<std::string> found;
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j) {
      const Box& a = parts[i];
      const Box& b = parts[j];
      // Leads that meet at a shared pin cross only in a corner; a drawing over another covers a
      // grid unit at least each way, or the whole breadth of a slim part.
      const int32_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
      const int32_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      const int32_t slimmest = std::min({a.right - a.left, b.right - b.left, a.bottom - a.top, b.bottom - b.top, 8});
      if (width >= slimmest && height >= slimmest && std::max(width, height) >= 8) {
        found.push_back(a.name + " over " + b.name);
      }
    }
  }
  for (const SchematicItem* w : wires) {
    const std::string at = "wire " + std::to_string(w->x1) + "," + std::to_string(w->y1) + "-" + std::to_string(w->x2) + "," +
                           std::to_string(w->y2);
    for (const Box& part : parts) {
      // Shrunk by one more eighth: a wire may end on a pin at the drawing's edge.
      const Box inside{part.left + 1, part.top + 1, part.right - 1, part.bottom - 1, part.name};
      if (SegmentEntersBox(w->x1 * 8, w->y1 * 8, w->x2 * 8, w->y2 * 8, inside)) found.push_back(at + " over " + part.name);
    }
    for (const SchematicItem* v : wires) {
      if (v <= w) continue;
      const bool horizontal = w->y1 == w->y2 && v->y1 == v->y2 && w->y1 == v->y1;
      const bool vertical = w->x1 == w->x2 && v->x1 == v->x2 && w->x1 == v->x1;
      if (!horizontal && !vertical) continue;
      const int32_t a0 = horizontal ? std::min(w->x1, w->x2) : std::min(w->y1, w->y2);
      const int32_t a1 = horizontal ? std::max(w->x1, w->x2) : std::max(w->y1, w->y2);
      const int32_t b0 = horizontal ? std::min(v->x1, v->x2) : std::min(v->y1, v->y2);
      const int32_t b1 = horizontal ? std::max(v->x1, v->x2) : std::max(v->y1, v->y2);
      if (std::min(a1, b1) > std::max(a0, b0)) found.push_back(at + " along another");
    }
    for (const Box& text : texts) {
      if (SegmentEntersBox(w->x1 * 8, w->y1 * 8, w->x2 * 8, w->y2 * 8, text)) found.push_back(at + " under " + text.name);
    }
    for (const auto& [p, name] : pins) {
      const bool onLine = (w->y1 == w->y2 && p.y == w->y1 && p.x > std::min(w->x1, w->x2) && p.x < std::max(w->x1, w->x2)) ||
                          (w->x1 == w->x2 && p.x == w->x1 && p.y > std::min(w->y1, w->y2) && p.y < std::max(w->y1, w->y2));
      if (onLine) found.push_back("a pin of " + name + " inside " + at);
    }
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (const Box& part : parts) {
      if (BoxesOverlap(texts[i], part)) found.push_back(texts[i].name + " over " + part.name);
    }
    for (size_t j = i + 1; j < texts.size(); ++j) {
      if (BoxesOverlap(texts[i], texts[j])) found.push_back(texts[i].name + " over " + texts[j].name);
    }
  }
  // A part's name or value reads beside its symbol: clear of every part's drawing (its own too),
  // of the wires, of the other parts' texts, of the text blocks and of the node names.
  for (size_t i = 0; i < partTexts.size(); ++i) {
    const Box& text = partTexts[i];
    for (const Box& part : parts) {
      if (BoxesOverlap(text, part)) found.push_back(text.name + " over " + part.name);
    }
    for (const SchematicItem* w : wires) {
      if (SegmentEntersBox(w->x1 * 8, w->y1 * 8, w->x2 * 8, w->y2 * 8, text)) {
        found.push_back(text.name + " over the wire " + std::to_string(w->x1) + "," + std::to_string(w->y1) + "-" +
                        std::to_string(w->x2) + "," + std::to_string(w->y2));
      }
    }
    for (size_t j = i + 1; j < partTexts.size(); ++j) {
      if (BoxesOverlap(text, partTexts[j])) found.push_back(text.name + " over " + partTexts[j].name);
    }
    for (const Box& block : texts) {
      if (BoxesOverlap(text, block)) found.push_back(text.name + " over " + block.name);
    }
    for (const Box& node : nodeNames) {
      if (BoxesOverlap(text, node)) found.push_back(text.name + " over the node name " + node.name);
    }
  }
  // The text blocks (the title box first) stand whole on the sheet, right of and below its corner.
  for (const Box& block : texts) {
    if (block.left < 0 || block.top < 0) found.push_back(block.name + " reaches out of the sheet");
  }
  return found;
}

}  // namespace

// Every design of the table is drawn with room: no part over another, no wire over a part or
// along another wire, no pin in the middle of a wire, no text block over a part, a wire or
// another block.
TEST_P(GeneratedCircuitResponseTest, GeneratedCircuitsAreNotCramped) {
  CFilter filter = FilterOf(GetParam());
  ASSERT_EQ(DesignFilter(filter, 1), 0) << testing::PrintToString(MessageIds());
  ASSERT_EQ(windows_.windows.size(), 1u);
  EXPECT_EQ(LayoutOverlaps(*windows_.windows.front()->circuit), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Designs, GeneratedCircuitResponseTest, ::testing::ValuesIn(kResponseDesigns), ResponseDesignName);

namespace {

// A low-pass Butterworth design of the active sheet, built by the design run.
CFilter LowPassDesign(int saveTo, int saveAs, const std::string& macroName) {
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.Spec.TypeText = "Low-Pass";
  filter.Spec.ResponseText = "Butterworth";
  filter.SaveTo = saveTo;
  filter.SaveAs = saveAs;
  filter.MacroName = macroName;
  return filter;
}

int CountTexts(const Circuit& circuit, const char* text) {
  int n = 0;
  for (const GridTextItem* t = circuit.gridTexts.head; t != nullptr; t = t->next) n += t->text == text ? 1 : 0;
  return n;
}

}  // namespace

// As a macro: the stages go into the macro file's window, which is saved; the new main window gets
// the step source, "In" and "Out" and a part of the macro, whose two-pin component joins the
// group "Filters" of the first library.
TEST_F(FilterCircuitBuildTest, AMacroTakesTheStagesAndAPartCallsIt) {
  CFilter filter = LowPassDesign(1, 2, "/tmp/lowpass4");
  ASSERT_EQ(DesignFilter(filter, 1), 0) << testing::PrintToString(MessageIds());
  ASSERT_EQ(windows_.windows.size(), 2u);
  // The macro file's window is opened first, then the new main window.
  TestWindows::Window& macroWindow = *windows_.windows[0];
  TestWindows::Window& mainWindow = *windows_.windows[1];
  Circuit& main = *mainWindow.circuit;
  Circuit& macro = *macroWindow.circuit;
  EXPECT_EQ(macroWindow.path, "/tmp/lowpass4.MAC");
  EXPECT_EQ(windows_.saved, std::vector<std::string>{"/tmp/lowpass4.MAC"});
  EXPECT_EQ(windows_.libraryChanges, 1);
  const LibraryComponent* component = FindComponent("lowpass4");
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->definition, kDefinitionMacro);
  ASSERT_EQ(component->PinCount(), 2);
  std::vector<std::string> parts;
  for (const SchematicItem* item = main.items.head; item != nullptr; item = item->next) {
    if (item->kind == kItemComponent) parts.push_back(GetAttributeValue(item, kAttrPart) + "=" + GetAttributeValue(item, kAttrValue));
  }
  EXPECT_NE(std::find(parts.begin(), parts.end(), "X1=lowpass4.MAC"), parts.end()) << testing::PrintToString(parts);
  EXPECT_NE(std::find(parts.begin(), parts.end(), "V1="), parts.end());
  EXPECT_EQ(CountTexts(main, "In"), 1);
  EXPECT_EQ(CountTexts(main, "Out"), 1);
  EXPECT_EQ(CountTexts(macro, "Out"), 1);
  EXPECT_EQ(CountTexts(macro, "VP"), 3);  // the supply and the two opamps
  EXPECT_NE(main.textArea.find(".MODEL Step PUL"), std::string::npos);
  EXPECT_NE(macro.textArea.find(".MODEL RM1 RES"), std::string::npos);
  // Both windows plot the response, with the requirements behind it.
  EXPECT_EQ(mainWindow.setups.kinds[kKindAc].rows.size(), 2u);
  EXPECT_EQ(macroWindow.setups.kinds[kKindAc].rows.size(), 2u);
  EXPECT_EQ(mainWindow.plotObjects.size(), 1u);
  EXPECT_EQ(macroWindow.plotObjects.size(), 1u);
  // Each definition stands once among what a part that calls the macro reads (its grid texts and
  // its text) and once in the text of the main window, whose own build reads the text.
  for (const char* name : {".define U ", ".define LP "}) {
    SCOPED_TRACE(name);
    const auto count_in = [&](const std::string& text) {
      int n = 0;
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        n += at == 0 || text[at - 1] == '\n' ? 1 : 0;
      }
      return n;
    };
    int macroDefinitions = count_in(macro.textArea);
    for (const GridTextItem* t = macro.gridTexts.head; t != nullptr; t = t->next) macroDefinitions += count_in(t->text);
    EXPECT_EQ(macroDefinitions, 1);
    EXPECT_EQ(count_in(main.textArea), 1);
  }
}

TEST_F(FilterCircuitBuildTest, MacroNamesThatCannotBeUsedAreRefused) {
  struct Case {
    const char* name;
    int message;
  };
  for (const Case& c : {Case{"/tmp/lp.txt", 12516}, Case{"", 13657}, Case{"/tmp/Resistor", 13652}}) {
    SCOPED_TRACE(c.name);
    windows_.windows.clear();
    const size_t before = sink_.Messages().size();
    CFilter filter = LowPassDesign(1, 2, c.name);
    EXPECT_EQ(DesignFilter(filter, 1), kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    EXPECT_EQ(sink_.Messages().back().message_id, c.message);
  }
  // The topmost window is itself the macro's file.
  windows_.windows.clear();
  windows_.topmost = windows_.Add("/tmp/same.MAC").circuit.get();
  CFilter filter = LowPassDesign(2, 2, "/tmp/same");
  EXPECT_EQ(DesignFilter(filter, 1), kErrorReported);
  EXPECT_EQ(sink_.Messages().back().message_id, 13656);
}

// A user who will not have the macro file overwritten gets no new window, and the current
// schematic stays as it was.
TEST_F(FilterCircuitBuildTest, RefusingToOverwriteTheMacroFileMakesNoWindow) {
  windows_.reopenAnswer = 7;
  CFilter intoNew = LowPassDesign(1, 2, "/tmp/refused");
  EXPECT_EQ(DesignFilter(intoNew, 1), 0);
  EXPECT_TRUE(windows_.windows.empty());
  TestWindows::Window& current = windows_.Add("");
  windows_.topmost = current.circuit.get();
  CFilter intoCurrent = LowPassDesign(2, 2, "/tmp/refused");
  EXPECT_EQ(DesignFilter(intoCurrent, 1), 0);
  EXPECT_EQ(windows_.windows.size(), 1u);
  EXPECT_EQ(current.circuit->items.head, nullptr);
  EXPECT_EQ(current.circuit->gridTexts.head, nullptr);
  EXPECT_TRUE(windows_.saved.empty());
  EXPECT_EQ(MessageIds(), std::vector<int>{});
}

// Into the current schematic: the new circuit goes below what is there, and its node names that
// the old circuit uses too get new names of their own, the same for every text of one name.
TEST_F(FilterCircuitBuildTest, TheCurrentCircuitKeepsItsOwnNodesApart) {
  TestWindows::Window& current = windows_.Add("");
  windows_.topmost = current.circuit.get();
  for (const char* name : {"OUT", "VP"}) {
    GridTextItem* text = current.circuit->NewGridTextObject();
    text->text = name;
    text->x = 4;
    text->y = 30;
  }
  CFilter filter = LowPassDesign(2, 1, "");
  ASSERT_EQ(DesignFilter(filter, 1), 0) << testing::PrintToString(MessageIds());
  ASSERT_EQ(windows_.windows.size(), 1u);
  EXPECT_EQ(CountTexts(*current.circuit, "OUT"), 1);
  EXPECT_EQ(CountTexts(*current.circuit, "VP"), 1);
  EXPECT_EQ(CountTexts(*current.circuit, "VM"), 3);  // no clash: kept
  int lowest = 1 << 30;
  std::map<std::string, int> names;
  for (const GridTextItem* t = current.circuit->gridTexts.head; t != nullptr; t = t->next) {
    if (t->y == 30) continue;
    lowest = std::min(lowest, t->y);
    ++names[t->text];
  }
  EXPECT_GT(lowest, 30);
  EXPECT_EQ(names["Out1"], 1);
  EXPECT_EQ(names["VP1"], 3);  // the supply and the two opamps stay joined
  EXPECT_EQ(names["Out"] + names["OUT"] + names["VP"], 0);
  EXPECT_TRUE(current.shown);
  EXPECT_EQ(current.plotObjects.size(), 1u);
}

// A second design into the same schematic: its definitions replace those of the first, in the
// polynomial texts and in the circuit's text, so one definition of each name holds: the second
// design's. The first design's texts stay, commented out.
TEST_F(FilterCircuitBuildTest, ASecondDesignInTheCurrentCircuitReplacesTheDefinitions) {
  TestWindows::Window& current = windows_.Add("");
  windows_.topmost = current.circuit.get();
  CFilter first = LowPassDesign(2, 1, "");
  ASSERT_EQ(DesignFilter(first, 1), 0) << testing::PrintToString(MessageIds());
  CFilter second = LowPassDesign(2, 1, "");
  second.Spec.Mode[kFilterLowPass] = 2;
  second.Spec.LowHighMode2.Order = 2;
  second.Spec.LowHighMode2.CutoffFrequency = 3000;
  ASSERT_EQ(DesignFilter(second, 1), 0) << testing::PrintToString(MessageIds());
  ASSERT_EQ(windows_.windows.size(), 1u);
  for (const char* name : {".define U", ".define LP"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> live;
    int commented = 0;
    for (const GridTextItem* t = current.circuit->gridTexts.head; t != nullptr; t = t->next) {
      if (t->text.rfind(name, 0) == 0) live.push_back(t->text);
      commented += t->text.rfind(std::string("*") + name, 0) == 0 ? 1 : 0;
    }
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(commented, 1);
    const std::string& area = current.circuit->textArea;
    int liveLines = 0;
    for (size_t at = 0; at < area.size(); at = area.find('\n', at) + 1) {
      liveLines += area.compare(at, std::string(name).size(), name) == 0 ? 1 : 0;
      if (area.find('\n', at) == std::string::npos) break;
    }
    EXPECT_EQ(liveLines, 1);
  }
  // The prototype that holds is the second design's.
  for (const GridTextItem* t = current.circuit->gridTexts.head; t != nullptr; t = t->next) {
    if (t->text.rfind(".define LP", 0) == 0) {
      EXPECT_EQ(t->text, second.LowPassDefineText.substr(0, t->text.size()));
    }
  }
}
