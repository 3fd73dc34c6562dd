// The panes of a schematic view: their rectangles between the splitters, the scroll bars and tab
// strips of each, scrolling by moving pixels, the nine zoom steps and the conversions between
// pane pixels, eighths and grid units.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include "core/real_complex_math.h"
#include "circuit/node_numbering.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/page_tabs.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/run_status.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/open_analysis.h"

// Scroll units to a pixel, so a larger value draws smaller: at 8.0 a grid unit (8 scroll units)
// takes 1 pixel, at 1.0 it takes 8 and at 0.25 it takes 32. The descending order matters to
// ZoomStep() and FitPagesInPanes().
const std::array<double, 9> ZoomSteps = {8.0, 4.0, 8.0 / 3.0, 2.0, 4.0 / 3.0, 1.0, 2.0 / 3.0, 0.5, 0.25};

namespace {

// Zoom values compare by their hundredths, truncated.
int Hundredths(double value) { return static_cast<int>(value * 100.0); }

// Finds the step a stored zoom stands for: 2.666 and 8.0 / 3.0 both give 266, hence index 2. A
// zoom that matches no step gives -1, for which the callers fall back to 1.0.
int ZoomIndex(double zoom) {
  for (size_t i = 0; i < ZoomSteps.size(); ++i) {
    if (Hundredths(ZoomSteps[i]) == Hundredths(zoom)) return static_cast<int>(i);
  }
  return -1;
}

// The farthest scroll position of a pane on the page: 200 grid units beyond its contents, in
// scroll units (8 to a grid unit).
QPoint ScrollLimit(const SchematicPage& page) {
  // Contents that end at grid x 100 allow scrolling to (100 + 200) * 8 = 2400.
  return QPoint((page.contents.right + 200) * 8, (page.contents.bottom + 200) * 8);
}

// A scroll position brought into 0..the page's limit on each axis.
QPoint ClampScroll(const SchematicPage& page, QPoint position) {
  const QPoint limit = ScrollLimit(page);
  return QPoint(std::clamp(position.x(), 0, limit.x()), std::clamp(position.y(), 0, limit.y()));
}

}  // namespace

int CCirDraw::ScrollBarSize() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// A splitter too near the right edge counts as lying beyond it, which means no split: with a width
// of 800 and bars of 16, a splitX above 779 is reported as 801. The stored splitX is left alone.
int CCirDraw::GetSplitterX() const {
  return splitX > width() - ScrollBarSize() - 5 ? width() + 1 : splitX;
}

int CCirDraw::GetSplitterY() const {
  return splitY > height() - ScrollBarSize() - 5 ? height() + 1 : splitY;
}

// Snaps a splitter near an edge to no split at all: with a width of 800 and bars of 16, 20 becomes
// 0 and 780 becomes 1600. Twice the width keeps it beyond the edge when the window grows
// moderately.
void CCirDraw::SetSplitterX(int x) {
  const int sb = ScrollBarSize();
  if (x < 2 * sb) x = 0;
  if (x > width() - 2 * sb) x = 2 * width();
  splitX = x;
}

void CCirDraw::SetSplitterY(int y) {
  const int sb = ScrollBarSize();
  if (y < 2 * sb) y = 0;
  if (y > height() - 2 * sb) y = 2 * height();
  splitY = y;
}

// Panes 0 and 1 are the upper right and upper left, 2 and 3 the lower left and lower right. A
// splitter at 0 leaves the right or lower panes, one beyond the far edge the left or upper ones.
// The rectangle excludes the scroll bars and stays empty for a pane that is not shown, is out of
// range or has no room, or while the frame is minimised.
void CCirDraw::GetPaneRect(int pane, QRect& rect) const {
  rect = QRect();
  if (pane < 0 || pane >= kPaneCount || (frame != nullptr && frame->isMinimized())) return;
  const int w = width();
  const int h = height();
  const int sx = GetSplitterX();
  const int sy = GetSplitterY();
  if (sx >= w && (pane == 0 || pane == 3)) return;
  if (sy >= h && (pane == 2 || pane == 3)) return;
  if (sx == 0 && (pane == 1 || pane == 2)) return;
  if (sy == 0 && (pane == 0 || pane == 1)) return;
  // Edges as the window system keeps them: right and bottom exclusive.
  int left = 0;
  int top = 0;
  int right = w;
  int bottom = h;
  // With the splitter at 300, the left panes end before 299 and the right panes start at 305. The
  // pixels 300 to 304 between them are what DrawSplitters() fills.
  if (sx != 0) {
    if (pane == 1 || pane == 2) right = sx - 1;
    if (pane == 0 || pane == 3) left = sx + 5;
  }
  if (sy != 0) {
    if (pane == 0 || pane == 1) bottom = sy - 1;
    if (pane == 2 || pane == 3) top = sy + 5;
  }
  // Makes room for the bars, which LayoutPanes() puts on the pixel after the pane: a right edge of
  // 299 with bars of 16 becomes 284, so the pane ends at pixel 283 and its bar covers 284 to 299.
  right -= ScrollBarSize() - 1;
  bottom -= ScrollBarSize() - 1;
  if (left >= right || top >= bottom) return;
  rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool CCirDraw::IsPaneVisible(int pane) const { return !PaneRect(pane).isEmpty(); }

// Gives -1 over splitters, scroll bars and tab strips, which belong to no pane rectangle;
// pane_rect is then left untouched.
int CCirDraw::PaneFromPoint(const QPoint& point, QRect* pane_rect) const {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const QRect r = PaneRect(pane);
    if (!r.isEmpty() && r.contains(point)) {
      if (pane_rect != nullptr) *pane_rect = r;
      return pane;
    }
  }
  return -1;
}

