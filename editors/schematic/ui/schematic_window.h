// The schematic window: the frame CCirFrame and its view CCirDraw. The view shows the circuit of
// its document on pages, in up to four panes split by a horizontal and a vertical splitter; each
// pane has its own scroll bars, page-tab strip and scroll position, and all share one zoom. The
// view paints into its backing image: a scroll moves the pane's pixels and paints only the strip
// that comes into view, and a repaint paints only the panes the damaged region meets.
//
// Three kinds of coordinate never mix: grid units (item positions, page contents), eighths of a
// grid unit (scroll positions, display boxes, text offsets) and pixels (mouse points, pane
// rectangles). The zoom is the number of eighths per pixel.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "editors/schematic/region_operations.h"
#include "editors/schematic/schematic_object_lists.h"
#include "framework/ui/circuit_window.h"

class AutoScrollTimer;
class CCirDraw;
class QElapsedTimer;
class QPrinter;
class CTab;
class QScrollBar;
class SchematicMouseTool;
class SchematicTools;
struct PageWindowData;
struct SchematicPage;

// The View menu's display toggles: command, bit of displayFlags.
constexpr int kCommandShowAttributeText = 17400;
constexpr int kCommandShowCommandText = 17401;
constexpr int kCommandShowGridText = 17402;
constexpr int kCommandShowNodeNumbers = 17403;
constexpr int kCommandShowNodeVoltages = 17404;
constexpr int kCommandShowPinConnections = 17405;
constexpr int kCommandShowBorder = 17406;
constexpr int kCommandShowTitle = 17407;
constexpr int kCommandShowCrossHair = 17408;
constexpr int kCommandShowGrid = 17409;

constexpr int kDisplayNodeNumbers = 1;
constexpr int kDisplayNodeVoltages = 2;
constexpr int kDisplayPinConnections = 4;
constexpr int kDisplayGridText = 16;
constexpr int kDisplayAttributeText = 32;
constexpr int kDisplayBorder = 64;
constexpr int kDisplayTitle = 128;
constexpr int kDisplayCommandText = 256;
constexpr int kDisplayCrossHair = 512;
constexpr int kDisplayGrid = 1024;
constexpr int kDefaultDisplayFlags = 0x130;

// Panes, splitters, pages and scrolling.
constexpr int kCommandRemoveSplits = 17501;
constexpr int kCommandSplitVertical = 17503;
constexpr int kCommandSplitHorizontal = 17507;
constexpr int kCommandToggleDrawingText = 17669;
constexpr int kCommandScrollHome = 17632;
constexpr int kCommandScrollEnd = 17633;
constexpr int kCommandScrollLineLeft = 17634;
constexpr int kCommandScrollLineRight = 17635;
constexpr int kCommandScrollLineUp = 17636;
constexpr int kCommandScrollLineDown = 17637;
constexpr int kCommandPreviousPage = 17638;
constexpr int kCommandNextPage = 17639;
constexpr int kCommandScrollPageUp = 17640;
constexpr int kCommandScrollPageDown = 17641;
constexpr int kCommandScrollPageLeft = 17642;
constexpr int kCommandScrollPageRight = 17643;
constexpr int kCommandAddPage = 12200;
constexpr int kCommandDeletePage = 12201;
constexpr int kCommandRenamePage = 12202;
constexpr int kCommandShowCurrent = 219;
constexpr int kCommandShowPower = 220;
constexpr int kCommandShowCondition = 221;

// Redraw flags of CCirDraw::Redraw.
constexpr int kRedrawPaint = 0x00008;
constexpr int kRedrawRangeAll = 0x00010;
constexpr int kRedrawErase = 0x00020;
constexpr int kRedrawFull = 0x00400;

// Text-pane state: the low bits name the pane, this bit hides the text area.
constexpr int kTextPaneHidden = 0x1000;

