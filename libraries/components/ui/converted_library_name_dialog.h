// The save-file dialog in which the user names an old component library that is being converted
// to the current format ("Component (*.CMP)"), starting at the proposed name.
#pragma once

#include "circuit/converted_library_name.h"

class QWidget;

class ConvertedLibraryNameDialog : public ConvertedLibraryName {
 public:
  // The dialog's owner; null: the active window.
  explicit ConvertedLibraryNameDialog(QWidget* owner = nullptr) : owner_(owner) {}
  std::string Choose(const std::string& proposed) override;

 private:
  QWidget* owner_;
};
