// The component library editor worked as a user works it: a new shape drawn in the shape editor,
// then a new component made in the component editor's tree, given that shape, the Macro
// definition, two pins clicked into its pin area and a palette; the libraries saved at closing.
// A second program then starts on the same folders and finds the component in its palette.
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/component_palette.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/component_definition.h"
#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/message_box.h"
#include "libraries/components/pin_placement.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "libraries/components/ui/component_tree.h"
#include "libraries/components/ui/find_dialogs.h"
#include "libraries/components/ui/package_edit_dialog.h"
#include "circuit/package_library.h"
#include "libraries/shapes/ui/shape_draw_area.h"
#include "libraries/shapes/ui/shape_edit_dialog.h"
#include "libraries/shapes/ui/shape_small_dialogs.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_message_boxes.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"
#include "tests/support/library_file_bytes.h"

namespace {

constexpr char kSecondRunVariable[] = "QNTR_COMPONENT_EDITOR_HOME";

void ClickTool(QToolBar& bar, int command) {
  for (QAction* action : bar.actions()) {
    if (action->data().toInt() != command) continue;
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
    ASSERT_NE(button, nullptr) << command;
    ASSERT_TRUE(button->isEnabled()) << command;
    button->click();
    return;
  }
  FAIL() << "no button " << command;
}

// Clicks the tree item with the text (expanding its parents first, as the user opens them).
void ClickTreeItem(QTreeWidget& tree, const std::string& text) {
  const QList<QTreeWidgetItem*> found = tree.findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(found.isEmpty()) << text;
  for (QTreeWidgetItem* p = found.front()->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
  tree.scrollToItem(found.front());
  QApplication::processEvents();
  MouseClickAt(*tree.viewport(), tree.visualItemRect(found.front()).center());
}

// Chooses a combo box entry by typing its beginning, as the keyboard does.
void ChooseInCombo(QWidget& dialog, int id, const char* text) {
  auto* combo = qobject_cast<QComboBox*>(FindControl(dialog, id));
  ASSERT_NE(combo, nullptr) << id;
  combo->setFocus();
  KeyClicks(*combo, text);
  EXPECT_EQ(combo->currentText().toStdString(), text);
}

// Answers a file dialog with the path, as the user types it and presses Enter.
bool AnswerFileDialog(QDialog& dialog, const std::filesystem::path& path) {
  auto* files = dynamic_cast<ProgramFileDialog*>(&dialog);
  if (files == nullptr) return false;
  files->SetTypedName(path.string());
  files->accept();
  return true;
}

// A library file with a group "Mine" (id 1) holding one component of the name.
void WriteSmallLibrary(const std::filesystem::path& path, const char* group, const std::vector<const char*>& names) {
  ComponentLibrary library;
  library.fileName = path.string();
  library.rootGroup.name = "Component";
  ComponentGroup* mine = library.rootGroup.AddGroup(false);
  mine->name = group;
  mine->id = 1;
  for (const char* name : names) {
    LibraryComponent* c = library.components.NewItem(kLibraryComponentTag);
    c->name = name;
    c->groupId = 1;
  }
  ASSERT_EQ(WriteComponentLibrary(library), 0);
}

void TypeAndEnter(QWidget& dialog, int id, const char* text) {
  auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, id));
  ASSERT_NE(field, nullptr) << id;
  field->setFocus();
  TypeIntoControl(dialog, id, text);
  KeyClick(*field, Qt::Key_Return);
}