// Falls back to the first visible pane when the remembered one has gone, without storing the
// choice; callers that want to keep it assign activePane themselves. Gives -1 when no pane is
// visible.
int CCirDraw::GetActivePane() const {
  if (IsPaneVisible(activePane)) return activePane;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (IsPaneVisible(pane)) return pane;
  }
  return -1;
}

// The order puts the lower right pane first, then lower left, upper right and upper left.
// LayoutPanes() leaves room for the splitter boxes beside this pane, and FitPagesInPanes()
// measures the zoom by it.
int CCirDraw::GetMainPane() const {
  for (int pane : {3, 2, 0, 1}) {
    if (IsPaneVisible(pane)) return pane;
  }
  return -1;
}

// The low 12 bits of textPaneState hold the pane and a flag above them hides the text, so the pane
// number survives hiding. Gives -1 when the text is hidden or its pane is not visible.
int CCirDraw::TextPane() const {
  if ((textPaneState & kTextPaneHidden) != 0) return -1;
  const int pane = textPaneState & 0xFFF;
  return IsPaneVisible(pane) ? pane : -1;
}

// A splitX equal to the width is reported by GetSplitterX() as beyond the edge, so the left panes
// remain: pane 1 above with the circuit, pane 2 below with the text. A fraction of 0.5 in a height
// of 600 puts the splitter at 300.
void CCirDraw::SetSplitFraction(double fraction) {
  splitX = width();
  splitY = static_cast<int>(fraction * height());
  textPaneState = 2;
  UpdateAllScrollBars();
  LayoutPanes(true);
  InvalidateAll();
}

// The small box by which a splitter can be caught at the end of a scroll bar. QRect takes
// inclusive corners here, so top to top + 3 is four pixels thick. When the splitter lies beyond
// the edge, the box is placed just inside the window instead.
QRect CCirDraw::GetSplitterBoxRect(bool horizontal) const {
  const int w = width();
  const int h = height();
  const int sb = ScrollBarSize();
  const int sx = GetSplitterX();
  const int sy = GetSplitterY();
  if (horizontal) {
    const int top = sy > h ? h - sb - 3 : sy;
    return QRect(QPoint(w - sb + 1, top), QPoint(w, top + 3));
  }
  int left = sx;
  if (sx > w) {
    int c = sb;
    const int text = TextPane();
    if ((text == 1 && IsPaneVisible(1) && !IsPaneVisible(2)) || (text == 2 && IsPaneVisible(2))) c += 1;
    left = w - c - 3;
  }
  return QRect(QPoint(left, h - sb + 1), QPoint(left + 3, h));
}

// Answers 30979 for the crossing, 30981 for the horizontal splitter, 30980 for the vertical one
// and 0 for none. The crossing is tested first because its area overlaps both bars and would
// otherwise be taken for one of them.
int CCirDraw::SplitterHitTest(const QPoint& p) const {
  const int w = width();
  const int h = height();
  const int sx = GetSplitterX();
  const int sy = GetSplitterY();
  auto in = [&](int x0, int y0, int x1, int y1) { return p.x() >= x0 && p.x() < x1 && p.y() >= y0 && p.y() < y1; };
  if (sx != 0 && sy != 0 && (in(sx - 8, sy - 1, sx + 10, sy + 3) || in(sx - 1, sy - 8, sx + 3, sy + 8))) {
    return 30979;
  }
  // A splitter inside the window is caught along its whole length, one at an edge only by its box.
  const bool horizontal_bar = sy > 0 && sy < h ? in(0, sy - 1, w + 1, sy + 3) : GetSplitterBoxRect(true).contains(p);
  if (horizontal_bar) return 30981;
  const bool vertical_bar = sx > 0 && sx < w ? in(sx - 1, 0, sx + 3, h + 1) : GetSplitterBoxRect(false).contains(p);
  if (vertical_bar) return 30980;
  return 0;
}

