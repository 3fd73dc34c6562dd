/*
 * Shows a print page on which the user arranges the tiles of several windows. Each entry of tiles_
 * points to an arrangement record holding an on flag and four page fractions; the list, the mouse
 * and automatic tiling write to these records, and drawing reads them back, so a change needs just
 * a repaint to show. The constructor creates the controls and OnInitDialog fills them. While
 * filling_ is set, the list and check box handlers ignore signals caused by the code itself, and
 * while a print job runs user input is ignored.
 */
#include "framework/ui/multi_preview_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "circuitfiles/circuit_window_data.h"
#include "core/preferences.h"
#include "framework/print_tiles.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_window.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_list.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kTilePaperSlot = 15;
constexpr int kHandleHalf = 3;
// One pixel more than the drawn half size, so a press just beside a handle still takes it.
constexpr int kHandleTolerance = 4;

// Edges a handle moves: left, top, right, bottom.
constexpr int kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8;

// The eight handles of a rectangle (corners and edge middles) with the edges each one moves.
std::array<std::pair<QPoint, int>, 8> Handles(const QRect& r) {
  // The handles run clockwise from the top left corner. For corners (10,10) and (110,60) the top
  // middle handle is (60,10) and moves the top edge alone.
  const int cx = (r.left() + r.right()) / 2;
  const int cy = (r.top() + r.bottom()) / 2;
  return {{{r.topLeft(), kEdgeLeft | kEdgeTop},
           {QPoint(cx, r.top()), kEdgeTop},
           {r.topRight(), kEdgeRight | kEdgeTop},
           {QPoint(r.right(), cy), kEdgeRight},
           {r.bottomRight(), kEdgeRight | kEdgeBottom},
           {QPoint(cx, r.bottom()), kEdgeBottom},
           {r.bottomLeft(), kEdgeLeft | kEdgeBottom},
           {QPoint(r.left(), cy), kEdgeLeft}}};
}

