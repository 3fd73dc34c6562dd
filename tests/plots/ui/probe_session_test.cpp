// Scripted sessions of probe mode on the real main window: a circuit opens through File Open,
// the Analysis menu's Probe Transient runs it once, and clicks on the circuit window plot the
// waveforms of what was clicked from the kept run, checked against the numeric output of an
// ordinary run of the same circuit.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "editors/ui/txt_edit.h"
#include "plots/open_analysis.h"
#include "framework/ui/input_dialogs.h"
#include "framework/file_kinds.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/probe_menu_defaults.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/plot_properties_sheet.h"
#include "plots/ui/probe_commands.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFileOpenCommand = 57601;

// The (time in milliseconds, value) lines of a numeric output table.
std::vector<std::pair<double, double>> ProbeTableValues(const std::string& path) {
  std::vector<std::pair<double, double>> values;
  std::ifstream in(path);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.find("(mSec)") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream fields(line);
    double x = 0.0, y = 0.0;
    if (fields >> x >> y) values.emplace_back(x, y);
  }
  return values;
}

class ProbeSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override {
    StartProgram("qntr_probe_");
    ResetProbeMenuDefaults();
  }

  // File Open with the name typed into the dialog.
  CCTDraw* Open(const std::string& path) {
    SetProgramCurrentDirectory(fs::path(path).parent_path().string());
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        TypeFileDialogName(dialog, *name, fs::path(path).filename().string());
      }
      dialog.accept();
    });
    TheMainFrame->OnCommand(kFileOpenCommand);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      auto* frame = dynamic_cast<CMDIFrame*>(child);
      if (frame != nullptr && fs::path(frame->GetTitle()) == fs::path(path)) return dynamic_cast<CCTDraw*>(frame->view);
    }
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CMDIFrame*>(child)) ADD_FAILURE() << "open: " << frame->GetTitle();
    }
    for (const std::string& m : messages_) ADD_FAILURE() << "message: " << m;
    return nullptr;
  }

  static void ChooseFromMenu(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // An ordinary transient run of the circuit from its Limits dialog; the numeric output file's
  // path, after the analysis window was closed again.
  std::string OrdinaryRun(CCTDraw& view) {
    TheMainFrame->MdiClient().setActiveSubWindow(view.frame);
    ChooseFromMenu(kCommandAnalysisTransient);
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || !ClickLimitsRun(*plot)) return {};
    const std::string path = plot->numericOutputPath;
    plot->frame->close();
    QApplication::processEvents();
    return path;
  }

  static bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (done()) return true;
    }
    return false;
  }

  // The point of a text cell (column, row), at its middle.
  static QPoint TextCell(const CTxtEdit& edit, int column, int row) {
    return QPoint(column * edit.ColumnWidth() + edit.ColumnWidth() / 2, row * edit.LineHeight() + edit.LineHeight() / 2);
  }

  // The stored curve of a graph at time t, between its two neighbouring points.
  static double StoredValueAt(CG2DDraw& plot, int g, double t) {
    WaveformStore& store = plot.analysis.Store();
    const StoreGraph& stored = store.Graphs()[static_cast<size_t>(g)];
    for (int32_t k = 1; k <= stored.newestIndex; ++k) {
      const double t0 = store.GetValue(stored.rows[kStoreRowX], k - 1);
      const double t1 = store.GetValue(stored.rows[kStoreRowX], k);
      if (t0 <= t && t <= t1) {
        const double y0 = store.GetValue(stored.rows[kStoreRowY], k - 1);
        const double y1 = store.GetValue(stored.rows[kStoreRowY], k);
        return t1 == t0 ? y0 : y0 + (y1 - y0) * (t - t0) / (t1 - t0);
      }
    }
    return std::nan("");
  }

  // Answers the next modal list dialog: the lines whose text contains one of `wanted` are
  // selected and OK is clicked; the lines offered are kept in `offered`.
  static void AnswerListWith(std::vector<std::string> wanted, std::vector<std::string>* offered) {
    SetModalDialogTestHook([wanted, offered](QDialog& dialog) {
      auto* list = dialog.findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      list->clearSelection();
      for (int row = 0; row < list->count(); ++row) {
        const std::string text = list->item(row)->text().toStdString();
        if (offered != nullptr) offered->push_back(text);
        for (const std::string& w : wanted) {
          if (text.find(w) != std::string::npos) list->item(row)->setSelected(true);
        }
      }
      EXPECT_TRUE(SaveScreenshot(dialog, "probe_list_dialog"));
      ClickAt(*FindControl(dialog, 1), FindControl(dialog, 1)->rect().center());
    });
  }

  // The client point of a grid point of a schematic's first pane.
  static QPoint ClientPoint(CCirDraw& schematic, int x, int y) {
    const QPoint origin = schematic.PaneScrollPos(0);
    const QPoint local(static_cast<int>((x * 8 - origin.x()) / schematic.zoom),
                       static_cast<int>((y * 8 - origin.y()) / schematic.zoom));
    return schematic.PaneRect(0).topLeft() + local;
  }

  // The RC filter schematic opened and its transient in probe mode, idle: the schematic and the
  // plot view (null when the mode did not start).
  std::pair<CCirDraw*, CG2DDraw*> ProbeRcFilter() {
    auto* schematic = dynamic_cast<CCirDraw*>(Open(Example("rc_filter.cir")));
    if (schematic == nullptr) return {nullptr, nullptr};
    TheMainFrame->MdiClient().setActiveSubWindow(schematic->frame);
    ChooseFromMenu(kCommandProbeTransient);
    CG2DDraw* plot = ActivePlotView();
    return {schematic, plot != nullptr && plot->probeState == kProbeStateIdle ? plot : nullptr};
  }

  // The index of the graph plotting a Y text, or -1.
  static int GraphOf(CG2DDraw& plot, const std::string& y) {
    const std::vector<PlotGraph>& graphs = plot.analysis.Graphs();
    for (size_t g = 0; g < graphs.size(); ++g) {
      if (graphs[g].yText == y) return static_cast<int>(g);
    }
    return -1;
  }
};

