// The text area of a circuit window: the whole window of a text circuit, the text page of a
// schematic. A plain multi-line edit control with what the circuit window bases ask of it: the
// whole text and the selection, cut, copy, paste and clear through the system clipboard (in the
// program's own format and as plain text), its own undo, and a font. The text editors derive
// their richer control from it.
#pragma once

#include <functional>
#include <string>

#include <QPlainTextEdit>

// The child id of the text area in its circuit view.
constexpr int kTextAreaControlId = 100;

class CircuitTextArea : public QPlainTextEdit {
 public:
  explicit CircuitTextArea(QWidget* parent);

  // The whole text, line breaks as CR LF; setting it is not an edit (no undo, no change notice).
  std::string GetText() const;
  void SetText(const std::string& text);
  int GetTextLength() const { return static_cast<int>(GetText().size()); }
  // The selected text (CR LF line breaks); empty when nothing is selected.
  std::string GetSelText() const;
  // Selects from `start` to `end` characters of the text (-1: the end of the text).
  void SetSel(int start, int end);
  // The control's own position of a character position of the text (CR LF counts two).
  int DocumentPosition(int position) const;
  bool HasSelection() const { return textCursor().hasSelection(); }

  void Cut();
  void Copy();
  void Paste();
  void Clear();
  bool CanUndo() const { return can_undo_; }
  void Undo();

  // Called after every change the user makes to the text.
  std::function<void()> onTextChanged;

 private:
  bool can_undo_ = false;
  bool setting_text_ = false;
};
