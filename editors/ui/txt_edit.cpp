/*
 * Shows and edits a TextEditBuffer on a grid of character cells, translating between text offsets
 * and cells. The caret exists twice, as an offset in the buffer and as a row and column relative
 * to the visible top left: CaretToCell derives the cell from the offset, CellToCaret the offset
 * from the cell, and PlaceCaret scrolls until the cell is visible. Edits change the buffer first
 * and then call FollowEdit, which repairs the top line, caret and scroll bars. Mouse and
 * scroll-bar input goes the other way, setting or keeping a cell and deriving the offset. Lines
 * are taken to end in "\r\n".
 */
#include "editors/ui/txt_edit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/schematic/ui/component_info.h"
#include "framework/color_slots.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/cursors.h"
#include "platform/ui/accelerator_table.h"
#include "platform/ui/command_target.h"
#include "platform/ui/system_clipboard.h"

namespace {

// The largest scroll-bar range; longer texts scale their line numbers down.
constexpr int kScrollRangeLimit = 32767;
// Columns kept between the caret and the right edge when typing scrolls the view.
constexpr int kRightMarginTrigger = 5;
// Larger than the trigger so that typing does not scroll at each character: with 80 columns,
// reaching column 75 scrolls by 5 to column 70, provided the widest line allows it.
constexpr int kRightMarginAfterScroll = 10;

// A tab advances at least one column: with a width of 3, column 4 goes to 6 and column 3 also goes
// to 6.
int NextTabColumn(int column) { return (column / kTextTabWidth + 1) * kTextTabWidth; }

int AdvanceColumn(char c, int column) { return c == '\t' ? NextTabColumn(column) : column + 1; }

}  // namespace

namespace {

class TxtEditMaker final : public CircuitTextAreaMaker {
 public:
  CircuitTextArea* CreateCircuitTextArea(CCTDraw& owner) const override { return new CTxtEdit(owner); }
};

}  // namespace

const CircuitTextAreaMaker& CircuitTextEditMaker() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const TxtEditMaker maker;
  return maker;
}

