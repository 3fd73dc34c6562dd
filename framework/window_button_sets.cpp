/*
 * Holds the factory button lists of the window kinds and builds the editable default sets from
 * them. SetDefaultToolBarButtons turns each settings key into a command and then a record, and
 * takes its visibility from the current screen mask. The sets lie in an array parallel to
 * kWindowKindTable, so one index serves both, and GetToolBarButtonSet fills them on first use.
 * ShownButtons stands apart from the sets: it works out which records of a given bar appear,
 * separators included.
 */
#include "framework/window_button_sets.h"

#include <array>
#include <string_view>

#include "core/program_state.h"

namespace {

// The factory sets, entry for entry, by the buttons' settings keys.
constexpr const char* kSeparator = nullptr;
// The order here becomes the order of the records in the set. Null entries are separators and
// count towards the asserted size.
constexpr const char* kSchematicButtons[] = {
    "SELECT", "COMP", "TEXT", "WIRE", "WIRED", "GRAPHIC", "LINE", "ELLIPSE", "RECT", "DIAM", "ARC",
    "PIE", "FLAG", "INFO", "HELP", "DIGTRC", "DIGTRC2", kSeparator, "DIGALL", kSeparator,
    "GRIDTEXT", "COMPTEXT", "NODE", "NODEV", "CURRENT", "POWER", "CONDITIN", "PIN", "COMMAND",
    "CROSS", "GRID", "BORDER", "TITLE", "RUBBER", kSeparator, "PROPERTY", kSeparator, "STEP",
    "MIRROR", "ROTATE", "FLIPY", "FILPX", kSeparator, "FINDCOMP", "FIND", "REPEAT", kSeparator,
    "MODEL", kSeparator, "CIR2CKT", kSeparator, "ATTDISP", kSeparator, "TOFRONT", "TOBACK",
    kSeparator, "PAGEADD", "PAGEDEL", kSeparator, "ZOOMIN", "ZOOMOUT", kSeparator, "COLOR", "FONT",
};
// Adding or dropping an entry stops the build until this number is changed with it, which catches
// an accidental edit of the list.
static_assert(std::size(kSchematicButtons) == 64);
constexpr const char* kTextCircuitButtons[] = {
    "SELECT", "INFO", "HELP", kSeparator, "PROPERTY", kSeparator, "FIND", "REPEAT", kSeparator,
    "MODEL", "LIB2LBR", kSeparator, "ZOOMIN", "ZOOMOUT", kSeparator, "COLOR", "FONT",
};
static_assert(std::size(kTextCircuitButtons) == 17);
constexpr const char* kModelLibraryButtons[] = {
    "FIND", kSeparator, "LBR2LIB",
};
static_assert(std::size(kModelLibraryButtons) == 3);
constexpr const char* kAnalysisPlotButtons[] = {
    "SELECT", "GRAPHIC", "LINE", "ELLIPSE", "RECT", "DIAM", "ARC", "PIE", "POLYCLOS", "SCALE",
    "CURSOR", "MEASUREH", "MEASUREV", "TAG", "TEXT", kSeparator, "PROPERTY", kSeparator, "START",
    "STOP", "PAUSE", kSeparator, "DATAPTS", "RULER", "TOKENS", "XAXIS", "YAXIS", "MINORLOG",
    "BASELINE", "HORIZCUR", kSeparator, "GOTOX", "GOTOY", "GOTOPERF", kSeparator, "NEXT", "PEAK",
    "VALLEY", "HIGH", "LOW", "INFLECTN", "GHIGH", "GLOW", kSeparator, "AOUTPUT", kSeparator,
    "ZOOMIN", "ZOOMOUT", kSeparator, "COLOR", "FONT",
};
static_assert(std::size(kAnalysisPlotButtons) == 51);
constexpr const char* kMonteCarloButtons[] = {
    "SELECT", "GRAPHIC", "LINE", "ELLIPSE", "RECT", "DIAM", "ARC", "PIE", "POLYCLOS", "TEXT",
    kSeparator, "PROPERTY", kSeparator, "COLOR", "FONT", kSeparator, "MCSTATIS",
};
static_assert(std::size(kMonteCarloButtons) == 17);
constexpr const char* kPlot3DButtons[] = {
    "SELECT", "GRAPHIC", "LINE", "ELLIPSE", "RECT", "DIAM", "ARC", "PIE", "POLYCLOS", "CURSOR",
    "TEXT", kSeparator, "PROPERTY", kSeparator, "MINORLOG", kSeparator, "GOTOX", "GOTOY",
    "GOTOPERF", kSeparator, "NEXT", "PEAK", "VALLEY", "HIGH", "LOW", "INFLECTN", "GHIGH", "GLOW",
    kSeparator, "COLOR", "FONT",
};
static_assert(std::size(kPlot3DButtons) == 31);
constexpr const char* kFilterResponseButtons[] = {
    "SELECT", "SCALE", "CURSOR", "MEASUREH", "MEASUREV", "TAG", "TEXT", kSeparator, "PROPERTY",
    kSeparator, "DATAPTS", "RULER", "TOKENS", "XAXIS", "YAXIS", "MINORLOG", "BASELINE", "HORIZCUR",
    kSeparator, "GOTOX", "GOTOY", "GOTOPERF", kSeparator, "NEXT", "PEAK", "VALLEY", "HIGH", "LOW",
    "INFLECTN", "GHIGH", "GLOW",
};
static_assert(std::size(kFilterResponseButtons) == 31);
constexpr const char* kPerformancePlotButtons[] = {
    "SELECT", "GRAPHIC", "LINE", "ELLIPSE", "RECT", "DIAM", "ARC", "PIE", "POLYCLOS", "SCALE",
    "CURSOR", "MEASUREH", "MEASUREV", "TAG", "TEXT", kSeparator, "PROPERTY", kSeparator, "DATAPTS",
    "RULER", "TOKENS", "XAXIS", "YAXIS", "MINORLOG", "BASELINE", "HORIZCUR", kSeparator, "GOTOX",
    "GOTOY", "GOTOPERF", kSeparator, "NEXT", "PEAK", "VALLEY", "HIGH", "LOW", "INFLECTN", "GHIGH",
    "GLOW", kSeparator, "ZOOMIN", "ZOOMOUT", kSeparator, "COLOR", "FONT",
};
static_assert(std::size(kPerformancePlotButtons) == 45);

// The span refers to one of the static arrays above and carries its length, so lists of different
// sizes fit in one table.
struct WindowKindRow {
  int kind;
  std::span<const char* const> buttons;
  int position;
};

// The row number is also the index into Sets(). A kind without a row, such as 4 or 7, has no
// default set.
constexpr WindowKindRow kWindowKindTable[] = {
    {1, kSchematicButtons, kToolBarTop},       {2, kTextCircuitButtons, kToolBarTop},
    {3, kModelLibraryButtons, kToolBarLeft},   {5, kAnalysisPlotButtons, kToolBarTop},
    {6, kMonteCarloButtons, kToolBarTop},      {8, kPlot3DButtons, kToolBarTop},
    {10, kFilterResponseButtons, kToolBarTop}, {19, kPerformancePlotButtons, kToolBarTop},
};
// Repeats the kind column so that ToolBarKinds can return it as a span. A new table row needs its
// kind added here as well: the array grows with the table, but a value left out would silently
// become 0.
constexpr std::array<int, std::size(kWindowKindTable)> kKinds = {1, 2, 3, 5, 6, 8, 10, 19};

// The command of a settings key: the first row of that name.
int CommandOfName(std::string_view name) {
  for (const ToolButtonRow& row : ToolBarButtonTable()) {
    if (name == row.name) return row.command;
  }
  // An unknown key gives 0, the same command that separators use.
  return 0;
}

// A function-local static is built on first use, so static initialisers elsewhere can call this
// without depending on their order.
std::array<WindowButtonSet, std::size(kWindowKindTable)>& Sets() {
  static std::array<WindowButtonSet, std::size(kWindowKindTable)> sets;
  return sets;
}

// The callback empties the sets, and empty records are what makes the next GetToolBarButtonSet
// build the defaults again.
const ProgramStateJoin kWindowButtonSetsReset([] { Sets() = {}; });

}  // namespace