TEST_F(ProbeSessionTest, ClickingTheCollectorOfTheBjtAmplifierPlotsItsWaveformFromTheKeptRun) {
  const std::string path = Example("bjt_amplifier.ckt");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr) << FirstMessage();
  auto* text = dynamic_cast<CTxtDraw*>(circuit);
  ASSERT_NE(text, nullptr);
  // The circuit prints V(COLL): an ordinary run's numeric output is what the probe must show.
  const std::vector<std::pair<double, double>> table = ProbeTableValues(OrdinaryRun(*circuit));
  ASSERT_GE(table.size(), 50u) << FirstMessage();

  // Probe Transient runs the circuit once and waits for clicks with nothing plotted.
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->probeState, kProbeStateIdle) << FirstMessage();
  EXPECT_TRUE(plot->analysis.Graphs().empty());
  const std::string run_data = RunDataFileName(path, false, 0);
  ASSERT_TRUE(fs::exists(run_data)) << run_data;
  const auto kept_time = fs::last_write_time(run_data);

  // A click on COLL in "RC VCC COLL 4.7K" (line 7) plots V(COLL).
  CTxtEdit& edit = text->Edit();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ClickAt(*edit.viewport(), TextCell(edit, 8, 6));
  ASSERT_TRUE(WaitUntil([plot] { return !plot->analysis.Graphs().empty() && !plot->Running(); }));
  ASSERT_EQ(plot->analysis.Graphs().size(), 1u);
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(COLL)");
  EXPECT_EQ(plot->analysis.Graphs()[0].xText, "T");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // The plot came from the kept points: the run-data file was read, not written again.
  EXPECT_EQ(fs::last_write_time(run_data), kept_time);
  for (const auto& [x_ms, y] : table) {
    const double t = x_ms * 1e-3;
    EXPECT_NEAR(StoredValueAt(*plot, 0, t), y, 1e-3 * std::max(1.0, std::fabs(y))) << "t=" << t;
  }
  // The waveform is drawn in its colour.
  QApplication::processEvents();
  const QImage& image = plot->Image();
  const QColor line = ColorSlotColor(plot->analysis.Graphs()[0].style.lineColor);
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) coloured += image.pixelColor(x, y) == line ? 1 : 0;
  }
  EXPECT_GT(coloured, 50);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_bjt_collector"));

  // Many Traces: a click on BASE adds V(BASE); a click on a blank adds nothing.
  ClickAt(*edit.viewport(), TextCell(edit, 9, 4));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "V(BASE)");
  ClickAt(*edit.viewport(), TextCell(edit, 2, 6));
  QApplication::processEvents();
  EXPECT_EQ(plot->probeWaveforms.size(), 2u);
  EXPECT_TRUE(SaveScreenshot(plot->Image(), "probe_bjt_collector_and_base"));

  // One Trace: the next click leaves only its own waveform.
  ChooseFromMenu(16004);
  EXPECT_EQ(ProbeSettings[0].traceMode, 16004);
  ClickAt(*edit.viewport(), TextCell(edit, 4, 7));
  ASSERT_TRUE(WaitUntil([plot] { return plot->probeWaveforms.size() == 1 && !plot->Running() && plot->analysis.Graphs().size() == 1; }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(EMIT)");

  // Exit Probe ends the analysis.
  ChooseFromMenu(kCommandExitProbe);
  QApplication::processEvents();
  EXPECT_EQ(OpenAnalysisKind(), -1);
  EXPECT_EQ(ActivePlotView(), nullptr);
}

// A subcircuit's definition names its own pins and parts: a click on a word there plots
// nothing, though the circuit has a node of that name; the same word outside plots that node.
TEST_F(ProbeSessionTest, AClickInsideASubcircuitDefinitionPlotsNothing) {
  const fs::path path = home_ / "data" / "divider.ckt";
  std::ofstream(path, std::ios::binary) << "Divider in a subcircuit\r\n"          // 0
                                        << "V1 IN 0 PULSE(0 1 0 1U 1U 0.5M 1M)\r\n"  // 1
                                        << "X1 IN MID DIV\r\n"                  // 2
                                        << "R9 MID 0 10K\r\n"                   // 3
                                        << ".SUBCKT DIV IN OUT\r\n"             // 4
                                        << "R1 IN OUT 1K\r\n"                   // 5
                                        << "R2 OUT 0 1K\r\n"                    // 6
                                        << ".ENDS\r\n"                          // 7
                                        << ".TRAN 10U 1M\r\n"                   // 8
                                        << ".END\r\n";
  CCTDraw* circuit = Open(path.string());
  ASSERT_NE(circuit, nullptr);
  auto* text = dynamic_cast<CTxtDraw*>(circuit);
  ASSERT_NE(text, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->probeState, kProbeStateIdle) << FirstMessage();
  CTxtEdit& edit = text->Edit();

  // IN on "R1 IN OUT 1K" (line 5) and on the .SUBCKT line itself: nothing.
  for (const QPoint cell : {QPoint(4, 5), QPoint(13, 4)}) {
    TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
    ClickAt(*edit.viewport(), TextCell(edit, cell.x(), cell.y()));
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(plot->probeWaveforms.empty()) << "column " << cell.x() << " line " << cell.y();
    EXPECT_TRUE(plot->analysis.Graphs().empty());
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();

  // IN on "V1 IN 0 ..." (line 1): V(IN).
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ClickAt(*edit.viewport(), TextCell(edit, 4, 1));
  ASSERT_TRUE(WaitUntil([plot] { return !plot->analysis.Graphs().empty() && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(IN)");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_text_outside_subcircuit"));

  ChooseFromMenu(kCommandExitProbe);
  QApplication::processEvents();
}

TEST_F(ProbeSessionTest, ClicksOnASchematicPlotThePinsNodeAndTheWiresNode) {
  const auto [schematic, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  // The capacitor's upper pin at (18, 10) is the node OUT.
  TheMainFrame->MdiClient().setActiveSubWindow(schematic->frame);
  ClickAt(*schematic, ClientPoint(*schematic, 18, 10));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(OUT)");
  // The output of the RC filter rises after the pulse's edge at 0.1 ms.
  EXPECT_LT(StoredValueAt(*plot, 0, 0.05e-3), 1.01);
  EXPECT_GT(StoredValueAt(*plot, 0, 4e-3), 1.5);
  // The wire from (18, 10) on to R2 at (26, 10) carries the same node.
  ClickAt(*schematic, ClientPoint(*schematic, 22, 10));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "V(OUT)");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_rc_filter_schematic"));
  plot->frame->close();
  QApplication::processEvents();
  EXPECT_EQ(ActivePlotView(), nullptr);
}

// A click on a node's label (the grid text OUT) plots that node, away from its wire and pins.
TEST_F(ProbeSessionTest, AClickOnANodesLabelPlotsThatNode) {
  const auto [schematic, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  GridTextItem* label = nullptr;
  for (GridTextItem* text = schematic->circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->text == "OUT") label = text;
  }
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->IsNodeName());
  // The middle of the label's box (eighths of a grid unit), as a client point of the first pane.
  const QPoint middle = GetBoundsRect(*label).center();
  const QPoint origin = schematic->PaneScrollPos(0);
  const QPoint click = schematic->PaneRect(0).topLeft() +
                       QPoint(static_cast<int>((middle.x() - origin.x()) / schematic->zoom),
                              static_cast<int>((middle.y() - origin.y()) / schematic->zoom));
  // Its grid point is on no wire (the wires of the label's node run along row 10).
  ASSERT_NE(schematic->GridPointAt(click, 0).y, 10);
  TheMainFrame->MdiClient().setActiveSubWindow(schematic->frame);
  ClickAt(*schematic, click);
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "V(OUT)");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_rc_filter_node_label"));
  plot->frame->close();
  QApplication::processEvents();
}

// A transistor's collector current chosen from the Select Variables list of its name (Y axis
// Current) equals the numeric output of an ordinary run that prints IC(Q1), and equals the
// current of the collector resistor typed through Add Plot; Delete Plots takes one away.
TEST_F(ProbeSessionTest, ATransistorsCollectorCurrentChosenFromSelectVariablesEqualsTheNumericOutput) {
  std::string text;
  {
    std::ifstream in(fs::path(QNTR_SOURCE_DIR) / "examples" / "bjt_amplifier.ckt");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t print = text.find(".PRINT TRAN V(COLL)");
  ASSERT_NE(print, std::string::npos);
  text.replace(print, 19, ".PRINT TRAN IC(Q1)");
  const fs::path path = home_ / "data" / "bjt_current.ckt";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  CCTDraw* circuit = Open(path.string());
  ASSERT_NE(circuit, nullptr) << FirstMessage();
  auto* text_view = dynamic_cast<CTxtDraw*>(circuit);
  ASSERT_NE(text_view, nullptr);
  const std::vector<std::pair<double, double>> table = ProbeTableValues(OrdinaryRun(*circuit));
  ASSERT_GE(table.size(), 50u) << FirstMessage();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // The table's currents are in mA: the bias point's is about 1.3 mA.
  EXPECT_GT(table.front().second, 0.5);

  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandProbeTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->probeState, kProbeStateIdle) << FirstMessage();
  // Y axis Current; a click on the name Q1 offers the transistor's terminal currents.
  ChooseFromMenu(16009);
  std::vector<std::string> offered;
  AnswerListWith({"IC(Q1)"}, &offered);
  CTxtEdit& edit = text_view->Edit();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ClickAt(*edit.viewport(), TextCell(edit, 0, 8));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"IB(Q1)", "IC(Q1)", "IE(Q1)", "IS(Q1)"}));
  ASSERT_EQ(plot->analysis.Graphs()[0].yText, "IC(Q1)");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  for (const auto& [x_ms, y_ma] : table) {
    EXPECT_NEAR(StoredValueAt(*plot, 0, x_ms * 1e-3), y_ma * 1e-3, 1e-3 * std::fabs(y_ma * 1e-3)) << "t=" << x_ms;
  }

  // Add Plot: the current of the collector resistor, typed, is the same current.
  SetModalDialogTestHook([](QDialog& dialog) {
    auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, 10));
    ASSERT_NE(field, nullptr);
    field->setText("I(RC)");
    EXPECT_TRUE(SaveScreenshot(dialog, "probe_add_expression"));
    ClickAt(*FindControl(dialog, 1), FindControl(dialog, 1)->rect().center());
  });
  ChooseFromMenu(16082);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }))
      << plot->probeWaveforms.size() << " " << FirstMessage();
  ASSERT_EQ(plot->analysis.Graphs()[1].yText, "I(RC)");
  for (const auto& [x_ms, y_ma] : table) {
    const double t = x_ms * 1e-3;
    EXPECT_NEAR(StoredValueAt(*plot, 1, t), StoredValueAt(*plot, 0, t), 1e-3 * std::fabs(y_ma * 1e-3)) << "t=" << x_ms;
  }
  // An expression that does not compile shows its message and plots nothing new.
  SetModalDialogTestHook([](QDialog& dialog) {
    qobject_cast<QLineEdit*>(FindControl(dialog, 10))->setText("IC(NOPE)");
    ClickAt(*FindControl(dialog, 1), FindControl(dialog, 1)->rect().center());
  });
  ChooseFromMenu(16082);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  EXPECT_FALSE(messages_.empty());
  EXPECT_EQ(plot->probeWaveforms.size(), 2u);
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }))
      << plot->analysis.Graphs().size() << " " << plot->lastResult << " " << testing::PrintToString(messages_);
  messages_.clear();

  // Delete Plots: IC(Q1) goes, I(RC) stays.
  AnswerListWith({"IC(Q1)"}, nullptr);
  ChooseFromMenu(16081);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "I(RC)");
  EXPECT_EQ(plot->probeWaveforms.size(), 1u);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_bjt_collector_current"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  plot->frame->close();
  QApplication::processEvents();
}

