// The name an old component library is saved under when it is converted to the current format.
// The windowed program asks the user with a save-file dialog (libraries/components/ui/
// converted_library_name_dialog.h); without a chooser (batch runs, tests) the proposed name is
// taken as it is.
#pragma once

#include <string>

class ConvertedLibraryName {
 public:
  virtual ~ConvertedLibraryName() = default;
  // The path to save the converted library under, starting from the proposed one (the data
  // folder, the old file's title, .CMP); empty when the user cancels.
  virtual std::string Choose(const std::string& proposed) = 0;
};
