#include "framework/ui/cursors.h"

#include <QApplication>
#include <QCursor>

#include "framework/ui/document_window.h"

namespace {

int busy_count = 0;

Qt::CursorShape ShapeOfMode(int mode) {
  switch (mode) {
    case kModeSelect:
      return Qt::ArrowCursor;
    case kModeComponent:
      return Qt::DragCopyCursor;
    case kModeText:
      return Qt::IBeamCursor;
    case kModeWire:
    case kModeColor:
      return Qt::CrossCursor;
    case kModeHelp:
      return Qt::WhatsThisCursor;
    case kModeInfo:
      return Qt::PointingHandCursor;
    case kModeLine:
    case kModeEllipse:
    case kModeRectangle:
    case kModeDiamond:
    case kModeArc:
    case kModePie:
    case 17579:
    case 17580:
    case 17581:
    case kModeMetafile:
    case kModePolygon:
      return Qt::CrossCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

void SetDrawingCursor(CDraw& view) {
  if (busy_count != 0) return;
  view.setCursor(view.kind == kWindowModelLibrary ? Qt::ArrowCursor : ShapeOfMode(view.mode));
}

void SetArrowCursor(CDraw& view) {
  if (busy_count == 0) view.setCursor(Qt::ArrowCursor);
}

void BeginBusyCursor() {
  if (busy_count++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndBusyCursor() {
  if (busy_count == 0) return;
  if (--busy_count == 0) QApplication::restoreOverrideCursor();
}

int BusyCursorCount() { return busy_count; }