// Power on a schematic: a resistor's only power is PD, taken without asking; a wire offers the
// circuit's totals in the Power dialog.
TEST_F(ProbeSessionTest, APowerClickPlotsThePartsPowerOrTheChosenTotal) {
  const auto [schematic, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  // V(IN) and V(OUT) first, for the resistor's power.
  ClickAt(*schematic, ClientPoint(*schematic, 10, 10));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  ClickAt(*schematic, ClientPoint(*schematic, 18, 10));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }));
  ChooseFromMenu(16010);
  // R1 lies from (10, 10) to (14, 10): a click on its body.
  ClickAt(*schematic, ClientPoint(*schematic, 12, 10) + QPoint(0, 3));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 3 && !plot->Running(); }));
  ASSERT_EQ(plot->analysis.Graphs()[2].yText, "PD(R1)") << FirstMessage();
  for (const double t : {0.05e-3, 0.5e-3, 2e-3, 4e-3}) {
    const double v = StoredValueAt(*plot, GraphOf(*plot, "V(IN)"), t) - StoredValueAt(*plot, GraphOf(*plot, "V(OUT)"), t);
    EXPECT_NEAR(StoredValueAt(*plot, 2, t), v * v / 1000.0, 1e-3 * v * v / 1000.0 + 1e-12) << t;
  }
  // The wire from (18, 10) to (26, 10): the Power dialog offers the totals; PDT is chosen.
  std::vector<std::string> offered;
  AnswerListWith({"PDT"}, &offered);
  ClickAt(*schematic, ClientPoint(*schematic, 22, 10));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 4 && !plot->Running(); }));
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"PST", "PDT", "PGT"}));
  EXPECT_EQ(plot->analysis.Graphs()[3].yText, "PDT");
  // The total dissipation holds R1's.
  EXPECT_GE(StoredValueAt(*plot, 3, 2e-3), StoredValueAt(*plot, 2, 2e-3));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_power"));
  plot->frame->close();
  QApplication::processEvents();
}