void CCirDraw::LayoutPanes(bool repaint) {
  // Setting geometry or visibility can bring a call back in here; the flag makes such a nested
  // call return at once. It is cleared on the last line, so do not add a return in between.
  if (layingOut_) return;
  layingOut_ = true;
  const int sb = ScrollBarSize();
  const int w = width();
  const int h = height();
  const int sx = GetSplitterX();
  const int sy = GetSplitterY();
  const int main = GetMainPane();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const auto index = static_cast<size_t>(pane);
    const QRect r = PaneRect(pane);
    const bool visible = !r.isEmpty();
    QScrollBar* hbar = hScrollBars[index];
    QScrollBar* vbar = vScrollBars[index];
    CTab* strip = tabStrips[index];
    if (!visible) {
      hbar->hide();
      vbar->hide();
      strip->hide();
      continue;
    }
    // The bottom row: the tab strip from the left, the horizontal scroll bar at the right.
    int row_left = r.left();
    int row_right = r.right() + 1;
    if (pane == main) {
      // The five pixels keep the row clear of the splitter box, which lies at the left for a
      // splitter at 0 and at the right for one beyond the edge. The vertical bar below does the
      // same at its top and bottom.
      if (sx == 0) row_left += 5;
      if (sx > w) row_right -= 5;
    }
    const int row_width = row_right - row_left;
    // A pane laid out for the first time shares its row evenly: 480 pixels give a strip of 240.
    // The width is then kept, so on later layouts the scroll bar takes up the change in row width.
    if (stripWidth[index] <= 0) stripWidth[index] = std::max(4, row_width / 2);
    int bar_width = row_width - stripWidth[index];
    // The bar keeps at least two bar sizes and takes them from the strip, which is hidden below if
    // nothing is left for it.
    if (bar_width < 2 * sb) bar_width = 2 * sb;
    if (r.right() < 2 * sb) bar_width = row_width / 2;
    const int bar_left = row_right - bar_width;
    hbar->setGeometry(bar_left, r.bottom() + 1, bar_width, sb);
    hbar->show();
    const int strip_width = bar_left - row_left;
    if (strip_width > 0) {
      strip->setGeometry(row_left, r.bottom() + 1, strip_width, sb);
      strip->show();
    } else {
      strip->hide();
    }
    int vtop = r.top() - 1;
    int vbottom = r.bottom() + 2;
    if (pane == main) {
      if (sy == 0) vtop += 5;
      if (sy > h) vbottom -= 5;
    }
    vbar->setGeometry(r.right() + 1, std::max(0, vtop), sb, vbottom - std::max(0, vtop));
    vbar->show();
    if (repaint) strip->update();
  }
  const int text = TextPane();
  if (text >= 0) {
    textArea->setGeometry(PaneRect(text));
    textArea->show();
  } else {
    // Hidden with the keyboard focus, the text would keep it: the keys would edit a text nobody
    // sees (and the status bar would show its caret). The drawing takes the focus instead.
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a child widget of the text area, which isAncestorOf() finds.
    const bool had_focus = focus != nullptr && (focus == textArea || textArea->isAncestorOf(focus));
    textArea->hide();
    if (had_focus) setFocus();
  }
  layingOut_ = false;
}

// Scroll positions are stored for each page and pane together, so a page returns to its old place
// in a pane, and two panes can show different parts of one page. A page without window data gives
// (0, 0).
QPoint CCirDraw::PaneScrollPos(int pane) const {
  const int page = paneCurrentPage[static_cast<size_t>(pane)];
  const auto& pages = Document().windowData.pages;
  if (page < 0 || static_cast<size_t>(page) >= pages.size()) return {};
  const IntPoint& p = pages[static_cast<size_t>(page)].scroll[static_cast<size_t>(pane)];
  return QPoint(p.x, p.y);
}

