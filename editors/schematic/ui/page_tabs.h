// The page-tab strip of a schematic pane (CTab): four arrow buttons that scroll the tabs, then a
// tab per page after the "Text" tab, which shows the circuit's text area in the pane. A click on
// a tab shows its page in the strip's pane.
#pragma once

#include <QWidget>

class CCirDraw;

class CTab : public QWidget {
 public:
  CTab(CCirDraw& view, int pane);

  int Pane() const { return pane_; }
  // The arrow button under a point of the strip: 1 first, 2 left, 3 right, 4 last; 0 none.
  int ArrowButtonAtPoint(const QPoint& point) const;
  // The tab under a point (0 the Text tab, t the page t - 1), -1 when none.
  int TabAtPoint(const QPoint& point) const;
  // The smallest first tab from which the last tab fits.
  int FirstTabForLast() const;
  // Raises the strip's first tab until tab t fits.
  void ScrollTabsToShow(int tab);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The left edges of the tabs from the strip's first tab, and each tab's advance.
  int TabAreaLeft() const;
  int TabWidth(int tab) const;
  bool TabFits(int first, int tab) const;

  // The strip's context menu at a point: Add Page, and for a page tab Delete and Rename.
  void ShowContextMenu(const QPoint& point);

  CCirDraw& view_;
  int pane_;
  // While the resize handle is dragged: the last x.
  bool resizing_ = false;
  int lastX_ = 0;
};
