// The model library window worked as a user works it: a library opened with File Open, a
// parameter of its diode model found with Go To and typed in, the library saved with File Save;
// a batch run of a circuit that takes the model from the library then gives the new result.
// The window's buttons add, copy, pack and delete models, and the library is written as SPICE text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "engine/run_status.h"
#include "framework/ui/file_document.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/message_box.h"
#include "libraries/models/model_library_edits.h"
#include "libraries/models/ui/find_model_dialog.h"
#include "libraries/models/ui/model_library_window.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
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

namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ModelLibraryWindowTest : public RecordedMessageBoxes {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    home_ = PrepareProgramHome("qntr_lbr_");
    RecordMessageBoxes();
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1000, 700);
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    answers_ = {kButtonYes, kButtonNo, kButtonNo};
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

  // Runs the circuit as a batch in a program of its own; the numeric output file's text.
  std::string RunBatch(const std::filesystem::path& circuit) {
    {
      std::ofstream commands(home_ / "run.bat");
      commands << circuit.string() << " /T\n";
    }
    std::filesystem::remove(home_ / "data" / "clip.TNO");
    const QString program = QString::fromStdString((std::filesystem::path(QNTR_DATA_DIR).parent_path() / "quanterel").string());
    QProcess batch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    batch.setProcessEnvironment(environment);
    batch.start(program, {"@" + QString::fromStdString((home_ / "run.bat").string()), "/S"});
    EXPECT_TRUE(batch.waitForFinished(120000));
    // The numeric output, then the batch's log (shown when a check fails).
    return ReadText(home_ / "data" / "clip.TNO") + ReadText(home_ / "run.DOC");
  }

  // Opens the file with File Open, as the user picks it in the file dialog.
  static CLBRFrame* OpenWithFileOpen(const std::filesystem::path& path) {
    return dynamic_cast<CLBRFrame*>(OpenThroughFileOpen(path));
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(ModelLibraryWindowTest, AParameterTypedInTheWindowAndSavedChangesTheBatchRunThatUsesTheModel) {
  // A library with one diode model, and a circuit that clips 5 V through 1K with it.
  const std::filesystem::path file = home_ / "data" / "DIODES.LBR";
  {
    ModelLibrary library;
    ModelEntry* model = AddModel(library, kModelDiode);
    ASSERT_NE(model, nullptr);
    model->name = "DMOD";
    model->memo = "A clipping diode";
    ASSERT_EQ(WriteModelLibrary(library, file.string()), 0);
  }
  const std::filesystem::path circuit = home_ / "data" / "clip.ckt";
  {
    std::ofstream out(circuit, std::ios::binary);
    out << "Diode clipper\r\nV1 IN 0 DC 5\r\nR1 IN OUT 1K\r\nD1 OUT 0 DMOD\r\n.LIB \"diodes.lbr\"\r\n"
           ".TRAN 0.1M 0.5M\r\n.PRINT TRAN V(OUT)\r\n.END\r\n";
  }
  const std::string before = RunBatch(circuit);
  EXPECT_NE(before.find("692."), std::string::npos) << before.substr(0, 900);

  CLBRFrame* frame = OpenWithFileOpen(file);
  ASSERT_NE(frame, nullptr) << (messages_.empty() ? "" : messages_.back());
  CLBRDraw& view = frame->LibraryView();
  QApplication::processEvents();
  EXPECT_EQ(view.currentType, kModelDiode);
  auto* names = qobject_cast<QListWidget*>(FindControl(view, kModelNameList));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->count(), 1);
  EXPECT_EQ(names->item(0)->text().toStdString(), "DMOD");
  EXPECT_EQ(ControlText(*FindControl(view, kModelMemoEdit)), "A clipping diode");
  SaveScreenshot(*TheMainFrame, "model_library_window_opened");

  // Go To "is", then the new value typed into the field it went to.
  SetModalDialogTestHook([](QDialog& dialog) {
    if (auto* input = dynamic_cast<CInputDlg*>(&dialog)) {
      SaveScreenshot(*input, "model_library_go_to_parameter");
      TypeIntoControl(*input, kInputFirstField, "is");
      ClickControl(*input, kIdOk);
    }
  });
  ClickButtonAsUser(*qobject_cast<QPushButton*>(FindControl(view, kModelGoTo)));
  SetModalDialogTestHook(nullptr);
  auto* field = qobject_cast<QLineEdit*>(view.focusWidget());
  ASSERT_NE(field, nullptr);
  const int cell = ControlIdOf(*field) - kFirstParamEdit;
  EXPECT_EQ(ControlText(*FindControl(view, kFirstParamLabel + cell)), "IS");
  field->selectAll();
  KeyClicks(*field, "1E-12");
  KeyClick(*field, Qt::Key_Return);
  EXPECT_EQ(view.library.entries.head->values[static_cast<size_t>(FindModelParamIndex(kModelDiode, "IS"))], 1e-12);
  EXPECT_TRUE(view.IsModified());
  SaveScreenshot(*TheMainFrame, "model_library_window_edited");

  TheMainFrame->OnCommand(kCommandSave);
  EXPECT_FALSE(view.IsModified());
  ModelLibrary saved;
  ASSERT_EQ(ReadModelLibrary(saved, file.string(), ProgramRunStatus()), 0);
  EXPECT_EQ(saved.entries.head->values[static_cast<size_t>(FindModelParamIndex(kModelDiode, "IS"))], 1e-12);

  const std::string after = RunBatch(circuit);
  EXPECT_NE(after.find("574."), std::string::npos) << after.substr(0, 900);
  EXPECT_EQ(after.find("692."), std::string::npos);
}