CTxtEdit::CTxtEdit(CCTDraw& owner) : CircuitTextArea(&owner), owner_(owner) {
  text_.SetOwner(this);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setCursor(Qt::IBeamCursor);
  // paintEvent fills the background itself, in the owner's colour.
  viewport()->setAutoFillBackground(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  // Sets the cell size and through it the grid, which the scroll-bar updates below divide by or
  // subtract.
  SetTextFont(font, false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { OnVScroll(value); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { OnHScroll(value); });
  autoScroll_.setInterval(kAutoScrollPeriod);
  connect(&autoScroll_, &QTimer::timeout, this, [this] { AutoScroll(); });
  UpdateVScrollBar();
  UpdateHScrollBar();
}

// Keeps a change reported during destruction from reaching the onTextChanged callback.
CTxtEdit::~CTxtEdit() { quiet_ = true; }

// ---- Owner notifications

void CTxtEdit::OnDocumentChanged() {
  if (!quiet_ && onTextChanged) onTextChanged();
}

void CTxtEdit::OnUndoStepRecorded() { owner_.SetUndoAction(kUndoTextTyped); }

void CTxtEdit::Beep() { QApplication::beep(); }

void CTxtEdit::ReportOutOfMemory() { ShowMessage("E", kErrorOutOfMemory); }

// ---- Text

void CTxtEdit::SetText(const std::string& text) {
  // Loading is not an edit, so onTextChanged stays silent. The view goes back to the top left
  // before the buffer changes, and the recorded change is dropped because there is no old top line
  // left to repair.
  quiet_ = true;
  topOffset_ = topLine_ = horizontalOffset_ = 0;
  text_.SetText(text);
  text_.changedFrom = TextEditBuffer::kNoChange;
  quiet_ = false;
  caretRow_ = caretColumn_ = 0;
  UpdateVScrollBar();
  UpdateHScrollBar();
  Repaint();
}

void CTxtEdit::ReplaceSel(const std::string& text) {
  text_.ReplaceSel(text);
  FollowEdit();
}

void CTxtEdit::LoadFromFile(const std::string& bytes) {
  SetText(bytes);
  text_.readOnly = false;
}

void CTxtEdit::SetSel(int start, int end) {
  text_.SetSel(start, end);
  // The cell has to be derived from the new offset before PlaceCaret can tell how far to scroll.
  CaretToCell();
  PlaceCaret();
  Repaint();
}

// Brings the view back in step after the buffer has changed. The top must be repaired first,
// because CaretToCell counts line breaks from topOffset_, which may now lie inside a line or past
// the end of the text.
void CTxtEdit::FollowEdit() {
  // A change above the top line moved the top's offset: keep the top line's number.
  if (text_.changedFrom < topOffset_) {
    topLine_ = std::min(topLine_, text_.GetLineCount() - 1);
    topOffset_ = std::max(text_.LineIndex(topLine_), 0);
  }
  text_.changedFrom = TextEditBuffer::kNoChange;
  CaretToCell();
  PlaceCaret();
  UpdateVScrollBar();
  UpdateHScrollBar();
  Repaint();
}

void CTxtEdit::TypeChar(int c) {
  if (text_.readOnly) return;
  // The pointer hides while typing, until the mouse moves.
  viewport()->setCursor(Qt::BlankCursor);
  text_.TypeChar(c);
  FollowEdit();
}

void CTxtEdit::Undo() {
  text_.Undo();
  FollowEdit();
}

// ---- Clipboard

void CTxtEdit::SetClipboardText(const std::string& text) {
  BusyCursorScope busy;
  PutClipboardText(text);
}

void CTxtEdit::Copy() { SetClipboardText(text_.GetSelText()); }

// Copies first, as the deletion removes the selected text. While read-only the copy still takes
// place, and TypeChar refuses the deletion.
void CTxtEdit::Cut() {
  Copy();
  TypeChar(kTypeDeleteForward);
}

void CTxtEdit::Clear() { TypeChar(kTypeDeleteForward); }

void CTxtEdit::Paste() {
  if (text_.readOnly) return;
  const std::optional<std::string> pasted = GetClipboardText();
  if (!pasted) {
    // With no text on the clipboard, pasting still removes the selection.
    text_.DeleteSelection();
  } else {
    text_.PasteText(*pasted);
  }
  FollowEdit();
}

// ---- Commands

bool CTxtEdit::RunCommand(int id) {
  const bool refused = text_.readOnly;
  switch (id) {
    case kCommandUndo:
      if (!refused) owner_.UndoRedo();
      return true;
    case kCommandCut:
      if (!refused) owner_.EditCut(true);
      return true;
    case kCommandCopy:
      if (!refused) owner_.EditCopy();
      return true;
    case kCommandPaste:
      if (!refused) owner_.EditPaste();
      return true;
    case kCommandClear:
      if (!refused) owner_.EditClear();
      return true;
    case kCommandSelectAll:
      if (!refused) SelectAll();
      return true;
    case kCommandMatchBracket:
      MatchBracket();
      return true;
    case kCommandUpperCase:
      if (!refused) UpperCaseSelection();
      return true;
    case kCommandLowerCase:
      if (!refused) LowerCaseSelection();
      return true;
    case kCommandCutLine:
      if (!refused) CutLine();
      return true;
    case kCommandDeleteToLineEnd:
      if (!refused) DeleteToLineEnd();
      return true;
    default:
      return false;
  }
}

void CTxtEdit::SelectAll() {
  text_.SelectAll();
  // Starts from the top left; PlaceCaret then scrolls from there if the caret lies outside the
  // window.
  SetTop(0, 0);
  horizontalOffset_ = 0;
  CaretToCell();
  PlaceCaret();
  UpdateHScrollBar();
  Repaint();
}

void CTxtEdit::MatchBracket() {
  // The buffer moves its caret to the match; SetSel with equal ends then leaves nothing selected
  // and scrolls there.
  if (text_.MatchBracket()) SetSel(text_.caret, text_.caret);
}

void CTxtEdit::UpperCaseSelection() {
  if (text_.readOnly) return;
  text_.UpperCaseSelection();
  FollowEdit();
}

void CTxtEdit::LowerCaseSelection() {
  if (text_.readOnly) return;
  text_.LowerCaseSelection();
  FollowEdit();
}

void CTxtEdit::CutLine() {
  if (text_.readOnly) return;
  PutClipboardText(text_.CutLine());
  FollowEdit();
}

void CTxtEdit::DeleteToLineEnd() {
  if (text_.readOnly) return;
  text_.DeleteToLineEnd();
  FollowEdit();
}

// Tries the control's own tables first. A key whose command RunCommand does not know falls through
// to the next table, and a table that is not loaded is skipped.
bool CTxtEdit::PreTranslateKey(QKeyEvent& event) {
  for (int table_id : {kTextEditEditKeysTable, kTextEditOwnKeysTable}) {
    const AcceleratorTable* table = LoadedAcceleratorTable(table_id);
    if (table == nullptr) continue;
    if (const int id = table->Translate(event); id != 0 && RunCommand(id)) return true;
  }
  // Then the keys every document view shares (Print, Save...), which the window carries out.
  if (const AcceleratorTable* table = LoadedAcceleratorTable(kDocumentViewKeysTable)) {
    if (const int id = table->Translate(event); id != 0) {
      return owner_.frame != nullptr ? ExecuteKeyCommand(*owner_.frame, id) : ExecuteKeyCommand(owner_, id);
    }
  }
  return false;
}

// ---- Grid and cells

void CTxtEdit::SetTextFont(const QFont& font, bool redraw) {
  font_ = font;
  // Cleared before measuring, or spacing already carried by the given font would count as part of
  // its advance.
  font_.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
  const QFontMetricsF metrics(font_);
  lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height() + metrics.leading())));
  // Every character takes one whole cell: the font's advance is widened to the cell's width, so
  // that runs of text stay on the grid however the face rounds its advance.
  const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
  // An advance of 8.4 gives cells of 9 pixels and a letter spacing of 0.6.
  columnWidth_ = std::max(1, static_cast<int>(std::ceil(advance)));
  font_.setLetterSpacing(QFont::AbsoluteSpacing, columnWidth_ - advance);
  ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
  ResizeGrid();
  if (redraw) Repaint();
}

