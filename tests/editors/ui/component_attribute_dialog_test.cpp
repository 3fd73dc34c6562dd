// Scripted sessions of the component attribute dialog on the real main window: a resistor placed
// from the palette gets its value typed in the dialog; in the diode bridge example the load's
// value and the diodes' model parameter are changed through the dialog's controls, the circuit
// saved and run through the batch, and the run's output follows each change. Bad input (an
// empty model name, a parameter that is no number) gets its message and changes nothing.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "app/ui/component_palette.h"
#include "app/ui/main_frame.h"
#include "app/ui/open_file_of_kind.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuitfiles/circuit_document.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/attribute_display_dialog.h"
#include "editors/schematic/ui/attribute_text_editor.h"
#include "editors/schematic/ui/component_attribute_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/analysis_limits.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/message_box.h"
#include "models/model_type_table.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/analysis_setups_target.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOpenSchematic = 1;  // the schematic kind of OpenFileOfKind

class ComponentAttributeDialogTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_attr_", QSize(1000, 760)); }

  // The circuit opened as File Open opens the file it is given (the file dialog itself is
  // the schematic editing session's).
  CCirDraw* OpenCircuit(const fs::path& path) {
    const OpenFileResult opened = OpenFileOfKind(path.string(), kOpenSchematic);
    QApplication::processEvents();
    auto* frame = dynamic_cast<CCirFrame*>(opened.window);
    return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  }

  void ChooseFromPalette(int palette, const std::string& name) {
    CComponentToolBar* bar = TheMainFrame->Palette(palette - 1);
    ASSERT_NE(bar, nullptr);
    if (!bar->isVisible()) PressKey(*TheMainFrame, Qt::Key_0 + palette, Qt::ControlModifier);
    QApplication::processEvents();
    QListWidget& list = bar->List();
    const QList<QListWidgetItem*> found = list.findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    list.scrollToItem(found.front());
    ClickAt(*list.viewport(), list.visualItemRect(found.front()).center());
  }

  // The diode bridge example copied into the data folder (each test its own name: one process
  // runs the program several times).
  fs::path CopyBridge(const std::string& name) { return Example("diode_bridge.cir", name); }

  QPoint At(const CCirDraw& view, QPoint grid) const { return view.GridToPane(grid, 3) + view.PaneRect(3).topLeft(); }

  static SchematicItem* Part(CCirDraw& view, const std::string& name) {
    for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && GetAttributeValue(item, kAttrPart) == name) return item;
    }
    return nullptr;
  }

  // The attribute dialog the next action opens, answered by `answer` from inside its modal run.
  // Whether a dialog was answered.
  bool AnswerAttributeDialog(const std::function<void()>& action,
                             const std::function<void(CGetParametersDlg&)>& answer) {
    bool answered = false;
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* attributes = dynamic_cast<CGetParametersDlg*>(&dialog)) {
        answered = true;
        answer(*attributes);
      }
    });
    action();
    SetModalDialogTestHook(nullptr);
    return answered;
  }

  // A double click on a two-pin part's body, where none of its texts lies: first along the line
  // between its pins, then anywhere in its drawing that nothing else (a grid text, a neighbour)
  // covers.
  void DoubleClickPart(CCirDraw& view, SchematicItem* item) {
    const GridPoint a = PinPosition(item, 0);
    const GridPoint b = PinPosition(item, 1);
    const QPoint from = At(view, QPoint(a.x, a.y));
    const QPoint to = At(view, QPoint(b.x, b.y));
    std::vector<QPoint> candidates;
    for (int k = 1; k < 8; ++k) candidates.push_back(from + (to - from) * k / 8);
    const QRect box = view.GetDisplayBox(*item);
    for (int y = box.top() / 8; y <= box.bottom() / 8; ++y) {
      for (int x = box.left() / 8; x <= box.right() / 8; ++x) candidates.push_back(At(view, QPoint(x, y)));
    }
    for (const QPoint& point : candidates) {
      if (view.AttributeAtPoint(point, nullptr) == nullptr && view.HitTestObject(point).item == item) {
        DoubleClickAt(view, point);
        return;
      }
    }
    ADD_FAILURE() << "no free point on the part's body";
  }

  // The pixel at the middle of an attribute's text.
  QPoint TextPoint(CCirDraw& view, SchematicItem* item, int id) {
    ComponentAttribute* attribute = FindAttribute(item, id);
    const QRect pane = view.PaneRect(3);
    for (int y = pane.top(); y < pane.bottom(); y += 2) {
      for (int x = pane.left(); x < pane.right(); x += 2) {
        SchematicItem* owner = nullptr;
        if (view.AttributeAtPoint(QPoint(x, y), &owner) == attribute && owner == item) return QPoint(x + 3, y + 3);
      }
    }
    ADD_FAILURE() << "the attribute's text is not shown";
    return {};
  }

  static QLineEdit& ValueField(CGetParametersDlg& dialog) {
    return *static_cast<QComboBox*>(FindControl(dialog, kAttributeValue))->lineEdit();
  }
  static QListWidget& AttributeList(CGetParametersDlg& dialog) {
    return *static_cast<QListWidget*>(FindControl(dialog, kAttributeList));
  }
  static QPushButton& Button(CGetParametersDlg& dialog, int id) { return *static_cast<QPushButton*>(FindControl(dialog, id)); }

  // The highest value of the V(RL) table of a batch transient of the file.
  double BatchPeakOfLoad(const fs::path& path) {
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(path.string()));
    if (host.ActiveDocument() == nullptr) return 0.0;
    AnalysisSetupsTarget rows(host.ActiveDocument()->analyses);
    EXPECT_EQ(rows.SetOutputRow(kKindTransient, 0, "V(RL)", 'A', kWaveformOutput), 0);
    rows.MergeRows(kKindTransient);
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    host.CloseCircuit();
    fs::path output = path;
    output.replace_extension(".TNO");
    std::ifstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    const auto heading = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.find("V(RL)") != std::string::npos; });
    EXPECT_NE(heading, lines.end()) << output;
    if (heading == lines.end() || heading + 1 == lines.end()) return 0.0;
    double scale = 1.0;
    if ((heading + 1)->find("(mV)") != std::string::npos) scale = 1e-3;
    double peak = -1e30;
    for (auto line = heading + 2; line != lines.end(); ++line) {
      std::istringstream row(*line);
      double t = 0.0;
      double v = 0.0;
      if (!(row >> t >> v)) break;
      peak = std::max(peak, v * scale);
    }
    return peak;
  }
};

