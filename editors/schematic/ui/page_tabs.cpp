/*
 * Draws the tab strip of one pane and turns mouse input into scrolling, page changes and resizing.
 * Painting and hit testing share the geometry of TabAreaLeft and TabWidth, which follows from the
 * strip's height, so a change to one must suit the other. The first visible tab and the strip's
 * width live in the view, indexed by pane, and the methods here change them in place. Tab 0 is the
 * Text tab and tab t is page t - 1, so PageCount() is also the index of the last tab.
 */
#include "editors/schematic/ui/page_tabs.h"

#include <algorithm>

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"

namespace {

// The tab font: Arial whose pixel height is the strip's height less 2.
QFont TabFont(int strip_height, bool bold) {
  QFont font("Arial");
  // A strip 18 pixels high gives a pixel size of 12. The floor of 6 keeps the size positive, as
  // setPixelSize requires, however low the strip is.
  font.setPixelSize(std::max(6, strip_height - 2 - 4));
  font.setBold(bold);
  return font;
}

}  // namespace

CTab::CTab(CCirDraw& view, int pane) : QWidget(&view), view_(view), pane_(pane) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int CTab::ArrowButtonAtPoint(const QPoint& point) const {
  const int h = height();
  if (point.y() < 0 || point.y() >= h) return 0;
  for (int i = 1; i <= 4; ++i) {
    // Neighbouring buttons share one border column. At height 18 they start at -1, 16, 33 and 50
    // and are 18 wide, so x = 16 lies in two of them and the lower number wins. The last ends at
    // 67, just before TabAreaLeft, which is 68.
    const int left = (i - 1) * (h - 1) - 1;
    if (point.x() >= left && point.x() < left + h) return i;
  }
  return 0;
}

int CTab::TabAreaLeft() const { return 4 * height() - 4; }

int CTab::TabWidth(int tab) const {
  // Measured in bold for every tab, so the tabs keep their places when another one becomes
  // current. The result is the advance to the next tab and leaves out the right slant, which
  // overlaps that neighbour.
  const QFontMetrics metrics(TabFont(height(), true));
  const int a = height() - 2;
  return a / 2 + metrics.horizontalAdvance(QString::fromStdString(view_.GetPageName(tab))) + 2;
}

bool CTab::TabFits(int first, int tab) const {
  int x = TabAreaLeft();
  for (int t = first; t < tab; ++t) x += TabWidth(t);
  // The last tab also needs room for its right slant, and 5 pixels stay free for the resize
  // handle. With height 18, width 200 and tabs 40 wide, tab 1 ends at 68 + 40 + 40 + 8 = 156 and
  // fits from tab 0; tab 2 would end at 196, past the limit of 195.
  return x + TabWidth(tab) + (height() - 2) / 2 <= width() - 5;
}

int CTab::TabAtPoint(const QPoint& point) const {
  if (point.x() < TabAreaLeft() || point.x() > width() - 5) return -1;
  const int current = view_.PageTabIndex(pane_);
  int x = TabAreaLeft();
  const int last = view_.PageCount();
  for (int t = view_.stripFirstTab[static_cast<size_t>(pane_)]; t <= last; ++t) {
    const int w = TabWidth(t);
    const bool in_this = point.x() >= x && point.x() < x + w + (height() - 2) / 2;
    const bool in_next = t < last && point.x() >= x + w;
    // Where two tabs overlap, the point belongs to the right one unless the left one is current,
    // which matches the drawing order. With tabs 40 wide from x = 68 and slants of 8, x = 110 lies
    // in both of the first two.
    if (in_this && (t == current || !in_next)) return t;
    x += w;
  }
  return -1;
}

int CTab::FirstTabForLast() const {
  const int last = view_.PageCount();
  for (int first = 0; first < last; ++first) {
    if (TabFits(first, last)) return first;
  }
  // No earlier start shows the last tab whole, so it becomes the first itself, even if the strip
  // is too narrow for it.
  return last;
}