// -1 leaves an axis as it is, so callers pass positions of 0 or more. The value is stored as
// given, but the bar limits its thumb to its current range; nothing is painted here.
void CCirDraw::SetPaneScrollPos(int pane, int x, int y) {
  IntPoint& p = PageData(paneCurrentPage[static_cast<size_t>(pane)]).scroll[static_cast<size_t>(pane)];
  // The thumbs follow without reporting a move of their own.
  auto place = [](QScrollBar* bar, int value) {
    const bool blocked = bar->blockSignals(true);
    bar->setSliderPosition(value);
    bar->setValue(value);
    bar->blockSignals(blocked);
  };
  if (x != -1) {
    p.x = x;
    place(hScrollBars[static_cast<size_t>(pane)], x);
  }
  if (y != -1) {
    p.y = y;
    place(vScrollBars[static_cast<size_t>(pane)], y);
  }
}

// The ranges are set before the values because a QScrollBar limits its value to the range in
// force. Signals are blocked so that the change is not taken for scrolling by the user. The text
// pane is passed over, so it has to be refreshed when the text leaves it.
void CCirDraw::UpdatePaneScrollBars(int pane) {
  if (pane < 0 || pane >= kPaneCount || pane == TextPane()) return;
  const SchematicPage& page = GetPageEntry(pane);
  const QRect r = PaneRect(pane);
  QScrollBar* h = hScrollBars[static_cast<size_t>(pane)];
  QScrollBar* v = vScrollBars[static_cast<size_t>(pane)];
  const QPoint position = PaneScrollPos(pane);
  h->blockSignals(true);
  v->blockSignals(true);
  const QPoint limit = ScrollLimit(page);
  h->setRange(0, limit.x());
  v->setRange(0, limit.y());
  h->setPageStep(std::max(1, r.width()));
  v->setPageStep(std::max(1, r.height()));
  h->setValue(position.x());
  v->setValue(position.y());
  h->blockSignals(false);
  v->blockSignals(false);
}

void CCirDraw::UpdateAllScrollBars() {
  for (int pane = 0; pane < kPaneCount; ++pane) UpdatePaneScrollBars(pane);
}

// Line and page actions count from the stored position, not from the bar; only a dragged thumb
// supplies its own. The other axis is passed on unchanged. Actions not listed leave the position
// where it is.
void CCirDraw::OnScroll(int pane, bool horizontal, int action) {
  if (pane == TextPane()) return;
  QScrollBar* bar = horizontal ? hScrollBars[static_cast<size_t>(pane)] : vScrollBars[static_cast<size_t>(pane)];
  const QPoint current = PaneScrollPos(pane);
  int position = horizontal ? current.x() : current.y();
  const QRect r = PaneRect(pane);
  const int page = horizontal ? r.width() : r.height();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: position -= kScrollLine; break;
    case QAbstractSlider::SliderSingleStepAdd: position += kScrollLine; break;
    case QAbstractSlider::SliderPageStepSub: position -= page; break;
    case QAbstractSlider::SliderPageStepAdd: position += page; break;
    case QAbstractSlider::SliderMove: position = bar->sliderPosition(); break;
    default: break;
  }
  if (horizontal) {
    ScrollPaneTo(position, current.y(), pane);
  } else {
    ScrollPaneTo(current.x(), position, pane);
  }
  // The bar takes the position the pane reached (snapped and clamped).
  const QPoint reached = PaneScrollPos(pane);
  bar->setSliderPosition(horizontal ? reached.x() : reached.y());
}

// Returns false if the pane is not visible or the position does not change. The new position is
// stored before the pixels move, because painting the uncovered strips reads it.
bool CCirDraw::ScrollPaneTo(int x, int y, int pane, QPoint* delta) {
  if (delta != nullptr) *delta = QPoint();
  if (pane < 0 || pane >= kPaneCount || !IsPaneVisible(pane)) return false;
  const QPoint old = PaneScrollPos(pane);
  const SchematicPage& page = GetPageEntry(pane);
  const QPoint clamped = ClampScroll(page, QPoint(x, y));
  x = clamped.x();
  y = clamped.y();
  // Whole grid units from the old position; a target of 0 stays 0.
  if (x != 0) x = old.x() + ((x - old.x()) / 8) * 8;
  if (y != 0) y = old.y() + ((y - old.y()) / 8) * 8;
  if (x == old.x() && y == old.y()) return false;
  SetPaneScrollPos(pane, x, y);
  auto pixels = [this](int d) {
    // The 0.001 makes up for a quotient that falls just short of a whole number, which the cast
    // would cut to the pixel below.
    return static_cast<int>(d >= 0 ? d / zoom + 0.001 : d / zoom - 0.001);
  };
  const int dx = pixels(old.x() - x);
  const int dy = pixels(old.y() - y);
  // While this is set, OnDraw() leaves out the splitters and corner boxes; -1 means no scrolling
  // is going on.
  scrollingPane = pane;
  MovePanePixels(PaneRect(pane), dx, dy);
  scrollingPane = -1;
  if (delta != nullptr) *delta = QPoint(dx, dy);
  return true;
}

