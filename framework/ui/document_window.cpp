#include "framework/ui/document_window.h"

#include "core/preferences.h"

#include <algorithm>

#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

#include "framework/ui/cross_hair.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_host.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/window_list.h"
#include "framework/ui/window_pictures.h"

namespace {

constexpr int kFirstModeCommand = 17561;
constexpr int kLastModeCommand = 17586;
constexpr int kPrintSlot = 15;  // paper is white

// The modes the base itself sets; the others of the range belong to the derived views.
bool IsBaseMode(int id) {
  return (id >= kModeSelect && id <= kModeArc) || (id >= kModePie && id <= kModeInfo) || id == 17582 ||
         id == 17583 || id == kModePolygon;
}

// The drawing modes the Graphics menu offers, with their menu texts.
struct GraphicsMenuEntry {
  int mode;
  const char* text;
};
constexpr GraphicsMenuEntry kGraphicsMenu[] = {
    {kModeLine, "&Line"},   {kModeEllipse, "&Ellipse"}, {kModeRectangle, "&Rectangle"}, {kModeDiamond, "&Diamond"},
    {kModeArc, "&Arc"},     {kModePie, "&Pie"},         {kModePolygon, "Poly&gon"},
};

bool IsGraphicsMode(int mode) {
  return (mode >= kModeLine && mode <= kModeArc) || mode == kModePie || mode == kModeMetafile ||
         mode == kModePolygon;
}

}  // namespace

// ---- CMDIFrame

CMDIFrame::CMDIFrame() = default;

std::string CMDIFrame::GetTitle() const {
  QString title = windowTitle();
  title.remove(QStringLiteral("[*]"));
  return title.toStdString();
}

void CMDIFrame::SetTitle(const std::string& title) {
  // The placeholder shows the modified mark ("*") after the title while the document is modified.
  setWindowTitle(QString::fromStdString(title) + QStringLiteral("[*]"));
}

void CMDIFrame::Close() { close(); }

void CMDIFrame::closeEvent(QCloseEvent* event) {
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && host->PathDelayViewOpen()) {
    event->ignore();
    return;
  }
  MdiChildFrame::closeEvent(event);
}

void CMDIFrame::NoteNormalRect() {
  if ((windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) == 0) normal_rect_ = geometry();
}

void CMDIFrame::moveEvent(QMoveEvent* event) {
  MdiChildFrame::moveEvent(event);
  NoteNormalRect();
}

void CMDIFrame::resizeEvent(QResizeEvent* event) {
  MdiChildFrame::resizeEvent(event);
  NoteNormalRect();
}

// ---- CDraw

CDraw::CDraw() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  MapCommandRange(kFirstModeCommand, kLastModeCommand, [this](int id) { OnModeCommand(id); });
  MapUpdateRange(kFirstModeCommand, kLastModeCommand, [this](CommandState& state) { OnUpdateModeCommand(state); });
  MapCommand(kCommandToggleSelectMode, [this](int) { ToggleSelectMode(); });
  WindowList::Append(this);
  MapCommand(kCommandUndo, [this](int) { UndoRedo(); });
  MapCommand(kCommandCut, [this](int) { EditCut(true); });
  MapCommand(kCommandCopy, [this](int) { EditCopy(); });
  MapCommand(kCommandPaste, [this](int) { EditPaste(); });
  MapCommand(kCommandClear, [this](int) { EditClear(); });
  MapCommand(kCommandSelectAll, [this](int) { EditSelectAll(); });
  MapUpdateRange(kCommandUndo, kCommandSelectAll, [this](CommandState& state) { UpdateEditCommand(state); });
  // Every view copies what it shows as a bitmap; views with a select box of their own (the
  // schematic) map these again.
  MapCommand(kCommandCopyVisibleBitmap, [this](int) { CopyWindowToClipboard(*this, false); });
  MapUpdate(kCommandCopyVisibleBitmap, [](CommandState& state) { state.Enable(true); });
  MapCommand(kCommandCopyBoxBitmap, [this](int) { CopyWindowToClipboard(*this, true); });
  MapUpdate(kCommandCopyBoxBitmap, [this](CommandState& state) { state.Enable(!BoxIsUnset()); });
}