TEST_F(ComponentAttributeDialogTest, APlacedResistorTakesTheValueTypedInItsDialog) {
  const fs::path path = CopyBridge("bridge1.cir");
  CCirDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  ChooseFromPalette(1, "Resistor");
  PressKey(*view, Qt::Key_D, Qt::ControlModifier);

  // Cancel drops the new part.
  EXPECT_TRUE(AnswerAttributeDialog([&] { ClickAt(*view, At(*view, QPoint(30, 30))); },
                                    [](CGetParametersDlg& dialog) { ClickButtonAsUser(Button(dialog, kIdCancel)); }));
  EXPECT_EQ(Part(*view, "R1"), nullptr);

  // Placed again: the dialog opens on the VALUE row with its hint; typing replaces the value.
  EXPECT_TRUE(AnswerAttributeDialog([&] { ClickAt(*view, At(*view, QPoint(30, 30))); },
                                    [&](CGetParametersDlg& dialog) {
                                      EXPECT_EQ(AttributeList(dialog).currentRow(), 1);
                                      EXPECT_TRUE(AttributeList(dialog).currentItem()->text().startsWith("VALUE="));
                                      EXPECT_FALSE(dialog.HintText().isEmpty());
                                      EXPECT_FALSE(Button(dialog, kAttributeNext).isEnabled());
                                      KeyClicks(ValueField(dialog), "4.7K");
                                      EXPECT_EQ(AttributeList(dialog).currentItem()->text(), "VALUE=4.7K");
                                      EXPECT_TRUE(SaveScreenshot(dialog, "attribute_dialog_1_resistor"));
                                      ClickButtonAsUser(Button(dialog, kIdOk));
                                    }));
  SchematicItem* placed = Part(*view, "R1");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(GetAttributeValue(placed, kAttrValue), "4.7K");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "attribute_dialog_2_placed"));
}