// The preview control: the page with its tiles; mouse presses and moves arrange them.
class TilePreview : public QWidget {
 public:
  // Without tracking, Qt sends move events only while a mouse button is held.
  TilePreview(CMultPreviewDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) { setMouseTracking(false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (PrintJob().printing) return;
    QPainter painter(this);
    dialog_.DrawTiledPreview(painter);
  }
  void mousePressEvent(QMouseEvent* event) override { dialog_.TileMouseDown(event->button(), event->position().toPoint()); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if ((event->buttons() & Qt::LeftButton) != 0) dialog_.TileMouseMove(event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dialog_.TileMouseUp();
  }

 private:
  CMultPreviewDlg& dialog_;
};

// The product is formed in 64 bits, as printer pixels times control pixels may exceed an int. The
// result is cut down: 150 * 501 / 5100 gives 14. A page size of zero or less gives 0 instead of a
// division by zero.
int PreviewScaled(int value, int control, int page) { return page > 0 ? static_cast<int>(static_cast<long long>(value) * control / page) : 0; }

void MarkCircuitChanged() {
  if (CurrentCircuitView != nullptr) CurrentCircuitView->Edit(kEditSettings);
}

// Null when no circuit view is current; callers must test it.
CircuitWindowData* CurrentWindowData() {
  return CurrentCircuitView != nullptr ? &CurrentCircuitView->Document().windowData : nullptr;
}

}  // namespace

// The kind is limited to 0 to 2 because it later indexes the per-kind settings of the circuit
// window. The button band has its own layout, while the preview is placed by FitPreviewControl.
CMultPreviewDlg::CMultPreviewDlg(int kind, QWidget* parent)
    : CPreviewDlg(kMultiPreviewTemplate, parent), kind_(std::clamp(kind, 0, 2)) {
  buttons_ = new QWidget(this);
  auto* band = new QVBoxLayout(buttons_);
  band->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout();
  band->addLayout(row);
  const std::pair<int, const char*> kButtons[] = {{kCommandPrint, "&Print..."}, {kCommandPrintSetup, "&Setup..."},
                                                  {kIdTileTile, "&Tile"},       {kIdTileAll, "&All "},
                                                  {kIdTileClose, "&Close"},     {kIdHelp, "&Help..."}};
  for (const auto& [id, text] : kButtons) {
    auto* button = new QPushButton(text, buttons_);
    SetControlId(*button, id);
    // Keeps Enter from pressing one of these buttons, such as Print, by default.
    button->setAutoDefault(false);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (PrintJob().printing) return;
      switch (id) {
        case kCommandPrint:
          PrintTiledPage(tiles_, CurrentTiledPageOptions(kind_), this);
          break;
        case kCommandPrintSetup:
          PrintSetupDialog(this);
          // The setup may have changed the paper, and with it the shape of the preview.
          FitPreviewControl();
          break;
        case kIdTileTile:
          // With Auto Tile on there is nothing to do: the preview tiles the selected entries at
          // each repaint.
          if (!AutoTileOn()) {
            std::vector<PrintPreviewSetting*> selected;
            for (const PrintTileEntry& entry : tiles_) {
              if (entry.arrangement->on != 0) selected.push_back(entry.arrangement);
            }
            AutoTile(selected);
            MarkCircuitChanged();
          }
          break;
        case kIdTileAll:
          // Holds back ListSelectionChanged while the selection changes; the flags are set
          // directly below.
          filling_ = true;
          list_->selectAll();
          filling_ = false;
          for (const PrintTileEntry& entry : tiles_) entry.arrangement->on = 1;
          break;
        case kIdTileClose:
          // Close and Help return at once, skipping the repaint that follows the other commands.
          OnCancel();
          return;
        case kIdHelp:
          OnHelp();
          return;
        default:
          break;
      }
      InvalidatePreview();
    });
  }
  row->addStretch(1);
  auto* checks = new QHBoxLayout();
  band->addLayout(checks);
  const std::pair<int, const char*> kChecks[] = {
      {kIdTileAutoTile, "Auto Tile"}, {kIdTilePrintBackground, "Print Background"}, {kIdTileBlackBorder, "Black Border"}};
  for (const auto& [id, text] : kChecks) {
    auto* check = new QCheckBox(text, buttons_);
    SetControlId(*check, id);
    checks->addWidget(check);
    connect(check, &QCheckBox::toggled, this, [this, id = id](bool on) {
      // Setting the boxes in OnInitDialog also emits toggled; without this test, merely opening
      // the dialog could mark the circuit as changed.
      if (filling_ || PrintJob().printing) return;
      CircuitWindowData* data = CurrentWindowData();
      const size_t kind = static_cast<size_t>(kind_);
      if (id == kIdTilePrintBackground) {
        // This choice is one bit of the operational options and thus shared by the kinds, unlike
        // the other two boxes, which have a value per kind.
        const int options = OperationalOptions();
        SetOperationalOptions(on ? options | kOptionPrintBackground : options & ~kOptionPrintBackground);
        MarkCircuitChanged();
      } else if (data != nullptr && id == kIdTileAutoTile) {
        data->printAutoTile[kind] = on ? 1 : 0;
      } else if (data != nullptr && id == kIdTileBlackBorder) {
        data->printBlackBorder[kind] = on ? 1 : 0;
        MarkCircuitChanged();
      }
      InvalidatePreview();
    });
  }
  checks->addStretch(1);
  list_ = new QListWidget(buttons_);
  SetControlId(*list_, kIdTileList);
  // A click toggles one entry and leaves the others selected.
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->setMaximumHeight(list_->fontMetrics().height() * 5);
  band->addWidget(list_);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ListSelectionChanged(); });
  preview_ = new TilePreview(*this, this);
  SetControlId(*preview_, kIdTilePreview);
}

bool CMultPreviewDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The list is filled from tiles_, so this must come first.
  tiles_ = BuildTileList(kind_);
  FillList();
  setGeometry(GetWorkArea());
  const TiledPageOptions options = CurrentTiledPageOptions(kind_);
  filling_ = true;
  static_cast<QCheckBox*>(Control(kIdTileAutoTile))->setChecked(options.autoTile);
  static_cast<QCheckBox*>(Control(kIdTilePrintBackground))->setChecked((OperationalOptions() & kOptionPrintBackground) != 0);
  static_cast<QCheckBox*>(Control(kIdTileBlackBorder))->setChecked(options.blackBorder);
  filling_ = false;
  FitPreviewControl();
  return true;
}

// Nothing is rolled back: changes went straight into the arrangement records, and just the list of
// entries is dropped.
void CMultPreviewDlg::OnCancel() {
  tiles_.clear();
  EndDialog(1);
}

void CMultPreviewDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  FitPreviewControl();
}

bool CMultPreviewDlg::AutoTileOn() const { return CurrentTiledPageOptions(kind_).autoTile; }

// Each item stores its index in tiles_, so the list must be refilled after any reordering. The
// guard is essential: otherwise selecting the first item would run ListSelectionChanged, which
// clears the on flag of the tiles not yet added.
void CMultPreviewDlg::FillList() {
  filling_ = true;
  list_->clear();
  for (size_t i = 0; i < tiles_.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(tiles_[i].view->PrintTileName(tiles_[i].tile)), list_);
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setSelected(tiles_[i].arrangement->on != 0);
  }
  filling_ = false;
}

