// One cursor tag of a 2D plot view: a small framed label with a cursor's X value at the plot's
// bottom edge, its Y value at the plot's left edge, or "X,Y" beside the cursor point. While it
// shows it keeps the pixels it covers, so that toggling it again puts them back exactly.
#pragma once

#include <QImage>
#include <QRect>

class CAPDraw;
class DrawContext;

constexpr int kTrackerX = 0;      // X value at the plot's bottom edge
constexpr int kTrackerY = 1;      // Y value at the plot's left edge
constexpr int kTrackerPoint = 2;  // "X,Y" at the cursor point

// The commands of the tracker options.
constexpr int kCommandTrackerCursor = 16500;     // "&Cursor\tCtrl+Shift+C"
constexpr int kCommandTrackerIntercept = 16501;  // "&Intercept\tCtrl+I"
constexpr int kCommandTrackerMouse = 16502;      // "&Mouse\tCtrl+M"

class CTracker {
 public:
  void Init(CAPDraw* owner, int kind, int cursor);
  // Shows the tag, or takes it off when it shows (its saved pixels go back).
  void Toggle(DrawContext& dc);
  bool HasBitmap() const { return !saved_.isNull(); }
  void DeleteBitmap() { saved_ = QImage(); }
  const QRect& Rect() const { return rect_; }
  int kind = kTrackerX;
  int cursor = 0;

 private:
  QRect rect_;
  QImage saved_;
  CAPDraw* owner_ = nullptr;
};