// Probe AC replays the kept run: a click on OUT plots its gain in dB as the RC formula gives it,
// and the run-data file is read, not written again.
TEST_F(ProbeSessionTest, AnAcProbeReplotIsReadFromTheKeptRun) {
  const std::string path = Example("rc_filter_ac.ckt");
  CCTDraw* circuit = Open(path);
  ASSERT_NE(circuit, nullptr) << FirstMessage();
  auto* text = dynamic_cast<CTxtDraw*>(circuit);
  ASSERT_NE(text, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(circuit->frame);
  ChooseFromMenu(kCommandProbeAc);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->probeState, kProbeStateIdle) << FirstMessage();
  const std::string run_data = RunDataFileName(path, false, 1);
  ASSERT_TRUE(fs::exists(run_data));
  const auto kept_time = fs::last_write_time(run_data);
  // OUT in "R1 IN OUT 1K" (line 4, row 3).
  CTxtEdit& edit = text->Edit();
  ClickAt(*edit.viewport(), TextCell(edit, 7, 3));
  ASSERT_TRUE(WaitUntil([plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Graphs()[0].yText, "DB(V(OUT))");
  EXPECT_EQ(fs::last_write_time(run_data), kept_time);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // R1 1k into C1 1u with R2 10k across it.
  WaveformStore& store = plot->analysis.Store();
  const StoreGraph& stored = store.Graphs()[0];
  ASSERT_GE(stored.newestIndex, 40);
  for (int32_t k = 0; k <= stored.newestIndex; k += 5) {
    const double f = store.GetValue(stored.rows[kStoreRowX], k);
    const double w = 2 * 3.14159265358979 * f;
    // H = Z / (R1 + Z), Z = R2 || 1/(jwC).
    const double r1 = 1e3, r2 = 1e4, c = 1e-6;
    const double zr = r2 / (1 + w * w * r2 * r2 * c * c), zi = -w * r2 * r2 * c / (1 + w * w * r2 * r2 * c * c);
    const double nr = zr * (r1 + zr) + zi * zi, ni = zi * (r1 + zr) - zr * zi, d = (r1 + zr) * (r1 + zr) + zi * zi;
    const double db = 20 * std::log10(std::hypot(nr / d, ni / d));
    EXPECT_NEAR(store.GetValue(stored.rows[kStoreRowY], k), db, 1e-6) << f;
  }
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_ac_replay"));
  plot->frame->close();
  QApplication::processEvents();
}

// The probe menus' choices are kept in the settings file: One Trace, Save All and graph group 3
// chosen while probing a transient are ticked again after the program was quit and started
// again, and the AC and DC choices keep their own values.
TEST_F(ProbeSessionTest, ProbeChoicesAreKeptFromOneStartToTheNext) {
  {
    const auto [circuit, plot] = ProbeRcFilter();
    ASSERT_NE(plot, nullptr) << FirstMessage();
    ChooseFromMenu(kCommandOneTrace);
    ChooseFromMenu(kCommandSaveAllProbed);
    ChooseFromMenu(kFirstProbeGraphGroup + 3);
    ASSERT_TRUE(WaitUntil([plot = plot] { return plot->probeState == kProbeStateIdle && !plot->Running(); }));
    plot->frame->close();
    QApplication::processEvents();
  }
  const std::string settings = SettingsFilePath();
  QuitProgramForTest(app_);
  std::ifstream in(settings, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[Probe]\r\nAnalysis=Transient\r\nTrace=One\r\nSave=All\r\nSeparate=False\r\n"
                            "Graph Group=3\r\n\r\n[Probe]\r\nAnalysis=AC\r\nTrace=Many\r\nSave=VandI\r\n"),
            std::string::npos)
      << text.str();

  ResetProbeMenuDefaults();
  StartProgramAgain();
  const auto [circuit, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  const auto ticked = [](int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    if (item == nullptr) return false;
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
    return item->isChecked();
  };
  EXPECT_TRUE(ticked(kCommandOneTrace));
  EXPECT_FALSE(ticked(kCommandManyTraces));
  EXPECT_TRUE(ticked(kCommandSaveAllProbed));
  EXPECT_TRUE(ticked(kFirstProbeGraphGroup + 3));
  EXPECT_FALSE(ticked(kFirstProbeGraphGroup + 1));
  QAction* one_trace = TheMainFrame->FindMenuItem(kCommandOneTrace);
  ASSERT_NE(one_trace, nullptr);
  if (auto* menu = qobject_cast<QMenu*>(one_trace->parent())) {
    menu->popup(TheMainFrame->mapToGlobal(QPoint(40, 40)));
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(*menu, "probe_menu_after_restart"));
    menu->close();
  }
  plot->frame->close();
  QApplication::processEvents();
}

// F9 while probing opens the compact Limits form: the limits fields and options without the
// waveform grid, Run Options, Auto Scale Ranges, the points field or the row buttons. A time
// range changed there runs the probed analysis again when the form closes: a click then plots
// the longer run, and the next form opens where this one stood.
TEST_F(ProbeSessionTest, TheProbeLimitsFormRunsTheAnalysisAgainAfterAChange) {
  const auto [schematic, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ChooseFromMenu(kCommandLimits);
  QApplication::processEvents();
  CLimitDlg* limits = plot->limitsDialog;
  ASSERT_NE(limits, nullptr);
  EXPECT_TRUE(limits->Probe());
  for (const int id : {kIdLimitsRun, kIdLimitsAdd, kIdLimitsDelete, kIdLimitsExpand, kIdLimitsProperties, kIdRunOptions,
                       kIdAutoScaleRanges, 17131 + kTransientPoints}) {
    EXPECT_EQ(FindControl(*limits, id), nullptr) << id;
  }
  EXPECT_FALSE(limits->Grid()->isVisible());
  for (const int id : {kIdLimitsStepping, kIdHelp, kIdLimitsClose, kIdStateVariables, kIdOperatingPoint}) {
    EXPECT_NE(FindControl(*limits, id), nullptr) << id;
  }
  EXPECT_TRUE(SaveScreenshot(*limits, "probe_limits_form"));
  auto* range = qobject_cast<QLineEdit*>(FindControl(*limits, 17131 + kTransientTimeRange));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->text(), "5M");
  ClickAt(*range, range->rect().center());
  range->selectAll();
  KeyClick(*range, Qt::Key_Backspace);
  KeyClicks(*range, "8m");
  limits->move(limits->pos() + QPoint(30, 20));
  const QPoint place = limits->pos();
  QWidget* close = FindControl(*limits, kIdLimitsClose);
  ClickAt(*close, close->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(plot->limitsDialog, nullptr);
  ASSERT_TRUE(WaitUntil([plot = plot] { return plot->probeState == kProbeStateIdle && !plot->Running(); }));
  EXPECT_EQ(plot->analysis.Setups().kinds[kKindTransient].limits[kTransientTimeRange], "8m");

  TheMainFrame->MdiClient().setActiveSubWindow(schematic->frame);
  ClickAt(*schematic, ClientPoint(*schematic, 18, 10));
  ASSERT_TRUE(WaitUntil([plot = plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  const int32_t newest = plot->analysis.Store().Graphs()[0].newestIndex;
  ASSERT_GT(newest, 0);
  EXPECT_NEAR(plot->analysis.StoredX(0, newest), 8e-3, 1e-9);
  EXPECT_TRUE(messages_.empty()) << messages_.front();

  ChooseFromMenu(kCommandLimits);
  QApplication::processEvents();
  ASSERT_NE(plot->limitsDialog, nullptr);
  EXPECT_EQ(plot->limitsDialog->pos(), place);
  plot->limitsDialog->close();
  plot->frame->close();
  QApplication::processEvents();
}

// The Properties sheet (F10) of a probe plot edits the probe waveforms: the Plot page shows the
// chosen waveform's X and Y expressions, a typed Y expression and another graph are plotted
// from the kept run on OK, an unchecked Show hides a waveform whose graph stays listed, and an
// expression that does not compile leaves the waveforms as they were.
TEST_F(ProbeSessionTest, ThePropertiesSheetEditsTheProbeWaveforms) {
  const auto [schematic, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(schematic->frame);
  ClickAt(*schematic, ClientPoint(*schematic, 18, 10));
  ASSERT_TRUE(WaitUntil([plot = plot] { return plot->analysis.Graphs().size() == 1 && !plot->Running(); }));
  ClickAt(*schematic, ClientPoint(*schematic, 22, 10));
  ASSERT_TRUE(WaitUntil([plot = plot] { return plot->analysis.Graphs().size() == 2 && !plot->Running(); }));
  const auto line_edit = [](QWidget& dialog, int id) { return qobject_cast<QLineEdit*>(FindControl(dialog, id)); };
  const auto choose_waveform = [](QWidget& dialog, int row) {
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdPlotWaveforms));
    ASSERT_NE(list, nullptr);
    ClickAt(*list->viewport(), list->visualItemRect(list->item(row)).center());
  };
  const auto type_over = [](QLineEdit& edit, const char* text) {
    edit.setFocus();
    edit.selectAll();
    KeyClick(edit, Qt::Key_Backspace);
    KeyClicks(edit, text);
    KeyClick(edit, Qt::Key_Tab);
  };
  std::vector<std::string> shown;
  bool has_header = true;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    has_header = false;
    for (int i = 0; i < tabs->count(); ++i) has_header = has_header || tabs->tabText(i) == "Header";
    choose_waveform(dialog, 1);
    QLineEdit* x = line_edit(dialog, kIdPlotX);
    QLineEdit* y = line_edit(dialog, kIdPlotY);
    ASSERT_TRUE(x != nullptr && y != nullptr);
    shown = {x->text().toStdString(), y->text().toStdString()};
    type_over(*y, "V(OUT)*2");
    auto* group = qobject_cast<QComboBox*>(FindControl(dialog, kIdPlotGraph));
    group->setFocus();
    KeyClick(*group, Qt::Key_Down);
    EXPECT_TRUE(SaveScreenshot(dialog, "probe_properties_plot_page"));
    ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
  });
  plot->setFocus();
  KeyClick(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  EXPECT_FALSE(has_header);
  EXPECT_EQ(shown, (std::vector<std::string>{"T", "V(OUT)"}));
  ASSERT_TRUE(WaitUntil([plot = plot] { return !plot->Running(); }));
  ASSERT_EQ(plot->analysis.Graphs().size(), 2u);
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "V(OUT)*2");
  EXPECT_EQ(plot->analysis.Graphs()[1].plotGroup, 2);
  EXPECT_EQ(plot->probeWaveforms[1].yExpression, "V(OUT)*2");
  EXPECT_NEAR(StoredValueAt(*plot, 1, 4e-3), 2 * StoredValueAt(*plot, 0, 4e-3), 1e-9);

  // Show unchecked: the first waveform is hidden, its graph stays.
  SetModalDialogTestHook([&](QDialog& dialog) {
    choose_waveform(dialog, 0);
    ClickButtonAsUser(*qobject_cast<QAbstractButton*>(FindControl(dialog, kIdPlotShow)));
    ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
  });
  plot->setFocus();
  KeyClick(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(WaitUntil([plot = plot] { return !plot->Running(); }));
  ASSERT_EQ(plot->analysis.Graphs().size(), 2u);
  EXPECT_TRUE(plot->analysis.Graphs()[0].hidden);
  EXPECT_TRUE(plot->probeWaveforms[0].hidden);

  // Scales and Formats: the Y range typed for the second waveform (its Auto Scale box clears)
  // holds at the replot; the first keeps its automatic range.
  bool auto_before = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == "Scales and Formats") ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
    }
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdScaleWaveforms));
    ASSERT_NE(list, nullptr);
    ClickAt(*list->viewport(), list->visualItemRect(list->item(1)).center());
    auto* auto_y = qobject_cast<QCheckBox*>(FindControl(dialog, kIdScaleAutoY));
    ASSERT_NE(auto_y, nullptr);
    auto_before = auto_y->isChecked();
    type_over(*line_edit(dialog, kIdScaleLowY), "0.5");
    type_over(*line_edit(dialog, kIdScaleHighY), "7");
    EXPECT_TRUE(SaveScreenshot(dialog, "probe_properties_scales_page"));
    ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
  });
  plot->setFocus();
  KeyClick(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(WaitUntil([plot = plot] { return !plot->Running(); }));
  EXPECT_TRUE(auto_before);
  EXPECT_EQ(plot->probeWaveforms[1].yRange, "7,0.5");
  EXPECT_EQ(plot->probeWaveforms[0].yRange, "");
  ASSERT_EQ(plot->analysis.Graphs().size(), 2u);
  EXPECT_EQ(plot->analysis.Graphs()[1].yMin, 0.5);
  EXPECT_EQ(plot->analysis.Graphs()[1].yMax, 7);
  // The sheet shows the fixed range with Auto Scale cleared.
  bool auto_after = true;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    for (int i = 0; tabs != nullptr && i < tabs->count(); ++i) {
      if (tabs->tabText(i) == "Scales and Formats") ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
    }
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdScaleWaveforms));
    ASSERT_NE(list, nullptr);
    ClickAt(*list->viewport(), list->visualItemRect(list->item(1)).center());
    auto_after = qobject_cast<QCheckBox*>(FindControl(dialog, kIdScaleAutoY))->isChecked();
    EXPECT_EQ(line_edit(dialog, kIdScaleHighY)->text(), "7");
    ClickAt(*FindControl(dialog, kIdCancel), QPoint(5, 5));
  });
  plot->setFocus();
  KeyClick(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(WaitUntil([plot = plot] { return !plot->Running(); }));
  EXPECT_FALSE(auto_after);

  // An expression that does not compile: its message, and the waveforms as they were.
  messages_.clear();
  SetModalDialogTestHook([&](QDialog& dialog) {
    choose_waveform(dialog, 1);
    type_over(*line_edit(dialog, kIdPlotY), "V(OUT");
    ClickAt(*FindControl(dialog, kIdOk), QPoint(5, 5));
  });
  plot->setFocus();
  KeyClick(*plot, Qt::Key_F10);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(WaitUntil([plot = plot] { return !plot->Running(); }));
  EXPECT_FALSE(messages_.empty());
  ASSERT_EQ(plot->analysis.Graphs().size(), 2u);
  EXPECT_EQ(plot->probeWaveforms[1].yExpression, "V(OUT)*2");
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "V(OUT)*2");
  plot->frame->close();
  QApplication::processEvents();
}