// Region commands and the Rubberbanding toggle.
constexpr int kCommandStepBox = 17207;
constexpr int kCommandMirrorBox = 17208;
constexpr int kCommandRotateBox = 17209;
constexpr int kCommandFlipRegionX = 17210;
constexpr int kCommandFlipRegionY = 17211;
constexpr int kCommandRubberbanding = 19710;
constexpr int kCommandSchematicFont = 17452;
constexpr int kCommandSliderUp = 762;
constexpr int kCommandSliderDown = 763;

// The drag in progress (dragState).
constexpr int kDragPlacing = 0x0001;
constexpr int kDragSelection = 0x0002;
constexpr int kDragAttribute = 0x0004;  // one attribute text dragged alone
constexpr int kDragWire = 0x0008;
constexpr int kDragBox = 0x0010;
constexpr int kDragGraphic = 0x0100;
constexpr int kDragHandle = 0x2000;  // a handle of a selected wire or graphic object
constexpr int kDragSlider = 0x4000;  // the knob of a Dynamic DC value slider
constexpr int kDragValueLabel = 0x0040;  // an analysis value label
constexpr int kDragNodeLabel = 0x0080;   // a node label

// The preferences the editing reads (bits of the operational option word).
constexpr int kOptionNodeSnap = 0x0040;
constexpr int kOptionSelectMode = 0x0080;
constexpr int kOptionRubberbanding = 0x2000;

// The attribute dialog of a placed component, which the attribute editor installs: Edit returns
// true to keep the component, false when the user cancelled. Without one installed, a new
// component keeps the defaults it was given and a double click on a component does nothing.
class PlacedComponentEditor {
 public:
  virtual ~PlacedComponentEditor() = default;
  virtual bool Edit(CCirDraw& view, SchematicItem& item) = 0;
  // The dialog of a component being placed: no undo step of its own, no moving on to others.
  virtual bool EditNewComponent(CCirDraw& view, SchematicItem& item) { return Edit(view, item); }
};
PlacedComponentEditor* InstalledPlacedComponentEditor();
void SetPlacedComponentEditor(PlacedComponentEditor* editor);

struct SchematicHit;

// What the Text and Flag modes and the Help and Info modes open, which the grid-text sheets and
// the help on circuit objects install. Until one is installed a schematic does not offer those
// modes.
class SchematicModeTools {
 public:
  virtual ~SchematicModeTools() = default;
  // The sheet of a new grid text (a Flag with `flag`) at the grid point of the view's current page.
  virtual void NewGridText(CCirDraw& view, GridPoint point, bool flag) = 0;
  // Help mode: what defines the object hit. Info mode: the definition file of the component hit.
  virtual void ShowObjectHelp(CCirDraw& view, const SchematicHit& hit) = 0;
  virtual void OpenComponentDefinition(CCirDraw& view, const SchematicHit& hit) = 0;
};
SchematicModeTools* InstalledSchematicModeTools();
void SetSchematicModeTools(SchematicModeTools* tools);

// What a schematic hit test found under a point.
struct SchematicHit {
  SchematicItem* item = nullptr;
  GridTextItem* text = nullptr;
  ComponentAttribute* attribute = nullptr;  // with its component in item
  int handle = 0;                           // the handle code of a handle search
  bool Empty() const { return item == nullptr && text == nullptr; }
};

constexpr int kPaneCount = 4;
// The nine zoom steps, farthest out first (eighths per pixel).
extern const std::array<double, 9> ZoomSteps;
// One line of scrolling, in eighths.
constexpr int kScrollLine = 48;

class CCirFrame : public CCTFrame {
 public:
  CCirFrame();
  // The view goes before the document it shows.
  ~CCirFrame() override;
  void ShowMaximized() override;
};

class CCirDraw : public CCTDraw {
 public:
  explicit CCirDraw(CircuitDocument& document);
  ~CCirDraw() override;

