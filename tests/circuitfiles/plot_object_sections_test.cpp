#include "circuitfiles/plot_object_sections.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/program_state.h"
#include "core/text_stream.h"
#include "engine/run_status.h"
#include "tests/support/temporary_folder.h"

namespace {

VerbatimSection AObjectLines(std::vector<std::string> lines) { return {"[AObject]", std::move(lines)}; }

void ExpectSamePlotObject(const PlotObject& a, const PlotObject& b) {
  EXPECT_EQ(a.kindWord, b.kindWord);
  EXPECT_EQ(a.analysis, b.analysis);
  EXPECT_EQ(a.graph1, b.graph1);
  EXPECT_EQ(a.graph2, b.graph2);
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.y1, b.y1);
  EXPECT_EQ(a.x2, b.x2);
  EXPECT_EQ(a.y2, b.y2);
  EXPECT_EQ(a.anchor, b.anchor);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.points, b.points);
  EXPECT_EQ(a.lineColor, b.lineColor);
  EXPECT_EQ(a.fillColor, b.fillColor);
  EXPECT_EQ(a.lineWidth, b.lineWidth);
  EXPECT_EQ(a.layer, b.layer);
  // Tags and texts carry their font; the shapes draw none.
  if (a.IsTag() || a.Kind() == kPlotText) {
    EXPECT_EQ(a.font.height, b.font.height);
    EXPECT_EQ(a.font.colorSlot, b.font.colorSlot);
  }
}

PlotObject MakePlotObject(uint16_t kind, int analysis_kind, int graph1, int graph2) {
  PlotObject o;
  o.kindWord = kind;
  o.analysis = analysis_kind + 1;
  o.graph1 = graph1;
  o.graph2 = graph2;
  o.x1 = 1.25e-3;
  o.y1 = -2.5;
  o.x2 = 0.1;
  o.y2 = 3.000000000000001;  // all 16 digits kept
  o.lineColor = 3;
  o.font.height = -13;
  o.font.colorSlot = 4;
  return o;
}

}  // namespace

// Every kind of plot object comes back from its section as it was: points to the last digit,
// graphs, kinds with their arrow bits, a dimension tag's line, a locked polygon drawn behind the
// curves with points beyond the plot's edges, and a text of two lines.
TEST(PlotObjectSectionsTest, EveryKindReadsBackFromItsSection) {
  std::vector<PlotObject> objects;
  objects.push_back(MakePlotObject(kPlotPointTag | kPlotArrowFilled, 0, 1, 1));
  PlotObject horizontal = MakePlotObject(kPlotHorizontalTag | kPlotArrowFilled, 1, 0, 2);
  horizontal.anchor = 4.75;
  objects.push_back(horizontal);
  PlotObject vertical = MakePlotObject(kPlotVerticalTag, 2, 0, 0);
  vertical.anchor = -1e-9;
  objects.push_back(vertical);
  PlotObject text = MakePlotObject(kPlotText, 0, -1, -1);
  text.text = "Period\r\nof V(3)";
  text.x1 = 5000;
  text.y1 = 2500;
  text.x2 = text.y2 = 0;
  objects.push_back(text);
  PlotObject polygon = MakePlotObject(kPlotPolygon | 0x10, 0, 0, 0);
  polygon.fillColor = 12;
  polygon.layer = 1;
  polygon.points = {{0, 1, 2.5, 0}, {1.5e-3, 0, 0, 2}, {2e-3, 0, -1, 0}};
  polygon.x1 = polygon.y1 = polygon.x2 = polygon.y2 = 0;
  objects.push_back(polygon);
  objects.push_back(MakePlotObject(kPlotLine | kPlotArrowOpen, 0, 0, 0));
  PlotObject box = MakePlotObject(kPlotRectangle, 0, 0, 0);
  box.fillColor = 9;
  box.lineWidth = 3;
  objects.push_back(box);
  for (const PlotObject& object : objects) {
    SCOPED_TRACE(object.kindWord);
    const VerbatimSection section = PlotObjectSection(object, 0);
    PlotObject back;
    ASSERT_TRUE(PlotObjectFromSection(section, 0, back));
    ExpectSamePlotObject(object, back);
    // A text keeps its line break marked on its one line.
    for (const std::string& line : section.lines) EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

// What a file may hold that the reader does not take: a section without a known kind is left
// out; numbers that are no numbers read as 0; a line colour not given is the window's object
// colour; a dimension tag without a second graph measures on its first.
TEST(PlotObjectSectionsTest, SectionsThatSayTooLittleReadSoundly) {
  struct Case {
    std::vector<std::string> lines;
    bool read;
  };
  const Case cases[] = {
      {{"Object=Thing", "Pos=1,2,3,4"}, false},
      {{"Pos=1,2,3,4"}, false},
      {{"Analysis=Noise", "Object=Line"}, false},
      {{"Object=Line", "Pos=x,nan,inf"}, true},
  };
  for (const Case& c : cases) {
    PlotObject object;
    EXPECT_EQ(PlotObjectFromSection(AObjectLines(c.lines), 5, object), c.read) << c.lines[0];
  }
  PlotObject line;
  ASSERT_TRUE(PlotObjectFromSection(AObjectLines({"Object=Line", "Pos=x,nan,1e999,2"}), 5, line));
  EXPECT_EQ(line.x1, 0.0);
  EXPECT_EQ(line.y1, 0.0);
  EXPECT_EQ(line.x2, 0.0);
  EXPECT_EQ(line.y2, 2.0);
  EXPECT_EQ(line.lineColor, 5);
  EXPECT_EQ(line.AnalysisKind(), 0);
  PlotObject tag;
  ASSERT_TRUE(PlotObjectFromSection(AObjectLines({"Analysis=DC", "Object=MeasureH", "w=2", "Pos=1,2,3,4", "Posm=7"}), 0, tag));
  EXPECT_EQ(tag.graph1, 2);
  EXPECT_EQ(tag.graph2, 2);
  EXPECT_EQ(tag.anchor, 7.0);
  EXPECT_EQ(tag.AnalysisKind(), 2);
}

// The objects of a circuit's analysis window go through a saved file and come back.
TEST(PlotObjectSectionsTest, ObjectsStoredInTheDocumentComeBackFromTheSavedFile) {
  ResetProgramState();
  TemporaryFolder folder;
  CircuitDocument document;
  PlotObject tag = MakePlotObject(kPlotPointTag | kPlotArrowFilled, 0, 0, 0);
  PlotObject text = MakePlotObject(kPlotText, 1, -1, -1);
  text.text = "note";
  StoreDocumentPlotObjects(document, {tag, text});
  const std::string path = folder.Path("tags.cir");
  ASSERT_EQ(WriteCircuitFile(document, path, kCircuitVersion600), 0);
  std::unique_ptr<CircuitDocument> opened;
  ASSERT_EQ(OpenCircuitDocument(path, kOpenQuiet, opened, ProgramRunStatus()), 0);
  const std::vector<PlotObject> back = DocumentPlotObjects(*opened);
  ASSERT_EQ(back.size(), 2u);
  ExpectSamePlotObject(back[0], tag);
  ExpectSamePlotObject(back[1], text);
}