TEST_F(ComponentAttributeDialogTest, ValuesAndModelParametersChangedInTheDialogChangeTheBatchRun) {
  const fs::path path = CopyBridge("bridge2.cir");
  const double original_peak = BatchPeakOfLoad(path);
  CCirDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);

  // The load: 1K becomes 10K; the attribute text on the schematic changes with it.
  SchematicItem* load = Part(*view, "RL");
  ASSERT_NE(load, nullptr);
  const QImage before = view->grab().toImage();
  EXPECT_TRUE(AnswerAttributeDialog([&] { DoubleClickPart(*view, load); },
                                    [](CGetParametersDlg& dialog) {
                                      EXPECT_EQ(ValueField(dialog).text(), "1K");
                                      KeyClicks(ValueField(dialog), "10K");
                                      ClickButtonAsUser(Button(dialog, kIdOk));
                                    }));
  EXPECT_EQ(GetAttributeValue(load, kAttrValue), "10K");
  QApplication::processEvents();
  EXPECT_NE(view->grab().toImage(), before);

  // A diode: the dialog opens on its MODEL row with DX chosen in the model list. An empty model
  // name is refused with its message and the dialog stays; DX typed back, Edit shows the
  // parameters: a value that is no number is refused, RS=1K is taken and OK saves the model.
  SchematicItem* diode = Part(*view, "D1");
  ASSERT_NE(diode, nullptr);
  const int rs = FindModelParamIndex(kModelDiode, "RS");
  ASSERT_GE(rs, 0);
  ASSERT_LT(rs, kModelCells);
  EXPECT_TRUE(AnswerAttributeDialog([&] { DoubleClickPart(*view, diode); },
                                    [&](CGetParametersDlg& dialog) {
                                      EXPECT_EQ(AttributeList(dialog).currentItem()->text(), "MODEL=DX");
                                      auto& models = *static_cast<QListWidget*>(FindControl(dialog, kAttributeModelList));
                                      ASSERT_NE(models.currentItem(), nullptr);
                                      EXPECT_EQ(models.currentItem()->text(), "DX");
                                      ValueField(dialog).selectAll();
                                      KeyClick(ValueField(dialog), Qt::Key_Delete);
                                      ClickButtonAsUser(Button(dialog, kIdOk));
                                      EXPECT_EQ(messages_.size(), 1u);
                                      EXPECT_TRUE(dialog.isVisible());
                                      KeyClicks(ValueField(dialog), "DX");
                                      ClickButtonAsUser(Button(dialog, kAttributeEditModel));
                                      ASSERT_TRUE(dialog.PanelShown());
                                      auto& source = *static_cast<QLabel*>(FindControl(dialog, kModelSourceText));
                                      EXPECT_TRUE(source.text().startsWith("Source:")) << source.text().toStdString();
                                      auto& cell = *static_cast<QLineEdit*>(FindControl(dialog, kModelFirstEdit + rs));
                                      EXPECT_EQ(cell.text(), "1");
                                      cell.setFocus();
                                      cell.selectAll();
                                      KeyClicks(cell, "abc");
                                      KeyClick(cell, Qt::Key_Return);
                                      EXPECT_EQ(messages_.size(), 2u);
                                      EXPECT_EQ(cell.text(), "1");
                                      cell.selectAll();
                                      KeyClicks(cell, "1K");
                                      KeyClick(cell, Qt::Key_Return);
                                      EXPECT_EQ(messages_.size(), 2u);
                                      EXPECT_TRUE(SaveScreenshot(dialog, "attribute_dialog_3_model_panel"));
                                      ClickButtonAsUser(Button(dialog, kIdOk));
                                    }));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[0].find("No Model Name Given."), std::string::npos) << messages_[0];
  EXPECT_NE(messages_[1].find("Invalid number"), std::string::npos) << messages_[1];
  EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "DX");
  const std::string text = view->textArea->GetText();
  EXPECT_NE(text.find("RS=1K"), std::string::npos) << text;
  EXPECT_NE(text.find("* Diode bridge rectifier"), std::string::npos) << text;
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "attribute_dialog_4_model_saved"));

  // Saved and run: the larger load lifts the output's peak; the series resistance of the
  // diodes then lowers it well below the original.
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view->IsModified());
  std::ifstream saved(path);
  const std::string file((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find("VALUE,10K"), std::string::npos);
  EXPECT_NE(file.find("RS=1K"), std::string::npos);
  const double changed_peak = BatchPeakOfLoad(path);
  EXPECT_GT(original_peak, 7.0);
  EXPECT_LT(changed_peak, original_peak - 0.5);
}