  // ---- The view's data (colours and fonts live in Document().windowData).
  std::array<QScrollBar*, kPaneCount> hScrollBars{};
  std::array<QScrollBar*, kPaneCount> vScrollBars{};
  std::array<CTab*, kPaneCount> tabStrips{};
  int lastClientHeight = 0;
  int lastClientWidth = 0;
  // A circuit file that kept no view of its own (no zoom) opens fitted into its window: set on
  // loading, the window fits at each size it takes until the user zooms.
  bool fitPending = false;
  int fileVersion = 0x60000;
  int extentChanged = 0;
  int textPaneState = 0x1001;
  double zoom = 1.0;
  int resultsAvailable = 0;
  int netlistStale = 1;
  int showCurrent = 0;
  int showPower = 0;
  int showCondition = 0;
  int splitX = 0;
  int splitY = 0;
  std::array<int, kPaneCount> paneCurrentPage{};
  std::array<int, kPaneCount> stripFirstTab{};
  std::array<int, kPaneCount> stripWidth{};
  int activePane = 0;
  int scrollingPane = -1;
  int flagMenuPane = 0;
  int displayFlags = kDefaultDisplayFlags;
  // The marks (connection dots and node labels) the last paint of each pane drew, in eighths.
  std::array<std::vector<QRect>, kPaneCount> paneMarks;

  // ---- The document.
  // Takes the window data of a freshly read document into the view: pages, panes, splits,
  // zoom, display options, colours and fonts; then lays the panes out.
  void ApplyDocumentWindowData();
  // Puts the view's state back into the document's window data before a save.
  void StoreDocumentWindowData();
  int WriteFile(const std::string& path) override;
  // After a run: the node values for the node-voltage display, the current, power and condition
  // labels, and a repaint when a value display is on.
  void AnalysisRunEnded(AnalysisRunDriver& driver, int result, bool probe) override;
  // An animated run's step: the labels of the point just accepted.
  void AnimationStep(AnalysisRunDriver& driver) override;
  void ResetResultDisplays() override;
  CIODraw* ReadFile() override;
  // Reverts to the saved file: the window closes unmodified and the file opens again in a new
  // one, which is returned (null when it could not be opened).
  CIODraw* RevertToFile();
  int GetTextLength() const override;
  int TextAreaBackgroundSlot() const override { return Document().windowData.textBackgroundColor; }

  // ---- Pages.
  int PageCount() const { return static_cast<int>(circuit.pages.size()); }
  SchematicPage& Page(int page);
  PageWindowData& PageData(int page);
  // The record of the pane's current page.
  SchematicPage& GetPageEntry(int pane) { return Page(paneCurrentPage[static_cast<size_t>(pane)]); }
  std::string GetPageName(int tab) const;
  bool PageNameExists(const std::string& name) const;
  // 0 when the pane shows the text area, else its page + 1.
  int PageTabIndex(int pane) const;
  // Gives every page a name and a window-data record; at least one page.
  void NormalisePages();
  // Appends a page named "Page n" and shows it in the active pane.
  void AddPage();
  // Shows page `page` (-1: the text area) in the pane.
  void SelectTab(int pane, int page);
  // Repaints the pane's tab strip.
  void InvalidatePageTab(int pane);
  // Makes a page visible to show something found on it: nothing when a drawing pane already
  // shows it; else the text area's pane, when visible, takes the page in place of the text,
  // otherwise the active pane does.
  void SelectPageInStrips(int page);
  // A found component or grid text: its page made visible and the panes showing it scrolled so
  // that it is at their centre, then selected alone.
  void ShowFoundItem(const FoundItem& item) override;
  // Deletes a page, asking first when something lies on it; whether it went.
  bool DeletePages(int page);
  // After deletions: the circuit changed, nodes renumbered, every pane on an existing page.
  void RemovePageFixups();
  // Delete Page...: the pages to delete chosen in a list (never all of them).
  void DeletePageCommand();
  // Renames the page of a tab through the Rename Page dialog.
  void RenamePage(int tab);

