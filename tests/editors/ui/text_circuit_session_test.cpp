// A user's session with a text circuit in the real main window: File Open of an example circuit,
// typing, mouse selection, undo, cut and paste, find and replace across a continuation line,
// File Save, and a batch run of the saved file that shows the change.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/settings_data_file.h"
#include "app/ui/command_ids.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "editors/text_search.h"
#include "editors/ui/search_dialog.h"
#include "editors/ui/text_circuit_window.h"
#include "editors/ui/txt_edit.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "framework/file_kinds.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "libraries/models/ui/model_library_window.h"
#include "models/model_library_file.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/input_events.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/recorded_message_boxes.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class TextCircuitSessionTest : public RecordedMessageBoxes {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_txt_");
    RecordMessageBoxes();
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    SetMessageBoxTestHook(nullptr);
    app_.reset();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearPendingQuitRequest();
    ResetSettingsDataFile();
    FreeProgramDirectory();
    std::filesystem::remove_all(home_);
  }

  void StartProgram() {
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(900, 640);
  }
  void CloseProgram() {
    answers_ = {kButtonYes};
    TheMainFrame->close();
    app_->ExitInstance();
  }

  // The point in the text area of a cell (column, row), at the cell's middle.
  static QPoint Cell(const CTxtEdit& edit, int column, int row) {
    return QPoint(column * edit.ColumnWidth() + edit.ColumnWidth() / 2, row * edit.LineHeight() + edit.LineHeight() / 2);
  }
  static void Click(CTxtEdit& edit, int column, int row) {
    MouseClick(*edit.viewport(), Cell(edit, column, row));
  }
  static void Key(CTxtEdit& edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    KeyClick(edit, key, modifiers);
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(TextCircuitSessionTest, OpenEditFindReplaceSaveAndRunTheSavedCircuit) {
  StartProgram();
  const std::filesystem::path circuit = home_ / "rc_filter.ckt";
  std::filesystem::copy_file(std::string(QNTR_SOURCE_DIR) + "/examples/rc_filter.ckt", circuit);
  const std::string original = ReadFile(circuit);

  OpenThroughFileOpen(circuit);
  QApplication::processEvents();
  CTxtFrame* frame = nullptr;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    if (auto* text_frame = dynamic_cast<CTxtFrame*>(child)) frame = text_frame;
  }
  ASSERT_NE(frame, nullptr) << (messages_.empty() ? "" : messages_.back());
  EXPECT_EQ(TheMainFrame->ActiveChildFrame(), frame);
  frame->ShowMaximized();
  CTxtDraw& view = frame->TextView();
  CTxtEdit& edit = view.Edit();
  QApplication::processEvents();
  EXPECT_EQ(view.GetFrameTitle(), circuit.string());
  EXPECT_EQ(edit.GetText(), WithCrLfLineEnds(original)) << "the file's lines end in CR LF in the window";
  EXPECT_FALSE(view.IsModified());
  EXPECT_EQ(RecentFileList().Text(0), circuit.string());

  // Opening it again brings the same window forward.
  OpenThroughFileOpen(circuit);
  EXPECT_EQ(TheMainFrame->ActiveChildFrame(), frame);

  // Row 3 is "R1 IN OUT 1K": a click before the "1", Delete and "2" change the value.
  ASSERT_EQ(edit.GetLine(3), "R1 IN OUT 1K");
  Click(edit, 10, 3);
  EXPECT_EQ(edit.Buffer().caret, edit.LineIndex(3) + 10);
  Key(edit, Qt::Key_Delete);
  TypeKeys(edit, "2");
  EXPECT_EQ(edit.GetLine(3), "R1 IN OUT 2K");
  EXPECT_TRUE(view.IsModified());
  // Undo takes the whole edit back, a second Undo brings it again.
  Key(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.GetLine(3), "R1 IN OUT 1K");
  Key(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.GetLine(3), "R1 IN OUT 2K");

  // A mouse drag selects "R2 OUT 0 10K" on row 5; Cut takes it to the clipboard, Paste puts it back.
  const std::string edited = edit.GetText();
  MousePress(*edit.viewport(), Cell(edit, 0, 5));
  MouseDrag(*edit.viewport(), Cell(edit, 12, 5));
  MouseRelease(*edit.viewport(), Cell(edit, 12, 5));
  EXPECT_EQ(edit.GetSelText(), "R2 OUT 0 10K");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_window_selection"));
  // The selection shows inverted; the comment after ";" in the comment colour.
  const QImage image = edit.viewport()->grab().toImage();
  const QColor selected = image.pixelColor(Cell(edit, 1, 5).x(), edit.LineHeight() * 5 + 1);
  EXPECT_LT(selected.lightness(), 80) << "inverted background";
  // Glyphs are antialiased, so a thin stroke may hold no pixel of the pen's exact colour: the
  // comment's ink is told from the background and from the text colour by its mix, each inked
  // pixel lying nearer the comment colour than the text colour.
  const QColor comment = ColorSlotColor(edit.commentColorSlot);
  const QColor text = ColorSlotColor(view.textFontSpec.colorSlot);
  const QColor background = image.pixelColor(25 * edit.ColumnWidth(), 7 * edit.LineHeight() - 1);
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  int comment_ink = 0, text_ink = 0;
  for (int x = 14 * edit.ColumnWidth(); x < 26 * edit.ColumnWidth(); ++x) {
    for (int y = 5 * edit.LineHeight(); y < 6 * edit.LineHeight(); ++y) {
      const QColor pixel = image.pixelColor(x, y);
      if (distance(pixel, background) < 48) continue;
      ++(distance(pixel, comment) < distance(pixel, text) ? comment_ink : text_ink);
    }
  }
  EXPECT_GT(comment_ink, 0) << "the comment is painted";
  EXPECT_EQ(text_ink, 0) << "the comment is painted in the comment colour, not the text colour";

  Key(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit.GetLine(5), " ; a light load");
  Click(edit, 0, 5);
  Key(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.GetText(), edited);

  // Split the source line: Enter and "+ " make "10M 20M)" a continuation line (row 3).
  ASSERT_EQ(edit.GetLine(2), "V1 IN 0 PULSE(1 2 0.1M 1N 1N 10M 20M)");
  Click(edit, 29, 2);
  Key(edit, Qt::Key_Return);
  TypeKeys(edit, "+ ");
  EXPECT_EQ(edit.GetLine(2), "V1 IN 0 PULSE(1 2 0.1M 1N 1N ");
  EXPECT_EQ(edit.GetLine(3), "+ 10M 20M)");

  // Find (Ctrl+F): "20m" in lower case finds "20M" on the continuation line.
  Click(edit, 0, 0);
  SetModalDialogTestHook([](QDialog& dialog) {
    auto* find_what = static_cast<QComboBox*>(FindControl(dialog, kSearchFindWhat));
    find_what->setEditText("20m");
    EXPECT_TRUE(SaveScreenshot(dialog, "text_find_dialog"));
    static_cast<QPushButton*>(FindControl(dialog, kIdOk))->click();
  });
  Key(edit, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(edit.GetSelText(), "20M");
  EXPECT_EQ(edit.LineFromChar(-1), 3);
  // F3 finds it again after wrapping around the text's end.
  SetModalDialogTestHook([](QDialog& dialog) { ADD_FAILURE() << "no dialog for F3: " << dialog.windowTitle().toStdString(); });
  Key(edit, Qt::Key_F3);
  EXPECT_EQ(edit.GetSelText(), "20M");
  EXPECT_EQ(edit.LineFromChar(-1), 3);

  // Replace: the first press selects the next "1N", the second replaces it and selects the next;
  // Replace All then renames the node OUT everywhere.
  Click(edit, 0, 0);
  SetModalDialogTestHook([&edit](QDialog& dialog) {
    static_cast<QComboBox*>(FindControl(dialog, kSearchFindWhat))->setEditText("1N");
    static_cast<QComboBox*>(FindControl(dialog, kSearchReplaceWith))->setEditText("2N");
    static_cast<QPushButton*>(FindControl(dialog, kSearchReplace))->click();
    EXPECT_EQ(edit.GetLine(2), "V1 IN 0 PULSE(1 2 0.1M 1N 1N ");
    EXPECT_EQ(edit.GetSelText(), "1N");
    static_cast<QPushButton*>(FindControl(dialog, kSearchReplace))->click();
    EXPECT_EQ(edit.GetLine(2), "V1 IN 0 PULSE(1 2 0.1M 2N 1N ");
    EXPECT_EQ(edit.GetSelText(), "1N") << "the following match is selected";
    static_cast<QComboBox*>(FindControl(dialog, kSearchFindWhat))->setEditText("out");
    static_cast<QComboBox*>(FindControl(dialog, kSearchReplaceWith))->setEditText("N2");
    static_cast<QCheckBox*>(FindControl(dialog, kSearchWholeWord))->setChecked(true);
    EXPECT_TRUE(SaveScreenshot(dialog, "text_replace_dialog"));
    static_cast<QPushButton*>(FindControl(dialog, kSearchReplaceAll))->click();
    static_cast<QPushButton*>(FindControl(dialog, kSearchClose))->click();
  });
  TheMainFrame->OnCommand(kCommandReplace);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(edit.GetLine(4), "R1 IN N2 2K");
  EXPECT_EQ(edit.GetLine(8), ".PRINT TRAN V(N2)");
  EXPECT_EQ(edit.Buffer().caret, 0) << "Replace All starts again at the top";
  EXPECT_EQ(TextSearch().searchHistory.Text(0), "out");
  EXPECT_EQ(TextSearch().replaceHistory.Text(0), "N2");
  EXPECT_TRUE(view.IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_window_replaced"));

  // File Save writes the text as shown (through a temporary file renamed over the circuit).
  TheMainFrame->OnCommand(kCommandSave);
  EXPECT_FALSE(view.IsModified());
  const std::string saved = ReadFile(circuit);
  EXPECT_EQ(saved, edit.GetText());
  EXPECT_NE(saved.find("R1 IN N2 2K\r\n"), std::string::npos);
  EXPECT_NE(saved.find("+ 10M 20M)\r\n"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(home_)) {
    EXPECT_EQ(entry.path().filename().string().find(".rc_filter"), std::string::npos) << "no temporary left";
  }

  // A batch run of the saved file: the load R2 now divides the input through 2K.
  {
    std::ofstream commands(home_ / "run.bat");
    commands << circuit.string() << " /T\n";
  }
  const QString program = QString::fromStdString((std::filesystem::path(QNTR_DATA_DIR).parent_path() / "quanterel").string());
  QProcess batch;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  batch.setProcessEnvironment(environment);
  batch.start(program, {"@" + QString::fromStdString((home_ / "run.bat").string()), "/S"});
  ASSERT_TRUE(batch.waitForFinished(120000));
  const std::string numeric = ReadFile(home_ / "rc_filter.TNO");
  EXPECT_NE(numeric.find("N2"), std::string::npos) << numeric.substr(0, 800);
  EXPECT_NE(numeric.find("833.33m"), std::string::npos) << numeric.substr(0, 800);

  CloseProgram();
}

// Options > User Definitions opens the global include file. One that does not exist yet opens
// as a new window under its name in the data directory, maximised; Save writes it there, and
// the next User Definitions shows what was saved.
TEST_F(TextCircuitSessionTest, UserDefinitionsOpensTheGlobalIncludeFileWhichSaveWrites) {
  StartProgram();
  const std::filesystem::path include = std::filesystem::path(DataDirectory()) / "QNTR.INC";
  ASSERT_FALSE(std::filesystem::exists(include));
  ChooseMainMenuItem(kCommandUserDefinitions);
  auto* frame = dynamic_cast<CTxtFrame*>(TheMainFrame->ActiveChildFrame());
  ASSERT_NE(frame, nullptr) << (messages_.empty() ? "" : messages_.back());
  CTxtDraw& view = frame->TextView();
  EXPECT_EQ(std::filesystem::path(view.GetFrameTitle()), include);
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_FALSE(view.IsModified());
  CTxtEdit& edit = view.Edit();
  edit.setFocus();
  TypeKeys(edit, ".PARAM GAIN=5");
  EXPECT_TRUE(view.IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "user_definitions_new"));
  // Ctrl+S saves under the window's name, without asking for one.
  SetModalDialogTestHook([](QDialog& dialog) {
    ADD_FAILURE() << "a dialog asked: " << dialog.windowTitle().toStdString();
    dialog.reject();
  });
  Key(edit, Qt::Key_S, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  EXPECT_FALSE(view.IsModified());
  EXPECT_EQ(ReadFile(include), ".PARAM GAIN=5");
  frame->close();
  QApplication::processEvents();

  ChooseMainMenuItem(kCommandUserDefinitions);
  auto* again = dynamic_cast<CTxtFrame*>(TheMainFrame->ActiveChildFrame());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->TextView().Edit().GetLine(0), ".PARAM GAIN=5");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  CloseProgram();
}

TEST_F(TextCircuitSessionTest, AFileThatCannotBeReadLeavesNoWindowAndIsReported) {
  StartProgram();
  const int before = static_cast<int>(TheMainFrame->ChildFrames().size());
  int error = 0;
  EXPECT_EQ(OpenTextWindowFile((home_ / "missing.ckt").string(), 0, error), nullptr);
  EXPECT_EQ(error, 15055);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(static_cast<int>(TheMainFrame->ChildFrames().size()), before);
  EXPECT_FALSE(messages_.empty());
  CloseProgram();
}

}  // namespace

namespace {

TEST_F(TextCircuitSessionTest, ANewTextWindowsModelsAreWrittenAsAModelLibrary) {
  StartProgram();
  CTxtFrame* frame = NewTextCircuitWindow();
  ASSERT_NE(frame, nullptr);
  CTxtDraw& view = frame->TextView();
  EXPECT_TRUE(view.untitled);
  EXPECT_EQ(PathExtension(view.GetFrameTitle()), ".ckt");
  CTxtEdit& edit = view.Edit();
  edit.setFocus();
  TypeKeys(edit, "models");
  KeyClick(edit, Qt::Key_Return);
  TypeKeys(edit, ".model dx d(is=2e-14)");
  KeyClick(edit, Qt::Key_Return);
  TypeKeys(edit, ".model qn npn(bf=80)");
  EXPECT_EQ(edit.GetText(), "models\r\n.model dx d(is=2e-14)\r\n.model qn npn(bf=80)");
  EXPECT_TRUE(view.IsModified());

  const std::filesystem::path library_path = home_ / "models.lbr";
  SetProgramCurrentDirectory(home_.string());
  SetModalDialogTestHook([this](QDialog& dialog) {
    // The dialog proposes the window's name with the library extension, in the window's folder.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("fileNameEdit")->text().toStdString().substr(0, 7), "circuit");
    static_cast<QFileDialog&>(dialog).setDirectory(QString::fromStdString(home_.string()));
    TypeFileDialogName(dialog, *dialog.findChild<QLineEdit*>("fileNameEdit"), "models.lbr");
    dialog.accept();
  });
  ChooseMainMenuItem(kCommandTextToLibrary);
  SetModalDialogTestHook(nullptr);
  ModelLibrary library;
  ASSERT_EQ(ReadModelLibrary(library, library_path.string(), ProgramRunStatus(), false), 0);
  ASSERT_EQ(library.entries.count, 2);
  EXPECT_EQ(library.entries.head->name, "DX");
  EXPECT_EQ(library.entries.head->next->name, "QN");
  // The written library is shown in a model library window, unmodified, with both models.
  CLBRFrame* shown = nullptr;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    auto* frame = dynamic_cast<CLBRFrame*>(child);
    // The dialog gave the name the library extension in capitals; the file is found either way.
    if (frame != nullptr && EqualsNoCase(frame->GetTitle(), library_path.string())) shown = frame;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->LibraryView().IsModified());
  EXPECT_EQ(shown->LibraryView().library.entries.count, 2);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_to_library_window"));
  view.SetModified(false);
  CloseProgram();
}

}  // namespace
