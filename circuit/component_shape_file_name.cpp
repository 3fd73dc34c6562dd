/*
 * Derives a shape library path by splitting the component path into folder, name and extension and
 * swapping the part that marks it as a component library.
 */
#include "circuit/component_shape_file_name.h"

#include "core/case_compare.h"
#include "core/error_codes.h"

int ComponentShapeFileName(std::string& shape_path, std::string_view component_path) {
  const size_t separator = component_path.find_last_of("\\/:");
  const size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  const std::string_view folder = component_path.substr(0, name_start);
  const std::string_view file_name = component_path.substr(name_start);
  const size_t dot = file_name.rfind('.');
  // Without a dot, npos makes this the whole file name.
  const std::string_view name = file_name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : file_name.substr(dot);

  if (EqualsNoCase(extension, ".cmp")) {
    shape_path = std::string(folder) + std::string(name) + ".shp";
    return kOk;
  }
  constexpr std::string_view kComponentPrefix = "comp";
  // On this failure shape_path is left unchanged.
  if (!StartsWithNoCase(name, kComponentPrefix)) return kErrorReported;
  // The rest of the name and the extension carry over: "comp2.lib" gives "SHAPE2.lib".
  shape_path = std::string(folder) + "SHAPE" + std::string(name.substr(kComponentPrefix.size())) +
               std::string(extension);
  return kOk;
}