// Rebuilds the sets of all kinds from the tables, so changes made to any of them since are lost.
void SetDefaultToolBarButtons() {
  const int mask = ScreenButtonMask();
  for (size_t i = 0; i < std::size(kWindowKindTable); ++i) {
    const WindowKindRow& row = kWindowKindTable[i];
    WindowButtonSet& set = Sets()[i];
    set.kind = row.kind;
    set.position = row.position;
    set.records.clear();
    for (const char* name : row.buttons) {
      // A pointer comparison that picks out the null entries before CommandOfName, whose
      // string_view must not be made from null.
      ButtonRecord record = RecordOfCommand(name == kSeparator ? 0 : CommandOfName(name));
      // A record with row -1 has no table row to look up, so that is tested first and the record
      // starts hidden. Otherwise one shared bit is enough: flags 6 show under mask 2 but not under
      // mask 1.
      record.visible = record.row != -1 && (ToolButton(record.row).flags & mask) != 0 ? 1 : 0;
      set.records.push_back(record);
    }
  }
}

// The pointer leads into a static array and stays valid, but a later SetDefaultToolBarButtons
// replaces the records behind it.
WindowButtonSet* GetToolBarButtonSet(int kind) {
  for (size_t i = 0; i < std::size(kWindowKindTable); ++i) {
    if (kWindowKindTable[i].kind != kind) continue;
    // This fills all kinds at once, so a later lookup of another kind finds its set ready.
    if (Sets()[i].records.empty()) SetDefaultToolBarButtons();
    return &Sets()[i];
  }
  return nullptr;
}

std::span<const int> ToolBarKinds() { return kKinds; }

// Tidies separators around hidden buttons. For separator, A, separator, hidden B, separator, C,
// separator the result is A, separator, C. A separator's own visible value is not consulted.
std::vector<bool> ShownButtons(std::span<const ButtonRecord> records) {
  std::vector<bool> shown(records.size(), false);
  size_t significant = records.size();
  // Cuts off the trailing separators and hidden buttons, so the bar does not end in a separator;
  // if nothing is visible, this reaches 0 and the result is all false.
  while (significant > 0 && (records[significant - 1].command == 0 || records[significant - 1].visible == 0)) {
    --significant;
  }
  bool button_since_separator = false;
  for (size_t k = 0; k < significant; ++k) {
    if (records[k].command == 0) {
      // A separator appears only if a button was shown since the previous one, which drops leading
      // and doubled separators.
      shown[k] = button_since_separator;
      button_since_separator = false;
    } else if (records[k].visible != 0) {
      shown[k] = true;
      button_since_separator = true;
    }
  }
  return shown;
}