  // ---- Panes (the geometry, splitters, scrolling and zoom).
  int ScrollBarSize() const;
  void GetPaneRect(int pane, QRect& rect) const;
  QRect PaneRect(int pane) const {
    QRect r;
    GetPaneRect(pane, r);
    return r;
  }
  bool IsPaneVisible(int pane) const;
  int PaneFromPoint(const QPoint& point, QRect* pane) const override;
  // Each page of the current circuit's schematic prints in a tile of the page of the circuit's
  // windows, fitted into it (editors/schematic/ui/schematic_print.cpp).
  int PrintTileCount() const override;
  PrintPreviewSetting* PrintTileArrangement(int tile, int kind) override;
  std::string PrintTileName(int tile) const override;
  void PrintTile(QPainter& painter, const QRect& rect, double to_printer, int tile, bool monochrome) override;
  // The printer the pages' sheets are measured with for the screen's sheet frames, set up anew
  // at most every two seconds (asking the system for its printers takes long for a paint); null
  // when none can be measured.
  QPrinter* SheetPrinter();
  int GetActivePane() const;
  int GetMainPane() const;
  int TextPane() const;  // the pane that shows the text area, -1 when hidden
  int GetSplitterX() const;
  int GetSplitterY() const;
  void SetSplitterX(int x);
  void SetSplitterY(int y);
  void SetSplitFraction(double fraction);
  int SplitterHitTest(const QPoint& point) const override;
  bool PointInPane(const QPoint& point) const override { return PaneFromPoint(point, nullptr) != -1; }
  void LayoutPanes(bool repaint);
  void UpdatePaneScrollBars(int pane);
  void UpdateAllScrollBars();
  void SetPaneScrollPos(int pane, int x, int y);
  QPoint PaneScrollPos(int pane) const;
  // Scrolls a pane to x, y in eighths; returns whether it moved, the pixel deltas in `delta`.
  bool ScrollPaneTo(int x, int y, int pane, QPoint* delta = nullptr);
  QPoint CenterScrollPosition(QPoint grid, int pane) const;
  // Every visible drawing pane that shows the page takes the scroll position that puts the grid
  // point at its centre (the bars and stored positions; the caller repaints).
  void ScrollPanesToPoint(int page, QPoint grid);
  void CenterPaneOnPoint(QPoint grid, int pane, bool always_invalidate);
  // Centres the pane on the point and draws the whole window again.
  void CenterPaneOnPointRedraw(QPoint grid, int pane);
  // A client point relative to the pane rectangle's top-left corner.
  QPoint PointToPane(const QPoint& point, int pane) const { return point - PaneRect(pane).topLeft(); }
  // Pane-relative pixels to grid units and back.
  QPoint PaneToGrid(QPoint pixel, int pane) const;
  QPoint GridToPane(QPoint grid, int pane) const;
  bool UpdatePageExtent(int page);
  void ToggleTextPane(int pane, bool redraw);
  void ZoomStep(int command);
  void ZoomText(int command) override { ZoomStep(command); }
  // A zoom read from a file becomes exactly a table value, else 1.
  void SnapZoom();
  // The largest zoom step at which the main pane shows its whole page, with a margin, and every
  // pane centred on its page's contents. False (nothing changed) while the pane is too small to
  // measure or its page is empty.
  bool FitPagesInPanes();
  void RemoveSplits();
  void SplitVertical();
  void SplitHorizontal();
  QRect GetSplitterBoxRect(bool horizontal) const;

  // ---- Drawing.
  // Paints every visible pane (but the text pane) that meets the region, in client pixels.
  void PaintPanes(const QRect& region);
  void PaintPanesInto(DrawContext& context, const QRect& region);
  void Redraw(int flags) override;
  void OnDraw(DrawContext& context) override;
  void DrawSplitters(DrawContext& context);
  void DrawCornerBox(DrawContext& context, int pane, bool pressed);
  // The item's display box in eighths (recomputed when stale).
  QRect GetDisplayBox(SchematicItem& item);
  // The contents rectangle in grid units of every live item and grid text of a page.
  bool GetObjectsBounds(int page, bool selected_only, QRect& grid);

