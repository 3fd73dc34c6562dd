/*
 * Keeps the toolbar's button table and the state built from it: main bar records, component button
 * names, glyphs and commands, palette names and the screen width. CollectToolCommands picks
 * records out of the table and maps component buttons to them; ApplyDefaultComponentButtons
 * supplies names, which ResolvePaletteComponents looks up in a component list to get commands.
 * Visibility lives in the records, so collecting comes first, then SetDefaultButtonVisibility,
 * then ResolvePaletteComponents, which only hides. Tooltips and prompts come from the component
 * names, the button table or the string table.
 */
#include "framework/toolbar_buttons.h"

#include <algorithm>

#include "core/case_compare.h"
#include "core/program_state.h"
#include "core/string_table.h"

namespace {

// The program's buttons, row for row. Columns: settings key, command, group, bitmap strip (the
// button number for component buttons), glyph index, flags, tooltip.
constexpr ToolButtonRow kToolButtonTable[] = {
    {"SELECT", 17561, 7, 1004, 0, 0x10, "Select Mode (Ctrl+E)"},
    {"COMP", 17562, 7, 1004, 1, 0x10, "Component Mode (Ctrl+D)"},
    {"TEXT", 17563, 7, 1004, 2, 0x10, "Text Mode (Ctrl+T)"},
    {"WIRE", 17564, 7, 1004, 3, 0x10, "Wire Mode (Ctrl+W)"},
    {"WIRED", 17577, 7, 1004, 4, 0x10, "Diagonal Wire Mode"},
    {"GRAPHIC", 17584, 7, 1004, 6, 0x10, "Graphics"},
    {"LINE", 17566, 7, 1004, 7, 0, "Line Mode"},
    {"ELLIPSE", 17567, 7, 1004, 8, 0, "Ellipse Mode"},
    {"RECT", 17568, 7, 1004, 9, 0, "Rectangle Mode"},
    {"DIAM", 17569, 7, 1004, 10, 0, "Diamond Mode"},
    {"ARC", 17570, 7, 1004, 11, 0, "Arc Mode"},
    {"PIE", 17575, 7, 1004, 12, 0, "Pie Mode"},
    {"POLYCLOS", 17586, 7, 1009, 0, 0, "Closed Polygon"},
    {"FLAG", 17576, 7, 1004, 13, 0x10, "Flag Mode"},
    {"SCALE", 17571, 7, 1004, 14, 0x10, "Scale Mode (F7)"},
    {"CURSOR", 17572, 7, 1004, 15, 0x10, "Cursor Mode (F8)"},
    {"MEASUREH", 17579, 7, 1004, 16, 0x10, "Horizontal Tag Mode"},
    {"MEASUREV", 17580, 7, 1004, 17, 0x10, "Vertical Tag Mode"},
    {"TAG", 17581, 7, 1004, 18, 0x10, "Tag Mode"},
    {"INFO", 17578, 7, 1004, 20, 0x10, "Info Mode (Ctrl+I)"},
    {"HELP", 17565, 7, 1004, 21, 0x10, "Help Mode (Ctrl+H)"},
    {"DIGTRC", 17582, 7, 1004, 22, 0, "Point to End Paths Mode"},
    {"DIGTRC2", 17583, 7, 1004, 23, 0, "Point to Point Paths Mode"},
    {"TCOMP01", 14200, 2, 0, 0, 0x18, ""},
    {"TCOMP02", 14201, 2, 1, 0, 0x18, ""},
    {"TCOMP03", 14202, 2, 2, 0, 0x18, ""},
    {"TCOMP04", 14203, 2, 3, 0, 0x28, ""},
    {"TCOMP05", 14204, 2, 4, 0, 0x18, ""},
    {"TCOMP06", 14205, 2, 5, 0, 0x18, ""},
    {"TCOMP07", 14206, 2, 6, 0, 0x28, ""},
    {"TCOMP08", 14207, 2, 7, 0, 0x28, ""},
    {"TCOMP09", 14208, 2, 8, 0, 0x18, ""},
    {"TCOMP10", 14209, 2, 9, 0, 0x18, ""},
    {"TCOMP11", 14210, 2, 10, 0, 0x18, ""},
    {"TCOMP12", 14211, 2, 11, 0, 0x28, ""},
    {"TCOMP13", 14212, 2, 12, 0, 0x08, ""},
    {"TCOMP14", 14213, 2, 13, 0, 0x08, ""},
    {"TCOMP15", 14214, 2, 14, 0, 0x08, ""},
    {"TCOMP16", 14215, 2, 15, 0, 0x08, ""},
    {"TCOMP17", 14216, 2, 16, 0, 0x08, ""},
    {"TCOMP18", 14217, 2, 17, 0, 0x08, ""},
    {"TCOMP19", 14218, 2, 18, 0, 0x08, ""},
    {"TCOMP20", 14219, 2, 19, 0, 0x08, ""},
    {"UNDO", 17200, 1, 1000, 0, 0x18, "Undo (Ctrl+Z)"},
    {"CUT", 17201, 1, 1000, 1, 0x18, "Cut (Ctrl+X)"},
    {"COPY", 17202, 1, 1000, 2, 0x18, "Copy (Ctrl+C)"},
    {"PASTE", 17203, 1, 1000, 3, 0x18, "Paste (Ctrl+V)"},
    {"CLEAR", 17204, 1, 1000, 4, 0x28, "Clear (Del)"},
    {"SELECTAL", 17205, 1, 1000, 5, 0x28, "Select All (Ctrl+A)"},
    {"FINDCOMP", 17308, 1, 1000, 6, 0x20, "Find Component"},
    {"COLOR", 17450, 1, 1000, 7, 0x10, "Color"},
    {"FONT", 17452, 1, 1000, 8, 0x10, "Font"},
    {"ATTDISP", 11500, 1, 1000, 9, 0, "Change Attribute Display"},
    {"TOFRONT", 17597, 1, 1000, 10, 0x20, "Bring To Front"},
    {"TOBACK", 17598, 1, 1000, 11, 0x20, "Send To Back"},
    {"PAGEADD", 12200, 1, 1000, 12, 0x20, "Add Page"},
    {"PAGEDEL", 12201, 1, 1000, 13, 0x20, "Delete Page"},
    {"FIND", 17213, 1, 1000, 14, 0x10, "Find (Ctrl+F)"},
    {"REPEAT", 17216, 1, 1000, 15, 0, "Repeat(F3)"},
    {"MODEL", 17502, 1, 1000, 16, 0x20, "Add Model Statements"},
    {"STEP", 17207, 6, 1002, 0, 0x10, "Step Box"},
    {"MIRROR", 17208, 6, 1002, 1, 0x10, "Mirror"},
    {"ROTATE", 17209, 6, 1002, 2, 0x10, "Rotate"},
    {"FLIPY", 17211, 6, 1002, 3, 0x10, "Flip Y"},
    {"FILPX", 17210, 6, 1002, 4, 0x10, "Flip X"},
    {"NEW", 11400, 0, 1010, 4, 0x18, "New (Ctrl+N)"},
    {"OPENFILE", 57601, 0, 1010, 0, 0x18, "Open (Ctrl+O)"},
    {"SAVEFILE", 57603, 0, 1010, 1, 0x18, "Save (Ctrl+S)"},
    {"REVERT", 12506, 0, 1010, 2, 0x18, "Revert"},
    {"FILEDEL", 12508, 0, 1010, 3, 0x09, "Delete"},
    {"PRINT", 57607, 0, 1010, 5, 0x18, "Print"},
    {"PPREVIEW", 57609, 0, 1010, 6, 0x18, "Print Preview"},
    {"PRTSETUP", 57606, 0, 1010, 7, 0x08, "Printer Setup"},
    {"LBR2LIB", 18500, 0, 1010, 8, 0x10, "Convert to SPICE Library"},
    {"LIB2LBR", 18502, 0, 1010, 9, 0x10, "Convert to QX6 Library"},
    {"CIR2CKT", 19600, 0, 1010, 10, 0, "Create SPICE Netlist"},
    {"PREF", 18410, 4, 1001, 0, 0x18, "Preferences (Ctrl+Shift+P)"},
    {"GS", 18408, 4, 1001, 1, 0x18, "Global Settings (Ctrl+Shift+G)"},
    {"DIGALL", 17453, 4, 1001, 2, 0, "All Paths"},
    {"PROPERTY", 15678, 1, 1001, 3, 0x10, "Properties(F10)"},
    {"TILEH", 57651, 3, 1006, 0, 0x28, "Tile Horizontal"},
    {"TILEV", 57652, 3, 1006, 1, 0x18, "Tile Vertical(Shift+F4)"},
    {"CASCADE", 57650, 3, 1006, 2, 0x28, "Cascade Windows(Shift+F5)"},
    {"MAKEMAX", 17305, 3, 1006, 3, 0x18, "Maximize"},
    {"MAKEQRT", 17304, 3, 1006, 8, 0x19, "Overlap"},
    {"CALC", 17312, 3, 1006, 4, 0x19, "Calculator"},
    {"ZOOMIN", 17504, 3, 1006, 6, 0x10, "Zoom In (Ctrl+Num+)"},
    {"ZOOMOUT", 17505, 3, 1006, 7, 0x10, "Zoom Out (Ctrl+Num-)"},
    {"LIMITS", 16064, 5, 1015, 1, 0x18, "Limits"},
    {"STEPPING", 18100, 5, 1015, 3, 0x18, "Stepping"},
    {"ANIMATE", 17171, 5, 1015, 15, 0x18, "Animate"},
    {"AGRAPH", 17141, 5, 1015, 0, 0x18, "Analysis"},
    {"AOUTPUT", 17140, 5, 1015, 11, 0x10, "Numeric Output"},
    {"MCSTATIS", 17160, 5, 1015, 11, 0x10, "Statistics"},
    {"VID", 5400, 5, 1015, 2, 0x19, "State Variables"},
    {"MCOP", 17145, 5, 1015, 4, 0x08, "Monte Carlo Options"},
    {"MCADD", 17144, 5, 1015, 9, 0x08, "Add Monte Carlo"},
    {"MCDEL", 17181, 5, 1015, 10, 0x09, "Delete Monte Carlo"},
    {"START", 16063, 5, 1015, 12, 0x10, "Run"},
    {"STOP", 18613, 5, 1015, 13, 0x10, "Stop"},
    {"PAUSE", 16062, 5, 1015, 14, 0x10, "Pause"},
    {"G3DADD", 14600, 5, 1015, 7, 0x08, "Add 3D"},
    {"G3DDEL", 14602, 5, 1015, 8, 0x09, "Delete 3D"},
    {"PERFADD", 14570, 5, 1015, 5, 0x08, "Add Performance"},
    {"PERFDEL", 14572, 5, 1015, 6, 0x08, "Delete Performance"},
    {"GRIDTEXT", 17402, 8, 1021, 0, 0x10, "Grid Text"},
    {"COMPTEXT", 17400, 8, 1021, 1, 0x10, "Attribute Text"},
    {"NODE", 17403, 8, 1021, 2, 0x10, "Node Numbers"},
    {"NODEV", 17404, 8, 1021, 3, 0x10, "Node Voltages"},
    {"CURRENT", 219, 8, 1021, 11, 0x10, "Currents"},
    {"POWER", 220, 8, 1021, 12, 0x10, "Powers"},
    {"CONDITIN", 221, 8, 1021, 13, 0x10, "Conditions"},
    {"PIN", 17405, 8, 1021, 4, 0x10, "Pin Connections"},
    {"COMMAND", 17401, 8, 1021, 5, 0x10, "Command Text (Alt+.)"},
    {"CROSS", 17408, 8, 1021, 6, 0x20, "Cross Cursor"},
    {"GRID", 17409, 8, 1021, 7, 0x10, "Grid"},
    {"BORDER", 17406, 8, 1021, 8, 0x20, "Border"},
    {"TITLE", 17407, 8, 1021, 9, 0x10, "Title Box"},
    {"RUBBER", 19710, 8, 1021, 10, 0x10, "Rubberbanding (Ctrl+Shift+R)"},
    {"DATAPTS", 18400, 9, 1003, 0, 0x10, "Data Points"},
    {"RULER", 18401, 9, 1003, 1, 0x20, "Ruler"},
    {"TOKENS", 18402, 9, 1003, 2, 0x10, "Tokens"},
    {"XAXIS", 18403, 9, 1003, 3, 0x10, "Horizontal Axis"},
    {"YAXIS", 18404, 9, 1003, 4, 0x10, "Vertical Axis"},
    {"MINORLOG", 18405, 9, 1003, 5, 0x20, "Minor Log Grids"},
    {"BASELINE", 18406, 9, 1003, 6, 0x20, "Baseline"},
    {"GOTOX", 17182, 9, 1003, 7, 0x10, "Go to X"},
    {"GOTOY", 17183, 9, 1003, 8, 0x10, "Go to Y"},
    {"GOTOPERF", 17190, 9, 1003, 9, 0x10, "Go to Performance"},
    {"HORIZCUR", 18047, 9, 1003, 10, 0x20, "Horizontal Cursor"},
    {"NEXT", 18670, 10, 1005, 0, 0x10, "Next Data Point"},
    {"PEAK", 18671, 10, 1005, 1, 0x10, "Peak"},
    {"VALLEY", 18672, 10, 1005, 2, 0x10, "Valley"},
    {"HIGH", 18673, 10, 1005, 3, 0x10, "High"},
    {"LOW", 18674, 10, 1005, 4, 0x10, "Low"},
    {"INFLECTN", 18675, 10, 1005, 5, 0x10, "Inflection"},
    {"GHIGH", 18676, 10, 1005, 6, 0x10, "Global High"},
    {"GLOW", 18677, 10, 1005, 7, 0x10, "Global Low"},
    {"SHREMOVE", 12120, -1, 1009, 13, 0, "Remove File"},
    {"POLYOPEN", 17588, -1, 1009, 1, 0, "Open Polygon"},
    {"ROOT", 17589, 7, 1004, 1, 0, "Included Shape"},
    {"SHTEXT", 17592, 7, 1004, 2, 0, "Text"},
    {"PAN", 17590, -1, 1009, 2, 0, "Pan"},
    {"SELNEXT", 17599, -1, 1009, 3, 0, "Next Object"},
    {"DIP", 17591, -1, 1009, 4, 0, "Block"},
    {"TRANS", 17873, -1, 1009, 5, 0, "Transparent"},
    {"SOLID", 17874, -1, 1009, 6, 0, "Solid"},
    {"SEVEN", 17593, -1, 1009, 7, 0, "Seven Segment"},
    {"LED", 17594, -1, 1009, 8, 0, "LED"},
    {"SWITCH", 17595, -1, 1009, 10, 0, "Switch"},
    {"GRIDLOCK", 12110, -1, 1009, 11, 0, "Grid Snap"},
    {"CURRENTS", 17596, -1, 1009, 12, 0, "Current Arrow"},
    {"ADDCOMP", 12311, -1, 17306, 0, 0, "Add Component"},
    {"ADDGROUP", 12312, -1, 17306, 1, 0, "Add Group"},
    {"MERGE", 12314, -1, 17306, 2, 0, "Merge"},
    {"HELP", 9, -1, 17306, 3, 0, "Help"},
    {"CLRPAL", 12342, -1, 17306, 4, 0, "Clear Palettes"},
};
// This count must be changed along with the rows or the build stops. The key "HELP" stands in two
// rows, with commands 17565 and 9, so a key alone does not identify a row.
static_assert(std::size(kToolButtonTable) == 157);

// The glyph strips and how many 16-pixel glyphs each holds.
struct GlyphStrip {
  int bitmap;
  int count;
};
// Each glyph index in the button table is below the count of its strip: strip 1004 holds 24 and
// its highest index is 23. A row with a higher index needs the count raised here.
constexpr GlyphStrip kGlyphStrips[] = {
    {1000, 18}, {1001, 4}, {1002, 5}, {1003, 11}, {1004, 24}, {1005, 8},
    {1006, 9},  {1009, 14}, {1010, 11}, {1015, 16}, {1021, 14}, {17306, 5},
};

// The last eight buttons have no default component; an empty name leaves a button without a
// command in ResolvePaletteComponents.
constexpr const char* kDefaultComponentNames[kComponentButtonCount] = {
    "Ground", "Resistor", "Capacitor", "Inductor", "Diode", "NPN", "NMOS", "Opamp", "Inverter", "Battery",
    "Pulse Source", "Sine Source", "", "", "", "", "", "", "", ""};

// Twelve glyphs for the twelve named buttons above, in the same order.
// ApplyDefaultComponentButtons leaves the other eight glyphs all zero.
constexpr int32_t kDefaultGlyphs[12][kGlyphRows] = {
    {0, 256, 256, 256, 256, 256, 256, 4064, 0, 1984, 0, 896, 0, 256, 0},
    {0, 0, 0, 0, 0, 4112, 10280, 115783, 640, 256, 0, 0, 0, 0, 0},
    {0, 0, 0, 640, 640, 640, 640, 130815, 640, 640, 640, 640, 0, 0, 0},
    {0, 0, 0, 0, 2184, 5460, 4644, 25939, 1360, 544, 0, 0, 0, 0, 0},
    {0, 0, 0, 1088, 1216, 1472, 1984, 65534, 1984, 1472, 1216, 1088, 0, 0, 0},
    {0, 0, 2112, 1088, 576, 320, 192, 126, 192, 320, 2624, 3136, 3648, 0, 0},
    {33024, 33088, 33088, 65344, 320, 4416, 6464, 65407, 6464, 4416, 320, 65344, 33088, 33088, 33024},
    {0, 128, 140, 180, 199, 772, 3076, 61444, 3076, 772, 199, 180, 140, 128, 0},
    {0, 0, 0, 128, 384, 640, 5248, 26878, 5248, 640, 384, 128, 0, 0, 0},
    {0, 0, 0, 512, 512, 640, 640, 130815, 640, 640, 512, 512, 0, 0, 0},
    {256, 256, 256, 896, 3168, 2848, 4368, 4368, 4368, 2464, 3168, 896, 256, 7424, 256},
    {256, 256, 256, 896, 3168, 2080, 4240, 5456, 4624, 2080, 3168, 896, 256, 256, 256},
};

constexpr const char* kDefaultPaletteNames[kPaletteCount] = {
    "Analog", "Analog Models", "Digital", "Digital ICs", "Palette 5", "Palette 6", "Palette 7", "Palette 8",
    "Palette 9"};

constexpr int kWideScreenWidth = 1024;
constexpr int kNarrowScreenMask = kButtonShownByDefault;
// A button needs just one of the two flags to show on a wide screen, since the mask is tested for
// any common bit.
constexpr int kWideScreenMask = kButtonShownByDefault | kButtonShownOnWideScreen;
constexpr int kHelpCommand = 9;
// Command 9 finds its text under string 18009 instead of its own number.
constexpr int kHelpCommandString = 18009;

// component_map holds indexes into main_records, so the two must change together: sorting,
// inserting or erasing records makes the map stale until MapComponentButtons runs again. The
// components' commands depend in the same way on their names.
struct ToolBarTables {
  std::vector<ButtonRecord> main_records;
  std::array<int, kComponentButtonCount> component_map{};
  ComponentButtons components;
  std::array<std::string, kPaletteCount> palette_names;
  int screen_width = kWideScreenWidth;
};

// The static inside the function is built on first use, so code that runs during static
// initialization can reach it in any order.
ToolBarTables& StateToolbarButtons() {
  static ToolBarTables state;
  return state;
}

// The commands of the component rows must be consecutive, because the offset from the first one
// indexes the names and the commands.
bool IsComponentButtonCommand(int command) {
  return command >= kFirstComponentButtonCommand && command < kFirstComponentButtonCommand + kComponentButtonCount;
}

// The command's string, split at its first line break.
std::string CommandStringPart(int command, bool after_break) {
  const std::string text = StringText(command == kHelpCommand ? kHelpCommandString : command);
  // The part before the break serves as the prompt and the part after it as the tooltip: "Opens a
  // file\nOpen" gives "Opens a file" and "Open". A string without a break is all prompt, and its
  // second part is empty.
  const size_t line_break = text.find('\n');
  if (after_break) return line_break == std::string::npos ? std::string() : text.substr(line_break + 1);
  return text.substr(0, line_break);
}

// Replaces the whole state by a fresh one when run. The object itself stays, so references to it
// hold, but the records are gone and the names empty until they are collected and applied again.
const ProgramStateJoin kToolbarButtonsReset([] { StateToolbarButtons() = ToolBarTables{}; });

// The button-number map: for each component button (its row's bitmap column), the index of its
// record in the main record array; -1 for a button without one.
void MapComponentButtons() {
  const std::vector<ButtonRecord>& records = StateToolbarButtons().main_records;
  std::array<int, kComponentButtonCount>& button_map = StateToolbarButtons().component_map;
  button_map.fill(-1);
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].group != kGroupComponent) continue;
    // For component rows the bitmap column is 0 to 19, the button's number, which makes it a valid
    // index here.
    button_map[static_cast<size_t>(kToolButtonTable[static_cast<size_t>(records[i].row)].bitmap)] = static_cast<int>(i);
  }
}

}  // namespace

