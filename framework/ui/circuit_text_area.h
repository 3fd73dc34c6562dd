// The text area of a circuit window: the whole window of a text circuit, the text page of a
// schematic. This is what the circuit window bases ask of the program's text edit control: the
// whole text and the selection, lines and scrolling, cut, copy, paste and clear through the system
// clipboard, its own undo, its read-only state and its font. The circuit editors provide the
// control through a CircuitTextAreaMaker their views hand to the view base; the view owns it as
// its child 100.
#pragma once

#include <functional>
#include <string>

#include <QAbstractScrollArea>

class CCTDraw;
class QFont;

// The child id of the text area in its circuit view.
constexpr int kTextAreaControlId = 100;

class CircuitTextArea : public QAbstractScrollArea {
 public:
  explicit CircuitTextArea(QWidget* parent);

  // The whole text, line breaks as CR LF; setting it is not an edit (no undo, no change notice).
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual int GetTextLength() const = 0;
  // The selected text (CR LF line breaks); empty when nothing is selected.
  virtual std::string GetSelText() const = 0;
  // Selects from `start` to `end` characters of the text (0 and -1: all), the caret at `end`,
  // and scrolls it into view.
  virtual void SetSel(int start, int end) = 0;
  // The selection in text order; both the caret when nothing is selected.
  virtual void GetSel(int& start, int& end) const = 0;
  virtual bool HasSelection() const = 0;

  // Lines: their count, the line of an offset, the offset of a line (-1 when there is none) and a
  // line's text without its line end.
  virtual int GetLineCount() const = 0;
  virtual int LineFromChar(int offset) const = 0;
  virtual int LineIndex(int line) const = 0;
  virtual std::string GetLine(int line) const = 0;
  // Makes the line the top line of the area (negative: 0).
  virtual void ScrollToLine(int line) = 0;
  // Scrolls the line of an offset into view, a third of the rows below the top, when it is not.
  virtual void EnsureVisible(int offset) = 0;

  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void Clear() = 0;
  virtual bool CanUndo() const = 0;
  virtual void Undo() = 0;

  // Edits are refused while the area is read-only (the owner sets it while its circuit runs).
  virtual void SetReadOnly(bool read_only) = 0;
  virtual bool IsReadOnly() const = 0;
  // Takes a copy of the font; with `redraw` the area is painted again at once.
  virtual void SetTextFont(const QFont& font, bool redraw) = 0;

  // Called after every change the user makes to the text.
  std::function<void()> onTextChanged;
};

// Makes the text area of a circuit view. The circuit editors implement it with their text edit
// control (editors/ui/txt_edit.h: CircuitTextEditMaker); their views, the schematic's and the text
// circuit's, hand it to the view base (CCTDraw), which makes its text area with it.
class CircuitTextAreaMaker {
 public:
  virtual ~CircuitTextAreaMaker() = default;
  // A new text area whose parent and owner is the view.
  virtual CircuitTextArea* CreateCircuitTextArea(CCTDraw& owner) const = 0;
};