TEST_F(ModelLibraryWindowTest, ButtonsAddCopyPackAndDeleteModelsAndTheLibraryIsWrittenAsSpiceText) {
  const std::filesystem::path file = home_ / "data" / "parts.lbr";
  {
    ModelLibrary library;
    ModelEntry* q = AddModel(library, kModelNpn);
    q->name = "BC547B";
    q->memo = "small signal";
    ASSERT_EQ(WriteModelLibrary(library, file.string()), 0);
  }
  CLBRFrame* frame = OpenWithFileOpen(file);
  ASSERT_NE(frame, nullptr);
  CLBRDraw& view = frame->LibraryView();
  auto* names = qobject_cast<QListWidget*>(FindControl(view, kModelNameList));
  auto button = [&](int id) { return qobject_cast<QPushButton*>(FindControl(view, id)); };

  // Copy within the library: BC547B_copy, then BC547B_copy1.
  for (int i = 0; i < 2; ++i) {
    SetModalDialogTestHook([](QDialog& dialog) {
      if (auto* input = dynamic_cast<CInputDlg*>(&dialog)) {
        TypeIntoControl(*input, kInputFirstField, "BC547B");
        ClickControl(*input, kIdOk);
      }
    });
    ClickButtonAsUser(*button(kModelCopy));
    SetModalDialogTestHook(nullptr);
  }
  ASSERT_EQ(names->count(), 3);
  EXPECT_EQ(names->item(1)->text().toStdString(), "BC547B_copy");
  EXPECT_EQ(names->item(2)->text().toStdString(), "BC547B_copy1");

  // Add makes a model without a name: "New"; Pack drops it and sorts the rest.
  ClickButtonAsUser(*button(kModelAdd));
  ASSERT_EQ(names->count(), 4);
  EXPECT_EQ(names->item(3)->text().toStdString(), "New");
  SaveScreenshot(*TheMainFrame, "model_library_window_added");
  ClickButtonAsUser(*button(kModelPack));
  ASSERT_EQ(names->count(), 3);

  // Delete asks first.
  names->setCurrentRow(2);
  answers_ = {kButtonOk};
  ClickButtonAsUser(*button(kModelDelete));
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("Delete Part BC547B_copy1"), std::string::npos) << messages_.back();
  ASSERT_EQ(names->count(), 2);

  // Binary Library to SPICE Text File.
  const std::filesystem::path text_file = home_ / "data" / "parts.LIB";
  AnswerFileDialogsWith(text_file);
  EXPECT_TRUE(TheMainFrame->OnCommand(kModelExportSpice));
  SetModalDialogTestHook(nullptr);
  const std::string text = ReadText(text_file);
  EXPECT_EQ(text.rfind("*****\r\n* parts.LIB ", 0), 0u) << text;
  EXPECT_NE(text.find("*** small signal\r\n.MODEL BC547B NPN"), std::string::npos) << text;
  EXPECT_NE(text.find(".MODEL BC547B_copy NPN"), std::string::npos) << text;
}

