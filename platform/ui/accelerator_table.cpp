/*
 * Reduces a key press to a key, modifier bits and a character, and looks these up in the rows of a
 * table. The first matching row decides, so row order matters. Installed tables are kept as one
 * span for the whole program and searched by id.
 */
#include "platform/ui/accelerator_table.h"

#include <QKeyEvent>

namespace {

// Qt::Key_Enter is the keypad's Enter; the main one is Qt::Key_Return and is left out.
bool KeypadFormIsOwnKey(int key) {
  return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Plus || key == Qt::Key_Minus ||
         key == Qt::Key_Asterisk || key == Qt::Key_Slash || key == Qt::Key_Period ||
         key == Qt::Key_Comma || key == Qt::Key_Enter;
}

}  // namespace

int AcceleratorKeyOf(const QKeyEvent& event) {
  return event.key() == Qt::Key_Backtab ? Qt::Key_Tab : event.key();
}

int AcceleratorModifiersOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers();
  int bits = 0;
  // Qt reports Shift+Tab as Key_Backtab, so that key alone is enough to set the Shift bit.
  if (held & Qt::ShiftModifier || event.key() == Qt::Key_Backtab) bits |= kAccelShift;
  if (held & Qt::ControlModifier) bits |= kAccelCtrl;
  if (held & Qt::AltModifier) bits |= kAccelAlt;
  if (held & Qt::KeypadModifier && KeypadFormIsOwnKey(event.key())) bits |= kAccelKeypad;
  return bits;
}

int AcceleratorTable::Translate(const QKeyEvent& event) const {
  const int key = AcceleratorKeyOf(event);
  const int modifiers = AcceleratorModifiersOf(event);
  const QString text = event.text();
  // Text that is not exactly one UTF-16 unit gives 0, which matches no character row.
  const int character = text.size() == 1 ? text.at(0).unicode() : 0;
  for (const Accelerator& row : rows) {
    if (row.key == 0) {
      // Character rows ignore the modifier bits, as the character produced already reflects them.
      if (row.character != 0 && row.character == character) return row.command;
    } else if (row.key == key && row.modifiers == modifiers) {
      return row.command;
    }
  }
  return 0;
}

namespace {
std::span<const AcceleratorTable>& LoadedTables() {
  static std::span<const AcceleratorTable> tables;
  return tables;
}

}  // namespace

// Only the span is stored, so the caller's array must outlive every lookup.
void InstallAcceleratorTables(std::span<const AcceleratorTable> tables) { LoadedTables() = tables; }

const AcceleratorTable* LoadedAcceleratorTable(int id) {
  for (const AcceleratorTable& table : LoadedTables()) {
    if (table.id == id) return &table;
  }
  return nullptr;
}
