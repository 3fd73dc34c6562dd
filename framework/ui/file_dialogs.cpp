#include "framework/ui/file_dialogs.h"

#include <filesystem>

#include <QLineEdit>
#include <QPointer>

#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/text_stream.h"
#include "framework/file_kinds.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_host.h"
#include "framework/ui/file_document.h"
#include "framework/ui/open_documents.h"
#include "platform/ui/modal_run.h"

namespace {

constexpr int kStringWrongExtension = 18091;    // "File name must have an %s extension."
constexpr int kStringFileNotFound = 18092;      // "%s\nFile not found...."
constexpr int kStringNotDeleted = 18093;
constexpr int kStringDeleteTitle = 18094;       // "Delete File"
constexpr int kStringReplaceQuestion = 18096;   // "%s already exists...."
constexpr int kStringDeleteQuestion = 13512;    // "Are you sure you want to delete these file(s)?"
constexpr int kWaveformFilterString = 10141;

constexpr int kStyleStop = 0x10;
constexpr int kStyleExclamation = 0x30;
constexpr int kStyleYesNo = 4;
constexpr int kStyleQuestion = 0x20;

// "description|pattern|..." as Qt filters. The description is shown as written; the patterns
// are matched in upper and lower case (file names on Linux keep their case).
QStringList QtFilters(const std::string& filter_text) {
  QStringList filters;
  const QStringList parts = QString::fromStdString(filter_text).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) continue;
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      for (const QString& form : {pattern, pattern.toLower(), pattern.toUpper()}) {
        if (!patterns.contains(form)) patterns.push_back(form);
      }
    }
    filters.push_back(parts[i] + " (" + patterns.join(' ') + ")");
  }
  return filters;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string ExtensionWithoutPoint(const std::string& name) {
  const size_t point = FindExtension(name);
  return point == std::string::npos ? std::string() : name.substr(point + 1);
}

bool IsPattern(const std::string& name) { return name.find_first_of("?*") != std::string::npos; }

// In an open dialog, a name that names no file: says so ("File not found") and returns true, so
// the name is refused. False when the file exists or the dialog saves.
bool CheckFileNotFound(int mode, const std::string& name) {
  if (mode != kFileDialogLoad || FileExists(name) == 0) return false;
  ShowMessage("BES", "Open", kStringFileNotFound, kStyleExclamation, name);
  return true;
}

// A plain open or save dialog: names must carry one of the filter's extensions.
class CGetFileName : public ProgramFileDialog {
 public:
  CGetFileName(QWidget* owner, const std::string& filter_text, int mode, bool overwrite_prompt)
      : ProgramFileDialog(owner, filter_text, mode), extensions_(FilterExtensions(filter_text)) {
    overwrite_prompt_ = overwrite_prompt;
  }

 protected:
  bool OnFileNameOK(std::string& name) override {
    if (!NameHasListedExtension(name, extensions_)) {
      ShowMessage("BES", "Warning", kStringWrongExtension, kStyleStop, JoinExtensionsForMessage(extensions_));
      return false;
    }
    // A name without extension takes the first of the filter's.
    if (!extensions_.empty() && !IsPattern(name) && ExtensionWithoutPoint(name).empty()) {
      name += "." + extensions_.front();
    }
    return !CheckFileNotFound(mode_, name);
  }

 private:
  std::vector<std::string> extensions_;
};

// The document load and save dialogs: names are completed by their file kind.
class CFileLoadSaveDialog : public ProgramFileDialog {
 public:
  CFileLoadSaveDialog(QWidget* owner, const std::string& filter_text, int mode, int kind, int document_kind)
      : ProgramFileDialog(owner, filter_text, mode), kind_(kind), document_kind_(document_kind) {}

  int Kind() const { return kind_; }

 protected:
  bool OnFileNameOK(std::string& name) override {
    if (!CheckFileName(name)) return false;
    // An empty name or a pattern names no file to look for.
    if (name.empty() || IsPattern(name)) return true;
    return !CheckFileNotFound(mode_, name);
  }

  // The name completed by its file kind and checked: its extension fits the kind, and no
  // window of another document holds the file. True to accept.
  bool CheckFileName(std::string& name) {
    SetProgramCurrentDirectory(FolderOf(name));
    if (name.empty() || IsPattern(name)) return true;
    const std::string typed_extension = ExtensionWithoutPoint(name);
    const int kind = ResolveFileName(name, mode_, kind_);
    if (kind != -1) kind_ = kind;
    if (mode_ == kFileDialogSave && !typed_extension.empty() &&
        !EqualsNoCase(typed_extension, ExtensionWithoutPoint(name))) {
      const std::string allowed =
          kind_ == kFileSchematic ? std::string("'CIR' or 'MAC'") : "'" + PathExtension(name) + "'";
      ShowMessage("BES", "Warning", kStringWrongExtension, kStyleStop, allowed);
      SetTypedName(name);
      return false;
    }
    SetTypedName(name);
    return document_kind_ == 0 || RefuseIfFileOpen(document_kind_, name) == 0;
  }

 private:
  int kind_;
  int document_kind_;
};