  // ---- Hit tests of the view (attribute texts, grid texts, node labels).
  // The attribute text under a client point (its item in `item`), or null.
  ComponentAttribute* AttributeAtPoint(const QPoint& point, SchematicItem** item);
  GridTextItem* GridTextAtPoint(const QPoint& point);
  // The 1-based number of the node label under the point, 0 when none.
  int NodeLabelAtPoint(const QPoint& point);
  // Places the node's label at a client point (converted in the active pane): its offset from
  // the node's grid point becomes the point's, in eighths, and the panes are drawn again.
  void MoveNodeLabel(int node, const QPoint& point);

  bool IsAnalysisRunning() const;
  // The flags of the pane's page (grid texts with the Flag bit and a text), in list order; the
  // flag menu offers them as commands 22000 and up.
  std::vector<GridTextItem*> PageFlags() const;
  // Command 22000 + n: the n-th flag's page in the flag-menu pane, centred on the flag.
  void OnGoToFlag(int n);
  // The pane whose corner box (below the end of its horizontal scroll bar) holds the point, -1
  // when none.
  int CornerBoxAtPoint(const QPoint& point) const;
  // The flag menu of the flag-menu pane's page at a client point; nothing when it has no flags.
  void ShowFlagMenu(const QPoint& point);

  // Display toggles and the status prompt of a point.
  void ToggleDisplayFlag(int command);
  int GetContextHelpId(const QPoint& point) const;

  QRect VisibleGridArea() const override;
  // The view's accelerator tables by focus: the text area's, else the schematic's and the edit
  // table.
  bool PreTranslateKey(QKeyEvent& event) override;

  // ---- Editing (editors/schematic/ui/schematic_editing.cpp).
  // The four list pairs, with the page of the active pane.
  SchematicLists Lists();
  int ActivePage() const;
  // The undo pair: the whole circuit before the last edit; Undo exchanges them.
  void SaveViewForUndo() override;
  void SwapSavedView() override;
  // Frees the undo pair and the text undo; with `clear_marks` the new marks too.
  void ResetEditState(bool clear_marks);
  // After an edit: wires rewired and nodes renumbered when due, the page extent, a repaint.
  void FinishEdit();
  GridBox Box() const;
  void BoxSet(const GridBox& grid_box);
  void OnRotateBox();
  // Step Box... and Mirror Box...: copies of the region's items beside it, after the box dialog.
  void OnBoxCopy(bool mirror);
  void OnStepBox() { OnBoxCopy(false); }
  void OnMirrorBox() { OnBoxCopy(true); }
  void FlipSelection(bool flip_x);
  void UpdateRegionCommand(CommandState& state);
  // Color... and Font...: the text area's, or those of the selected items and grid texts.
  void OnColor();
  void OnFont();
  // Moves the page's items back to coordinates of 2 and up when any went below 0 (only when
  // negative) or to 6 (otherwise). Whether anything moved.
  bool ShiftPageIntoView(bool only_when_negative);
  // Selects the items and grid texts of the page that the rectangle (grid units) touches: mode 1
  // marks them for a region copy, 2 selects; both clear the marks outside; 4 toggles inside.
  // Whether any selection changed.
  bool RegionSelect(const GridBox& rect, int select_mode);
  int CountSelectedOnPage() const;
  // Ends a placement: part name and defaults, the attribute dialog, then kept or taken back.
  void InitPlacedComponent(SchematicItem* item);

