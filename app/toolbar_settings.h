// The tool-bar sections of the settings data file: which buttons the main bars and each window
// kind's bar show and where a kind's bar sits, the component buttons' names and glyphs, and the
// palette names. Each handler reads or writes its section by the stream's mode and returns the
// stream's error.
#pragma once

#include <span>
#include <string_view>

#include "app/settings_data_file.h"
#include "framework/toolbar_buttons.h"

// The button set a section names (compared without regard to case, a leading "[" skipped):
// "main..." the main record array, "cir" schematic, "txt" text circuit, "lbr" model library,
// "g2d" analysis plot, "g3d" 3D plot, "pf..." performance plot, "mc..." Monte Carlo. `position`
// is null for the main array; both are empty/null for a name that selects none.
struct ToolBarSetRef {
  std::span<ButtonRecord> records;
  int* position = nullptr;
  bool found = false;
};
ToolBarSetRef ToolBarSetOfSection(std::string_view section);

int ReadWriteToolWindows(CIODat& stream);
int ReadWritePaletteNames(CIODat& stream);
int ReadWriteToolBarSet(CIODat& stream, std::string_view section);
// `version` is the version word of the file being read (a file of version 5.40 carries a field
// before each glyph's rows).
int ReadWriteToolBitmaps(CIODat& stream, int32_t version);

// The tool-bar defaults every start begins with: the main record array, the window kinds' sets,
// the component buttons and the palette names, and the main buttons' default visibility.
void ApplyDefaultToolBarSettings();