// A double click on the source resistor's value text edits it in place: Esc applies the typed text, which is
// one undo step; an unchanged text leaves the circuit as it was.
TEST_F(ComponentAttributeDialogTest, AnAttributeTextIsEditedInPlaceAndUndone) {
  const fs::path path = CopyBridge("bridge3.cir");
  CCirDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  SchematicItem* load = Part(*view, "RS");
  ASSERT_NE(load, nullptr);

  // Opened and closed unchanged: nothing to save.
  DoubleClickAt(*view, TextPoint(*view, load, kAttrValue));
  CParamEdit* editor = OpenAttributeTextEditor(*view);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "100MEG");
  KeyClick(*editor, Qt::Key_Return);
  EXPECT_EQ(OpenAttributeTextEditor(*view), nullptr);
  EXPECT_FALSE(view->IsModified());

  DoubleClickAt(*view, TextPoint(*view, load, kAttrValue));
  editor = OpenAttributeTextEditor(*view);
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  KeyClicks(*editor, "22MEG");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "attribute_text_in_place"));
  KeyClick(*editor, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(OpenAttributeTextEditor(*view), nullptr);
  EXPECT_EQ(GetAttributeValue(load, kAttrValue), "22MEG");
  EXPECT_TRUE(view->IsModified());
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(GetAttributeValue(Part(*view, "RS"), kAttrValue), "100MEG");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Edit > Change > Attributes...: VALUE turned off hides every value; PART names stay; Undo
// brings them back.
TEST_F(ComponentAttributeDialogTest, AttributeDisplayHidesEveryValueAndUndoShowsThemAgain) {
  const fs::path path = CopyBridge("bridge4.cir");
  CCirDraw* view = OpenCircuit(path);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  const auto shown = [&](const char* part, int id) {
    return (FindAttribute(Part(*view, part), id)->displayFlags & kAttributeShowValue) != 0;
  };
  ASSERT_TRUE(shown("RL", kAttrValue));
  ASSERT_TRUE(shown("D1", kAttrModel));
  const QImage before = view->grab().toImage();
  bool answered = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* display = dynamic_cast<CAttributeDlg*>(&dialog);
    if (display == nullptr) return;
    answered = true;
    EXPECT_EQ(display->windowTitle(), "Attribute Display");
    EXPECT_TRUE(static_cast<QRadioButton*>(FindControl(dialog, 11504))->isChecked());
    ClickButtonAsUser(*static_cast<QRadioButton*>(FindControl(dialog, 11505)));
    ClickButtonAsUser(*static_cast<QRadioButton*>(FindControl(dialog, 11508)));
    EXPECT_TRUE(SaveScreenshot(dialog, "attribute_display_dialog"));
    ClickButtonAsUser(*static_cast<QPushButton*>(FindControl(dialog, kIdOk)));
  });
  QAction* item = TheMainFrame->FindMenuItem(kCommandAttributeDisplay);
  ASSERT_NE(item, nullptr);
  auto* menu = qobject_cast<QMenu*>(item->parent());
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(answered);
  EXPECT_FALSE(shown("RL", kAttrValue));
  EXPECT_FALSE(shown("RS", kAttrValue));
  EXPECT_FALSE(shown("D4", kAttrModel));
  EXPECT_TRUE(shown("RL", kAttrPart));
  QApplication::processEvents();
  EXPECT_NE(view->grab().toImage(), before);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "attribute_display_values_off"));
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(shown("RL", kAttrValue));
  EXPECT_TRUE(shown("D1", kAttrModel));
}

}  // namespace