CDraw::~CDraw() {
  RemoveFromWindowList();
  ForgetCrossHair(*this);
}

void CDraw::RemoveFromWindowList() { WindowList::Remove(this); }

int CDraw::PaneFromPoint(const QPoint& point, QRect* pane) const {
  if (!rect().contains(point)) return -1;
  if (pane != nullptr) *pane = rect();
  return 0;
}

void CDraw::SetMode(int new_mode) {
  if (new_mode != mode && mode != kModeSelect) previousMode = mode;
  mode = new_mode;
  SetDrawingCursor(*this);
}

void CDraw::ShowGraphicsPopup() {
  if (toolBar == nullptr) return;
  QToolButton* graphics = nullptr;
  QMenu menu(this);
  const std::vector<ButtonRecord>& records = toolBar->Records();
  for (size_t i = 0; i < records.size() && i < toolBar->Buttons().size(); ++i) {
    const int command = records[i].command;
    if (command == kModeGraphics) graphics = toolBar->Buttons()[i];
    for (const GraphicsMenuEntry& entry : kGraphicsMenu) {
      if (entry.mode == command) menu.addAction(entry.text)->setData(entry.mode);
    }
  }
  // Without the Graphics button on the bar there is nowhere to open the menu.
  if (graphics == nullptr || menu.isEmpty()) return;
  const QAction* chosen = menu.exec(graphics->mapToGlobal(QPoint(0, 0)));
  if (chosen != nullptr) ExecuteCommand(*this, chosen->data().toInt());
}

void CDraw::ToggleSelectMode() {
  if (mode == kModeSelect && previousMode != 0) {
    SetMode(previousMode);
  } else {
    SetMode(kModeSelect);
  }
}

void CDraw::OnModeCommand(int id) {
  if (IsBaseMode(id)) SetMode(id);
  if (id == kModeGraphics) ShowGraphicsPopup();
}

void CDraw::OnUpdateModeCommand(CommandState& state) {
  state.SetCheck(state.id == mode || (state.id == kModeGraphics && IsGraphicsMode(mode)));
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && host->PathDelayViewOpen()) {
    state.Enable(false);
    return;
  }
  const bool circuit_window = kind == kWindowSchematic || kind == kWindowTextCircuit;
  if (host != nullptr && circuit_window && host->AnalysisSetUp()) {
    // While an analysis is set up, only a probing schematic takes modes; Select and Help always,
    // Info never.
    if (state.id == kModeSelect || state.id == kModeHelp) {
      state.Enable(true);
    } else if (state.id == kModeInfo) {
      state.Enable(false);
    } else {
      state.Enable(kind == kWindowSchematic && host->ProbeModeOn());
    }
    return;
  }
  if (host != nullptr && host->RunInProgress()) {
    state.Enable(false);
    return;
  }
  const bool analysis_window = kind == kWindowPlot2D || kind == kWindowMonteCarlo || kind == kWindowPlot3D ||
                               kind == kWindowFilterResponse || kind == kWindowPerformance;
  if (analysis_window && !HasPlotData()) {
    state.Enable(state.id == kModeSelect);
    return;
  }
  state.Enable(std::find(offered_commands_.begin(), offered_commands_.end(), state.id) != offered_commands_.end());
}

bool CDraw::IsScreenOutput(const DrawContext& context) const {
  if (context.IsDisplay()) return !printing;
  return (OperationalOptions() & kOptionPrintBackground) != 0;
}

int CDraw::GetBackgroundColorSlot(const DrawContext& context) const {
  return IsScreenOutput(context) ? backgroundSlot : kPrintSlot;
}

void CDraw::OnDraw(DrawContext&) {}

void CDraw::OnKeyDown(QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) SetMode(kModeSelect);
  event.ignore();
}

void CDraw::keyPressEvent(QKeyEvent* event) {
  OnKeyDown(*event);
  if (!event->isAccepted()) ViewWidget::keyPressEvent(event);
}

const QImage& CDraw::Image() const {
  if (imageStale_) const_cast<CDraw*>(this)->FreshenImage();
  return image_;
}

void CDraw::FreshenImage() {
  RenderImage();
  // What changed since the window showed the picture shows too.
  update();
}

