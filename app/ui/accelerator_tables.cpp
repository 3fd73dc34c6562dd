/*
 * Holds the program's keyboard shortcuts as constant tables and finds a table by its id. Each row
 * ties a key and its modifiers to a command number, and each table serves one window, dialog or
 * stage of the application's own key handling. The same key can stand in several tables with
 * different commands: Ctrl+D is 3804 in table 501 and 17562 in table 505. What a key does
 * therefore depends on which tables are tried and in what order, and that is decided by the
 * callers. Nothing here changes at run time.
 */
#include "app/ui/accelerator_tables.h"

#include <array>

namespace {

// One-letter names keep the rows short. Modifiers are joined with |, and 0 stands for a key
// pressed without one: Key_P with C | S is Ctrl+Shift+P, command 18410.
constexpr int S = kAccelShift;
// One key may fill several rows of a table that differ just in the modifier. In table 503 the left
// arrow gives 760 alone, 17634 with C and 764 with S, so a changed modifier can collide with a
// neighbouring row.
constexpr int C = kAccelCtrl;
// The rows count on the whole modifier set being compared. In table 507 the key 1 gives 17600 with
// A, 17541 with C and 17603 with both; a test for Alt alone would confuse the first with the last.
constexpr int A = kAccelAlt;
// Joined with C for the plus and minus keys in tables 514 and 518. The two tables give the same
// keys different commands: plus is 17504 in a document view and 12333 in the component editor.
constexpr int K = kAccelKeypad;

// The main frame's own table.
constexpr Accelerator kTable128[] = {
    {Qt::Key_Insert, 0, 4},
};

// The application's table, tried last.
constexpr Accelerator kTable500[] = {
    {Qt::Key_F1, 0, 17800},
    {Qt::Key_F1, A, 17805},
    {Qt::Key_F2, 0, 16063},
    {Qt::Key_F3, 0, 17215},
    {Qt::Key_F4, S, 57652},
    {Qt::Key_F5, S, 57650},
    {Qt::Key_Z, A, 1017},
    {Qt::Key_P, C | S, 18410},
    {Qt::Key_G, C | S, 18408},
    {Qt::Key_O, C, 57601},
    {Qt::Key_F, C, 17213},
    {Qt::Key_0, C, 17303},
};

// The text edit control of text circuit windows.
constexpr Accelerator kTable501[] = {
    {0, 0, 17219, 29},
    {Qt::Key_A, C, 17205},
    {Qt::Key_D, C, 3804},
    {Qt::Key_L, C, 3802},
    {Qt::Key_U, C, 3801},
};

// The 2D plot views.
constexpr Accelerator kTable503[] = {
    {Qt::Key_A, C, 17205},
    {Qt::Key_C, C | S, 16500},
    {Qt::Key_E, C, 17561},
    {Qt::Key_H, C | S, 17186},
    {Qt::Key_I, C, 16501},
    {Qt::Key_L, C, 17184},
    {Qt::Key_M, C, 16502},
    {Qt::Key_N, C, 17268},
    {Qt::Key_R, C, 17185},
    {Qt::Key_S, C | A, 40010},
    {Qt::Key_T, C, 17563},
    {Qt::Key_V, C | S, 17187},
    {Qt::Key_Down, 0, 763},
    {Qt::Key_Down, C, 17637},
    {Qt::Key_Down, S, 767},
    {Qt::Key_F6, 0, 17167},
    {Qt::Key_Home, C, 17632},
    {Qt::Key_Left, 0, 760},
    {Qt::Key_Left, C, 17634},
    {Qt::Key_Left, S, 764},
    {Qt::Key_Right, 0, 761},
    {Qt::Key_Right, C, 17635},
    {Qt::Key_Right, S, 765},
    {Qt::Key_Space, 0, 17672},
    {Qt::Key_Tab, 0, 769},
    {Qt::Key_Tab, S, 768},
    {Qt::Key_Up, 0, 762},
    {Qt::Key_Up, C, 17636},
    {Qt::Key_Up, S, 766},
    {Qt::Key_X, C | S, 17182},
    {Qt::Key_Y, C | S, 17183},
};

// Edit keys of the analysis views, the schematic view and the text edit control.
constexpr Accelerator kTable504[] = {
    {Qt::Key_C, C, 17202},
    {Qt::Key_X, C, 17201},
    {Qt::Key_V, C, 17203},
    {Qt::Key_Z, C, 17200},
    {Qt::Key_Backspace, A, 17200},
    {Qt::Key_Delete, S, 17201},
    {Qt::Key_Insert, C, 17202},
    {Qt::Key_Insert, S, 17203},
    {Qt::Key_Delete, 0, 17204},
};

// The schematic view.
constexpr Accelerator kTable505[] = {
    {Qt::Key_Home, C, 17632},
    {Qt::Key_End, C, 17633},
    {Qt::Key_PageUp, C, 17638},
    {Qt::Key_PageDown, C, 17639},
    {Qt::Key_PageUp, 0, 17640},
    {Qt::Key_PageDown, 0, 17641},
    {Qt::Key_PageUp, A, 17642},
    {Qt::Key_PageDown, A, 17643},
    {Qt::Key_Up, 0, 762},
    {Qt::Key_Down, 0, 763},
    {Qt::Key_Left, C, 17634},
    {Qt::Key_Right, C, 17635},
    {Qt::Key_Up, C, 17636},
    {Qt::Key_Down, C, 17637},
    {Qt::Key_Period, A, 17401},
    {Qt::Key_A, C, 17205},
    {Qt::Key_B, C, 17670},
    {Qt::Key_D, C, 17562},
    {Qt::Key_E, C, 17561},
    {Qt::Key_G, C, 17669},
    {Qt::Key_H, C, 17565},
    {Qt::Key_I, C, 17578},
    {Qt::Key_M, C, 17224},
    {Qt::Key_R, C, 17209},
    {Qt::Key_R, C | S, 19710},
    {Qt::Key_T, C, 17563},
    {Qt::Key_W, C, 17564},
    {Qt::Key_Space, 0, 17672},
};

// The application's table of analysis keys, tried before 500.
constexpr Accelerator kTable506[] = {
    {Qt::Key_F4, 0, 17141},
    {Qt::Key_F5, 0, 17140},
    {Qt::Key_F9, 0, 16064},
    {Qt::Key_F9, C, 16002},
    {Qt::Key_F11, 0, 18100},
    {Qt::Key_F12, 0, 5400},
};

// The application's table of analysis starts and New, tried only while no analysis runs.
constexpr Accelerator kTable507[] = {
    {Qt::Key_1, A, 17600},
    {Qt::Key_2, A, 17601},
    {Qt::Key_3, A, 17602},
    {Qt::Key_4, A, 17607},
    {Qt::Key_5, A, 17230},
    {Qt::Key_6, A, 17250},
    {Qt::Key_1, C | A, 17603},
    {Qt::Key_2, C | A, 17604},
    {Qt::Key_3, C | A, 17605},
    {Qt::Key_1, C, 17541},
    {Qt::Key_2, C, 17542},
    {Qt::Key_3, C, 17543},
    {Qt::Key_4, C, 17544},
    {Qt::Key_5, C, 17545},
    {Qt::Key_6, C, 17546},
    {Qt::Key_7, C, 17547},
    {Qt::Key_8, C, 17548},
    {Qt::Key_9, C, 17549},
    {Qt::Key_N, C, 11400},
};

// The model library view.
constexpr Accelerator kTable508[] = {
    {Qt::Key_Tab, 0, 769},
    {Qt::Key_Tab, S, 768},
};

// The Analysis Limits dialog.
constexpr Accelerator kTable509[] = {
    {Qt::Key_R, A, 17124},
    {Qt::Key_S, A, 17125},
    {Qt::Key_F10, 0, 15678},
};

// The Monte Carlo view.
constexpr Accelerator kTable510[] = {
    {Qt::Key_Space, 0, 17672},
    {Qt::Key_A, C, 17205},
    {Qt::Key_E, C, 17561},
    {Qt::Key_T, C, 17563},
};

// The 3D plot view.
constexpr Accelerator kTable513[] = {
    {Qt::Key_C, 0, 6300},
    {Qt::Key_X, 0, 6301},
    {Qt::Key_Y, 0, 6302},
    {Qt::Key_Z, 0, 6303},
    {Qt::Key_Q, 0, 6304},
    {Qt::Key_W, 0, 6305},
    {Qt::Key_E, 0, 6306},
    {Qt::Key_A, 0, 6307},
    {Qt::Key_S, 0, 6308},
    {Qt::Key_D, 0, 6309},
    {Qt::Key_Space, 0, 17672},
    {Qt::Key_X, C | S, 17182},
    {Qt::Key_Y, C | S, 17183},
    {Qt::Key_A, C, 17205},
    {Qt::Key_E, C, 17561},
    {Qt::Key_L, C, 17184},
    {Qt::Key_R, C, 17185},
    {Qt::Key_T, C, 17563},
    {Qt::Key_Home, C, 17632},
    {Qt::Key_Left, 0, 760},
    {Qt::Key_Right, 0, 761},
    {Qt::Key_Up, 0, 762},
    {Qt::Key_Down, 0, 763},
    {Qt::Key_Left, S, 764},
    {Qt::Key_Right, S, 765},
    {Qt::Key_Up, S, 766},
    {Qt::Key_Down, S, 767},
    {Qt::Key_Left, C, 17634},
    {Qt::Key_Right, C, 17635},
    {Qt::Key_Up, C, 17636},
    {Qt::Key_Down, C, 17637},
};

// Every document view.
constexpr Accelerator kTable514[] = {
    {Qt::Key_P, C, 57607},
    {Qt::Key_S, C, 57603},
    {Qt::Key_Plus, C | K, 17504},
    {Qt::Key_Minus, C | K, 17505},
    {Qt::Key_F10, 0, 15678},
};

// The application's first table, tried even while a modal dialog runs.
constexpr Accelerator kTable515[] = {
    {Qt::Key_W, C | S, 1018},
};

// The Monte Carlo frame.
constexpr Accelerator kTable516[] = {
    {Qt::Key_Tab, 0, 769},
    {Qt::Key_Tab, S, 768},
};

// The schematic view's page keys.
constexpr Accelerator kTable517[] = {
    {Qt::Key_PageUp, C, 17638},
    {Qt::Key_PageDown, C, 17639},
    {Qt::Key_B, C, 17670},
    {Qt::Key_G, C, 17669},
    {Qt::Key_H, C, 17565},
};

// The component editor dialog.
constexpr Accelerator kTable518[] = {
    {Qt::Key_Minus, C | K, 12332},
    {Qt::Key_Plus, C | K, 12333},
    {Qt::Key_O, C, 12340},
    {Qt::Key_N, C, 12341},
};

// The analysis views.
constexpr Accelerator kTable519[] = {
    {Qt::Key_F7, 0, 17571},
    {Qt::Key_F8, 0, 17572},
};

// In load order.
const std::array<AcceleratorTable, 17> kApplicationTables = {{
    {508, kTable508},
    {501, kTable501},
    {503, kTable503},
    {500, kTable500},
    {515, kTable515},
    {504, kTable504},
    {505, kTable505},
    {506, kTable506},
    {519, kTable519},
    {507, kTable507},
    {509, kTable509},
    {510, kTable510},
    {516, kTable516},
    {513, kTable513},
    {514, kTable514},
    {517, kTable517},
    {518, kTable518},
}};

// Kept apart from the application's list, so code that walks that list does not meet it;
// FindAcceleratorTable is the way to reach it. Its one row gives Insert without a modifier, while
// Insert with Ctrl or Shift belongs to table 504.
const AcceleratorTable kMainFrameTable = {kMainFrameAcceleratorTable, kTable128};

}  // namespace

// The span looks at static storage, so callers own nothing and may keep it. Its order is neither
// by id nor the order in which keys are tried: 508 comes first, and 515, which the application
// tries first, is fifth. A table added to the list also needs the array's count of 17 raised, or
// the list no longer compiles.
std::span<const AcceleratorTable> ApplicationAcceleratorTables() { return kApplicationTables; }

// The result points at a static table that the caller must not free. For example, 128 gives the
// main frame's table, 513 is found as the fourteenth entry of the list, and 502 gives null.
const AcceleratorTable* FindAcceleratorTable(int id) {
  // Has to be tested on its own, because the loop below covers just the application's list.
  if (id == kMainFrameAcceleratorTable) return &kMainFrameTable;
  // The list is not sorted by id, so it is searched from the front. The ids are all different, so
  // the first match is the right one.
  for (const AcceleratorTable& table : kApplicationTables) {
    // The loop variable has to stay a reference: with a copy, this would return the address of a
    // local that is gone after the return.
    if (table.id == id) return &table;
  }
  // Ids in the gaps, such as 511 and 512, end here, so a caller with an unchecked id has to test
  // for null.
  return nullptr;
}