// The document save dialog for a file kind: it asks before replacing a file, and a name typed
// without extension takes that of the kind.
class CFileSaveDialog : public CFileLoadSaveDialog {
 public:
  CFileSaveDialog(QWidget* owner, const std::string& filter_text, int kind, int document_kind)
      : CFileLoadSaveDialog(owner, filter_text, kFileDialogSave, kind, document_kind) {
    overwrite_prompt_ = true;
    for (const FileKindRow& row : FileKindTable) {
      if (row.kind == kind) {
        setDefaultSuffix(row.extension);
        break;
      }
    }
  }
};

// The document load dialog with its preview of the selected schematic.
class CFileLoadDialog : public CFileLoadSaveDialog {
 public:
  CFileLoadDialog(QWidget* owner, const std::string& filter_text)
      : CFileLoadSaveDialog(owner, filter_text, kFileDialogLoad, -1, 0) {
    connect(this, &QFileDialog::currentChanged, this,
            [this](const QString& path) { OnFileNameChange(path.toStdString()); });
  }
  ~CFileLoadDialog() override { ClosePreview(); }

  void done(int result) override {
    ClosePreview();
    CFileLoadSaveDialog::done(result);
  }

 private:
  void OnFileNameChange(const std::string& selected) {
    if (selected.empty() || IsPattern(selected) || std::filesystem::is_directory(selected)) return;
    // The check that completes the name must not move the program's current directory.
    const std::string kept_directory = ProgramCurrentDirectory();
    std::string name = selected;
    const int kind = ResolveFileName(name, kFileDialogLoad, -1);
    SetProgramCurrentDirectory(kept_directory);
    if (kind != kFileSchematic) return;
    ClosePreview();
    int error = 0;
    std::string path;
    if (FindOpenDocument(path, name, kFindNameIsFullPath | kFindSilent, kind, error) != nullptr) return;
    DocumentHost* host = CurrentDocumentHost();
    CIOFrame* frame = host != nullptr ? host->OpenSchematicPreview(name) : nullptr;
    if (frame == nullptr) return;
    preview_ = frame;
    ShowFrameMaximized(*frame);
    if (frame->view != nullptr) frame->view->InvalidateAll();
    // The keyboard stays in the dialog. Showing the preview takes the focus away while the
    // clicked row is being selected, so the dialog gives it back to its name box, which then
    // keeps its old text; the previewed file is the one Open opens, so the box names it.
    activateWindow();
    SetTypedName(std::filesystem::path(selected).filename().string());
  }

  void ClosePreview() {
    if (preview_.isNull()) return;
    CIOFrame* frame = preview_.data();
    preview_.clear();
    if (CIODraw* view = frame->FileView()) view->SetModified(false);
    frame->close();
  }

  QPointer<CIOFrame> preview_;
};

// Runs a plain dialog and fills the caller's buffers.
void RunPlainDialog(CGetFileName& dialog, std::string& directory, std::string& name, const std::string& title,
                    bool remember_directory) {
  dialog.setWindowTitle(QString::fromStdString(title));
  if (!directory.empty()) dialog.setDirectory(QString::fromStdString(directory));
  if (!name.empty()) dialog.SetTypedName(name);
  if (RunModalDialog(dialog) != QDialog::Accepted) {
    name.clear();
    return;
  }
  name = dialog.ChosenName();
  if (remember_directory) directory = FolderOf(name);
}

int RunDocumentDialog(CFileLoadSaveDialog& dialog, std::string& name) {
  if (RunModalDialog(dialog) != QDialog::Accepted || dialog.ChosenName().empty()) {
    name.clear();
    return -1;
  }
  name = dialog.ChosenName();
  SetProgramCurrentDirectory(FolderOf(name));
  SetRememberedFilterIndex(dialog.ChosenFilterIndex());
  return dialog.Kind();
}

// File Delete's dialog: several existing files.
class CFileDialogDelete : public QFileDialog {
 public:
  explicit CFileDialogDelete(QWidget* owner) : QFileDialog(owner) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(QString::fromStdString(StringText(kStringDeleteTitle)));
    setLabelText(QFileDialog::Accept, "&Delete");
    setNameFilters(QtFilters(StringText(10132) + StringText(10133)));
    setDirectory(QString::fromStdString(ProgramCurrentDirectory()));
  }

  const std::vector<std::string>& Chosen() const { return chosen_; }

  // The names typed into the name field ("a.cir" "b.ckt" for several), in the shown folder;
  // the files picked in the list when nothing is typed.
  QStringList TypedFiles() const {
    const QLineEdit* edit = findChild<QLineEdit*>("fileNameEdit");
    const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
    if (typed.isEmpty()) return selectedFiles();
    QStringList names;
    if (typed.contains('"')) {
      const QStringList parts = typed.split('"');
      for (int i = 1; i < parts.size(); i += 2) {
        if (!parts[i].isEmpty()) names.push_back(parts[i]);
      }
    } else {
      names.push_back(typed);
    }
    QStringList files;
    for (const QString& name : names) files.push_back(directory().absoluteFilePath(name));
    return files;
  }

  void accept() override {
    chosen_.clear();
    for (const QString& file : TypedFiles()) {
      const std::string path = file.toStdString();
      if (FileExists(path) != 0) {
        ShowMessage("BES", "Delete File", kStringFileNotFound, kStyleExclamation, path);
        chosen_.clear();
        return;
      }
      chosen_.push_back(path);
    }
    if (!chosen_.empty()) QDialog::accept();
  }

 private:
  std::vector<std::string> chosen_;
};

}  // namespace