class ComponentEditorTest : public RecordedMessageBoxes {
 protected:
  void StartProgram() {
    RecordMessageBoxes();
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
  }
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    if (const char* home = std::getenv(kSecondRunVariable)) {
      // The second program: the first one's folders, as they were left.
      home_ = home;
      keep_home_ = true;
      ::setenv("QUANTEREL_CONFIG_DIR", (home_ / "config").c_str(), 1);
      ::setenv("QUANTEREL_DATA_DIR", (home_ / "data").c_str(), 1);
      FreeProgramDirectory();
      ResetSettingsDataFile();
    } else {
      home_ = PrepareProgramHome("qntr_cmp_");
    }
    StartProgram();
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
    if (!keep_home_) std::filesystem::remove_all(home_);
  }

  // Runs a modal dialog of the main window's command; the session runs inside its modal loop,
  // while the small dialogs it opens are answered by `answer`.
  template <typename Dialog>
  void RunDialog(int command, const std::function<void(Dialog&)>& session,
                 const std::function<void(QDialog&)>& answer = nullptr) {
    bool ran = false;
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* editor = dynamic_cast<Dialog*>(&dialog); editor != nullptr && !ran) {
        ran = true;
        session(*editor);
        if (editor->isVisible()) {
          ADD_FAILURE() << "the dialog stayed open";
          editor->EndDialog(0);
        }
      } else if (answer) {
        answer(dialog);
      }
    });
    EXPECT_TRUE(TheMainFrame->OnCommand(command));
    SetModalDialogTestHook(nullptr);
    EXPECT_TRUE(ran);
  }

  std::filesystem::path home_;
  bool keep_home_ = false;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(ComponentEditorTest, ANewComponentWithANewShapeAndPinsIsSavedAndTheNextProgramHasItInItsPalette) {
  if (std::getenv(kSecondRunVariable) != nullptr) GTEST_SKIP() << "the first program's part";
  // A new shape, drawn in the shape editor and saved with it.
  answers_ = {kButtonYes};
  RunDialog<CShapeEditDlg>(
      kShapeEditorTemplate,
      [](CShapeEditDlg& editor) {
        editor.resize(900, 700);
        QApplication::processEvents();
        ClickControl(editor, kShapeAdd);
        for (QAction* action : editor.ToolBar().actions()) {
          if (action->data().toInt() == 17568) action->trigger();  // Rectangle Mode
        }
        DragFromTo(editor.Area(), {4 * 32, 4 * 32}, {4 * 64, 4 * 56});
        ClickControl(editor, kShapeClose);
      },
      [](QDialog& dialog) {
        if (auto* name = dynamic_cast<CAddGetName*>(&dialog)) {
          TypeIntoControl(*name, kSmallDialogEdit, "AmpBox");
          ClickControl(*name, kIdOk);
        }
      });
  ASSERT_NE(FindShape("AmpBox"), nullptr);

  std::vector<std::string> pin_names{"IN", "OUT"};
  answers_ = {kButtonYes};  // "Save changes?"
  RunDialog<CCompEditDlg>(
      kComponentEditorCommand,
      [&](CCompEditDlg& editor) {
        editor.resize(900, 640);
        editor.show();
        QApplication::processEvents();
        CMyTreeCtrl& tree = editor.Tree();
        SaveScreenshot(editor, "component_editor_opened");
        // The first library's first group, then Add Component.
        QTreeWidgetItem* root = tree.topLevelItem(0);
        ASSERT_NE(root, nullptr);
        root->setExpanded(true);
        ASSERT_GT(root->childCount(), 0);
        const std::string group = root->child(0)->text(0).toStdString();
        ClickTreeItem(tree, group);
        EXPECT_EQ(ControlText(*FindControl(editor, kCompNameLabel)), "&Group");
        SaveScreenshot(editor, "component_editor_group");
        ClickTool(editor.ToolBar(), kCompAddComponent);
        ASSERT_NE(editor.currentComponent, nullptr);
        EXPECT_EQ(editor.currentComponent->name, "new_1");
        TypeAndEnter(editor, kCompNameEdit, "AMPBLOCK");
        EXPECT_EQ(editor.currentComponent->name, "AMPBLOCK");
        ChooseInCombo(editor, kCompDefinitionList, "Macro");
        EXPECT_EQ(editor.currentComponent->definition, kDefinitionMacro);
        ChooseInCombo(editor, kCompShapeList, "AmpBox");
        EXPECT_EQ(editor.currentComponent->shape, FindShape("AmpBox"));
        TypeAndEnter(editor, kCompMemoEdit, "Amplifier block");
        ChooseInCombo(editor, kCompPaletteList, PaletteNames()[0].c_str());
        // Two pins clicked into the pin area, each named in the pin-name dialog.
        QWidget& pins = editor.PlacementArea(kCompPinArea);
        const QPoint centre = pins.rect().center();
        ClickAt(pins, centre + QPoint(-40, 0));
        ClickAt(pins, centre + QPoint(40, 0));
        ASSERT_EQ(editor.currentComponent->PinCount(), 2);
        EXPECT_EQ(std::string(editor.currentComponent->pins[0].Name()), "IN");
        EXPECT_EQ(std::string(editor.currentComponent->pins[1].Name()), "OUT");
        EXPECT_NE(editor.currentComponent->pins[0].x, editor.currentComponent->pins[1].x);
        // The PART text placed in the normal orientation's area.
        ClickAt(editor.PlacementArea(kCompTextArea), {20, 20});
        QApplication::processEvents();
        SaveScreenshot(editor, "component_editor_new_component");
        // The first pin's mark is drawn near where it was clicked.
        const QImage pin_image = pins.grab().toImage();
        bool marked = false;
        for (int dx = -10; dx <= 10; ++dx) {
          for (int dy = -10; dy <= 10; ++dy) {
            marked = marked || pin_image.pixelColor(centre + QPoint(-40 + dx, dy)) != pin_image.pixelColor(5, 5);
          }
        }
        EXPECT_TRUE(marked);
        PressKey(editor, Qt::Key_Escape);  // closes as the close box does
      },
      [&](QDialog& dialog) {
        if (auto* input = dynamic_cast<CInputDlg*>(&dialog)) {
          SaveScreenshot(*input, "component_editor_pin_name");
          TypeIntoControl(*input, kInputFirstField, pin_names.front().c_str());
          pin_names.erase(pin_names.begin());
          ClickControl(*input, kIdOk);
        }
      });
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("Save changes?"), std::string::npos);

  // The library went to the data directory, read back it holds the component.
  const std::filesystem::path saved = home_ / "data" / "Standard.cmp";
  ASSERT_TRUE(std::filesystem::exists(saved));
  ComponentLibrary check;
  ASSERT_EQ(ReadComponentLibrary(check, saved.string()), 0);
  const LibraryComponent* found = nullptr;
  for (const LibraryComponent* c = check.components.head; c != nullptr; c = c->next) {
    if (c->name == "AMPBLOCK") found = c;
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->shapeName, "AmpBox");
  EXPECT_EQ(found->PinCount(), 2);
  EXPECT_EQ(found->memo, "Amplifier block");
  EXPECT_EQ(found->flags & 0x0F, 1);
  // A package for it, made in the package editor: Add, the component found by its name.
  answers_ = {kButtonYes};  // "Save changes?"
  RunDialog<CPackageDlg>(
      kPackageEditorCommand,
      [&](CPackageDlg& editor) {
        editor.show();
        QApplication::processEvents();
        ClickControl(editor, kPackageAdd);
        ASSERT_NE(editor.CurrentPackage, nullptr);
        EXPECT_EQ(editor.CurrentPackage->PinCount(), 2);
        auto* name = qobject_cast<QComboBox*>(FindControl(editor, kPackageName));
        ASSERT_NE(name, nullptr);
        name->lineEdit()->setFocus();
        KeyClicks(*name->lineEdit(), "AMPPACK");
        KeyClick(*name->lineEdit(), Qt::Key_Return);
        auto* accel = qobject_cast<QLineEdit*>(FindControl(editor, kPackageAccel));
        accel->setFocus();
        KeyClicks(*accel, "SIP2");
        EXPECT_EQ(editor.CurrentPackage->master, "AMPPACK");
        EXPECT_EQ(editor.CurrentPackage->accel, "SIP2");
        EXPECT_EQ(ControlText(*FindControl(editor, kPackagePinLabel + 1)), "Pin 2");
        SaveScreenshot(editor, "package_editor_new_package");
        ClickControl(editor, kPackageClose);
      },
      [&](QDialog& dialog) {
        if (auto* input = dynamic_cast<CInputDlg*>(&dialog)) {
          SaveScreenshot(*input, "package_editor_find_component");
          TypeIntoControl(*input, kInputFirstField, "ampblock");
          ClickControl(*input, kIdOk);
        }
      });
  std::ifstream packages(home_ / "data" / "Standard.pkg");
  const std::string package_text((std::istreambuf_iterator<char>(packages)), std::istreambuf_iterator<char>());
  EXPECT_NE(package_text.find("Master=AMPPACK\r\nAccel=SIP2\r\n"), std::string::npos) << package_text;
  EXPECT_NE(package_text.find("Comp=AMPBLOCK\r\n"), std::string::npos);

  // Closing the program keeps the library list in the settings.
  answers_ = {kButtonYes};  // "Quit Quanterel?"
  TheMainFrame->close();
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::ifstream settings(home_ / "config" / "qntr.dat");
  const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Component Files]"), std::string::npos);
  EXPECT_NE(text.find(saved.string()), std::string::npos) << text;

  // A second program on the same folders.
  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kSecondRunVariable, QString::fromStdString(home_.string()));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((home_ / "runtime2").string()));
  std::filesystem::create_directories(home_ / "runtime2");
  std::filesystem::permissions(home_ / "runtime2", std::filesystem::perms::owner_all);
  second.setProcessEnvironment(environment);
  second.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=ComponentEditorTest.TheSecondProgramFindsTheComponentInItsPalette"});
  ASSERT_TRUE(second.waitForFinished(240000));
  const std::string output = second.readAllStandardOutput().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << output;
  EXPECT_NE(output.find("[       OK ] ComponentEditorTest.TheSecondProgramFindsTheComponentInItsPalette"), std::string::npos)
      << output;
}