void CCirDraw::MovePanePixels(const QRect& pane, int dx, int dy) {
  // The pane's pixels move by the deltas; only the strips they uncover are painted again.
  DrawContext context;
  GetWindowDC(context);
  if (!context.IsBound()) return;
  // Nothing of the old picture would remain in the pane, so all of it is painted. The painter is
  // ended first here and below, because PaintPanes() opens its own on the window and Qt allows one
  // active painter on a device.
  if (std::abs(dx) >= pane.width() || std::abs(dy) >= pane.height()) {
    context.Painter().end();
    PaintPanes(pane);
    return;
  }
  // A copy is needed because source and target overlap; the clip keeps the moved pixels off the
  // neighbouring panes and bars.
  const QImage moved = Image().copy(pane);
  QPainter& p = context.Painter();
  p.setClipRect(pane);
  p.drawImage(pane.topLeft() + QPoint(dx, dy), moved);
  p.end();
  // The picture moving right by 10 uncovers the first 10 columns; moving left by 10 it uncovers
  // the last 10, which start at right() + 1 - 10.
  if (dx > 0) PaintPanes(QRect(pane.left(), pane.top(), dx, pane.height()));
  if (dx < 0) PaintPanes(QRect(pane.right() + 1 + dx, pane.top(), -dx, pane.height()));
  if (dy > 0) PaintPanes(QRect(pane.left(), pane.top(), pane.width(), dy));
  if (dy < 0) PaintPanes(QRect(pane.left(), pane.bottom() + 1 + dy, pane.width(), -dy));
  update(pane);
}

// The scroll position that puts a grid point in the middle of the pane, at the current zoom: at
// 2.0 in a pane 400 wide, grid x 100 gives 800 - 400 = 400. It is kept from going below 0 but not
// within the far limit, which is left to the callers.
QPoint CCirDraw::CenterScrollPosition(QPoint grid, int pane) const {
  const QRect r = PaneRect(pane);
  return QPoint(std::max(0, grid.x() * 8 - static_cast<int>(zoom * 0.5 * r.width())),
                std::max(0, grid.y() * 8 - static_cast<int>(zoom * 0.5 * r.height())));
}

void CCirDraw::ScrollPanesToPoint(int page, QPoint grid) {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!IsPaneVisible(pane) || pane == TextPane() || paneCurrentPage[static_cast<size_t>(pane)] != page) continue;
    // The bars need the range of this page first, or the thumb would be held to an old one. This
    // method stores positions without painting.
    UpdatePaneScrollBars(pane);
    const SchematicPage& entry = GetPageEntry(pane);
    const QPoint target = ClampScroll(entry, CenterScrollPosition(grid, pane));
    SetPaneScrollPos(pane, target.x(), target.y());
  }
}

void CCirDraw::CenterPaneOnPointRedraw(QPoint grid, int pane) {
  CenterPaneOnPoint(grid, pane, true);
  InvalidateAll();
}

void CCirDraw::CenterPaneOnPoint(QPoint grid, int pane, bool always_invalidate) {
  const QPoint target = CenterScrollPosition(grid, pane);
  const bool moved = ScrollPaneTo(target.x(), target.y(), pane);
  // ScrollPaneTo() paints only when it moves something, so a pane that stayed put is painted here.
  if (!moved || always_invalidate) {
    PaintPanes(PaneRect(pane));
    update(PaneRect(pane));
  }
}

// Pixels count from the corner of the pane. At zoom 2.0 and a scroll position of 40, pixel 100 is
// (200 + 40) / 8 = grid 30; GridToPane() leads back with (240 - 40) / 2 = 100.
QPoint CCirDraw::PaneToGrid(QPoint pixel, int pane) const {
  const QPoint origin = PaneScrollPos(pane);
  return QPoint(RoundHalfAway((pixel.x() * zoom + origin.x()) * 0.125),
                RoundHalfAway((pixel.y() * zoom + origin.y()) * 0.125));
}

QPoint CCirDraw::GridToPane(QPoint grid, int pane) const {
  const QPoint origin = PaneScrollPos(pane);
  return QPoint(static_cast<int>((grid.x() * 8 - origin.x()) / zoom), static_cast<int>((grid.y() * 8 - origin.y()) / zoom));
}