std::span<const ToolButtonRow> ToolBarButtonTable() { return kToolButtonTable; }

// The row is not checked: a -1 from FindButtonRow must be caught by the caller, as RecordOfCommand
// and ToolTipText do.
const ToolButtonRow& ToolButton(int row) { return kToolButtonTable[static_cast<size_t>(row)]; }

int FindButtonRow(int command) {
  for (size_t row = 0; row < std::size(kToolButtonTable); ++row) {
    if (kToolButtonTable[row].command == command) return static_cast<int>(row);
  }
  return -1;
}

// Component buttons translate to the command of the component they currently stand for; other
// commands pass through unchanged. The result is 0 when ResolvePaletteComponents found no
// component for the button.
int ButtonCommand(int command) {
  const int row = FindButtonRow(command);
  if (row == -1 || kToolButtonTable[row].group != kGroupComponent) return command;
  return StateToolbarButtons().components.commands[static_cast<size_t>(command - kFirstComponentButtonCommand)];
}

int ButtonImageCount(int bitmap) {
  for (const GlyphStrip& strip : kGlyphStrips) {
    if (strip.bitmap == bitmap) return strip.count;
  }
  // Component rows end here as well, because their bitmap column is a button number and not a
  // strip.
  return 0;
}

ButtonRecord RecordOfCommand(int command) {
  ButtonRecord record;
  record.command = command;
  // Command 0 skips the search and is treated like an unknown command: row -1 and no group.
  record.row = command == 0 ? -1 : FindButtonRow(command);
  record.group = record.row == -1 ? kGroupNone : ToolButton(record.row).group;
  return record;
}

