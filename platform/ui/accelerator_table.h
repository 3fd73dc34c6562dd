// Accelerator tables as data: rows of (key, modifiers, command). A table translates a key press
// into its command; tables are tried in the order their owner gives. Stands for the window
// system's accelerator table resource.
#pragma once

#include <span>

#include <Qt>

class QKeyEvent;

// Modifier bits of an accelerator row.
constexpr int kAccelShift = 1;
constexpr int kAccelCtrl = 2;
constexpr int kAccelAlt = 4;
constexpr int kAccelKeypad = 8;  // the key of the numeric keypad (numeric plus and minus)

struct Accelerator {
  int key;        // a Qt::Key, or 0 for a character row
  int modifiers;  // kAccel* bits that must be held, and no others
  int command;
  int character = 0;  // for a character row: the character code the key produces
};

struct AcceleratorTable {
  int id;
  std::span<const Accelerator> rows;

  // The command of the first row that matches the key press, or 0.
  int Translate(const QKeyEvent& event) const;
};

// The kAccel* bits of a key press: Shift+Tab counts as Tab with Shift, and the keypad bit is kept
// only for keys whose keypad form is a key of its own (digits and the arithmetic keys).
int AcceleratorModifiersOf(const QKeyEvent& event);
int AcceleratorKeyOf(const QKeyEvent& event);

// The program's loaded tables, found by id by the windows that translate their own (the text edit
// control's 504 and 501). The application installs them at start-up; before that none is found.
void InstallAcceleratorTables(std::span<const AcceleratorTable> tables);
const AcceleratorTable* LoadedAcceleratorTable(int id);
