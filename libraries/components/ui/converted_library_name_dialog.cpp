/*
 * Splits the proposed path into directory and name, lets the save dialog work on both, and returns
 * the name as the dialog leaves it.
 */
#include "libraries/components/ui/converted_library_name_dialog.h"

#include <filesystem>

#include <QApplication>

#include "framework/ui/file_dialogs.h"

namespace {

constexpr int kConvertedLibraryFilter = 10127;

}  // namespace

std::string ConvertedLibraryNameDialog::Choose(const std::string& proposed) {
  QWidget* owner = owner_ != nullptr ? owner_ : QApplication::activeWindow();
  // For example, "libs/old.cmp" gives the directory "libs" and the name "old.cmp".
  std::string directory = std::filesystem::path(proposed).parent_path().string();
  std::string name = std::filesystem::path(proposed).filename().string();
  ShowSaveFileDialog(owner, directory, name, kConvertedLibraryFilter, "Save Converted Component Library", false);
  return name;
}