// Counts whole cells: a viewport 410 pixels high with 16 pixel lines has 25 rows and 10 pixels
// over. At least one row and column are kept, so that clamping to rows_ - 1 or columns_ - 1 has a
// valid range.
void CTxtEdit::ResizeGrid() {
  rows_ = std::max(1, viewport()->height() / lineHeight_);
  columns_ = std::max(1, viewport()->width() / columnWidth_);
  pointerCell_ = QPoint(0, 0);
}

// Walks from the start of the offset's line, since a tab's width depends on where it begins: in
// "a\tb" offset 2 is column 3.
int CTxtEdit::ColumnOfOffset(int offset) const {
  int column = 0;
  for (int i = text_.LineStartOf(offset); i < offset; ++i) column = AdvanceColumn(text_.At(i), column);
  return column;
}

int CTxtEdit::RowStart(int row) const {
  int start = topOffset_;
  for (int r = 0; r < row; ++r) {
    start = text_.NextLineStart(start);
    if (start < 0) return -1;
  }
  return start;
}

// Columns are counted from the start of the line, even those scrolled off to the left, so that
// tabs expand correctly. Tabs leave their cells blank: with a horizontal offset of 2, "a\tbc"
// shows b in cell 1 and c in cell 2.
std::string CTxtEdit::RenderRow(int row) const {
  std::string cells(static_cast<size_t>(columns_), ' ');
  const int start = RowStart(row);
  if (start < 0) return cells;
  int column = 0;
  for (int i = start; text_.At(i) != '\r' && column < horizontalOffset_ + columns_; ++i) {
    const char c = text_.At(i);
    const int next = AdvanceColumn(c, column);
    if (c != '\t' && column >= horizontalOffset_) cells[static_cast<size_t>(column - horizontalOffset_)] = c;
    column = next;
  }
  return cells;
}

// Derives the caret's cell from its offset. The row is the number of line breaks between the top
// and the caret, negative above the top, and is left for PlaceCaret to bring into view. The column
// is scrolled into view here, with some room to spare at the right edge.
void CTxtEdit::CaretToCell() {
  const int caret = text_.caret;
  if (caret >= topOffset_) {
    caretRow_ = static_cast<int>(std::count(text_.Text().begin() + topOffset_, text_.Text().begin() + caret, '\n'));
  } else {
    caretRow_ = -static_cast<int>(std::count(text_.Text().begin() + caret, text_.Text().begin() + topOffset_, '\n'));
  }
  caretColumn_ = ColumnOfOffset(caret) - horizontalOffset_;
  if (caretColumn_ < 0) {
    const int before = horizontalOffset_;
    ScrollLeft(-caretColumn_);
    // ScrollLeft returns nothing, so the distance moved is read from the offset: at offset 10 a
    // caret in column 6 gives -4, the view moves to 6 and the cell becomes 0.
    caretColumn_ += before - horizontalOffset_;
  } else if (caretColumn_ >= columns_ - kRightMarginTrigger) {
    caretColumn_ -= ScrollRight(caretColumn_ - columns_ + kRightMarginAfterScroll);
  }
}