  // ---- Mouse (editors/schematic/ui/schematic_mouse.cpp). Each edit mode is a tool
  // (schematic_tools.h) that holds its own drag; the view hands the events to them.
  // The topmost item, attribute text or grid text under a client point of a pane: wires first,
  // then components and graphic objects, the later item in the list winning; a shown grid text
  // replaces the item. Search flags (kSearch*): attribute texts outside the select box may be
  // hit, only selected items (and `drag_item`) count, graphic objects skipped, components only.
  // In handle mode only the handles of selected wires, graphic objects and AutoMacro components
  // count (4 pixels each way), the code in `handle`.
  SchematicHit HitTestObject(const QPoint& point, int search_flags = 0, bool handle_mode = false,
                             const SchematicItem* drag_item = nullptr);
  // The grid point under a client point of a pane.
  GridPoint GridPointAt(const QPoint& point, int pane) const;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers keys);
  // The press handed to the tool of the mode (Select while Shift or Ctrl is held).
  void BeginModeAction(const QPoint& point, Qt::KeyboardModifiers keys);
  void OnMouseMove(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
  void FinishMouseAction(const QPoint& point, Qt::KeyboardModifiers keys);
  void OnLButtonDblClk(const QPoint& point, Qt::KeyboardModifiers keys);
  void OnRButtonDown(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
  // The wheel: with Ctrl a step of zoom (in for a positive delta, out otherwise); whether it was
  // taken.
  bool OnMouseWheel(Qt::KeyboardModifiers keys, int delta);
  // The component outline, the select box and the rubber band of the drag in progress, drawn
  // over the panes (erased by repainting).
  void DrawTrackerFeedback();
  void SetMode(int new_mode) override;
  // The view's tools, made with the first use.
  SchematicTools& Tools();
  // Scrolls the pane one line toward a point that has left it.
  void ScrollPaneToFollow(const QPoint& point, int pane);

  int dragState = 0;
  QPoint pressPoint;
  QPoint mousePoint;
  // The tool that took the last left press: it gets the moves and the release.
  SchematicMouseTool* pressedTool = nullptr;
  bool panning = false;
  SchematicHit hitObject;
  // The attribute text selected alone (a press on it), with its component; read it through
  // SelectedAttribute, which forgets it once it is no longer in the circuit.
  ComponentAttribute* selectedAttribute = nullptr;
  SchematicItem* selectedAttributeItem = nullptr;
  ComponentAttribute* SelectedAttribute();
  CircuitObjectLists snapshotLists;
  // The circuit changed since the Dynamic DC snapshot; a re-run after a change is queued.
  bool changedWhileProbing = false;
  bool probeRefreshPending = false;
  AutoScrollTimer* autoScroll = nullptr;

 protected:
  // An edit of the circuit: its netlist and node numbers are stale, Dynamic DC follows the
  // change, and shown results that no longer hold are switched off.
  void CircuitEdited() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void MapEditingCommands();
  void MapSchematicCommands();
  void OnScroll(int pane, bool horizontal, int action);
  void ScrollCommand(int command);
  void MovePanePixels(const QRect& pane, int dx, int dy);

  std::unique_ptr<SchematicTools> tools_;
  std::unique_ptr<QPrinter> sheetPrinter_;
  std::unique_ptr<QElapsedTimer> sheetPrinterAge_;
  bool layingOut_ = false;
  // A splitter drag in progress: what it moves (kSplitter*, 0 none).
  int splitterDrag_ = 0;
};

// Creates a schematic window for a file name (title) without reading it; null on failure.
CCirFrame* CreateSchematicWindow(const std::string& file_name);
// With a name, a window of that name; with none, the next default name ("circuit%i.cir").
CCirFrame* NewSchematicWindow(const std::string* file_name);
// Opens a circuit file (.CIR, .MAC) in a schematic window: an open window of the file is
// brought forward instead. Flags of the circuit reader (kOpen*). The frame, or null after a
// failure that was reported.
CCirFrame* OpenCircuitFile(const std::string& path, int flags, int* error = nullptr);
// The last steps of opening a file in a new window: the active pane chosen, the frame shown
// (maximised with kOpenMaximized or kOpenMaximizedWhenNew), Select mode and the focus.
void FinishOpenedWindow(CCirFrame& frame, int flags);
// The schematic view under the mouse cursor (over its panes, bars or tab strips), or null.
CCirDraw* SchematicViewAtCursor();