TEST_F(ModelLibraryWindowTest, GridKeysTabStatusPromptsAndFindMoveThroughTheLibrary) {
  // Two diodes and a level 8 NMOS, whose parameters fill many grid rows.
  const std::filesystem::path file = home_ / "data" / "mixed.lbr";
  {
    ModelLibrary library;
    for (const char* name : {"D1N4148", "D1N914"}) AddModel(library, kModelDiode)->name = name;
    AddModel(library, kModelBsim3N)->name = "BIGMOS";
    ASSERT_EQ(WriteModelLibrary(library, file.string()), 0);
  }
  CLBRFrame* frame = OpenWithFileOpen(file);
  ASSERT_NE(frame, nullptr);
  CLBRDraw& view = frame->LibraryView();
  QApplication::processEvents();
  ASSERT_EQ(view.currentType, kModelDiode);
  auto* names = qobject_cast<QListWidget*>(FindControl(view, kModelNameList));

  // The mouse over a button and over a parameter field: the status bar explains them.
  SendMouseEvent(*FindControl(view, kModelAdd), QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(TheMainFrame->GetStatusText(), "Adds a new model name to the current file.");
  const int is_cell = FindModelParamIndex(kModelDiode, "IS");
  ASSERT_LT(is_cell, view.visibleCells);
  SendMouseEvent(view.ParamEdit(is_cell), QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(TheMainFrame->GetStatusText(), "IS          :Saturation current");
  // Over the view itself the pane is cleared.
  SendMouseEvent(view, QEvent::MouseMove, {2, 2}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(TheMainFrame->GetStatusText(), "");
  SaveScreenshot(*TheMainFrame, "model_library_window_prompt");

  // Tab from the model list enters the grid at its first cell; Tab again leaves it.
  names->setFocus();
  KeyClick(*names, Qt::Key_Tab);
  EXPECT_EQ(view.focusWidget(), &view.ParamEdit(0));
  KeyClick(view.ParamEdit(0), Qt::Key_Tab);
  EXPECT_EQ(ControlIdOf(*view.focusWidget()), kModelTypeList);
  KeyClick(*view.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(view.focusWidget(), &view.ParamEdit(0));

  // Find: the current library's scope goes to the NMOS model of another type.
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (auto* find = dynamic_cast<CLBRFindDlg*>(&dialog)) {
      SaveScreenshot(*find, "model_library_find_dialog");
      ClickButtonAsUser(*qobject_cast<QRadioButton*>(FindControl(*find, kFindModelCurrentLibrary)));
      TypeIntoControl(*find, kFindModelName, "big*");
      ClickControl(*find, kIdOk);
      EXPECT_TRUE(find->isVisible());  // it stays open for the next search
      ClickControl(*find, kIdCancel);
    }
  });
  KeyClick(view.ParamEdit(0), Qt::Key_F, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(view.currentType, kModelBsim3N);
  ASSERT_NE(view.CurrentModel(), nullptr);
  EXPECT_EQ(view.CurrentModel()->name, "BIGMOS");

  // Down from the first cell moves a row down; Page Down scrolls the grid by a page and the
  // field keeps the focus; Up in the first row scrolls back a row.
  ASSERT_GT(view.paramCount, view.visibleCells);
  const int columns = view.columns;
  view.ParamEdit(0).setFocus();
  KeyClick(view.ParamEdit(0), Qt::Key_Down);
  EXPECT_EQ(view.focusWidget(), &view.ParamEdit(columns));
  EXPECT_EQ(view.scrollPosition, 0);
  KeyClick(view.ParamEdit(columns), Qt::Key_PageDown);
  const int page = view.visibleCells / columns;
  EXPECT_EQ(view.scrollPosition, page);
  EXPECT_EQ(view.focusWidget(), &view.ParamEdit(columns));
  EXPECT_EQ(ControlText(*FindControl(view, kFirstParamLabel)), GetModelParamName(kModelBsim3N, page * columns));
  KeyClick(view.ParamEdit(columns), Qt::Key_Up);
  EXPECT_EQ(view.focusWidget(), &view.ParamEdit(0));
  KeyClick(view.ParamEdit(0), Qt::Key_Up);
  EXPECT_EQ(view.scrollPosition, page - 1);
  EXPECT_EQ(qobject_cast<QScrollBar*>(FindControl(view, kModelParamScroll))->value(), page - 1);
  SaveScreenshot(*TheMainFrame, "model_library_window_scrolled");

  // Searching the current type for a name it does not hold says so.
  messages_.clear();
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (auto* find = dynamic_cast<CLBRFindDlg*>(&dialog)) {
      ClickButtonAsUser(*qobject_cast<QRadioButton*>(FindControl(*find, kFindModelCurrentType)));
      TypeIntoControl(*find, kFindModelName, "D1N4148");
      ClickControl(*find, kIdOk);
      ClickControl(*find, kIdCancel);
    }
  });
  KeyClick(view.ParamEdit(0), Qt::Key_F3);
  SetModalDialogTestHook(nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("No items found."), std::string::npos);
}

TEST_F(ModelLibraryWindowTest, FindOnDiskOpensTheLibraryFileThatHoldsTheModel) {
  {
    ModelLibrary library;
    AddModel(library, kModelNpn)->name = "Q2N2222";
    ASSERT_EQ(WriteModelLibrary(library, (home_ / "data" / "BIPOLAR.LBR").string()), 0);
    ModelLibrary other;
    AddModel(other, kModelDiode)->name = "DX";
    ASSERT_EQ(WriteModelLibrary(other, (home_ / "data" / "first.lbr").string()), 0);
  }
  CLBRFrame* first = OpenWithFileOpen(home_ / "data" / "first.lbr");
  ASSERT_NE(first, nullptr);
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (auto* find = dynamic_cast<CLBRFindDlg*>(&dialog)) {
      ClickButtonAsUser(*qobject_cast<QRadioButton*>(FindControl(*find, kFindModelDisk)));
      TypeIntoControl(*find, kFindModelName, "q2n2222");
      ClickControl(*find, kIdOk);
      ClickControl(*find, kIdCancel);
    }
  });
  TheMainFrame->OnCommand(kCommandFindModel);
  SetModalDialogTestHook(nullptr);
  CLBRFrame* found = nullptr;
  for (MdiChildFrame* frame : TheMainFrame->ChildFrames()) {
    if (auto* library = dynamic_cast<CLBRFrame*>(frame); library != nullptr && library != first) found = library;
  }
  ASSERT_NE(found, nullptr) << (messages_.empty() ? "" : messages_.back());
  EXPECT_NE(found->GetTitle().find("BIPOLAR.LBR"), std::string::npos) << found->GetTitle();
  EXPECT_EQ(found->LibraryView().currentType, kModelNpn);
  ASSERT_NE(found->LibraryView().CurrentModel(), nullptr);
  EXPECT_EQ(found->LibraryView().CurrentModel()->name, "Q2N2222");
  SaveScreenshot(*TheMainFrame, "model_library_found_on_disk");
}

}  // namespace
