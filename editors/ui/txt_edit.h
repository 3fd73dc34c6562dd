// CTxtEdit, the program's own text edit control: a window over a TextEditBuffer
// (editors/text_edit_buffer.h) that shows the text on a grid of equal cells, one column per
// character and tabs expanded to the next multiple of three, the way a terminal does. All caret
// and selection geometry is done in grid cells: row 0 is the top line, column 0 the first visible
// column. It scrolls by lines and columns, takes the navigation keys and typed characters, selects
// with the mouse (scrolling while the pointer is held outside), and paints comments after ";" in
// their own colour. Its owner is the circuit view (CCTDraw) that gives it its colours, hears of
// every change and carries out its Edit commands.
#pragma once

#include <functional>
#include <string>

#include <QFont>
#include <QPoint>
#include <QTimer>

#include "editors/text_edit_buffer.h"
#include "framework/ui/circuit_text_area.h"
#include "platform/ui/key_pre_translator.h"

class CCTDraw;
class QColor;
class QPainter;
class QRect;

// Commands the control answers itself (besides the Edit menu's 17200-17205).
constexpr int kCommandMatchBracket = 17219;
constexpr int kCommandUpperCase = 3801;
constexpr int kCommandLowerCase = 3802;
constexpr int kCommandCutLine = 3803;
constexpr int kCommandDeleteToLineEnd = 3804;
// The accelerator tables it translates, in this order.
constexpr int kTextEditEditKeysTable = 504;
constexpr int kTextEditOwnKeysTable = 501;
constexpr int kDocumentViewKeysTable = 514;
// The auto-scroll timer's period while the mouse button is held, in milliseconds.
constexpr int kAutoScrollPeriod = 500;

class CTxtEdit : public CircuitTextArea, public KeyPreTranslator, public TextEditOwner {
 public:
  explicit CTxtEdit(CCTDraw& owner);
  ~CTxtEdit() override;

  TextEditBuffer& Buffer() { return text_; }
  const TextEditBuffer& Buffer() const { return text_; }

  // ---- CircuitTextArea.
  std::string GetText() const override { return text_.GetTextCopy(); }
  void SetText(const std::string& text) override;
  int GetTextLength() const override { return text_.GetTextLength(); }
  std::string GetSelText() const override { return text_.GetSelText(); }
  void SetSel(int start, int end) override;
  void GetSel(int& start, int& end) const override { text_.GetSel(start, end); }
  bool HasSelection() const override { return text_.HasSelection(); }
  int GetLineCount() const override { return text_.GetLineCount(); }
  int LineFromChar(int offset) const override { return text_.LineFromChar(offset); }
  int LineIndex(int line) const override { return text_.LineIndex(line); }
  std::string GetLine(int line) const override { return text_.GetLine(line); }
  void ScrollToLine(int line) override;
  void EnsureVisible(int offset) override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void Clear() override;
  bool CanUndo() const override { return text_.CanUndo(); }
  void Undo() override;
  void SetReadOnly(bool read_only) override { text_.readOnly = read_only; }
  bool IsReadOnly() const override { return text_.readOnly; }
  void SetTextFont(const QFont& font, bool redraw) override;

  // Deletes the selection and inserts the text in its place; nothing is selected afterwards.
  void ReplaceSel(const std::string& text);

  // Reads a whole file's bytes as the new text (the text ends at a first zero byte) and clears
  // the read-only state.
  void LoadFromFile(const std::string& bytes);

  // ---- Commands on the text (each refused while read-only, except match bracket).
  bool RunCommand(int id);
  void SelectAll();
  void MatchBracket();
  void UpperCaseSelection();
  void LowerCaseSelection();
  void CutLine();
  void DeleteToLineEnd();
  // A typed character (the rules of TextEditBuffer::TypeChar), then the view follows the caret.
  void TypeChar(int c);

  // ---- The grid.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int TopLine() const { return topLine_; }
  int TopOffset() const { return topOffset_; }
  int HorizontalOffset() const { return horizontalOffset_; }
  int LineHeight() const { return lineHeight_; }
  int ColumnWidth() const { return columnWidth_; }
  QPoint CaretCell() const { return QPoint(caretColumn_, caretRow_); }
  // The characters a grid row shows (tabs expanded, blanks after the line), `Columns()` long.
  std::string RenderRow(int row) const;
  // The vertical scroll bar's scale: lines per scroll-bar step.
  int VerticalScale() const { return verticalScale_; }

  // ---- Scrolling.
  void ScrollDown(int lines);
  void ScrollUp(int lines);
  void ScrollLeft(int columns);
  int ScrollRight(int columns);

  // The colour slot of comments (text after ";").
  int commentColorSlot = 12;
  // A left press, after the caret moved: the owner's probe handling with the key modifiers.
  std::function<void(Qt::KeyboardModifiers)> onLeftPress;

  bool PreTranslateKey(QKeyEvent& event) override;

  // ---- TextEditOwner.
  void OnDocumentChanged() override;
  void OnUndoStepRecorded() override;
  void Beep() override;
  void ReportOutOfMemory() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // Puts a text on the clipboard under the busy cursor.
  void SetClipboardText(const std::string& text);
  void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OnChar(int c);
  void ResizeGrid();
  // Draws each grid row that meets the area: its characters up to the first ";" in the text
  // colour, from there on in the comment colour, the selected characters inverted.
  void PaintRows(QPainter& painter, const QRect& area, const QColor& text_color, const QColor& comment_color);
  // Columns from the start of the caret's line to an offset, tabs expanded.
  int ColumnOfOffset(int offset) const;
  // The offset of the first character of grid row r (-1 beyond the text).
  int RowStart(int row) const;
  void CaretToCell();
  void CellToCaret();
  void PlaceCaret();
  void FollowEdit();
  void UpdateVScrollBar();
  void UpdateHScrollBar();
  void SetTop(int offset, int line);
  void OnVScroll(int value);
  void OnHScroll(int value);
  void DragTo(QPoint point);
  void AutoScroll();
  void SelectWordAtCaret();
  void Repaint() { viewport()->update(); }

  CCTDraw& owner_;
  TextEditBuffer text_;
  QFont font_;
  int lineHeight_ = 16;
  int columnWidth_ = 8;
  int ascent_ = 12;
  int rows_ = 1;
  int columns_ = 1;
  int topOffset_ = 0;
  int topLine_ = 0;
  int horizontalOffset_ = 0;
  int verticalScale_ = 1;
  int caretRow_ = 0;
  int caretColumn_ = 0;
  QPoint pointerCell_;
  QPoint lastMouse_;
  bool dragging_ = false;
  bool caretHidden_ = false;
  bool quiet_ = false;
  bool updatingBars_ = false;
  QTimer autoScroll_;
};

// The maker of this control for the circuit views (framework/ui/circuit_text_area.h).
const CircuitTextAreaMaker& CircuitTextEditMaker();
