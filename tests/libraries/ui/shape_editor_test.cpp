// The shape editor worked as a user works it: opened from the main window's Shape Editor command,
// a new shape drawn with the mouse in each drawing mode, part of it selected with a box, moved,
// undone and redone, the library saved at closing, and the saved shape drawn by the shape
// renderer as a placed component would be.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/component_libraries.h"
#include "circuit/shape_geometry.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/ui/shape_render.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/program_state.h"
#include "editors/schematic/ui/schematic_window.h"
#include "core/message_buttons.h"
#include "engine/simulation_options.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/message_box.h"
#include "framework/ui/window_list.h"
#include "libraries/shapes/shape_editor_files.h"
#include "libraries/shapes/shape_editor_state.h"
#include "libraries/shapes/ui/object_edit_dialog.h"
#include "libraries/shapes/ui/shape_draw_area.h"
#include "libraries/shapes/ui/shape_edit_dialog.h"
#include "libraries/shapes/ui/shape_small_dialogs.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/recorded_message_boxes.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tool-bar button of the editor, clicked as the user clicks it.
void ClickToolButton(CShapeEditDlg& editor, int command) {
  for (QAction* action : editor.ToolBar().actions()) {
    if (action->data().toInt() != command) continue;
    auto* button = qobject_cast<QToolButton*>(editor.ToolBar().widgetForAction(action));
    ASSERT_NE(button, nullptr) << command;
    ASSERT_TRUE(button->isEnabled()) << command;
    button->click();
    return;
  }
  FAIL() << "no button " << command;
}

bool ToolButtonChecked(CShapeEditDlg& editor, int command) {
  for (QAction* action : editor.ToolBar().actions()) {
    if (action->data().toInt() == command) return action->isChecked();
  }
  return false;
}

// Canvas pixels of shape units at the editor's zoom of 4 with the view scrolled to the start.
QPoint At(int x, int y) { return {4 * x, 4 * y}; }

class ShapeEditorTest : public RecordedMessageBoxes {
 protected:
  void SetUp() override {
    TestApplication();
    // Each session starts with no library loaded, as the program does.
    ResetProgramState();
    home_ = PrepareProgramHome("qntr_shp_");
    RecordMessageBoxes();
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    answers_ = {kButtonYes};
    if (TheMainFrame != nullptr) TheMainFrame->close();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    SetMessageBoxTestHook(nullptr);
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearPendingQuitRequest();
    ResetSettingsDataFile();
    FreeProgramDirectory();
    std::filesystem::remove_all(home_);
  }