// Finds the text offset for the caret's cell and moves the cell to where the caret really lands. A
// row below the text becomes the last line, and a column past the line's end becomes that end. A
// column inside a tab goes to the far side of it: in "a\tb", column 2 becomes 3.
void CTxtEdit::CellToCaret() {
  int start = topOffset_;
  int row = 0;
  for (; row < caretRow_; ++row) {
    const int next = text_.NextLineStart(start);
    if (next < 0) break;
    start = next;
  }
  caretRow_ = row;
  const int target = std::max(caretColumn_, 0) + horizontalOffset_;
  int column = 0;
  int i = start;
  while (column < target && text_.At(i) != '\r') column = AdvanceColumn(text_.At(i++), column);
  text_.caret = i;
  caretColumn_ = column - horizontalOffset_;
}

// Scrolls just far enough to show the caret's cell, then shifts the cell by the distance really
// scrolled. With 20 rows and the caret in row 22, the top moves down 3 lines and the caret ends in
// row 19.
void CTxtEdit::PlaceCaret() {
  const int left = horizontalOffset_;
  if (caretColumn_ >= columns_) {
    ScrollRight(caretColumn_ - columns_ + 1);
  } else if (caretColumn_ < 0) {
    ScrollLeft(-caretColumn_);
  }
  caretColumn_ += left - horizontalOffset_;
  const int top = topLine_;
  if (caretRow_ >= rows_) {
    ScrollDown(caretRow_ - rows_ + 1);
  } else if (caretRow_ < 0) {
    ScrollUp(-caretRow_);
  }
  caretRow_ += top - topLine_;
  UpdateVScrollBar();
  UpdateHScrollBar();
  Repaint();
}

// ---- Scrolling

void CTxtEdit::SetTop(int offset, int line) {
  topOffset_ = offset;
  topLine_ = line;
}

void CTxtEdit::ScrollDown(int lines) {
  if (lines <= 0 || topOffset_ >= text_.GetTextLength()) return;
  int offset = topOffset_;
  for (int n = 0; n < lines; ++n) {
    offset = text_.NextLineStart(offset);
    if (offset < 0) return;  // fewer line starts follow: nothing scrolls
  }
  SetTop(offset, topLine_ + lines);
  UpdateVScrollBar();
  Repaint();
}

void CTxtEdit::ScrollUp(int lines) {
  if (lines <= 0 || topOffset_ == 0) return;
  int offset = topOffset_;
  int moved = 0;
  while (moved < lines && offset > 0) {
    // Two characters back is the "\r\n" that ends the line above: in "ab\r\ncd", offset 4 goes to
    // 2, whose line starts at 0. Unlike ScrollDown, this moves as far as it can when fewer lines
    // remain.
    offset = text_.LineStartOf(offset - 2);
    ++moved;
  }
  SetTop(offset, std::max(0, topLine_ - moved));
  UpdateVScrollBar();
  Repaint();
}

void CTxtEdit::ScrollLeft(int columns) {
  columns = std::min(columns, horizontalOffset_);
  if (columns <= 0) return;
  horizontalOffset_ -= columns;
  UpdateHScrollBar();
  Repaint();
}

// Stops where the widest line's end meets the right edge, and returns the columns really moved so
// that callers can correct the caret. With a widest line of 100, 80 columns and an offset of 15, a
// request for 10 moves 5.
int CTxtEdit::ScrollRight(int columns) {
  columns = std::min(columns, std::max(0, text_.WidestLine() - columns_ - horizontalOffset_));
  if (columns <= 0) return 0;
  horizontalOffset_ += columns;
  UpdateHScrollBar();
  Repaint();
  return columns;
}

void CTxtEdit::ScrollToLine(int line) {
  // Clamped because ScrollDown moves nothing at all when asked to go past the last line.
  line = std::clamp(line, 0, text_.GetLineCount() - 1);
  if (line > topLine_) {
    ScrollDown(line - topLine_);
  } else if (line < topLine_) {
    ScrollUp(topLine_ - line);
  }
  UpdateVScrollBar();
}