// Returns true when the extent is unchanged. The scroll ranges depend on it, so callers refresh
// the scroll bars afterwards where they need them.
bool CCirDraw::UpdatePageExtent(int page) {
  QRect grid;
  GetObjectsBounds(page, false, grid);
  IntRect& contents = Page(page).contents;
  const IntRect now{grid.left(), grid.top(), grid.right(), grid.bottom()};
  if (now.left == contents.left && now.top == contents.top && now.right == contents.right &&
      now.bottom == contents.bottom) {
    return true;
  }
  contents = now;
  extentChanged = 1;
  return false;
}

// Hides the text if the pane already holds it, otherwise shows it there: with state 2, pane 2 sets
// the hidden flag, and a second call brings it back. A pane that is not visible is replaced by the
// active one.
void CCirDraw::ToggleTextPane(int pane, bool redraw) {
  int a = pane & 0xFFF;
  if (!IsPaneVisible(a)) a = GetActivePane();
  const int before = TextPane();
  if ((textPaneState & kTextPaneHidden) == 0 && a == (textPaneState & 0xFFF)) {
    textPaneState |= kTextPaneHidden;
  } else {
    textPaneState = a;
  }
  if ((textPaneState & kTextPaneHidden) == 0 && !IsPaneVisible(textPaneState & 0xFFF)) textPaneState = GetActivePane();
  LayoutPanes(true);
  // The pane the text left was passed over by UpdatePaneScrollBars() until now, so its bars are
  // brought up to date.
  if (before >= 0) UpdatePaneScrollBars(before);
  UpdatePaneScrollBars(a);
  if (a >= 0) {
    PaintPanes(PaneRect(a));
    InvalidatePageTab(a);
  }
  if (redraw) update();
  if (TextPane() >= 0) textArea->setFocus();
}

// Both splitters at 0 leave pane 3 alone, filling the window. The text is hidden, and the page in
// that pane goes back to its origin.
void CCirDraw::RemoveSplits() {
  splitX = 0;
  splitY = 0;
  textPaneState = kTextPaneHidden | 3;
  PageData(paneCurrentPage[3]).scroll[3] = IntPoint{};
  LayoutPanes(true);
  UpdateAllScrollBars();
  InvalidateAll();
  activePane = GetActivePane();
}

// SetSplitterY() turns the full height into a place beyond the lower edge, so the upper panes
// remain: the circuit at the left in pane 1, the text at the right in pane 0.
void CCirDraw::SplitVertical() {
  SetSplitterX(width() / 2);
  SetSplitterY(height());
  textPaneState = 0;
  LayoutPanes(true);
  UpdateAllScrollBars();
  InvalidateAll();
  activePane = GetActivePane();
}

void CCirDraw::SplitHorizontal() {
  SetSplitFraction(0.5);
  activePane = GetActivePane();
}

void CCirDraw::ZoomStep(int command) {
  if (textArea->hasFocus()) {
    CCTDraw::ZoomText(command);
    return;
  }
  fitPending = false;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) item->attributesChanged = 1;
  const int index = ZoomIndex(zoom);
  double new_zoom = 1.0;
  // Zooming in goes to the next index, a smaller value and a larger drawing; at either end the
  // clamp returns the same step and the method stops below.
  if (index >= 0) new_zoom = ZoomSteps[static_cast<size_t>(std::clamp(index + (command == kCommandZoomTextIn ? 1 : -1), 0, 8))];
  if (Hundredths(new_zoom) == Hundredths(zoom)) return;
  // Each pane keeps the middle of what it showed.
  setUpdatesEnabled(false);
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!IsPaneVisible(pane) || pane == TextPane()) continue;
    const QRect r = PaneRect(pane);
    const IntRect& contents = GetPageEntry(pane).contents;
    QPoint a = PaneToGrid(QPoint(0, 0), pane);
    QPoint b = PaneToGrid(QPoint(r.width(), r.height()), pane);
    // The corners are brought into the contents so that empty surroundings do not pull the middle
    // away. std::max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    auto clamp_point = [&](QPoint p) {
      return QPoint(std::clamp(p.x(), contents.left, std::max(contents.left, contents.right)),
                    std::clamp(p.y(), contents.top, std::max(contents.top, contents.bottom)));
    };
    a = clamp_point(a);
    b = clamp_point(b);
    const QPoint middle(std::max(0, (a.x() + b.x()) / 2), std::max(0, (a.y() + b.y()) / 2));
    const double old_zoom = zoom;
    // CenterScrollPosition() reads the member, so the new zoom is set just for that call. The old
    // one must return before the next pane, whose PaneToGrid() still measures the old view.
    zoom = new_zoom;
    const QPoint target = CenterScrollPosition(middle, pane);
    SetPaneScrollPos(pane, target.x(), target.y());
    zoom = old_zoom;
    Edit(kEditSettings);
  }
  zoom = new_zoom;
  setUpdatesEnabled(true);
  UpdateAllScrollBars();
  InvalidateAll();
}

