/*
 * Searches for a model name from a dialog tied to one library view. OK stores the text and the
 * scope, trims the text and hands it to one of three searches: the view's current list, the view's
 * whole library, or the disk. The disk search asks open library windows first, then loads data
 * files into temporary libraries and opens a window only for the first one that holds the name. A
 * failed search ends in a message.
 */
#include "libraries/models/ui/find_model_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/file_names.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "engine/run_status.h"
#include "framework/ui/document_frames.h"
#include "libraries/models/model_library_edits.h"
#include "libraries/models/ui/model_library_window.h"
#include "platform/system/directory_search.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

constexpr int kNoModelFoundId = 15049;
constexpr int kFindModelTextLimit = 30;

// The last search, offered again the next time the dialog opens.
std::string last_find_text;
// Holds the control id of a radio button, not its index. OnInitDialog subtracts the first id to
// get the index, so 18303 checks button 2.
int last_find_scope = kFindModelCurrentType;

const ProgramStateJoin kFindModelReset([] {
  last_find_text.clear();
  last_find_scope = kFindModelCurrentType;
});

std::string TrimFindText(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Text of spaces alone has no first character to cut from, and substr would throw on npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

CLBRFindDlg::CLBRFindDlg(CLBRDraw& view) : CDialog2(kFindModelTemplate, nullptr, &view), view_(view) {
  setWindowTitle("Find Model Name");
  helpId = kFindModelTemplate;
  auto* layout = new QVBoxLayout(this);
  const char* texts[3] = {"Search Current Type", "Search Current Library", "Search Disk"};
  for (int i = 0; i < 3; ++i) {
    scopes_[i] = new QRadioButton(texts[i], this);
    // The scope ids are consecutive and in the order of the texts, so the loop index gives the id.
    SetControlId(*scopes_[i], kFindModelCurrentType + i);
    layout->addWidget(scopes_[i]);
  }
  name_ = new QLineEdit(this);
  SetControlId(*name_, kFindModelName);
  layout->addWidget(name_);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "&OK"}, {kIdCancel, "&Cancel"}, {kIdHelp, "&Help..."}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(static_cast<QPushButton*>(Control(kIdHelp)), &QPushButton::clicked, this, [this] { OnHelp(); });
}

bool CLBRFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  scopes_[last_find_scope - kFindModelCurrentType]->setChecked(true);
  name_->setMaxLength(kFindModelTextLimit);
  name_->setText(QString::fromStdString(last_find_text));
  name_->setFocus();
  return false;
}

void CLBRFindDlg::OnOK() {
  // The text is remembered as typed, spaces included; only the copy used for the search is
  // trimmed.
  last_find_text = name_->text().toStdString().substr(0, kFindModelTextLimit);
  const std::string text = TrimFindText(last_find_text);
  bool found = false;
  if (scopes_[0]->isChecked()) {
    last_find_scope = kFindModelCurrentType;
    found = view_.FindModelInList(text, true);
  } else if (scopes_[1]->isChecked()) {
    last_find_scope = kFindModelCurrentLibrary;
    found = view_.GoToModel(text);
  } else {
    last_find_scope = kFindModelDisk;
    found = SearchDisk(text);
  }
  if (!found) ShowMessage("E", kNoModelFoundId);
}

bool CLBRFindDlg::SearchDisk(const std::string& text) {
  // An open window that shows the model wins without reading any file.
  UiApplication* app = UiApplication::Current();
  if (MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr) {
    for (MdiChildFrame* child : main->ChildFrames()) {
      auto* window = dynamic_cast<CLBRFrame*>(child);
      if (window != nullptr && window->LibraryView().GoToModel(text)) return true;
    }
  }
  // Then every library file of the data folder, read without a window, in name order.
  for (const std::string& file : ListMatchingFiles(DataDirectory() + "*.LBR")) {
    const std::string path = DataDirectory() + file;
    // A fresh library for each file keeps one file's models from counting for the next.
    ModelLibrary scratch;
    if (OpenModelLibrary(scratch, path, ProgramRunStatus()) != 0) continue;
    bool holds = false;
    for (int type : OfferedModelTypes()) {
      if (FindModel(scratch, text, type) != nullptr) {
        holds = true;
        break;
      }
    }
    if (!holds) continue;
    CLBRFrame* window = OpenLibraryWindow(path);
    // The first file that holds the name decides the result: when its window does not open or
    // cannot show the model, later files are not tried.
    return window != nullptr && window->LibraryView().GoToModel(text);
  }
  return false;
}