// A width of 1023 gives the narrow mask, 1024 already the wide one.
int ScreenButtonMask() { return StateToolbarButtons().screen_width < kWideScreenWidth ? kNarrowScreenMask : kWideScreenMask; }

// Records keep their visibility; the new width counts from the next SetDefaultButtonVisibility.
void SetScreenWidthForButtons(int width) { StateToolbarButtons().screen_width = width; }

// Overwrites the visibility of every record passed in. Without defaults all start as shown; with
// defaults a record needs a table row whose flags meet the screen's mask, so one with row -1 is
// hidden. `names` may be null.
void SetDefaultButtonVisibility(std::span<ButtonRecord> records, bool use_defaults,
                                const std::array<std::string, kComponentButtonCount>* names) {
  const int mask = ScreenButtonMask();
  for (ButtonRecord& record : records) {
    if (!use_defaults) {
      record.visible = 1;
    } else {
      record.visible = record.row != -1 && (ToolButton(record.row).flags & mask) != 0 ? 1 : 0;
    }
    // Comes after the choice above and overrides it: a component button without a name is hidden
    // even when defaults are not used.
    if (names != nullptr && IsComponentButtonCommand(record.command)) {
      if ((*names)[static_cast<size_t>(record.command - kFirstComponentButtonCommand)].empty()) record.visible = 0;
    }
  }
}