  // Opens the editor from the main window's command; the session runs inside its modal loop,
  // while the small dialogs it opens are answered by `answer`.
  void RunEditor(const std::function<void(CShapeEditDlg&)>& session,
                 const std::function<void(QDialog&)>& answer = nullptr) {
    bool ran = false;
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* editor = dynamic_cast<CShapeEditDlg*>(&dialog)) {
        ran = true;
        session(*editor);
        if (editor->isVisible()) {
          ADD_FAILURE() << "the editor stayed open";
          editor->EndDialog(0);
        }
      } else if (answer) {
        answer(dialog);
      }
    });
    EXPECT_TRUE(TheMainFrame->OnCommand(kShapeEditorTemplate));
    SetModalDialogTestHook(nullptr);
    EXPECT_TRUE(ran);
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(ShapeEditorTest, ANewShapeIsDrawnSelectedMovedSavedAndDrawnAsItWasMade) {
  const std::string program_library = ReadBytes(DefaultShapeLibraryName());
  auto answer = [](QDialog& dialog) {
    if (auto* name = dynamic_cast<CAddGetName*>(&dialog)) {
      TypeIntoControl(*name, kSmallDialogEdit, "Gate");
      ClickControl(*name, kIdOk);
    } else if (auto* text = dynamic_cast<CInputDlg*>(&dialog)) {
      auto* field = qobject_cast<QPlainTextEdit*>(FindControl(*text, kInputFirstField));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      for (const char* c = "Q1"; *c != 0; ++c) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
        QApplication::sendEvent(field, &press);
      }
      ClickControl(*text, kIdOk);
    }
  };
  answers_ = {kButtonYes};  // "Save Shape Editor changes for ...?"
  RunEditor(
      [&](CShapeEditDlg& editor) {
        editor.resize(900, 700);
        QApplication::processEvents();
        CShapeDraw& area = editor.Area();
        ClickControl(editor, kShapeAdd);
        ASSERT_NE(ShapeEditor().currentShape, nullptr);
        EXPECT_EQ(ShapeEditor().currentShape->name, "Gate");
        EXPECT_EQ(ControlText(*FindControl(editor, kShapeNameEdit)), "Gate");
        EXPECT_TRUE(ToolButtonChecked(editor, 17561));  // Select mode at opening
        SaveScreenshot(editor, "shape_editor_new_shape");

        ClickToolButton(editor, 17568);  // Rectangle Mode
        EXPECT_TRUE(ToolButtonChecked(editor, 17568));
        DragFromTo(area, At(32, 32), At(64, 56));
        SaveScreenshot(editor, "shape_editor_rectangle_mode");
        ClickToolButton(editor, 17566);  // Line Mode
        DragFromTo(area, At(32, 64), At(64, 64));
        SaveScreenshot(editor, "shape_editor_line_mode");
        ClickToolButton(editor, 17570);  // Arc Mode
        DragFromTo(area, At(72, 32), At(96, 56));
        SaveScreenshot(editor, "shape_editor_arc_mode");
        ClickToolButton(editor, 17586);  // Closed Polygon: three corners, then the first again
        ClickAt(area, At(72, 64));
        ClickAt(area, At(96, 64));
        ClickAt(area, At(84, 80));
        SaveScreenshot(editor, "shape_editor_polygon_mode");
        ClickAt(area, At(72, 64));
        ClickToolButton(editor, 17592);  // Text
        ClickAt(area, At(32, 80));
        SaveScreenshot(editor, "shape_editor_text_mode");
        ASSERT_EQ(ShapeEditor().objects.count, 5);
        std::vector<int16_t> kinds;
        for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) kinds.push_back(o->kind);
        EXPECT_EQ(kinds, (std::vector<int16_t>{kShapeRectangle, kShapeLine, kShapeArc, kShapePolyClosed, kShapeText}));
        EXPECT_TRUE(FindControl(editor, kShapeRevert)->isEnabled());

        // A box around the rectangle selects it alone; a drag on it moves it by 8 units.
        ClickToolButton(editor, 17561);
        DragFromTo(area, At(28, 28), At(68, 60));
        const ShapeObject* rect = ShapeEditor().objects.head;
        EXPECT_TRUE(rect->flags & kShapeObjectSelected);
        for (const ShapeObject* o = rect->next; o != nullptr; o = o->next) EXPECT_FALSE(o->flags & kShapeObjectSelected);
        SaveScreenshot(editor, "shape_editor_box_selected");
        DragFromTo(area, At(40, 40), At(48, 48));
        EXPECT_EQ(rect->rect, (ShapeRect{40, 40, 72, 64}));
        SaveScreenshot(editor, "shape_editor_moved");
        const QImage& image = area.Image();
        const QColor background = ColorSlotColor(kFirstSystemSlot);
        EXPECT_NE(image.pixelColor(At(40, 50).x(), At(40, 50).y() + 1), background);  // the moved left edge
        EXPECT_EQ(image.pixelColor(At(32, 50).x(), At(32, 50).y() + 1), background);  // where it was
        EXPECT_EQ(image.pixelColor(At(56, 50).x() + 1, At(56, 50).y() + 1), background);  // not filled

        PressKey(area, Qt::Key_Z, Qt::ControlModifier);  // Undo: back where it was drawn
        EXPECT_EQ(rect->rect, (ShapeRect{32, 32, 64, 56}));
        EXPECT_NE(area.Image().pixelColor(At(32, 50).x(), At(32, 50).y() + 1), background);
        PressKey(area, Qt::Key_Z, Qt::ControlModifier);  // a second Undo moves it again
        EXPECT_EQ(rect->rect, (ShapeRect{40, 40, 72, 64}));

        ClickControl(editor, kShapeClose);
      },
      answer);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Save Shape Editor changes"), std::string::npos);

  // The library went to the data directory; the program's own copy is untouched.
  EXPECT_EQ(ReadBytes(DefaultShapeLibraryName()), ReadBytes(home_ / "data" / "Standard.shp"));
  EXPECT_EQ(ReadBytes(ProgramFilePath("Standard.shp")), program_library);
  ShapeFile saved;
  ASSERT_EQ(ReadShapeFile(saved, (home_ / "data" / "Standard.shp").string()), 0);
  const Shape* gate = FindShapeInFile(saved, "Gate");
  ASSERT_NE(gate, nullptr);
  const std::vector<StoredShapeObject> objects = StoredShapeObjects(gate->data);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0].kind, kShapeRectangle);
  EXPECT_EQ((ShapeRect{ShapeDataInt32(objects[0].data, 0), ShapeDataInt32(objects[0].data, 4),
                       ShapeDataInt32(objects[0].data, 8), ShapeDataInt32(objects[0].data, 12)}),
            (ShapeRect{8, 8, 40, 32}));
  EXPECT_EQ(ShapeDataInt16(objects[3].data, 0), 3);  // the polygon's three corners
  EXPECT_EQ(ShapeDataText(objects[4].data, kTextStringOffset, objects[4].data.size()), "Q1");

  // Drawn as a placed component draws it, at (10, 10).
  QImage drawn(120, 120, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    DrawContext context(drawn);
    PinPainter painter{&context, nullptr, nullptr, nullptr};
    EXPECT_EQ(DrawShapeData(painter, gate, 0, 10, 10, kShapeDrawPlacedComponent), 1);
  }
  SaveScreenshot(drawn, "shape_editor_saved_shape_drawn");
  EXPECT_NE(drawn.pixelColor(18, 30), QColor(Qt::white));  // the rectangle's left edge
  EXPECT_NE(drawn.pixelColor(30, 18), QColor(Qt::white));  // its top edge
  EXPECT_NE(drawn.pixelColor(14, 42), QColor(Qt::white));  // the line
  EXPECT_EQ(drawn.pixelColor(30, 30), QColor(Qt::white));  // inside the rectangle
  EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(ShapeEditorTest, ADamagedLibraryLeavesTheEditorAndTheFileAsTheyWere) {
  const std::filesystem::path damaged = home_ / "data" / "damaged.shp";
  std::string bytes = ReadBytes(DefaultShapeLibraryName());
  bytes.resize(bytes.size() / 2);
  {
    std::ofstream out(damaged, std::ios::binary);
    out << bytes;
  }
  RunEditor(
      [&](CShapeEditDlg& editor) {
        auto* combo = qobject_cast<QComboBox*>(FindControl(editor, kShapeFileCombo));
        ASSERT_NE(combo, nullptr);
        const int files = combo->count();
        const std::string shown = ControlText(*FindControl(editor, kShapeNameEdit));
        ClickToolButton(editor, 12119);  // Open File
        EXPECT_EQ(combo->count(), files);
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(ControlText(*FindControl(editor, kShapeNameEdit)), shown);
        SaveScreenshot(editor, "shape_editor_damaged_file_refused");
        ClickControl(editor, kShapeClose);
      },
      [&](QDialog& dialog) {
        if (auto* files = dynamic_cast<ProgramFileDialog*>(&dialog)) {
          files->SetTypedName(damaged.string());
          files->accept();
        }
      });
  ASSERT_EQ(messages_.size(), 1u);  // the reader's message; no save question at closing
  EXPECT_EQ(ReadBytes(damaged), bytes);
  EXPECT_EQ(ShapeFiles().size(), 1u);
}

