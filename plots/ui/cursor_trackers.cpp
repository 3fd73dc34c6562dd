// The cursor tags of the 2D plot view and the Cursor and Intercept options that show them.
#include "plots/ui/cursor_trackers.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/format_code.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/digital_value_text.h"
#include "plots/ui/plot_view.h"

namespace {

constexpr int kTagFrameSlot = 0;  // frame and text
constexpr int kTagFillSlot = 11;

}  // namespace

void CTracker::Init(CAPDraw* owner, int new_kind, int new_cursor) {
  owner_ = owner;
  kind = new_kind;
  cursor = new_cursor;
}

void CTracker::Toggle(DrawContext& dc) {
  if (owner_ == nullptr || owner_->data == nullptr) return;
  QPainter& p = dc.Painter();
  auto* image = dynamic_cast<QImage*>(p.device());
  // Nothing is saved on paper: there a tag is always drawn.
  const bool saving = dc.IsDisplay() && image != nullptr;
  if (saving && HasBitmap()) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setClipping(false);
    p.drawImage(rect_.topLeft(), saved_);
    p.restore();
    saved_ = QImage();
    return;
  }
  const int current = owner_->CurrentGraph();
  if (current < 0 || static_cast<size_t>(current) >= owner_->Layouts().size()) return;
  const QRect plot = owner_->Layouts()[static_cast<size_t>(current)].plot;
  const QPoint at = owner_->CursorPixel(current, cursor);
  QPoint anchor;
  std::string text;
  switch (kind) {
    case kTrackerX:
      anchor = QPoint(at.x() + 1, plot.bottom() - 1);
      text = owner_->CursorTagText(cursor, 0);
      break;
    case kTrackerY:
      anchor = QPoint(plot.left() + 1, at.y() + 1);
      text = owner_->CursorTagText(cursor, 1);
      break;
    default:
      anchor = QPoint(at.x() + 1, at.y() + 1);
      text = owner_->CursorTagText(cursor, 0) + "," + owner_->CursorTagText(cursor, 1);
      break;
  }
  p.save();
  p.setFont(owner_->labelFont);
  const QFontMetrics metrics(owner_->labelFont);
  QRect r(anchor, QSize(metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()));
  // Framed with a little room, and standing above its anchor (the "X,Y" tag also left of it).
  r.adjust(-3, -1, 3, 1);
  r.translate(0, -r.height());
  if (kind == kTrackerPoint) r.translate(-r.width(), 0);
  // Kept inside the plot: the bottom and right edges win over the top and left.
  if (r.bottom() > plot.bottom()) {
    r.translate(0, plot.bottom() - r.bottom());
  } else if (r.top() < plot.top()) {
    r.translate(0, plot.top() - r.top());
  }
  if (r.right() > plot.right()) {
    r.translate(plot.right() - r.right(), 0);
  } else if (r.left() < plot.left()) {
    r.translate(plot.left() - r.left(), 0);
  }
  rect_ = r;
  if (saving) saved_ = image->copy(r);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setClipping(false);
  p.setPen(Qt::NoPen);
  p.setBrush(ColorSlotBrush(kTagFrameSlot));
  p.drawRect(r);
  p.setBrush(ColorSlotBrush(kTagFillSlot));
  p.drawRect(r.adjusted(1, 1, -1, -1));
  p.setPen(ColorSlotColor(kTagFrameSlot));
  p.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(text));
  p.restore();
}

std::string CAPDraw::CursorTagText(int cursor, int axis) const {
  const int current = CurrentGraph();
  if (current < 0) return {};
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(current)];
  const GraphCursor& k = g.cursors[static_cast<size_t>(cursor)];
  if (axis == 1 && g.digital) return FormatDigitalValue(g.compiledY, k.y, 1);
  return FormatWithCode(g.valueFormat[static_cast<size_t>(axis)], axis == 0 ? k.x : k.y, true);
}

void CAPDraw::DrawCursorTrackers(DrawContext& dc) {
  // Only while the tags show.
  if (!trackers[0].HasBitmap() && !trackers[4].HasBitmap()) return;
  for (const int cursor : {1, 0}) {
    if (trackerCursor) trackers[static_cast<size_t>(4 + cursor)].Toggle(dc);
    if (trackerIntercept) {
      trackers[static_cast<size_t>(2 + cursor)].Toggle(dc);
      trackers[static_cast<size_t>(cursor)].Toggle(dc);
    }
  }
}

void CAPDraw::DeleteTrackerBitmaps() {
  for (CTracker& tracker : trackers) tracker.DeleteBitmap();
}

void CAPDraw::ToggleTracker(int command) {
  const int current = CurrentGraph();
  const bool shown = mode == kModeCursor && cursorsShown_ && current >= 0 && layouts_.size() == data->Graphs().size();
  const int group = shown ? data->Graphs()[static_cast<size_t>(current)].plotGroup : -1;
  DrawContext dc;
  GetWindowDC(dc);
  // The cursors go off (their tags stay until they are toggled away), the option changes, and
  // the cursors come back with the tags the options now ask for.
  if (shown) DrawCursors(dc, group);
  DrawCursorTrackers(dc);
  if (command == kCommandTrackerCursor) trackerCursor = !trackerCursor;
  if (command == kCommandTrackerIntercept) trackerIntercept = !trackerIntercept;
  if (shown) DrawCursors(dc, group);
  ShowDrawing();
}

std::string CAPDraw::CursorTipText(const QPoint& point) const {
  const int graph = GraphAtPoint(point);
  if (graph < 0) return {};
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const double x = PixelToValue(layout.x, point.x());
  std::string y_text;
  if (g.digital) {
    // The state the curve holds at that X.
    double found_x = x;
    const std::optional<int32_t> at = FindCursorValue(*data, graph, x, 0, 0, 0, found_x);
    const double state = at ? data->StoredY(graph, *at) : 0.0;
    y_text = FormatDigitalValue(g.compiledY, state, 1);
  } else {
    y_text = FormatWithCode(g.valueFormat[1], PixelToValue(layout.y, point.y()), true);
  }
  // The tool tip holds at most 79 characters.
  return (FormatWithCode(g.valueFormat[0], x, true) + "," + y_text).substr(0, 79);
}