void CTab::ScrollTabsToShow(int tab) {
  int& first = view_.stripFirstTab[static_cast<size_t>(pane_)];
  // A tab left of the visible range becomes the first. Otherwise the first tab moves right one by
  // one, and stops at the tab itself even if that still does not fit.
  if (tab < first) first = tab;
  while (first < tab && !TabFits(first, tab)) ++first;
  update();
}

void CTab::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height();
  const int w = width();
  const QColor face = ColorSlotColor(65);
  const QColor shadow = ColorSlotColor(70);
  const QColor light = ColorSlotColor(71);
  const QColor text = ColorSlotColor(66);
  p.fillRect(rect(), face);
  p.setPen(shadow);
  p.drawLine(0, h - 1, w, h - 1);
  // The four arrow buttons.
  for (int i = 1; i <= 4; ++i) {
    const int left = (i - 1) * (h - 1) - 1;
    const QRect button(left, 0, h, h);
    p.setPen(light);
    p.drawLine(button.left(), button.top(), button.right(), button.top());
    p.drawLine(button.left(), button.top(), button.left(), button.bottom());
    p.setPen(shadow);
    p.drawLine(button.right(), button.top(), button.right(), button.bottom());
    p.drawLine(button.left(), button.bottom(), button.right(), button.bottom());
    // The triangle's height comes out odd for even and odd strips alike, so it is symmetrical
    // about its centre row: height 18 gives 9, which is 4 pixels above and 4 below.
    const int th = (h % 2 == 0) ? h - 9 : h - 8;
    const int cy = h / 2;
    const int cx = left + h / 2;
    QPolygon triangle;
    if (i <= 2) {
      triangle << QPoint(cx - th / 4, cy) << QPoint(cx + th / 4, cy - th / 2) << QPoint(cx + th / 4, cy + th / 2);
    } else {
      triangle << QPoint(cx + th / 4, cy) << QPoint(cx - th / 4, cy - th / 2) << QPoint(cx - th / 4, cy + th / 2);
    }
    p.setPen(text);
    p.setBrush(text);
    p.drawPolygon(triangle);
    if (i == 1) p.drawLine(cx - th / 4 - 1, cy - th / 2, cx - th / 4 - 1, cy + th / 2);
    if (i == 4) p.drawLine(cx + th / 4 + 1, cy - th / 2, cx + th / 4 + 1, cy + th / 2);
  }
  // The tabs: the others first, then the current one over them.
  p.setClipRect(QRect(TabAreaLeft(), 0, std::max(0, w - 5 - TabAreaLeft()), h));
  const int current = view_.PageTabIndex(pane_);
  const int a = h - 2;
  const int last = view_.PageCount();
  bool current_shown = false;
  for (int pass = 0; pass < 2; ++pass) {
    int x = TabAreaLeft();
    for (int t = view_.stripFirstTab[static_cast<size_t>(pane_)]; t <= last; ++t) {
      const int tw = TabWidth(t);
      const bool is_current = t == current;
      // True for the other tabs in pass 0 and for the current one in pass 1. x still advances past
      // every tab in both passes, or the current tab would land in the wrong place.
      if ((pass == 0) != is_current) {
        QPolygon shape;
        shape << QPoint(x, 0) << QPoint(x + a / 2, a) << QPoint(x + tw, a) << QPoint(x + tw + a / 2, 0);
        const int background = t == 0 ? 15 : view_.backgroundSlot;
        p.setPen(Qt::NoPen);
        p.setBrush(is_current ? ColorSlotColor(background) : face);
        p.drawPolygon(shape);
        p.setPen(shadow);
        p.drawLine(shape[0], shape[1]);
        p.drawLine(shape[1], shape[2]);
        p.drawLine(shape[2], shape[3]);
        // The current tab gets no line along its wide top edge and so stays open there.
        if (!is_current) {
          p.setPen(light);
          p.drawLine(shape[0], shape[3]);
        } else {
          current_shown = true;
        }
        p.setFont(TabFont(h, is_current));
        p.setPen(text);
        p.drawText(QRect(x + a / 2, 0, tw - a / 2, a), Qt::AlignCenter,
                   QString::fromStdString(view_.GetPageName(t)));
      }
      x += tw;
    }
  }
  p.setClipping(false);
  // The current tab is scrolled off to the left, so no tab has to stay open and the top line runs
  // the full width.
  if (!current_shown) {
    p.setPen(shadow);
    p.drawLine(0, 0, w, 0);
  }
  // The resize handle at the right end.
  const QColor handle[4] = {light, face, shadow, ColorSlotColor(0)};
  for (int i = 0; i < 4; ++i) {
    p.setPen(handle[i]);
    p.drawLine(w - 5 + i, 0, w - 5 + i, h);
  }
}

