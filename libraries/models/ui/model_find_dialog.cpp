/*
 * Finds a model by name from a dialog tied to one library view. Each OK saves the text and scope
 * in file-level variables, from which OnInitDialog fills the next dialog. GoToModel serves both
 * the library scope and the disk scope: it finds the type, switches the view to it and looks the
 * name up in the list. The disk scope tries open windows, then files in sorted order, and stops at
 * the first file that holds the name.
 */
#include "libraries/models/ui/model_find_dialog.h"

#include <algorithm>
#include <filesystem>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "framework/ui/document_frames.h"
#include "libraries/models/model_library_edits.h"
#include "libraries/models/ui/model_library_window.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kModelFindNothing = 15049;
constexpr int kModelFindTextLimit = 30;

// Kept for the program's run: the last text and the scope chosen.
std::string last_model_search;
int last_model_scope = kModelFindCurrentType;
const ProgramStateJoin kModelSearchReset([] {
  last_model_search.clear();
  last_model_scope = kModelFindCurrentType;
});

std::string TrimmedSearchText(std::string text) {
  // For "  2N2222 " the first other character is at 2 and the last at 7, so 7 - 2 + 1 = 6
  // characters are kept.
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Whether a library holds the name among the analog types (LPNP not searched).
bool LibraryHoldsAnalogModel(const ModelLibrary& library, const std::string& name) {
  // Ends before kModelLateralPnp, so a name held only by that type or a higher one does not make a
  // file count. GoToModel goes through every type below kModelTypeCount, so an open window can
  // still match on those.
  for (int type = 0; type < kModelLateralPnp; ++type) {
    if (ModelTypeOf(type).domain != kModelDomainAnalog) continue;
    if (FindModel(library, name, type) != nullptr) return true;
  }
  return false;
}

}  // namespace

bool GoToModel(CLBRDraw& view, const std::string& name) {
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (FindModel(view.library, name, type) == nullptr) continue;
    // The type is shown before the lookup because FindModelInList works on the list of the shown
    // type. The lowest type with the name wins; if the list lookup then fails, later types are not
    // tried.
    view.ShowModelType(type);
    return view.FindModelInList(name, false);
  }
  return false;
}

CLBRFindDlg::CLBRFindDlg(CLBRDraw& view) : CDialog2(kModelFindTemplate, nullptr, &view), view_(view) {
  setWindowTitle("Find Model Name");
  helpId = kModelFindTemplate;
  auto* layout = new QVBoxLayout(this);
  for (const auto& [id, text] : {std::pair{kModelFindCurrentType, "Search Current Type"},
                                 std::pair{kModelFindCurrentLibrary, "Search Current Library"},
                                 std::pair{kModelFindDisk, "Search Disk"}}) {
    auto* radio = new QRadioButton(text, this);
    SetControlId(*radio, id);
    layout->addWidget(radio);
  }
  auto* name = new QLineEdit(this);
  name->setMaxLength(kModelFindTextLimit);
  SetControlId(*name, kModelFindName);
  layout->addWidget(name);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CLBRFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The saved scope is itself the control id of a radio button, so it must stay one of the three
  // scope ids.
  static_cast<QRadioButton*>(Control(last_model_scope))->setChecked(true);
  auto* name = static_cast<QLineEdit*>(Control(kModelFindName));
  name->setText(QString::fromStdString(last_model_search));
  name->setFocus();
  return true;
}

bool CLBRFindDlg::SearchDisk(const std::string& name) {
  // An open library window that shows the model is activated without reading any file.
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr;
  if (main != nullptr) {
    for (MdiChildFrame* frame : main->ChildFrames()) {
      auto* library = dynamic_cast<CLBRFrame*>(frame);
      if (library != nullptr && GoToModel(library->LibraryView(), name)) {
        ActivateDocumentFrame(*library);
        return true;
      }
    }
  }
  std::vector<std::string> files;
  std::error_code error;
  // With the error code passed in, a data directory that cannot be opened gives an empty range
  // instead of an exception, and the search ends as not found.
  for (const auto& entry : std::filesystem::directory_iterator(DataDirectory(), error)) {
    // The extension matches in any letter case, and a folder with such a name is left out.
    if (entry.is_regular_file(error) && EqualsNoCase(entry.path().extension().string(), ".LBR")) {
      files.push_back(entry.path().string());
    }
  }
  // The directory is read in no particular order; sorting makes the same file win each time when
  // several hold the name.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    ModelLibrary library;
    if (OpenModelLibrary(library, file) != 0) continue;
    if (!LibraryHoldsAnalogModel(library, name)) continue;
    CLBRFrame* window = OpenLibraryWindow(file);
    return window != nullptr && GoToModel(window->LibraryView(), name);
  }
  return false;
}

void CLBRFindDlg::OnOK() {
  auto* field = static_cast<QLineEdit*>(Control(kModelFindName));
  last_model_search = field->text().toStdString().substr(0, kModelFindTextLimit);
  const std::string name = TrimmedSearchText(last_model_search);
  bool found = false;
  if (static_cast<QRadioButton*>(Control(kModelFindCurrentType))->isChecked()) {
    last_model_scope = kModelFindCurrentType;
    found = view_.FindModelInList(name, false);
  } else if (static_cast<QRadioButton*>(Control(kModelFindCurrentLibrary))->isChecked()) {
    last_model_scope = kModelFindCurrentLibrary;
    found = GoToModel(view_, name);
  } else {
    last_model_scope = kModelFindDisk;
    found = SearchDisk(name);
  }
  if (!found) ShowMessage("E", kModelFindNothing);
}

// The dialog keeps a reference to the view, so the view has to outlive the modal run.
void RunModelFindDialog(CLBRDraw& view) {
  CLBRFindDlg dialog(view);
  dialog.DoModal();
}
