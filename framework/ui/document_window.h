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
class CDrawToolBar;
class CommandState;
class DrawContext;
class QPainter;
struct CrossHairState;
struct PrintPreviewSetting;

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

// The Edit menu's commands.
constexpr int kCommandUndo = 17200;
constexpr int kCommandCut = 17201;
constexpr int kCommandCopy = 17202;
constexpr int kCommandPaste = 17203;
constexpr int kCommandClear = 17204;
constexpr int kCommandSelectAll = 17205;
// The selected object's place in the drawing order.
constexpr int kCommandBringToFront = 17597;
constexpr int kCommandSendToBack = 17598;

// The last action of a view, which Undo takes back (lastAction).
enum UndoAction : int {
  kUndoNothing = 0,
  kUndoObjectsAdded = 1,    // the new objects carry the new mark
  kUndoObjectsDeleted = 2,  // they wait in the undo lists
  kUndoObjectsCut = 5,      // they wait in the clipboard lists
  kUndoObjectsPasted = 6,   // the clipboard lists were pasted at pasteOffset
  kUndoObjectEdited = 7,    // undoObject's former state is kept
  kUndoTextFont = 10,       // the text font changed
  kUndoTextTyped = 11,      // the text area's own undo
  kUndoViewSaved = 12,      // the whole view state was saved
  kUndoPlotScales = 13,     // the plots' scales changed
  kUndoValueLabel = 14,     // a value label was dragged; its former offset is kept
};

