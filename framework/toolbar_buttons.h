// The tool-bar button table: every button of the program is one row of it (its settings key,
// command, group, glyph and default visibility). The six main bars of the main window, the
// document windows' own bars and the bars of the editor dialogs all build their buttons from
// these rows, as lists of button records.
//
// Also the program-wide state of the twenty component buttons of the "Component" main bar
// (their component names and 16 x 15 glyphs) and the names of the nine component palettes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Flag bits of a row.
constexpr int kButtonSeparatorAfter = 0x01;  // on a main bar a separator follows the button
constexpr int kButtonOnMainBar = 0x08;       // the button may appear on a main bar
constexpr int kButtonShownByDefault = 0x10;
constexpr int kButtonShownOnWideScreen = 0x20;  // shown by default on a screen 1024 pixels wide or more

// Groups; a main-bar row's group is the number of the main bar that holds it.
constexpr int kGroupFile = 0;
constexpr int kGroupComponent = 2;
constexpr int kGroupAnalysis = 5;
constexpr int kMainBarCount = 6;
constexpr int kGroupNone = -1;  // rows of the shape editor and the component library editor only

// The component buttons' rows give their button number in the bitmap column.
constexpr int kComponentButtonBitmap = 0;
constexpr int kComponentButtonCount = 20;
constexpr int kFirstComponentButtonCommand = 14200;
constexpr int kGlyphRows = 15;
constexpr int kGlyphColumns = 16;
constexpr int kPaletteCount = 9;
// Main-bar ids: bar number = id - 14900.
constexpr int kFirstMainBarId = 14900;
// The text of group g is string 11200 + g.
constexpr int kFirstGroupNameString = 11200;

struct ToolButtonRow {
  const char* name;  // settings key, upper case, at most 8 characters
  int command;
  int group;
  int bitmap;  // bitmap strip id; for component buttons the button number 0-19
  int image;   // glyph index in the strip
  int flags;
  const char* tooltip;  // empty for the component buttons, whose tooltip is their component's name
};

std::span<const ToolButtonRow> ToolBarButtonTable();
const ToolButtonRow& ToolButton(int row);

// A button on a bar (or a separator, command 0).
struct ButtonRecord {
  int command = 0;
  int visible = 0;
  int group = kGroupNone;
  int row = -1;
};

// The first row that sends the command, or -1.
int FindButtonRow(int command);
// The component command assigned to a component button (0 when none), else the command itself.
int ButtonCommand(int command);
// How many 16-pixel glyphs a bitmap strip holds; 0 for an unknown strip.
int ButtonImageCount(int bitmap);
// A record for a command: its row, the row's group, not visible.
ButtonRecord RecordOfCommand(int command);

// 16 on a screen narrower than 1024 pixels, else 48: a row is shown by default when its flags
// share a bit with the mask.
int ScreenButtonMask();
// The screen width the mask is taken from (the windowed program sets it at start-up).
void SetScreenWidthForButtons(int width);

// Visible 1 for every record when use_defaults is false; otherwise the row's default by the
// screen mask. With component names given, a component button without a name is hidden.
void SetDefaultButtonVisibility(std::span<ButtonRecord> records, bool use_defaults,
                                const std::array<std::string, kComponentButtonCount>* names);

// The main record array: one record for each row that may appear on a main bar, in row order.
std::vector<ButtonRecord>& MainButtonRecords();
// Builds the main record array afresh (visible 0) and the component-button map.
void CollectToolCommands();
// The index in the main record array of a component button, or -1.
int MainRecordOfComponentButton(int button);

// The twenty component buttons.
using ButtonGlyph = std::array<int32_t, kGlyphRows>;  // bit b of a row is column b from the left
struct ComponentButtons {
  std::array<std::string, kComponentButtonCount> names;
  std::array<ButtonGlyph, kComponentButtonCount> glyphs{};
  // The component command of each button (32000 + the component's ordinal), 0 when unassigned.
  std::array<int, kComponentButtonCount> commands{};
};
ComponentButtons& ComponentButtonState();
std::array<std::string, kPaletteCount>& PaletteNames();

// The default component names and glyphs and the default palette names.
void ApplyDefaultComponentButtons();

// Gives each named component button the command of the first component of that name (without
// regard to case) in `components` (the loaded components in library and list order, numbered
// from 32000); hides every component button of the main array that gets none.
void ResolvePaletteComponents(std::span<const std::string> components);

// The command (14200-14219) of the first visible component button showing the component, or -1.
int PaletteButtonOfComponent(std::string_view name);

// The tooltip of a command: a component button's component name, a row's tooltip, otherwise
// the command string's part after its line break.
std::string ToolTipText(int command);
// The status-bar prompt of a button's command: the command string's part before its line break,
// or the row's tooltip when the command has no string of its own.
std::string ButtonPromptText(int command);