TEST_F(ComponentEditorTest, TheSecondProgramFindsTheComponentInItsPalette) {
  if (std::getenv(kSecondRunVariable) == nullptr) GTEST_SKIP() << "started by the first program's test";
  LibraryComponent* component = FindComponent("AMPBLOCK");
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->shape, FindShape("AmpBox"));
  ASSERT_EQ(component->PinCount(), 2);
  CComponentToolBar* palette = TheMainFrame->Palette(0);
  ASSERT_NE(palette, nullptr);
  QListWidget& list = palette->List();
  const QList<QListWidgetItem*> items = list.findItems("AMPBLOCK", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  // The package made for it is read back bound to it.
  PackageOption() = true;
  ItemList<PackageEntry> packages;
  ASSERT_EQ(ReadPackageLibrary(packages, PackageLibraryFileName()), 0);
  const PackageEntry* package = nullptr;
  for (const PackageEntry* p = packages.head; p != nullptr; p = p->next) {
    if (p->master == "AMPPACK") package = p;
  }
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->component, component);
  palette->show();
  QApplication::processEvents();
  SaveScreenshot(*palette, "component_editor_palette_in_second_program");
  MouseClickAt(*list.viewport(), list.visualItemRect(items.front()).center());
  EXPECT_EQ(CurrentComponent(), component);
}

