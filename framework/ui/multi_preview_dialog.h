// "Printer Preview" of the current circuit's windows while an analysis is set up: the page with
// each window that takes part in its tile. The list chooses the windows; with Auto Tile off the
// tiles are moved and resized with the mouse (a right click brings one to the top); Tile lays
// them out in columns once. The arrangement stays with the windows, so a later File Print of
// the analysis window prints the same page.
#pragma once

#include <vector>

#include <QPoint>

#include "framework/ui/dialog_base.h"
#include "framework/ui/print_job.h"
#include "framework/ui/tiled_print.h"

class QListWidget;

constexpr int kMultiPreviewTemplate = 12513;
constexpr int kIdTileAutoTile = 150;
constexpr int kIdTileList = 154;
constexpr int kIdTileBlackBorder = 156;
constexpr int kIdTileAll = 157;
constexpr int kIdTilePreview = 159;
constexpr int kIdTilePrintBackground = 19709;
constexpr int kIdTileTile = 57651;
constexpr int kIdTileClose = 23;

class CMultPreviewDlg : public CPreviewDlg {
 public:
  CMultPreviewDlg(int kind, QWidget* parent);

  bool OnInitDialog() override;
  void OnCancel() override;

  const std::vector<PrintTileEntry>& Tiles() const { return tiles_; }
  // The printable part of the page in the preview control (dotted), and a tile's rectangle in it.
  QRect PreviewPageFrame() const;
  QRect GetTileRect(size_t index) const;

  // The preview control's paint and mouse, in its coordinates.
  void DrawTiledPreview(QPainter& painter);
  void TileMouseDown(Qt::MouseButton button, QPoint point);
  void TileMouseMove(QPoint point);
  void TileMouseUp();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool AutoTileOn() const;
  void FillList();
  void ListSelectionChanged();
  void FitPreviewControl();
  // Asks the preview control for a paint (its background is not erased first).
  void InvalidatePreview();
  // The eight handle squares of a tile's rectangle, in the painter's pen.
  void DrawTileHandles(QPainter& painter, const QRect& rect) const;

  int kind_;
  std::vector<PrintTileEntry> tiles_;
  QWidget* buttons_ = nullptr;
  QListWidget* list_ = nullptr;
  QWidget* preview_ = nullptr;
  int dragged_ = -1;  // the tile being moved or resized
  int handle_mask_ = 0;  // the edges a resize moves (0: the tile moves)
  QPoint grab_;
  bool filling_ = false;
};

// Print Preview while an analysis is set up: the dialog for the running analysis kind, then every
// window is drawn again.
void ShowMultiPrintPreview(int kind, QWidget* parent);