void CCirDraw::SnapZoom() {
  const int index = ZoomIndex(zoom);
  zoom = index >= 0 ? ZoomSteps[static_cast<size_t>(index)] : 1.0;
}

// Picks the zoom by the main pane and centres each visible pane on its own contents. Returns
// false, with nothing changed, if that pane is missing, holds the text, is under 64 pixels either
// way or has no bounds to fit.
bool CCirDraw::FitPagesInPanes() {
  const int main = GetMainPane();
  if (main < 0 || main == TextPane()) return false;
  const QRect r = PaneRect(main);
  if (r.width() < 64 || r.height() < 64) return false;
  QRect grid;
  if (!GetObjectsBounds(paneCurrentPage[static_cast<size_t>(main)], false, grid)) return false;
  // Two grid steps of margin on each side.
  constexpr int kMargin = 2;
  // Scroll units needed for each pixel on the tighter axis: a grid width of 196 plus 4 of margin
  // in 400 pixels gives 200 * 8 / 400 = 4.0. If more than 8.0 is needed, the first step is used
  // although the contents do not fit.
  const double needed = std::max((grid.width() + 2 * kMargin) * 8.0 / r.width(),
                                 (grid.height() + 2 * kMargin) * 8.0 / r.height());
  // The steps run from the smallest drawing to the largest: the last that still fits.
  double fitted = ZoomSteps.front();
  for (const double step : ZoomSteps) {
    if (step >= needed) fitted = step;
  }
  zoom = fitted;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (!IsPaneVisible(pane) || pane == TextPane()) continue;
    QRect contents;
    if (!GetObjectsBounds(paneCurrentPage[static_cast<size_t>(pane)], false, contents)) continue;
    const QPoint target = CenterScrollPosition(contents.center(), pane);
    SetPaneScrollPos(pane, target.x(), target.y());
  }
  UpdateAllScrollBars();
  InvalidateAll();
  return true;
}

void CCirDraw::ScrollCommand(int command) {
  if (command == kCommandPreviousPage || command == kCommandNextPage) {
    const int pane = GetActivePane();
    if (pane < 0) return;
    const int tab = PageTabIndex(pane);
    // A tab is the page index plus one, so tab - 2 is the page before, and from page 0 it is -1,
    // the text. Going forward, tab itself is the next page. This comes before the focus test, so
    // it works from within the text too.
    if (command == kCommandPreviousPage && tab > 0) SelectTab(pane, tab - 2);
    if (command == kCommandNextPage && tab < PageCount()) SelectTab(pane, tab);
    activePane = GetActivePane();
    return;
  }
  if (textArea->hasFocus()) return;
  // Home and End act on all visible panes that show a page, the line and page commands below on
  // the active one.
  if (command == kCommandScrollHome || command == kCommandScrollEnd) {
    for (int pane = 0; pane < kPaneCount; ++pane) {
      if (!IsPaneVisible(pane) || pane == TextPane()) continue;
      if (command == kCommandScrollHome) {
        ScrollPaneTo(0, 0, pane);
      } else {
        QRect grid;
        GetObjectsBounds(paneCurrentPage[static_cast<size_t>(pane)], false, grid);
        CenterPaneOnPoint(QPoint(grid.right(), grid.bottom()), pane, false);
      }
    }
    return;
  }
  const int pane = GetActivePane();
  if (pane < 0 || pane == TextPane()) return;
  const QPoint at = PaneScrollPos(pane);
  const QRect r = PaneRect(pane);
  switch (command) {
    case kCommandScrollLineLeft: ScrollPaneTo(at.x() - kScrollLine, at.y(), pane); break;
    case kCommandScrollLineRight: ScrollPaneTo(at.x() + kScrollLine, at.y(), pane); break;
    case kCommandScrollLineUp: ScrollPaneTo(at.x(), at.y() - kScrollLine, pane); break;
    case kCommandScrollLineDown: ScrollPaneTo(at.x(), at.y() + kScrollLine, pane); break;
    case kCommandScrollPageUp: ScrollPaneTo(at.x(), at.y() - r.height(), pane); break;
    case kCommandScrollPageDown: ScrollPaneTo(at.x(), at.y() + r.height(), pane); break;
    case kCommandScrollPageLeft: ScrollPaneTo(at.x() - r.width(), at.y(), pane); break;
    case kCommandScrollPageRight: ScrollPaneTo(at.x() + r.width(), at.y(), pane); break;
    default: break;
  }
}