std::vector<ButtonRecord>& MainButtonRecords() { return StateToolbarButtons().main_records; }

void CollectToolCommands() {
  std::vector<ButtonRecord>& records = StateToolbarButtons().main_records;
  records.clear();
  for (size_t row = 0; row < std::size(kToolButtonTable); ++row) {
    const ToolButtonRow& button = kToolButtonTable[row];
    if ((button.flags & kButtonOnMainBar) == 0) continue;
    // The row index is kept so that SetDefaultButtonVisibility and MapComponentButtons reach the
    // flags and the bitmap column without a search.
    records.push_back({button.command, 0, button.group, static_cast<int>(row)});
  }
  MapComponentButtons();
}

// Needs CollectToolCommands to have run, which fills the map. -1 stands both for a number out of
// range and for a button without a record.
int MainRecordOfComponentButton(int button) {
  if (button < 0 || button >= kComponentButtonCount) return -1;
  return StateToolbarButtons().component_map[static_cast<size_t>(button)];
}

// After a change of names through this reference, ResolvePaletteComponents must run again, or the
// commands still belong to the old names.
ComponentButtons& ComponentButtonState() { return StateToolbarButtons().components; }

std::array<std::string, kPaletteCount>& PaletteNames() { return StateToolbarButtons().palette_names; }