// Set by code that makes bulk changes: no undo state is recorded meanwhile.
extern bool UndoRecordingSuspended;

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
  // The Graphics button (17584): a menu of the drawing modes on the window's tool bar, opened
  // at the button; the chosen one becomes the mode. Nothing without the button on the bar.
  void ShowGraphicsPopup();
  // The document changed.
  virtual void MarkModified() = 0;
  // Whether the view draws as on the screen: a display while the view is not printing, or paper
  // with the print-background option on.
  bool IsScreenOutput(const DrawContext& context) const;
  // The background colour slot: the view's own on the screen, white (15) on paper.
  virtual int GetBackgroundColorSlot(const DrawContext& context) const;
  // Draws the whole view into a context (the base draws nothing beyond the background).
  virtual void OnDraw(DrawContext& context);
  virtual void OnKeyDown(QKeyEvent& event);

  // The backing image: what the view shows (drawn first when a paint drew the view's picture
  // straight into the window and left the image behind, see InvalidateAllWhenShown).
  const QImage& Image() const;
  // Its size, without drawing it.
  QSize ImageSize() const { return image_.size(); }
  // Draws the view again into its image (background and OnDraw) and shows it.
  void InvalidateAll();
  // The same picture, drawn by the next paint: where that paint shows the whole view in a
  // window whose pixels are an image of the view's own format, the picture is drawn there
  // directly instead of into the view's image and copied from it (for a large view, the copy
  // costs a third of the drawing). The view's image is then drawn afresh only when something
  // draws into it or reads it.
  void InvalidateAllWhenShown();
  // Whether the view's image waits to be drawn afresh.
  bool ImageStale() const { return imageStale_; }
  // Binds a context to the view's image for drawing at once; the drawing shows at the next paint
  // (ShowDrawing asks for it).
  void GetWindowDC(DrawContext& context);
  // Binds a context to the view's image for measuring texts and laying out only: nothing may be
  // drawn with it (the image may wait to be drawn afresh).
  void GetMeasuringDC(DrawContext& context);
  // Whether a context draws the view's own picture on the screen (its image, or the window's
  // pixels in its place) rather than a page or another device: such a picture starts from the
  // background EraseBackground filled it with.
  bool DrawsViewPicture(DrawContext& context) const;
  void ShowDrawing() { update(); }
  // Shows what was drawn inside the rectangle only (a new segment of a live plot).
  void ShowDrawing(const QRect& rect) { update(rect); }

  std::string GetFrameTitle() const;
  void SetFrameTitle(const std::string& title);
  void CloseFrame();

  // Whether an analysis view has data to plot (views without plots always have).
  virtual bool HasPlotData() const { return true; }

  // ---- Several windows printed on one page (framework/ui/tiled_print.h). A view that can print
  // into a tile of a page says how many tiles it has (a schematic one per page, 0 for views that
  // never print in tiles), keeps each tile's arrangement per analysis kind, names it and draws
  // it into a rectangle of a printer page (in printer pixels, `to_printer` of them per screen
  // pixel).
  virtual int PrintTileCount() const { return 0; }
  virtual PrintPreviewSetting* PrintTileArrangement(int /*tile*/, int /*kind*/) { return nullptr; }
  virtual std::string PrintTileName(int /*tile*/) const { return GetFrameTitle(); }
  virtual void PrintTile(QPainter& /*painter*/, const QRect& /*rect*/, double /*to_printer*/, int /*tile*/,
                         bool /*monochrome*/) {}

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
  const std::vector<int>& OfferedCommands() const { return offered_commands_; }

  // ---- Edit menu (framework/ui/view_edit.cpp). The six commands call these slots; the views
  // implement them for their objects or texts. The base does nothing and offers none of them.
  virtual void EditCut(bool redraw);
  virtual void EditCopy();
  virtual void EditPaste();
  virtual void EditClear();
  virtual void EditSelectAll();
  // Undo: takes back the last action by its code; the codes that exchange two states make a
  // second Undo a redo.
  virtual void UndoRedo();
  // The state of one of the six commands (the base disables them).
  virtual void UpdateEditCommand(CommandState& state);

  // Records the last action (not while recording is suspended).
  void SetUndoAction(int code);
  // Forgets the undo state; with `marks` the objects' new marks too.
  virtual void ClearUndo(bool marks);
  // Saves the whole view for undo (code 12) and exchanges it back.
  virtual void SaveViewForUndo();
  virtual void SwapSavedView();
  // Clears the new marks of the view's objects.
  virtual void ClearObjectMarks() {}
  // Draws the view again; the flag word names what changed (the base redraws everything).
  virtual void Redraw(int flags);

  // What the undo codes need of a view: whether Undo does nothing now (a circuit while its
  // analysis is set up), whether object undo may run now,
  // the added objects (new mark) taken into the undo lists, the undo lists put back, the
  // clipboard pasted at an offset, and the exchange of the edited object with its saved copy.
  virtual bool UndoBlocked() const { return false; }
  virtual bool ObjectUndoAllowed() const { return false; }
  virtual void UndoAddedObjects() {}
  virtual void RestoreDeletedObjects() {}
  virtual int PasteAt(int dx, int dy, bool flag);
  virtual void SwapUndoObject() {}
  // Code 10: the saved text font back; code 11: the text area's own undo; code 13: the scales.
  virtual void SwapTextFont() {}
  virtual bool TextUndo() { return false; }
  virtual void SwapSavedScales() {}
  // Code 14: the dragged value label's kept offset back.
  virtual void SwapValueLabelOffset() {}

  // The next view of the program-wide window list (framework/ui/window_list.h).
  CDraw* nextView = nullptr;
  // Takes the view out of the window list (a view leaves it when it is destroyed).
  void RemoveFromWindowList();

  int lastAction = kUndoNothing;
  void* undoObject = nullptr;
  QRect savedBox{QPoint(-1, -1), QPoint(-1, -1)};
  QPoint pasteOffset;

  int kind = -1;
  CMDIFrame* frame = nullptr;
  // The window's own tool bar (framework/ui/draw_tool_bar.h), held by the frame; null when the
  // window kind has none.
  CDrawToolBar* toolBar = nullptr;
  int backgroundSlot = kWindowBackgroundSlot;
  int mode = kModeSelect;
  int previousMode = 0;
  QRect box{QPoint(-1, -1), QPoint(-1, -1)};
  // The box unset (its corners at -1), and whether it is.
  void BoxInit() { box = QRect(QPoint(-1, -1), QPoint(-1, -1)); }
  bool BoxIsUnset() const { return box.left() < 0 && box.top() < 0; }
  int flags = 0;
  bool printing = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Draws the view again into its image (background and OnDraw), without asking for a paint.
  void RenderImage();
  // The image waiting to be drawn afresh is drawn, and shown.
  void FreshenImage();
  // Draws the view's picture (background and OnDraw) into an image of the view's size.
  void DrawPicture(QImage& target);
  // Draws the picture straight into the window for a paint of the whole view, when the window's
  // pixels allow it; false when they do not (the image is drawn and copied instead).
  bool DrawPictureInWindow(const QPaintEvent& event);
  // Fills the whole view with its background colour.
  void EraseBackground(DrawContext& context);
  // Fills the rectangle the view draws into on a page (the page or a tile of it) with its
  // background colour, before the view draws its contents there.
  void PaintBackground(DrawContext& context, const QRect& rect);

 private:
  // A mode command (17561-17586): the base's own modes are set, Graphics opens its menu; the
  // other ids of the range belong to the derived views.
  void OnModeCommand(int id);
  void OnUpdateModeCommand(CommandState& state);

  QImage image_;
  // The image waits to be drawn afresh (InvalidateAllWhenShown).
  bool imageStale_ = false;
  // The image the picture is being drawn into (the view's, or the window's pixels).
  const QImage* pictureTarget_ = nullptr;
  std::vector<int> offered_commands_;
};