// ---- Drawing

void CCirDraw::PaintPanes(const QRect& region) {
  DrawContext context;
  GetWindowDC(context);
  if (!context.IsBound()) return;
  PaintPanesInto(context, region);
  update(region);
}

void CCirDraw::PaintPanesInto(DrawContext& context, const QRect& region) {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    // The text area is a widget of its own over this pane.
    if (pane == TextPane()) continue;
    const QRect r = PaneRect(pane);
    const QRect damaged = r.intersected(region);
    if (damaged.isEmpty()) continue;
    for (const QRect& part : PanePaintRegion(*this, pane, damaged)) context.FillRect(part, backgroundSlot);
    PanePaintParams params;
    InitPanePaint(*this, context, params, pane);
    params.displayFlags = displayFlags;
    params.pageCount = PageCount();
    params.update = damaged;
    PaintSchematicPane(*this, params);
  }
}

void CCirDraw::Redraw(int flags) {
  // Node numbers are brought up to date before painting, and only on a full redraw with no
  // analysis open; otherwise netlistStale stays set for a later one.
  if ((flags & kRedrawFull) != 0 && OpenAnalysisKind() == -1 && netlistStale != 0) {
    UpdateNodeNumbers(circuit, false, OpenAnalysisKind() != -1, ProgramRunStatus());
    netlistStale = 0;
  }
  if ((flags & (kRedrawPaint | kRedrawErase | kRedrawFull)) != 0) {
    for (int page = 0; page < PageCount(); ++page) UpdatePageExtent(page);
    PaintPanes(rect());
  }
}

void CCirDraw::OnDraw(DrawContext& context) {
  if (scrollingPane == -1) DrawSplitters(context);
  PaintPanesInto(context, rect());
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (IsPaneVisible(pane) && scrollingPane == -1) DrawCornerBox(context, pane, false);
  }
}

void CCirDraw::DrawSplitters(DrawContext& context) {
  QPainter& p = context.Painter();
  const int w = width();
  const int h = height();
  const int sb = ScrollBarSize();
  const int sx = GetSplitterX();
  const int sy = GetSplitterY();
  const QColor colors[4] = {ColorSlotColor(71), ColorSlotColor(65), ColorSlotColor(70), ColorSlotColor(0)};
  // A splitter at 0 or beyond the edge has no bar, but its box is drawn below in either case.
  if (sy > 0 && sy < h) {
    p.fillRect(QRect(0, sy, w, 4), colors[1]);
    for (int i = 0; i < 4; ++i) {
      p.setPen(colors[i]);
      p.drawLine(0, sy + i, w - sb + 1, sy + i);
    }
    p.setPen(colors[3]);
    p.drawLine(0, sy + 4, w - sb + 1, sy + 4);
  }
  if (sx > 0 && sx < w) {
    p.fillRect(QRect(sx, 0, 4, h), colors[1]);
    for (int i = 0; i < 4; ++i) {
      p.setPen(colors[i]);
      p.drawLine(sx + i, 0, sx + i, h - sb + 1);
    }
    p.setPen(colors[3]);
    p.drawLine(sx + 4, 0, sx + 4, h - sb + 1);
  }
  p.setPen(colors[2]);
  p.setBrush(colors[1]);
  p.drawRect(GetSplitterBoxRect(true));
  p.drawRect(GetSplitterBoxRect(false));
  p.setBrush(Qt::NoBrush);
}

// Fills the square where the two scroll bars of a pane meet. Pressed, the two edge colours change
// places.
void CCirDraw::DrawCornerBox(DrawContext& context, int pane, bool pressed) {
  const QRect r = PaneRect(pane);
  if (r.isEmpty()) return;
  const int sb = ScrollBarSize();
  const QRect box(r.right() + 1, r.bottom() + 1, sb, sb);
  QPainter& p = context.Painter();
  p.fillRect(box, ColorSlotColor(65));
  p.setPen(ColorSlotColor(pressed ? 70 : 71));
  p.drawLine(box.topLeft(), box.topRight());
  p.drawLine(box.topLeft(), box.bottomLeft());
  p.setPen(ColorSlotColor(pressed ? 71 : 70));
  p.drawLine(box.bottomLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomRight());
}