// Sets names, glyphs and palette names but not the commands, which ResolvePaletteComponents has to
// look up afterwards.
void ApplyDefaultComponentButtons() {
  ComponentButtons& buttons = StateToolbarButtons().components;
  for (size_t i = 0; i < kComponentButtonCount; ++i) {
    buttons.names[i] = kDefaultComponentNames[i];
    // Zeroed first so that buttons 12 to 19, which have no default glyph, lose an earlier one.
    buttons.glyphs[i].fill(0);
    if (i < std::size(kDefaultGlyphs)) std::copy(std::begin(kDefaultGlyphs[i]), std::end(kDefaultGlyphs[i]), buttons.glyphs[i].begin());
  }
  for (size_t i = 0; i < kPaletteCount; ++i) StateToolbarButtons().palette_names[i] = kDefaultPaletteNames[i];
}

// Looks up each button's name in the component list, regardless of case; the command is 32000 plus
// the position, so a name found third gets 32002. If the list holds a name twice, the first one
// counts.
void ResolvePaletteComponents(std::span<const std::string> components) {
  ComponentButtons& buttons = StateToolbarButtons().components;
  // 0 stays for a button with an empty or unknown name, and the second loop relies on it.
  buttons.commands.fill(0);
  for (size_t i = 0; i < kComponentButtonCount; ++i) {
    if (buttons.names[i].empty()) continue;
    const auto found = std::find_if(components.begin(), components.end(),
                                    [&](const std::string& name) { return EqualsNoCase(name, buttons.names[i]); });
    if (found != components.end()) buttons.commands[i] = 32000 + static_cast<int>(found - components.begin());
  }
  // Only hides, never shows again: a button hidden in an earlier run stays hidden after its name
  // resolves, until its visibility is set anew.
  for (ButtonRecord& record : StateToolbarButtons().main_records) {
    if (record.group == kGroupComponent && IsComponentButtonCommand(record.command) &&
        buttons.commands[static_cast<size_t>(record.command - kFirstComponentButtonCommand)] == 0) {
      record.visible = 0;
    }
  }
}

