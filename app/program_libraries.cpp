#include "app/program_libraries.h"

#include "circuit/component_libraries.h"
#include "circuit/package_library.h"
#include "circuit/shape_library.h"
#include "core/error_codes.h"

int LoadProgramLibraries(ConvertedLibraryName* chooser) {
  // The shapes come first, so that every component finds its shape as its library is read.
  int result = LoadDefaultShapes();
  if (LoadComponentLibraries(chooser) != kOk) result = kErrorReported;
  if (PackageOption() && ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName()) != 0) {
    result = kErrorReported;
  }
  return result;
}
