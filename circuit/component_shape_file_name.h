// The shape library that belongs to a component library of the older naming: "X.CMP" goes with
// "X.shp", and "COMPn.ext" with "SHAPEn.ext".
#pragma once

#include <string>
#include <string_view>

// The shape library path for a component library path (same drive and folder). A ".cmp"
// extension (any case) becomes "shp"; any other extension needs a name that begins with "comp"
// (any case), which is replaced by "SHAPE". Returns 0, or 15055 when the name fits neither.
int ComponentShapeFileName(std::string& shape_path, std::string_view component_path);