// Returns the button's own command, which ButtonCommand turns into the component's command. With a
// component on several visible buttons the lowest button wins; -1 means none.
int PaletteButtonOfComponent(std::string_view name) {
  for (int button = 0; button < kComponentButtonCount; ++button) {
    const int index = MainRecordOfComponentButton(button);
    if (index == -1 || StateToolbarButtons().main_records[static_cast<size_t>(index)].visible == 0) continue;
    if (EqualsNoCase(StateToolbarButtons().components.names[static_cast<size_t>(button)], name)) {
      return kFirstComponentButtonCommand + button;
    }
  }
  return -1;
}

std::string ToolTipText(int command) {
  // Component buttons must be tested first: they have table rows too, but with empty tooltips, and
  // their text is the current component's name.
  if (IsComponentButtonCommand(command)) {
    return StateToolbarButtons().components.names[static_cast<size_t>(command - kFirstComponentButtonCommand)];
  }
  const int row = FindButtonRow(command);
  if (row != -1) return ToolButton(row).tooltip;
  return CommandStringPart(command, true);
}

std::string ButtonPromptText(int command) {
  std::string prompt = CommandStringPart(command, false);
  // Falls back on the tooltip only for commands that have a button; for others an empty prompt is
  // returned as it is.
  if (prompt.empty() && (IsComponentButtonCommand(command) || FindButtonRow(command) != -1)) return ToolTipText(command);
  return prompt;
}