ProgramFileDialog::ProgramFileDialog(QWidget* owner, const std::string& filter_text, int mode)
    : QFileDialog(owner), mode_(mode) {
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::DontConfirmOverwrite);
  setOption(QFileDialog::HideNameFilterDetails);
  setAcceptMode(mode == kFileDialogSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  setFileMode(mode == kFileDialogSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  setDirectory(QString::fromStdString(ProgramCurrentDirectory()));
  const QStringList filters = QtFilters(filter_text);
  setNameFilters(filters);
  if (RememberedFilterIndex() >= 0 && RememberedFilterIndex() < filters.size()) {
    selectNameFilter(filters[RememberedFilterIndex()]);
  }
}

std::string ProgramFileDialog::TypedName() const {
  if (const auto* edit = findChild<QLineEdit*>("fileNameEdit")) return edit->text().toStdString();
  return {};
}

void ProgramFileDialog::SetTypedName(const std::string& name) {
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(QString::fromStdString(name));
}

bool ProgramFileDialog::ConfirmOverwrite(const std::string& name) const {
  if (!overwrite_prompt_ || !std::filesystem::exists(name)) return true;
  return ShowMessage("BES", windowTitle().toStdString(), kStringReplaceQuestion,
                     kStyleYesNo | kStyleExclamation, name) == kButtonYes;
}

void ProgramFileDialog::accept() {
  const std::string typed = TypedName();
  if (typed.empty()) return;
  std::string name = directory().absoluteFilePath(QString::fromStdString(typed)).toStdString();
  if (std::filesystem::is_directory(name)) {
    setDirectory(QString::fromStdString(name));
    SetTypedName({});
    return;
  }
  if (!OnFileNameOK(name)) return;
  if (IsPattern(name)) {
    // A pattern lists the files that match it.
    setNameFilter(QString::fromStdString(std::filesystem::path(name).filename().string()));
    return;
  }
  if (mode_ == kFileDialogSave && !ConfirmOverwrite(name)) return;
  chosen_ = name;
  filter_index_ = static_cast<int>(nameFilters().indexOf(selectedNameFilter()));
  QDialog::accept();
}

void ShowOpenFileDialog(QWidget* owner, std::string& directory, std::string& name, int filter_string_id,
                        const std::string& title, bool remember_directory) {
  CGetFileName dialog(owner, StringText(filter_string_id), kFileDialogLoad, false);
  RunPlainDialog(dialog, directory, name, title, remember_directory);
}

void ShowSaveFileDialog(QWidget* owner, std::string& directory, std::string& name, int filter_string_id,
                        const std::string& title, bool remember_directory) {
  // Waveform files are saved over without a question.
  CGetFileName dialog(owner, StringText(filter_string_id), kFileDialogSave,
                      filter_string_id != kWaveformFilterString);
  RunPlainDialog(dialog, directory, name, title, remember_directory);
}

int RunLoadFileDialog(QWidget* owner, std::string& name, int filter_kind) {
  CFileLoadDialog dialog(owner, LoadFilterText(filter_kind));
  return RunDocumentDialog(dialog, name);
}

int RunSaveFileDialog(QWidget* owner, int document_kind, std::string& name, int file_kind) {
  return RunFileSaveDialog(owner, document_kind, name, LoadFilterText(file_kind), file_kind);
}

int RunFileSaveDialog(QWidget* owner, int document_kind, std::string& name, const std::string& filter_text,
                      int file_kind) {
  CFileSaveDialog dialog(owner, filter_text, file_kind, document_kind);
  if (!name.empty()) {
    dialog.setDirectory(QString::fromStdString(FolderOf(name)));
    dialog.SetTypedName(std::filesystem::path(name).filename().string());
  }
  return RunDocumentDialog(dialog, name);
}

void DeleteFileCommand(QWidget* owner, const std::string& initial_name) {
  CFileDialogDelete dialog(owner);
  if (!initial_name.empty()) dialog.selectFile(QString::fromStdString(initial_name));
  if (RunModalDialog(dialog) != QDialog::Accepted) return;
  if (ShowMessage("SE", kStyleYesNo | kStyleQuestion, kStringDeleteQuestion) != kButtonYes) return;
  const std::vector<FileDeleteFailure> failures = DeleteListedFiles(dialog.Chosen());
  if (failures.empty()) return;
  std::string list;
  for (const FileDeleteFailure& failure : failures) {
    if (!list.empty()) list += "\n";
    list += failure.path + " (" + failure.reason + ")";
  }
  ShowMessage("E", kStringNotDeleted, list);
}