void CTxtEdit::EnsureVisible(int offset) {
  const int line = text_.LineFromChar(offset);
  if (line < topLine_ || line > topLine_ + rows_) {
    ScrollToLine(std::max(0, line - rows_ / 3));
    CaretToCell();
  }
}

void CTxtEdit::UpdateVScrollBar() {
  const int lines = std::max(1, text_.GetLineCount());
  // 70000 lines give a scale of 70000 / 32767 + 1 = 3 and a range up to 69999 / 3 = 23333.
  verticalScale_ = lines / kScrollRangeLimit + 1;
  // Changing the range or value emits valueChanged; without this flag OnVScroll would take it for
  // the user's scrolling and drop the selection.
  updatingBars_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, (lines - 1) / verticalScale_);
  bar->setPageStep(std::max(1, rows_ / verticalScale_));
  bar->setValue(topLine_ / verticalScale_);
  updatingBars_ = false;
}

void CTxtEdit::UpdateHScrollBar() {
  updatingBars_ = true;
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, std::max(0, text_.WidestLine() - columns_));
  bar->setPageStep(columns_);
  bar->setValue(horizontalOffset_);
  updatingBars_ = false;
}

void CTxtEdit::OnVScroll(int value) {
  if (updatingBars_) return;
  // With a scale above 1 the bar reaches just the multiples of that scale.
  const int line = value * verticalScale_;
  if (line == topLine_) return;
  ScrollToLine(line);
  // The caret keeps its place on the screen; the selection goes.
  CellToCaret();
  text_.ClearSelection();
  text_.anchor = text_.caret;
  PlaceCaret();
}

void CTxtEdit::OnHScroll(int value) {
  if (updatingBars_) return;
  if (value > horizontalOffset_) ScrollRight(value - horizontalOffset_);
  if (value < horizontalOffset_) ScrollLeft(horizontalOffset_ - value);
  CellToCaret();
  text_.ClearSelection();
  text_.anchor = text_.caret;
  PlaceCaret();
}

void CTxtEdit::resizeEvent(QResizeEvent* event) {
  CircuitTextArea::resizeEvent(event);
  ResizeGrid();
  if (quiet_) return;
  // Goes back to the first column, so that CaretToCell scrolls right again only as far as the
  // caret needs at the new width.
  if (horizontalOffset_ > 0) ScrollLeft(horizontalOffset_);
  CaretToCell();
  PlaceCaret();
}

// ---- Keys

void CTxtEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
      OnKeyDown(key, modifiers);
      return;
    case Qt::Key_Backspace:
      OnChar(kTypeBackspace);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnChar(kTypeEnter);
      return;
    case Qt::Key_Tab:
      OnChar(kTypeTab);
      return;
    case Qt::Key_Escape:
      // Swallowed here, so it does not reach the base class.
      return;
    default:
      break;
  }
  const QString typed = event->text();
  if (typed.size() == 1 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    // The buffer takes one-byte characters: code 233 passes unchanged, and a code of 256 or more
    // is sent as 0.
    const int code = typed.at(0).unicode();
    OnChar(code < 256 ? code : 0);
    return;
  }
  CircuitTextArea::keyPressEvent(event);
}

void CTxtEdit::OnChar(int c) {
  if (text_.readOnly) return;
  TypeChar(c);
}