void CMultPreviewDlg::ListSelectionChanged() {
  if (filling_ || PrintJob().printing) return;
  // The flags are rebuilt from the whole selection: first cleared, then set for the selected
  // items.
  for (const PrintTileEntry& entry : tiles_) entry.arrangement->on = 0;
  for (const QListWidgetItem* item : list_->selectedItems()) {
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && static_cast<size_t>(index) < tiles_.size()) tiles_[static_cast<size_t>(index)].arrangement->on = 1;
  }
  InvalidatePreview();
}

// The band takes its preferred height at the top and the page is fitted into the rest. In a window
// of 1000 by 800 with the band ending at 150, that area is 992 by 636, starting at (4,154). The
// lower bound of 1 keeps the area valid in a tiny window.
void CMultPreviewDlg::FitPreviewControl() {
  buttons_->setGeometry(0, 0, width(), buttons_->sizeHint().height());
  const int band = buttons_->geometry().bottom();
  preview_->setGeometry(
      FitPageInArea(QRect(4, band + 4, std::max(1, width() - 8), std::max(1, height() - band - 14)), this));
  preview_->update();
}

// The printable part of the page in preview pixels, or an empty rectangle when the printer cannot
// be set up. The left and top margins are also used for right and bottom. With a page of 5100 by
// 6600, offsets of 150 and a preview of 510 by 660, both margins are 15 and the frame runs from
// (16,16) to (494,644).
QRect CMultPreviewDlg::PreviewPageFrame() const {
  QPrinter printer(QPrinter::HighResolution);
  if (!PrinterSetup(printer, PrinterUse::kMeasure, nullptr)) return {};
  const QSize physical = GetPhysicalPageSize(printer);
  const QSize offset = GetPrintableOffset(printer);
  const int w = preview_->width();
  const int h = preview_->height();
  const int left = PreviewScaled(offset.width(), w + 1, physical.width());
  const int top = PreviewScaled(offset.height(), h + 1, physical.height());
  return QRect(QPoint(left, top), QPoint(w - left, h - top)).adjusted(1, 1, -1, -1);
}

// The values are left, top, right and bottom. The sizes passed are one less than the frame's, the
// distance from its first to its last pixel, because the rectangle is built from inclusive
// corners.
QRect CMultPreviewDlg::GetTileRect(size_t index) const {
  const QRect frame = PreviewPageFrame();
  const TilePixels r = MapTileFractions(frame.left(), frame.top(), frame.width() - 1, frame.height() - 1,
                                        tiles_[index].arrangement->values);
  return QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3]));
}