// A part placed before the editor opened, whose shape grows while it is open: once the editor
// closes the schematic measures the part again, as a part placed afterwards is measured, so
// that clicks and repaints reach the grown drawing.
TEST_F(ShapeEditorTest, ClosingTheEditorHasTheOpenSchematicsMeasureTheirPartsAgain) {
  CCirDraw* view = nullptr;
  for (CDraw* v = WindowList::head; v != nullptr && view == nullptr; v = v->nextView) view = dynamic_cast<CCirDraw*>(v);
  ASSERT_NE(view, nullptr);
  LibraryComponent* resistor = FindComponent("RESISTOR");
  ASSERT_NE(resistor, nullptr);
  ASSERT_NE(resistor->shape, nullptr);
  const auto place = [&] {
    SchematicItem* item = view->circuit.NewComponentObject();
    item->kind = kItemComponent;
    item->component = resistor;
    item->x1 = 20;
    item->y1 = 20;
    return item;
  };
  SchematicItem* placed = place();
  ASSERT_NE(placed, nullptr);
  const QRect before = view->GetDisplayBox(*placed);
  Shape* grown = nullptr;
  RunEditor([&](CShapeEditDlg& editor) {
    for (auto& file : ShapeFiles()) {
      for (Shape* shape = file->shapes.head; shape != nullptr; shape = shape->next) {
        if (shape == resistor->shape) grown = shape;
      }
    }
    if (grown != nullptr) grown->rect.right += 80;
    ClickControl(editor, kShapeClose);
  });
  ASSERT_NE(grown, nullptr);
  // The shared library's resistor gets its size back however the test ends.
  const std::unique_ptr<Shape, void (*)(Shape*)> restore(grown, [](Shape* shape) { shape->rect.right -= 80; });
  ASSERT_EQ(resistor->shape, grown);
  SchematicItem* fresh = place();
  ASSERT_NE(fresh, nullptr);
  const QRect after = view->GetDisplayBox(*placed);
  EXPECT_EQ(after, view->GetDisplayBox(*fresh));
  EXPECT_GT(after.right(), before.right());
}

// Types into an Object Editor field and presses Enter, which commits it.
void EnterValue(QDialog& dialog, int id, const char* text) {
  auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, id));
  ASSERT_NE(field, nullptr) << id;
  field->setFocus();
  TypeIntoControl(dialog, id, text);
  PressKey(*field, Qt::Key_Return);
}