void CTab::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Set before any branch, so that the context menu and the scrolling also make this pane the
  // active one.
  view_.activePane = pane_;
  if (event->button() == Qt::RightButton) {
    ShowContextMenu(point);
    return;
  }
  if (point.x() >= width() - 5) {
    resizing_ = true;
    lastX_ = point.x();
    return;
  }
  int& first = view_.stripFirstTab[static_cast<size_t>(pane_)];
  if (const int button = ArrowButtonAtPoint(point); button != 0) {
    if (button == 1) first = 0;
    if (button == 2) first -= 1;
    if (button == 3) first += 1;
    if (button == 4) first = FirstTabForLast();
    // The steps above may leave the range, such as -1 from the left arrow at tab 0. The upper
    // bound stops scrolling once the last tab fits.
    first = std::clamp(first, 0, FirstTabForLast());
    update();
    return;
  }
  const int tab = TabAtPoint(point);
  if (tab < 0) return;
  if (!TabFits(first, tab) && first < view_.PageCount()) ScrollTabsToShow(tab);
  if (tab < first) {
    first = tab;
    update();
  }
  if (tab != view_.PageTabIndex(pane_)) {
    // SelectTab counts pages from 0, so the Text tab goes in as -1. The active pane is read again
    // afterwards because the view has the last word on it.
    view_.SelectTab(pane_, tab - 1);
    view_.activePane = view_.GetActivePane();
  }
}

void CTab::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  setCursor(point.x() >= width() - 5 || resizing_ ? Qt::SizeHorCursor : Qt::ArrowCursor);
  if (!resizing_) return;
  // The strip grows by the mouse's movement, at least 4 pixels wide.
  int& strip = view_.stripWidth[static_cast<size_t>(pane_)];
  strip = std::max(4, strip + point.x() - lastX_);
  // Moved along with the mouse, so each event adds only the distance since the one before.
  lastX_ = point.x();
  view_.LayoutPanes(true);
}

void CTab::mouseReleaseEvent(QMouseEvent*) { resizing_ = false; }

void CTab::mouseDoubleClickEvent(QMouseEvent* event) {
  const int tab = TabAtPoint(event->position().toPoint());
  if (tab >= 1) view_.RenamePage(tab);  // the Text tab has no name to edit
}

void CTab::ShowContextMenu(const QPoint& point) {
  if (view_.IsAnalysisRunning()) return;
  const int tab = TabAtPoint(point);
  QMenu menu(this);
  QAction* add = menu.addAction("Add Page");
  QAction* remove = nullptr;
  QAction* rename = nullptr;
  if (tab >= 1) {
    // Offered only while another page exists, so the menu cannot delete the last one.
    if (view_.PageCount() > 1) remove = menu.addAction(QString::fromStdString("Delete '" + view_.GetPageName(tab) + "'"));
    rename = menu.addAction("Rename...");
  }
  QAction* chosen = menu.exec(mapToGlobal(point + QPoint(4, -5)));
  // A dismissed menu has to leave here: remove and rename are null when not offered, and a null
  // choice would match them.
  if (chosen == nullptr) return;
  if (chosen == add) {
    view_.AddPage();
  } else if (chosen == remove) {
    view_.ClearUndo(true);
    if (view_.DeletePages(tab - 1)) view_.RemovePageFixups();
  } else if (chosen == rename) {
    view_.RenamePage(tab);
  }
}
