// The program's file dialogs over Qt's file dialog: plain open and save dialogs whose filters
// come from the string table and whose names must carry one of the filter's extensions; the
// document load and save dialogs, which complete each name by its file kind, check it and
// refuse a file another window holds; and File Delete. Every dialog starts in the program's
// current directory and offers the filter chosen last first. Tests answer them through the modal
// dialog hook (platform/ui/modal_run.h), typing into the name field and pressing OK.
#pragma once

#include <string>
#include <vector>

#include <QFileDialog>

// The dialogs' modes.
constexpr int kFileDialogLoad = 1;
constexpr int kFileDialogSave = 2;

// A file dialog of the program: the filter text ("description|pattern|...") becomes its list of
// filters; OK runs OnFileNameOK, and the dialog ends only when it accepts.
class ProgramFileDialog : public QFileDialog {
 public:
  ProgramFileDialog(QWidget* owner, const std::string& filter_text, int mode);

  // The name field's text and the name the dialog ended with.
  std::string TypedName() const;
  void SetTypedName(const std::string& name);
  const std::string& ChosenName() const { return chosen_; }
  int ChosenFilterIndex() const { return filter_index_; }

  void accept() override;

 protected:
  // The check of a typed name (a full path in the shown folder): true to accept it; `name` may
  // be completed.
  virtual bool OnFileNameOK(std::string& name) = 0;
  // Asks before an existing file is replaced (save dialogs that ask).
  bool ConfirmOverwrite(const std::string& name) const;

  int mode_;
  bool overwrite_prompt_ = false;

 private:
  std::string chosen_;
  int filter_index_ = 0;
};

// Plain open and save dialogs: the name buffer (in: the initial name) gets the chosen path, or
// becomes empty on Cancel; with `remember_directory` the directory buffer gets its folder.
void ShowOpenFileDialog(QWidget* owner, std::string& directory, std::string& name, int filter_string_id,
                        const std::string& title, bool remember_directory);
void ShowSaveFileDialog(QWidget* owner, std::string& directory, std::string& name, int filter_string_id,
                        const std::string& title, bool remember_directory);

// The document load dialog: selecting a schematic file shows it in a preview window that the
// document host opens (DocumentHost::OpenSchematicPreview), or brings
// forward the window that has it open already); the preview closes, unsaved, with the next
// selection and with the dialog. Returns the file kind of the chosen file, or -1 (name empty) when
// cancelled.
int RunLoadFileDialog(QWidget* owner, std::string& name, int filter_kind);
// The document save dialog for a file kind: `name` is the initial and the chosen name; the file
// must not be open in another window than `document_kind`'s document. Returns the file kind, or
// -1 when cancelled.
int RunSaveFileDialog(QWidget* owner, int document_kind, std::string& name, int file_kind);
int RunFileSaveDialog(QWidget* owner, int document_kind, std::string& name, const std::string& filter_text,
                      int file_kind);

// File Delete: picks files in the program's current directory, asks, deletes them, and reports
// every file that could not be deleted, by name.
void DeleteFileCommand(QWidget* owner, const std::string& initial_name);