void ClickBarButton(QDialog& dialog, int command) {
  for (QToolBar* bar : dialog.findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (action->data().toInt() != command) continue;
      qobject_cast<QToolButton*>(bar->widgetForAction(action))->click();
      return;
    }
  }
  FAIL() << "no button " << command;
}

TEST_F(ShapeEditorTest, TheObjectEditorTypesCoordinatesAndTheEditorReopensWhereItWas) {
  auto answer = [&](QDialog& dialog) {
    if (auto* count = dynamic_cast<CObjEditPolyCnt*>(&dialog)) {
      TypeIntoControl(*count, kSmallDialogEdit, "12");
      ClickControl(*count, kIdOk);
    } else if (auto* name = dynamic_cast<CAddGetName*>(&dialog)) {
      TypeIntoControl(*name, kSmallDialogEdit, "Box");
      ClickControl(*name, kIdOk);
    } else if (auto* objects = dynamic_cast<CObjectEditDlg*>(&dialog)) {
      ASSERT_EQ(objects->Current(), ShapeEditor().objects.head);
      EXPECT_EQ(ControlText(*FindControl(dialog, kFirstObjectField + 2)), "64");  // the right edge
      EnterValue(dialog, kFirstObjectField + 2, "800");  // beyond the canvas: quietly refused
      EXPECT_EQ(ControlText(*FindControl(dialog, kFirstObjectField + 2)), "64");
      EXPECT_TRUE(messages_.empty());
      EnterValue(dialog, kFirstObjectField, "abc");
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_NE(messages_[0].find("Invalid number or out of bounds"), std::string::npos);
      EXPECT_EQ(ControlText(*FindControl(dialog, kFirstObjectField)), "0");
      EnterValue(dialog, kFirstObjectField, "40");
      EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{40, 32, 64, 56}));
      ClickBarButton(dialog, 17586);  // a closed polygon of 12 points: 8 rows, 4 more to scroll
      ASSERT_EQ(ShapeEditor().objects.count, 2);
      auto* rows = qobject_cast<QScrollBar*>(FindControl(dialog, kObjectRowsBar));
      EXPECT_EQ(rows->maximum(), 4);
      EXPECT_TRUE(FindControl(dialog, kFirstObjectField + 14)->isVisibleTo(&dialog));
      rows->triggerAction(QAbstractSlider::SliderPageStepAdd);
      EXPECT_EQ(objects->FirstRow(), 4);
      EXPECT_EQ(ControlText(*FindControl(dialog, kFirstObjectField)), "25");  // point 5 at (25, 25)
      SaveScreenshot(dialog, "shape_editor_object_editor");
      ClickControl(dialog, kObjectDelete);  // the polygon goes; the rectangle before it is current
      EXPECT_EQ(ShapeEditor().objects.count, 1);
      EXPECT_EQ(objects->Current(), ShapeEditor().objects.head);
      EXPECT_EQ(qobject_cast<QListWidget*>(FindControl(dialog, kObjectList))->count(), 1);
      ClickControl(dialog, kObjectClose);
    }
  };
  answers_ = {kButtonOk, kButtonNo};  // the number message; the rectangle is not kept
  RunEditor(
      [&](CShapeEditDlg& editor) {
        ClickControl(editor, kShapeAdd);
        ClickToolButton(editor, 17568);
        DragFromTo(editor.Area(), At(32, 32), At(64, 56));
        ClickControl(editor, kShapeEditorButton);
        EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{40, 32, 64, 56}));
        EXPECT_TRUE(FindControl(editor, kShapeRevert)->isEnabled());
        ClickToolButton(editor, 17504);  // Zoom In: 8, kept for the next opening
        EXPECT_EQ(ShapeEditorZoom, 8.0);
        ClickControl(editor, kShapeClose);
      },
      answer);
  ASSERT_EQ(messages_.size(), 2u);  // the number message and the save question
  messages_.clear();
  RunEditor([&](CShapeEditDlg& editor) {
    // Dropping the changes read the library again: "Box" is gone and its first shape shows.
    EXPECT_EQ(ShapeEditorZoom, 8.0);
    EXPECT_TRUE(ToolButtonChecked(editor, 17561));
    EXPECT_EQ(ControlText(*FindControl(editor, kShapeNameEdit)), ShapeEditor().currentShape->name);
    EXPECT_EQ(FindEditableShape(*CurrentEditorFile(), "Box"), nullptr);
    ClickControl(editor, kShapeClose);
  });
  EXPECT_TRUE(messages_.empty());
  ShapeEditorZoom = 4.0;
}

}  // namespace
