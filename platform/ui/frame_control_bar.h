// A bar that sits inside a document frame beside its view (the window's own tool bar). The frame
// lays the bar out at the top or on the left of its client area and gives the view the rest;
// the bar says how much room it needs there, since a bar that wraps its buttons grows with the
// room it is given. Stands for a control bar docked inside a frame window.
#pragma once

#include <QSize>
#include <QWidget>

class FrameControlBar : public QWidget {
 public:
  using QWidget::QWidget;

  // True for a bar across the top of the frame, false for one down its left side.
  virtual bool AtTop() const = 0;
  // The bar's size in a client area of `client`: a top bar fills the width and says its height,
  // a left bar fills the height and says its width.
  virtual QSize SizeInHolder(const QSize& client) const = 0;
};
