// The bases of every document window: a frame (CMDIFrame) in the main frame's client area that
// holds one view (CDraw). The view draws into its own backing image, so it can draw at once
// outside a paint event and tests can read its pixels; a paint only shows the image. The view
// keeps the edit mode of the window (select, wire, text...) as the mode command's id.
#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "core/window_placement.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/view_widget.h"

class CDraw;
class DrawContext;
struct CrossHairState;

// Kinds of document window.
constexpr int kWindowSchematic = 1;
constexpr int kWindowTextCircuit = 2;
constexpr int kWindowModelLibrary = 3;
constexpr int kWindowPlot2D = 5;
constexpr int kWindowMonteCarlo = 6;
constexpr int kWindowPlot3D = 8;
constexpr int kWindowFilterResponse = 10;
constexpr int kWindowPerformance = 19;

// Mode commands.
constexpr int kModeSelect = 17561;
constexpr int kModeComponent = 17562;
constexpr int kModeText = 17563;
constexpr int kModeWire = 17564;
constexpr int kModeHelp = 17565;
constexpr int kModeLine = 17566;
constexpr int kModeEllipse = 17567;
constexpr int kModeRectangle = 17568;
constexpr int kModeDiamond = 17569;
constexpr int kModeArc = 17570;
constexpr int kModeScale = 17571;
constexpr int kModeCursor = 17572;
constexpr int kModePie = 17575;
constexpr int kModeFlag = 17576;
constexpr int kModeWireDiagonal = 17577;
constexpr int kModeInfo = 17578;
constexpr int kModeHorizontalTag = 17579;
constexpr int kModeVerticalTag = 17580;
constexpr int kModePointTag = 17581;
constexpr int kModeGraphics = 17584;
constexpr int kModeMetafile = 17585;
constexpr int kModePolygon = 17586;
constexpr int kModeColor = 17450;
constexpr int kCommandToggleSelectMode = 17672;

// What a point on a view's splitters moves: both splitters, the vertical one (left-right), the
// horizontal one (up-down).
constexpr int kSplitterBoth = 30979;
constexpr int kSplitterVertical = 30980;
constexpr int kSplitterHorizontal = 30981;

// The colour slot of a window's background by default (the desktop's window colour).
constexpr int kWindowBackgroundSlot = 64;

class CMDIFrame : public MdiChildFrame {
 public:
  CMDIFrame();

  // The title: the window text, or the stored title before the window shows it.
  std::string GetTitle() const;
  virtual void SetTitle(const std::string& title);
  // Sends the frame a close request (the frame may refuse it).
  void Close();

  // The frame's placement: its restored rectangle in the client area and how it shows (normal,
  // minimised, maximised); the placement of the top document frame when that one is maximised,
  // so a new window opens maximised among maximised ones.
  WindowPlacement GetPlacement() const;
  // Applies a placement: the restored rectangle, kept inside the client area, then the show
  // command; the frame comes to the top and becomes active. A placement without length shows
  // the frame maximised.
  void AdjustForFrameEdges(const WindowPlacement& placement);
  // Shows the frame maximised, keeping its restored rectangle.
  virtual void ShowMaximized();
  // The rectangle the frame has when it is neither maximised nor minimised.
  QRect NormalRect() const { return normal_rect_; }

  int kind = -1;
  CDraw* view = nullptr;
  // A placement kept for later (an analysis run stores the frame's placement here before it
  // starts); zeroed until then.
  WindowPlacement placement{};

 protected:
  // A close request is ignored while the path-delay view is open.
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void NoteNormalRect();

  QRect normal_rect_;
};

class CDraw : public ViewWidget {
 public:
  CDraw();
  ~CDraw() override;

  // Changes the edit mode; the mode left (unless it was select) becomes the previous mode.
  virtual void SetMode(int new_mode);
  // Space: back to the previous mode from select, else to select.
  void ToggleSelectMode();
  // The document changed.
  virtual void MarkModified() = 0;
  // The background colour slot: the view's own on the screen, white (15) on paper.
  virtual int GetBackgroundColorSlot(const DrawContext& context) const;
  // Draws the whole view into a context (the base draws nothing beyond the background).
  virtual void OnDraw(DrawContext& context);
  virtual void OnKeyDown(QKeyEvent& event);

  // The backing image: what the view shows.
  const QImage& Image() const { return image_; }
  // Draws the view again into its image (background and OnDraw) and shows it.
  void InvalidateAll();
  // Binds a context to the view's image for drawing at once; the drawing shows at the next paint
  // (ShowDrawing asks for it).
  void GetWindowDC(DrawContext& context);
  void ShowDrawing() { update(); }

  std::string GetFrameTitle() const;
  void SetFrameTitle(const std::string& title);
  void CloseFrame();

  // Whether an analysis view has data to plot (views without plots always have).
  virtual bool HasPlotData() const { return true; }

  // The view's cross-hair (views that offer one); null for the others.
  virtual CrossHairState* CrossHair() { return nullptr; }
  // The pane under a point, its rectangle in `pane`; -1 when the point lies in none. A view
  // without panes is one pane, its whole area.
  virtual int PaneFromPoint(const QPoint& point, QRect* pane) const;
  // A pane that never shows the cross-hair (-1: none).
  virtual int CrossHairExcludedPane() const { return -1; }
  // The point where the view's grid puts a mouse point.
  virtual QPoint SnapToGrid(const QPoint& point) const { return point; }

  // Whether a point lies on a splitter between panes (kSplitterBoth, kSplitterVertical,
  // kSplitterHorizontal, 0 none) and whether it lies in a pane: a view without panes has no
  // splitter and is one pane.
  virtual int SplitterHitTest(const QPoint&) const { return 0; }
  virtual bool PointInPane(const QPoint&) const { return true; }

  // The commands the window offers (its tool bar's buttons): mode commands not among them are
  // disabled.
  void SetOfferedCommands(std::vector<int> commands) { offered_commands_ = std::move(commands); }

  int kind = -1;
  CMDIFrame* frame = nullptr;
  int backgroundSlot = kWindowBackgroundSlot;
  int mode = kModeSelect;
  int previousMode = 0;
  QRect box{QPoint(-1, -1), QPoint(-1, -1)};
  int flags = 0;
  bool printing = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnUpdateModeCommand(CommandState& state);
  void RenderImage();

  QImage image_;
  std::vector<int> offered_commands_;
};