void CMultPreviewDlg::DrawTiledPreview(QPainter& painter) {
  painter.fillRect(preview_->rect().adjusted(0, 0, -1, -1), ColorSlotColor(kTilePaperSlot));
  QPrinter printer(QPrinter::HighResolution);
  if (!PrinterSetup(printer, PrinterUse::kMeasure, nullptr)) return;
  const TiledPageOptions options = CurrentTiledPageOptions(kind_);
  // Run at each repaint, so a changed selection is tiled anew. It overwrites the positions of the
  // selected tiles in their records.
  if (options.autoTile) {
    std::vector<PrintPreviewSetting*> selected;
    for (const PrintTileEntry& entry : tiles_) {
      if (entry.arrangement->on != 0) selected.push_back(entry.arrangement);
    }
    AutoTile(selected);
  }
  const QRect frame = PreviewPageFrame();
  painter.save();
  painter.setPen(QPen(ColorSlotColor(0), 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  // The dotted line runs one pixel outside the frame on each side, where the tiles do not cover
  // it.
  painter.drawRect(frame.adjusted(-1, -1, 0, 0));
  painter.restore();
  // Frame pixels per screen pixel: the printable width as the screen would show it.
  const double screen_width = PrintablePageSize(printer).width() * static_cast<double>(ScreenPixelsPerInch()) /
                              std::max(1, PrinterDotsPerInch(printer));
  // Example: 4800 printable pixels at 600 dots per inch are 8 inches, or 768 pixels on a screen of
  // 96 per inch; a frame 480 wide then gives a scale of 0.625.
  DrawTiles(painter, tiles_, frame, frame.width() / std::max(1.0, screen_width), options.blackBorder, false);
  // No handles in this mode, since TileMouseDown ignores presses while Auto Tile is on.
  if (options.autoTile) return;
  painter.setPen(QPen(ColorSlotColor(0), 1));
  painter.setBrush(Qt::NoBrush);
  // A separate pass after the tiles, so that a later tile cannot hide the handles of an earlier
  // one.
  for (size_t i = 0; i < tiles_.size(); ++i) {
    if (tiles_[i].arrangement->on != 0) DrawTileHandles(painter, GetTileRect(i));
  }
}

void CMultPreviewDlg::DrawTileHandles(QPainter& painter, const QRect& rect) const {
  for (const auto& [point, edges] : Handles(rect)) {
    painter.drawRect(QRect(point - QPoint(kHandleHalf, kHandleHalf), QSize(2 * kHandleHalf, 2 * kHandleHalf)));
  }
}

// Decides what a press takes hold of. A handle of any selected tile wins over the inside of a
// tile, even one lying above it. Otherwise the last tile containing the point is taken, which is
// the topmost, as tiles are drawn in list order.
void CMultPreviewDlg::TileMouseDown(Qt::MouseButton button, QPoint point) {
  if (PrintJob().printing || AutoTileOn()) return;
  dragged_ = -1;
  int candidate = -1;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    if (tiles_[i].arrangement->on == 0) continue;
    const QRect rect = GetTileRect(i);
    for (const auto& [handle, edges] : Handles(rect)) {
      if (std::abs(point.x() - handle.x()) <= kHandleTolerance && std::abs(point.y() - handle.y()) <= kHandleTolerance) {
        dragged_ = static_cast<int>(i);
        handle_mask_ = edges;
        grab_ = point;
        return;
      }
    }
    if (rect.contains(point)) candidate = static_cast<int>(i);
  }
  if (candidate < 0) return;
  if (button == Qt::RightButton) {
    // To the end of the list: drawn last, on top of the others.
    const PrintTileEntry moved = tiles_[static_cast<size_t>(candidate)];
    tiles_.erase(tiles_.begin() + candidate);
    tiles_.push_back(moved);
    // The move shifts the indexes: A, B, C with A moved becomes B, C, A, so the items need new
    // ones.
    FillList();
    InvalidatePreview();
    return;
  }
  if (button != Qt::LeftButton) return;
  dragged_ = candidate;
  // No edge bits means that the whole tile moves.
  handle_mask_ = 0;
  grab_ = point;
}

void CMultPreviewDlg::TileMouseMove(QPoint point) {
  if (dragged_ < 0 || PrintJob().printing) return;
  const QRect frame = PreviewPageFrame();
  // Also stops here when the printer setup failed, as an empty frame contains no point, and keeps
  // the divisions below away from zero.
  if (!frame.contains(point) || frame.width() <= 1 || frame.height() <= 1) return;
  std::array<double, 4>& f = tiles_[static_cast<size_t>(dragged_)].arrangement->values;
  if (handle_mask_ != 0) {
    const double px = std::clamp(static_cast<double>(point.x() - frame.left()) / frame.width(), 0.0, 1.0);
    const double py = std::clamp(static_cast<double>(point.y() - frame.top()) / frame.height(), 0.0, 1.0);
    // An edge follows the pointer only while the tile stays larger than the minimum fraction;
    // otherwise it keeps its last position. A corner sets two bits, so its two edges are tested
    // separately and one may move while the other is held.
    if ((handle_mask_ & kEdgeLeft) != 0 && px + kMinimumTileFraction < f[2]) f[0] = px;
    if ((handle_mask_ & kEdgeRight) != 0 && px - kMinimumTileFraction > f[0]) f[2] = px;
    if ((handle_mask_ & kEdgeTop) != 0 && py + kMinimumTileFraction < f[3]) f[1] = py;
    if ((handle_mask_ & kEdgeBottom) != 0 && py - kMinimumTileFraction > f[1]) f[3] = py;
  } else {
    // Each axis moves only while the tile stays on the page that way.
    const double dx = static_cast<double>(point.x() - grab_.x()) / frame.width();
    const double dy = static_cast<double>(point.y() - grab_.y()) / frame.height();
    // For a tile from 0.6 to 0.9, a step of 0.2 would end at 1.1, so the horizontal move is
    // dropped whole, while the vertical one may still happen.
    if (f[0] + dx >= 0.0 && f[2] + dx <= 1.0) {
      f[0] += dx;
      f[2] += dx;
    }
    if (f[1] + dy >= 0.0 && f[3] + dy <= 1.0) {
      f[1] += dy;
      f[3] += dy;
    }
    // Steps are measured from the previous event, so the part already handled is not added again.
    grab_ = point;
  }
  MarkCircuitChanged();
  preview_->update();
}

// Ends a drag; a release without one changes nothing.
void CMultPreviewDlg::TileMouseUp() {
  if (dragged_ < 0) return;
  dragged_ = -1;
  preview_->update();
}

void CMultPreviewDlg::InvalidatePreview() { preview_->update(); }

void ShowMultiPrintPreview(int kind, QWidget* parent) {
  CMultPreviewDlg dialog(kind, parent);
  dialog.DoModal();
  // Reached once the dialog has closed, because DoModal blocks until then.
  UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}