void CDraw::GetWindowDC(DrawContext& context) {
  if (imageStale_) FreshenImage();
  context.Attach(&image_);
}

void CDraw::GetMeasuringDC(DrawContext& context) { context.Attach(&image_); }

bool CDraw::DrawsViewPicture(DrawContext& context) const {
  const QPaintDevice* device = context.Painter().device();
  return device != nullptr && (device == static_cast<const QPaintDevice*>(&image_) ||
                               device == static_cast<const QPaintDevice*>(pictureTarget_));
}

void CDraw::RenderImage() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  imageStale_ = false;
  DrawPicture(image_);
}

void CDraw::DrawPicture(QImage& target) {
  const QImage* outer = pictureTarget_;
  pictureTarget_ = &target;
  {
    DrawContext context(target);
    EraseBackground(context);
    OnDraw(context);
    RestoreCrossHairAfterRedraw(*this, context);
  }
  pictureTarget_ = outer;
}

bool CDraw::DrawPictureInWindow(const QPaintEvent& event) {
  const QSize size(std::max(1, width()), std::max(1, height()));
  // The whole view, and nothing of other widgets over it (they are taken out of the region).
  if (image_.size() != size || size != this->size() || event.region() != QRegion(rect())) return false;
  // The window's pixels, where the painter of this paint would draw them.
  QPaintDevice* device = nullptr;
  QTransform to_device;
  {
    QPainter painter(this);
    if (painter.paintEngine() != nullptr) device = painter.paintEngine()->paintDevice();
    to_device = painter.deviceTransform();
  }
  // Only the window's own pixels (a picture of the widget rendered elsewhere goes the usual way).
  QBackingStore* store = backingStore();
  if (device == nullptr || store == nullptr || device != store->paintDevice() || device->devType() != QInternal::Image) {
    return false;
  }
  auto* window = static_cast<QImage*>(device);
  // The picture is opaque from its background on: drawn over opaque pixels, premultiplied ones
  // take the same colours as the image's.
  const bool same_pixels =
      window->format() == image_.format() || window->format() == QImage::Format_ARGB32_Premultiplied;
  if (!same_pixels || window->devicePixelRatio() != 1.0 || to_device.type() > QTransform::TxTranslate) return false;
  const QPoint offset(static_cast<int>(to_device.dx()), static_cast<int>(to_device.dy()));
  if (offset.x() != to_device.dx() || offset.y() != to_device.dy() || !window->rect().contains(QRect(offset, size))) {
    return false;
  }
  // The view's rectangle of the window's pixels as an image of the view's size: drawn into as
  // the view's image is, pixel for pixel.
  uchar* first = window->bits() + static_cast<qsizetype>(offset.y()) * window->bytesPerLine() +
                 static_cast<qsizetype>(offset.x()) * (window->depth() / 8);
  QImage in_window(first, size.width(), size.height(), window->bytesPerLine(), window->format());
  DrawPicture(in_window);
  return true;
}

void CDraw::InvalidateAllWhenShown() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  imageStale_ = true;
  update();
}

void CDraw::EraseBackground(DrawContext& context) {
  // One unit wider and higher, so the border is covered too.
  PaintBackground(context, QRect(0, 0, std::max(1, width()) + 1, std::max(1, height()) + 1));
}

void CDraw::PaintBackground(DrawContext& context, const QRect& rect) {
  context.FillRect(rect, GetBackgroundColorSlot(context));
}

void CDraw::InvalidateAll() {
  RenderImage();
  update();
}

void CDraw::paintEvent(QPaintEvent* event) {
  if (imageStale_ && DrawPictureInWindow(*event)) return;
  if (image_.isNull() || imageStale_) RenderImage();
  // Only the part asked for: a live plot repaints the few pixels of each new segment.
  QPainter painter(this);
  const QRect rect = event->rect();
  painter.drawImage(rect, image_, rect);
}

void CDraw::resizeEvent(QResizeEvent*) { RenderImage(); }

std::string CDraw::GetFrameTitle() const { return frame != nullptr ? frame->GetTitle() : std::string(); }

void CDraw::SetFrameTitle(const std::string& title) {
  if (frame != nullptr) frame->SetTitle(title);
}

void CDraw::CloseFrame() {
  if (frame != nullptr) frame->close();
}