TEST_F(ComponentEditorTest, GroupsFillTheTreeAsTheyOpenAndDeleteTakesALibraryOffTheList) {
  if (std::getenv(kSecondRunVariable) != nullptr) GTEST_SKIP() << "the first program's part";
  // A second library in the list, as an earlier session left it.
  const std::filesystem::path second = home_ / "data" / "second.cmp";
  WriteSmallLibrary(second, "Mine", {"MYPART"});
  ASSERT_EQ(ReloadComponentLibrary(FindOrAddLibraryFile(second.string())), 0);
  answers_ = {kButtonYes};  // "Save changes?"
  RunDialog<CCompEditDlg>(kComponentEditorCommand, [&](CCompEditDlg& editor) {
    editor.resize(900, 640);
    editor.show();
    QApplication::processEvents();
    CMyTreeCtrl& tree = editor.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* root = tree.topLevelItem(1);
    EXPECT_EQ(root->text(0).toStdString(), second.string());
    // The root opened with the keyboard shows its group; the group's component joins the tree
    // only when the group is opened.
    MouseClickAt(*tree.viewport(), tree.visualItemRect(root).center());
    KeyClick(tree, Qt::Key_Right);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* mine = root->child(0);
    EXPECT_EQ(mine->text(0).toStdString(), "Mine");
    EXPECT_EQ(mine->childCount(), 0);
    EXPECT_EQ(mine->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    MouseClickAt(*tree.viewport(), tree.visualItemRect(mine).center());
    KeyClick(tree, Qt::Key_Right);
    ASSERT_EQ(mine->childCount(), 1);
    EXPECT_EQ(mine->child(0)->text(0).toStdString(), "MYPART");
    SaveScreenshot(editor, "component_editor_group_opened");
    // Delete on the library's root: the library leaves the tree.
    MouseClickAt(*tree.viewport(), tree.visualItemRect(root).center());
    EXPECT_EQ(ControlText(*FindControl(editor, kCompNameLabel)), "&File");
    KeyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    SaveScreenshot(editor, "component_editor_library_removed");
    PressKey(editor, Qt::Key_Escape);
  });
  // Kept: the list no longer holds it, its file is still there.
  for (const auto& library : ComponentLibraries()) EXPECT_NE(library->fileName, second.string());
  EXPECT_EQ(FindComponent("MYPART"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(ComponentEditorTest, MergeBringsInALibraryAndThePinAreaMovesPinNamesAndResizesTheBox) {
  if (std::getenv(kSecondRunVariable) != nullptr) GTEST_SKIP() << "the first program's part";
  // A file to merge: a group of its own with a new component, and a name the libraries know.
  const std::filesystem::path extra = home_ / "data" / "extra.cmp";
  WriteSmallLibrary(extra, "Extras", {"EXTRA1", "Resistor"});
  answers_ = {kButtonOk, kButtonYes};  // the names left out, then "Save changes?"
  RunDialog<CCompEditDlg>(
      kComponentEditorCommand,
      [&](CCompEditDlg& editor) {
        editor.resize(900, 640);
        editor.show();
        QApplication::processEvents();
        CMyTreeCtrl& tree = editor.Tree();
        QTreeWidgetItem* root = tree.topLevelItem(0);
        root->setExpanded(true);
        const std::string group = root->child(0)->text(0).toStdString();
        ClickTreeItem(tree, group);
        ClickTool(editor.ToolBar(), kCompMerge);
        ASSERT_FALSE(messages_.empty());
        EXPECT_NE(messages_.back().find("These components were not merged"), std::string::npos) << messages_.back();
        EXPECT_NE(messages_.back().find("Resistor"), std::string::npos);
        ASSERT_NE(FindComponent("EXTRA1"), nullptr);
        EXPECT_FALSE(tree.findItems("Extras", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        EXPECT_EQ(editor.CurrentGroup != nullptr ? editor.CurrentGroup->name : "", group);
        SaveScreenshot(editor, "component_editor_merged");

        // A new Macro component drawn as an AutoMacro box.
        ClickTool(editor.ToolBar(), kCompAddComponent);
        ChooseInCombo(editor, kCompDefinitionList, "Macro");
        ChooseInCombo(editor, kCompShapeList, "AutoMacro");
        QWidget& pins = editor.PlacementArea(kCompPinArea);
        (void)pins.grab();  // drawn once: an empty box becomes 6 by 6
        LibraryComponent& c = *editor.currentComponent;
        ASSERT_TRUE(c.autoMacro);
        // The pixel of a model point of the pin area, as the area draws it now.
        auto pixel = [&](int x, int y) {
          const QPoint origin = editor.PlacementAreaOrigin(kCompPinArea);
          const double scale = Placement().PinAreaScale;
          return QPoint(static_cast<int>((x + origin.x()) / scale), static_cast<int>((y + origin.y()) / scale));
        };
        // A pin left of the box at grid (-2, 3), named in the pin-name dialog.
        ClickAt(pins, pixel(-16, 24));
        ASSERT_EQ(c.PinCount(), 1);
        EXPECT_EQ(c.pins[0].x, -2);
        EXPECT_EQ(c.pins[0].y, 3);
        // Its name, drawn right of the pin and above its point, dragged up and to the left.
        DragFromTo(pins, pixel(-10, 22), pixel(-40, 10), Qt::NoModifier, 1);
        EXPECT_EQ(c.pins[0].textX, -24);
        EXPECT_EQ(c.pins[0].textY, -14);
        EXPECT_EQ(c.pins[0].x, -2);
        // The box's right edge dragged out to grid 10; the pin on the left stays.
        DragFromTo(pins, pixel(48, 24), pixel(80, 24), Qt::NoModifier, 1);
        EXPECT_EQ(c.autoMacroRect, (std::array<int16_t, 4>{0, 0, 10, 6}));
        EXPECT_EQ(c.pins[0].x, -2);
        // A pin dragged into the box stays where it was.
        DragFromTo(pins, pixel(-16, 24), pixel(24, 24), Qt::NoModifier, 1);
        EXPECT_EQ(c.pins[0].x, -2);
        QApplication::processEvents();
        SaveScreenshot(editor, "component_editor_box_resized");
        PressKey(editor, Qt::Key_Escape);
      },
      [&](QDialog& dialog) {
        if (AnswerFileDialog(dialog, extra)) return;
        if (auto* input = dynamic_cast<CInputDlg*>(&dialog)) {
          TypeIntoControl(*input, kInputFirstField, "IN");
          ClickControl(*input, kIdOk);
        }
      });
  // Saved: the merged component and the box with its pin.
  ComponentLibrary check;
  ASSERT_EQ(ReadComponentLibrary(check, (home_ / "data" / "Standard.cmp").string()), 0);
  const LibraryComponent* merged = nullptr;
  const LibraryComponent* boxed = nullptr;
  for (const LibraryComponent* c = check.components.head; c != nullptr; c = c->next) {
    if (c->name == "EXTRA1") merged = c;
    if (c->name == "new_1") boxed = c;
  }
  ASSERT_NE(merged, nullptr);
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->autoMacroRect, (std::array<int16_t, 4>{0, 0, 10, 6}));
  ASSERT_EQ(boxed->PinCount(), 1);
  EXPECT_EQ(boxed->pins[0].textX, -24);
}

TEST_F(ComponentEditorTest, AnOldLibraryOpenedInTheEditorIsSavedUnderTheNameTheUserChooses) {
  if (std::getenv(kSecondRunVariable) != nullptr) GTEST_SKIP() << "the first program's part";
  // A raw library of the older format (version 14): a root "Lib", a group, one Macro "OLD".
  const std::filesystem::path old_file = home_ / "data" / "old.qx5";
  {
    LibraryFileBytes b;
    b.U16(14).U16(9);
    b.Text("Lib").U16(0).U16(1).Text("Passives").U16(1).U16(0);
    b.U16(0).U16(1);
    b.U16(3).U16(kDefinitionMacro).U16(0).U16(1).U16(0).U16(0).Text("memo");
    b.U16(0).U16(0).U16(0).U16(0).U16(1).Text("OLD");
    b.U16(1).U16(2).U16(3).U16(4).Text("aX");
    std::ofstream out(old_file, std::ios::binary);
    out << b.str();
  }
  const std::filesystem::path chosen = home_ / "data" / "converted.cmp";
  std::string save_title;
  answers_ = {kButtonOk, kButtonYes};  // "must be saved with a different file name", "Save changes?"
  RunDialog<CCompEditDlg>(
      kComponentEditorCommand,
      [&](CCompEditDlg& editor) {
        editor.show();
        QApplication::processEvents();
        ClickTool(editor.ToolBar(), kCompOpenFile);
        EXPECT_FALSE(editor.Tree().findItems(QString::fromStdString(chosen.string()), Qt::MatchExactly).isEmpty());
        PressKey(editor, Qt::Key_Escape);
      },
      [&](QDialog& dialog) {
        if (dialog.windowTitle() == "Open Component Library") {
          AnswerFileDialog(dialog, old_file);
        } else if (dynamic_cast<ProgramFileDialog*>(&dialog) != nullptr) {
          save_title = dialog.windowTitle().toStdString();
          SaveScreenshot(dialog, "component_editor_converted_library_name");
          AnswerFileDialog(dialog, chosen);
        }
      });
  EXPECT_EQ(save_title, "Save Converted Component Library");
  bool told = false;
  std::string all;
  for (const std::string& message : messages_) {
    told = told || message.find("An old file") != std::string::npos;
    all += message + "|";
  }
  EXPECT_TRUE(told) << all;
  ComponentLibrary converted;
  ASSERT_EQ(ReadComponentLibrary(converted, chosen.string()), 0);
  EXPECT_EQ(converted.version, 15);
  ASSERT_NE(converted.components.head, nullptr);
  EXPECT_EQ(converted.components.head->name, "OLD");
  EXPECT_NE(FindComponent("OLD"), nullptr);
}

TEST_F(ComponentEditorTest, ThePackageEditorShowsItsLetterTabsAndMergesAPackageFile) {
  if (std::getenv(kSecondRunVariable) != nullptr) GTEST_SKIP() << "the first program's part";
  const std::filesystem::path file = home_ / "data" / "more.pkg";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Main]\r\nFileType=PKG\r\nVersion=1.00\r\nProgram=Quanterel\r\n\r\n[Data]\r\n"
           "Master=DIP14\r\nPinCnt=1\r\nComp=AND2\r\nP0=1\r\n\r\n"
           "Master=RSMD0805\r\nAccel=R0805\r\nPinCnt=2\r\nComp=Resistor\r\nP0=1\r\nP1=2\r\n";
  }
  answers_ = {kButtonOk, kButtonNo};  // the package left out, then "Save changes?"
  RunDialog<CPackageDlg>(
      kPackageEditorCommand,
      [&](CPackageDlg& editor) {
        editor.show();
        QApplication::processEvents();
        auto* tabs = qobject_cast<QTabBar*>(FindControl(editor, kPackageTabs));
        ASSERT_NE(tabs, nullptr);
        EXPECT_GT(tabs->count(), 1);
        EXPECT_GE(tabs->height(), tabs->sizeHint().height());
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_GT(tabs->height(), 0);
        EXPECT_LT(tabs->geometry().bottom(), FindControl(editor, kPackageList)->geometry().top());
        SaveScreenshot(editor, "package_editor_tabs");
        const int before = PackageLibrary().count;
        auto* merge = qobject_cast<QPushButton*>(FindControl(editor, kPackageMerge));
        ASSERT_TRUE(merge->isEnabled());
        ClickButtonAsUser(*merge);
        EXPECT_EQ(PackageLibrary().count, before + 1);
        ASSERT_FALSE(messages_.empty());
        EXPECT_NE(messages_.back().find("AND2 DIP14"), std::string::npos) << messages_.back();
        // The merged package is found by its name.
        bool found = false;
        for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
          found = found || (p->master == "RSMD0805" && p->accel == "R0805");
        }
        EXPECT_TRUE(found);
        SaveScreenshot(editor, "package_editor_merged");
        // Find with a pattern: the matching packages are listed and OK takes the chosen one.
        ClickControl(editor, kPackageFind);
        ASSERT_NE(editor.CurrentPackage, nullptr);
        EXPECT_EQ(editor.CurrentPackage->PackageDisplayName().rfind("AND", 0), 0u) << editor.CurrentPackage->PackageDisplayName();
        ClickControl(editor, kPackageClose);
      },
      [&](QDialog& dialog) {
        if (AnswerFileDialog(dialog, file)) return;
        if (auto* input = dynamic_cast<CInputDlg*>(&dialog)) {
          TypeIntoControl(*input, kInputFirstField, "and*");
          ClickControl(*input, kIdOk);
        } else if (auto* list = dynamic_cast<CFindListDlg*>(&dialog)) {
          SaveScreenshot(*list, "package_editor_find_list");
          ASSERT_GT(list->List().count(), 0);
          ClickControl(*list, kIdOk);
        }
      });
  // Not saved: the program's package file holds no merged package.
  std::ifstream packages(home_ / "data" / "Standard.pkg");
  const std::string text((std::istreambuf_iterator<char>(packages)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("RSMD0805"), std::string::npos);
}

}  // namespace