void CTxtEdit::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (key == Qt::Key_Delete) {
    TypeChar(kTypeDeleteForward);
    return;
  }
  // The anchor is fixed before the caret moves, so a selection begun with Shift starts at the old
  // position.
  if (shift && !text_.selected) text_.anchor = text_.caret;
  // A reference, so the buffer's own word and paragraph moves show up in it as well.
  int& caret = text_.caret;
  const int length = text_.GetTextLength();
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      text_.ClearSelection();
      if (key == Qt::Key_PageUp) {
        ScrollUp(rows_);
      } else {
        ScrollDown(rows_);
      }
      // The caret keeps its cell on the screen and takes the offset that now lies under it.
      CellToCaret();
      PlaceCaret();
      text_.selected = shift;
      if (!shift) text_.anchor = caret;
      return;
    case Qt::Key_End:
      caret = ctrl ? length : text_.LineEndOf(caret);
      break;
    case Qt::Key_Home:
      if (ctrl) {
        caret = 0;
        SetTop(0, 0);
        horizontalOffset_ = 0;
      } else {
        caret = text_.LineStartOf(caret);
      }
      break;
    case Qt::Key_Left:
      if (caret == 0) break;
      // From a line start, 2 back skips the whole "\r\n" and lands at the end of the line above;
      // Right does the reverse at '\r'.
      caret = caret == text_.LineStartOf(caret) ? caret - 2 : caret - 1;
      if (ctrl) text_.WordLeft();
      break;
    case Qt::Key_Right:
      if (caret >= length) break;
      if (text_.At(caret) == '\r') {
        caret += 2;
      } else if (ctrl) {
        text_.WordRight();
      } else {
        ++caret;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (ctrl) {
        if (key == Qt::Key_Up) {
          text_.ParagraphUp();
        } else {
          text_.ParagraphDown();
        }
        break;
      }
      // Up and Down aim for the same column, tabs expanded. It is taken afresh from the caret each
      // time, so passing from column 10 through a line of 4 characters continues at column 4.
      const int column = ColumnOfOffset(caret);
      const int line_start = text_.LineStartOf(caret);
      int target = line_start;
      if (key == Qt::Key_Up) {
        if (line_start == 0) break;
        target = text_.LineStartOf(line_start - 2);
      } else {
        const int next = text_.NextLineStart(caret);
        // On the last line the target stays the current line, and the caret finds its own column
        // again.
        if (next >= 0) target = next;
      }
      int at = 0;
      int i = target;
      while (at < column && text_.At(i) != '\r') at = AdvanceColumn(text_.At(i++), at);
      caret = i;
      break;
    }
    default:
      return;
  }
  CaretToCell();
  PlaceCaret();
  text_.selected = shift;
  if (!shift) text_.anchor = caret;
  Repaint();
}

// ---- Mouse

void CTxtEdit::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  text_.ClearSelection();
  const QPoint point = event->position().toPoint();
  const QPoint cell(std::clamp(point.x() / columnWidth_, 0, columns_ - 1),
                    std::clamp(point.y() / lineHeight_, 0, rows_ - 1));
  pointerCell_ = cell;
  lastMouse_ = point;
  caretRow_ = cell.y();
  caretColumn_ = cell.x();
  CellToCaret();
  text_.anchor = text_.caret;
  dragging_ = true;
  PlaceCaret();
  // The timer repeats DragTo with the last pointer position, so the text goes on scrolling while
  // the pointer is held still outside the window.
  autoScroll_.start();
  if (onLeftPress) onLeftPress(event->modifiers());
}

void CTxtEdit::DragTo(QPoint point) {
  lastMouse_ = point;
  if (point.y() < 0) {
    ScrollUp(1);
  } else if (point.y() >= viewport()->height()) {
    ScrollDown(1);
  }
  if (point.x() < 0) {
    ScrollLeft(1);
  } else if (point.x() >= viewport()->width()) {
    ScrollRight(1);
  }
  // Clamped after scrolling, so a pointer outside the window selects up to the edge cell of the
  // newly shown text.
  const QPoint cell(std::clamp(point.x() / columnWidth_, 0, columns_ - 1),
                    std::clamp(point.y() / lineHeight_, 0, rows_ - 1));
  caretRow_ = cell.y();
  caretColumn_ = cell.x();
  CellToCaret();
  // Nothing becomes selected until the pointer reaches another cell, so a plain click just places
  // the caret.
  if (cell != pointerCell_) text_.selected = true;
  pointerCell_ = cell;
  Repaint();
}

void CTxtEdit::mouseMoveEvent(QMouseEvent* event) {
  // Brings back the pointer that TypeChar hides.
  viewport()->setCursor(Qt::IBeamCursor);
  if (!dragging_ || !(event->buttons() & (Qt::LeftButton | Qt::RightButton))) return;
  caretHidden_ = true;
  DragTo(event->position().toPoint());
}

void CTxtEdit::AutoScroll() {
  if (dragging_) DragTo(lastMouse_);
}

void CTxtEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  autoScroll_.stop();
  dragging_ = false;
  caretHidden_ = false;
  PlaceCaret();
}

// Looks for the word in the displayed row, so it ends at the window's edges even if the text goes
// on. In "foo bar" a caret in column 5 finds cells 4 to 6; anchor and caret are then derived from
// cells 4 and 7.
void CTxtEdit::SelectWordAtCaret() {
  const std::string row = RenderRow(caretRow_);
  const int column = std::clamp(caretColumn_, 0, columns_ - 1);
  if (!TextEditBuffer::IsWordChar(row[static_cast<size_t>(column)])) return;
  int first = column;
  int last = column;
  while (first > 0 && TextEditBuffer::IsWordChar(row[static_cast<size_t>(first - 1)])) --first;
  while (last + 1 < columns_ && TextEditBuffer::IsWordChar(row[static_cast<size_t>(last + 1)])) ++last;
  caretColumn_ = first;
  CellToCaret();
  const int start = text_.caret;
  caretColumn_ = last + 1;
  CellToCaret();
  text_.anchor = start;
  text_.selected = true;
}

void CTxtEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (!text_.HasSelection()) SelectWordAtCaret();
  // In the owner's Help mode the word (or the statement) under the caret opens its help topic;
  // in its Info mode the statement of the caret's line opens what it names.
  if (owner_.mode == kModeHelp) owner_.ShowKeywordHelpAtCaret();
  if (owner_.mode == kModeInfo) OpenDefinitionAtLine(owner_, LineFromChar(text_.caret));
  PlaceCaret();
}

void CTxtEdit::focusInEvent(QFocusEvent* event) {
  CircuitTextArea::focusInEvent(event);
  CaretToCell();
  // The caret is painted only while the control has the focus, so gaining or losing it needs a
  // repaint.
  Repaint();
}

void CTxtEdit::focusOutEvent(QFocusEvent* event) {
  CircuitTextArea::focusOutEvent(event);
  Repaint();
}

// ---- Painting

void CTxtEdit::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  if (area.isEmpty()) return;
  int text_slot = owner_.textFontSpec.colorSlot;
  const int background_slot = owner_.TextAreaBackgroundSlot();
  // A text colour equal to the background would be invisible: take its opposite.
  if (ColorSlotRgb(text_slot) == ColorSlotRgb(background_slot)) text_slot ^= 15;
  const QColor background = ColorSlotColor(background_slot);
  painter.fillRect(area, background);
  painter.setFont(font_);
  const QColor text_color = ColorSlotColor(text_slot);
  PaintRows(painter, area, text_color, ColorSlotColor(commentColorSlot));
  if (hasFocus() && !caretHidden_ && caretRow_ >= 0 && caretRow_ < rows_ && caretColumn_ >= 0) {
    painter.fillRect(QRect(caretColumn_ * columnWidth_, caretRow_ * lineHeight_, 2, lineHeight_), text_color);
  }
}

void CTxtEdit::PaintRows(QPainter& painter, const QRect& area, const QColor& text_color, const QColor& comment_color) {
  int selection_start = 0, selection_end = 0;
  text_.GetSel(selection_start, selection_end);
  const int first_row = std::max(0, area.top() / lineHeight_);
  // Goes up to row rows_ itself, one past the last whole row, to fill the partly visible strip at
  // the bottom.
  const int last_row = std::min(rows_, area.bottom() / lineHeight_ + 1);
  int start = RowStart(first_row);
  for (int row = first_row; row <= last_row && start >= 0; ++row) {
    const std::string cells = RenderRow(row);
    const int y = row * lineHeight_;
    // The characters up to the first ";" in the text colour, from it on in the comment colour.
    const size_t semicolon = cells.find(';');
    const size_t plain = semicolon == std::string::npos ? cells.size() : semicolon;
    painter.setPen(text_color);
    painter.drawText(0, y + ascent_, QString::fromLatin1(cells.data(), static_cast<qsizetype>(plain)));
    if (plain < cells.size()) {
      painter.setPen(comment_color);
      painter.drawText(static_cast<int>(plain) * columnWidth_, y + ascent_,
                       QString::fromLatin1(cells.data() + plain, static_cast<qsizetype>(cells.size() - plain)));
    }
    // The selected characters of the row are shown inverted; line ends never are.
    const int line_end = text_.LineEndOf(start);
    // The part of the selection within this line, before its line break; lines outside the
    // selection give from >= to.
    const int from = std::max(selection_start, start);
    const int to = std::min(selection_end, line_end);
    if (text_.selected && from < to) {
      const int first = std::clamp(ColumnOfOffset(from) - horizontalOffset_, 0, columns_);
      const int last = std::clamp(ColumnOfOffset(to) - horizontalOffset_, 0, columns_);
      // Exclusive or with white inverts the pixels already drawn, so it must follow the text. The
      // normal mode is restored for the next row's text and the caret.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.fillRect(QRect(first * columnWidth_, y, (last - first) * columnWidth_, lineHeight_), Qt::white);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    start = text_.NextLineStart(start);
  }
}