// While probing, Overlap puts the plot window over the right half of the upper half and the
// circuit window over the whole client area; a maximise asked for either (Window > Maximize, the
// window's own menu) becomes a fit to the client area, and the circuit window brought up stays
// directly behind the plot window.
TEST_F(ProbeSessionTest, TheProbeWindowsKeepTheirLayoutAndOrder) {
  const auto [circuit, plot] = ProbeRcFilter();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  QMdiArea& area = TheMainFrame->MdiClient();
  const QSize client = area.viewport()->size();
  ChooseFromMenu(17304);
  QApplication::processEvents();
  EXPECT_EQ(circuit->frame->geometry(), QRect(QPoint(0, 0), client));
  EXPECT_EQ(plot->frame->geometry(), QRect(client.width() / 2, 0, client.width() / 2, client.height() / 2));
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), plot->frame);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "probe_overlap"));

  // The circuit window brought up goes directly behind the plot window.
  area.setActiveSubWindow(circuit->frame);
  QApplication::processEvents();
  QApplication::processEvents();
  const QList<QMdiSubWindow*> order = area.subWindowList(QMdiArea::StackingOrder);
  ASSERT_GE(order.size(), 2);
  EXPECT_EQ(order.back(), plot->frame);
  EXPECT_EQ(order[order.size() - 2], circuit->frame);

  // Maximize (the Windows menu) and the window's own maximise fit the window to the client area.
  ChooseFromMenu(17305);
  QApplication::processEvents();
  EXPECT_FALSE(circuit->frame->isMaximized());
  // The plot window's own menu: Maximize.
  QAction* maximize = nullptr;
  for (QAction* action : plot->frame->systemMenu()->actions()) {
    if (action->text().remove('&') == "Maximize") maximize = action;
  }
  ASSERT_NE(maximize, nullptr);
  maximize->trigger();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(plot->frame->isMaximized());
  EXPECT_EQ(plot->frame->geometry(), QRect(QPoint(0, 0), client));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  plot->frame->close();
  QApplication::processEvents();
}

}  // namespace
