#include "app/program_libraries.h"

#include "circuit/component_libraries.h"
#include "circuit/package_library.h"
#include "core/error_codes.h"

int LoadProgramLibraries() {
  int result = LoadComponentLibraries();
  if (PackageOption() && ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName()) != 0) {
    result = kErrorReported;
  }
  return result;
}
