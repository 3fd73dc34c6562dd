/*
 * Builds the schematic window around its frame and view, routes Qt events, menu commands and
 * accelerator keys into operations on the circuit, and creates, opens and reverts circuit files.
 * Opening creates a frame and its view, loads the file into the frame's document, copies the
 * stored window data into the view's fields and then shows the frame; saving copies those fields
 * back first. A left press is offered to splitters and corner boxes before the edit tools. Circuit
 * edits pass through CircuitEdited, which drops results that no longer hold, and a finished run
 * supplies them again through AnalysisRunEnded.
 */
#include "editors/schematic/ui/schematic_window.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string_view>
#include <unordered_set>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "app/new_window_defaults.h"
#include "circuit/component_definition.h"
#include "circuit/node_numbering.h"
#include "circuit/schematic_item_selection.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "editors/components/dynamic_dc.h"
#include "editors/components/part_numbering.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/value_label_drawing.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/page_tabs.h"
#include "editors/schematic/ui/schematic_dynamic_dc.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_value_sliders.h"
#include "editors/ui/context_prompts.h"
#include "editors/ui/txt_edit.h"
#include "editors/schematic/value_labels.h"
#include "engine/run_status.h"
#include "netlist/analysis_run_driver.h"
#include "framework/file_kinds.h"
#include "framework/ui/auto_scroll_timer.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/cursors.h"
#include "framework/ui/document_frames.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"
#include "framework/ui/document_host.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/open_documents.h"
#include "platform/ui/accelerator_table.h"
#include "platform/ui/command_state.h"
#include "platform/ui/command_target.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

// Identifiers of the accelerator tables that PreTranslateKey looks up; which of them apply depends
// on where the keyboard focus is.
constexpr int kSchematicTable = 505;
constexpr int kEditTable = 504;
constexpr int kTextAreaTable = 517;
constexpr int kDocumentViewTable = 514;
// Both zoom commands also serve the mouse wheel, which passes them straight to ZoomStep.
constexpr int kZoomIn = 17504;
constexpr int kZoomOut = 17505;
// The limit matches the command range below: 22000 to 22499 is 500 numbers, one for each flag
// index from 0 to 499. Change the three together.
constexpr size_t kFlagMenuLimit = 500;
constexpr int kFirstFlagCommand = 22000;
constexpr int kLastFlagCommand = 22499;

// The View menu's commands with their display bits, in command order.
struct DisplayToggle {
  int command;
  int bit;
};
constexpr DisplayToggle kDisplayToggles[] = {
    {kCommandShowAttributeText, kDisplayAttributeText}, {kCommandShowCommandText, kDisplayCommandText},
    {kCommandShowGridText, kDisplayGridText},           {kCommandShowNodeNumbers, kDisplayNodeNumbers},
    {kCommandShowNodeVoltages, kDisplayNodeVoltages},   {kCommandShowPinConnections, kDisplayPinConnections},
    {kCommandShowBorder, kDisplayBorder},               {kCommandShowTitle, kDisplayTitle},
    {kCommandShowCrossHair, kDisplayCrossHair},         {kCommandShowGrid, kDisplayGrid},
};

// Returns 0 for a command that is not in the table. ToggleDisplayFlag takes that as nothing to do,
// and a menu update with bit 0 shows no check mark.
int DisplayBitOf(int command) {
  for (const DisplayToggle& toggle : kDisplayToggles) {
    if (toggle.command == command) return toggle.bit;
  }
  return 0;
}

// With no document host the view counts as closed, so commands that depend on this stay enabled.
bool PathDelayViewIsOpen() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->PathDelayViewOpen();
}

}  // namespace

// ---- CCirFrame

CCirFrame::CCirFrame() {
  kind = kWindowSchematic;
  // The view works on the frame's document by reference, so it must not outlive the frame's base
  // part, which the destructor below respects.
  auto* schematic = new CCirDraw(Document());
  view = schematic;
  schematic->frame = this;
  schematic->fileFrame = this;
  SetView(schematic);
  SetupWindowToolBar(*schematic);
}

CCirFrame::~CCirFrame() {
  // Deleted in this body, before the base class is torn down, because the view's own destructor
  // still closes a path-delay view that uses the circuit. Clearing the pointer keeps base code
  // from finding a deleted view.
  delete view;
  view = nullptr;
}

void CCirFrame::ShowMaximized() {
  // The placement the circuit file keeps for its window, when it holds one.
  if (Document().windowData.circuitPlacement.length != 0) {
    // A length other than 0 marks a stored placement. The base class's maximise is then skipped,
    // so a file opened with kOpenMaximized can come up at its saved placement instead.
    AdjustForFrameEdges(Document().windowData.circuitPlacement);
    return;
  }
  CMDIFrame::ShowMaximized();
}

// ---- CCirDraw

CCirDraw::CCirDraw(CircuitDocument& document) : CCTDraw(document, CircuitTextEditMaker()) {
  kind = kWindowSchematic;
  circuit.kind = kCircuitSchematic;
  backgroundSlot = document.windowData.backgroundColor;
  setFocusPolicy(Qt::StrongFocus);
  // Moves without a button reach the view too: the component outline follows them.
  setMouseTracking(true);
  // Each pane gets its own pair of scroll bars and a tab strip, all hidden until a layout shows
  // them. The bars are child widgets of the view, so Qt deletes them with it.
  for (int pane = 0; pane < kPaneCount; ++pane) {
    auto* h = new QScrollBar(Qt::Horizontal, this);
    auto* v = new QScrollBar(Qt::Vertical, this);
    h->hide();
    v->hide();
    h->setSingleStep(kScrollLine);
    v->setSingleStep(kScrollLine);
    // actionTriggered comes from user actions on the bar and not from setValue, so setting a bar's
    // position from code does not call OnScroll again. The pane number is captured by value
    // because the loop variable changes.
    connect(h, &QAbstractSlider::actionTriggered, this, [this, pane](int action) { OnScroll(pane, true, action); });
    connect(v, &QAbstractSlider::actionTriggered, this, [this, pane](int action) { OnScroll(pane, false, action); });
    hScrollBars[static_cast<size_t>(pane)] = h;
    vScrollBars[static_cast<size_t>(pane)] = v;
    tabStrips[static_cast<size_t>(pane)] = new CTab(*this, pane);
    tabStrips[static_cast<size_t>(pane)]->hide();
    stripWidth[static_cast<size_t>(pane)] = 0;
  }
  // The status bar names the part of the window under the mouse.
  WatchContextPrompts(*this,
                      {hScrollBars[0], hScrollBars[1], hScrollBars[2], hScrollBars[3], vScrollBars[0], vScrollBars[1],
                       vScrollBars[2], vScrollBars[3], tabStrips[0], tabStrips[1], tabStrips[2], tabStrips[3], textArea},
                      [this](const QPoint& point) { return GetContextHelpId(point); });
  NormalisePages();
  MapSchematicCommands();
  MapEditingCommands();
  // While the mouse is captured outside the pane, the drag goes on and the pane scrolls.
  autoScroll = new AutoScrollTimer(*this, AutoScrollTimer::View{
      [this] { return GetActivePane(); }, [this](int pane) { return PaneRect(pane); },
      [this](Qt::MouseButtons buttons, QPoint point) { OnMouseMove(point, buttons, Qt::NoModifier); }});
}

CCirDraw::~CCirDraw() {
  // A path-delay view of this schematic goes first: it releases the build of this circuit.
  CloseDigitalPathViewOf(*this);
}

void CCirDraw::MapSchematicCommands() {
  // The ten toggle commands are numbered 17400 to 17409 without a gap, and each has an entry in
  // kDisplayToggles. A new toggle needs a number within the mapped range as well as a table entry.
  MapCommandRange(kCommandShowAttributeText, kCommandShowGrid, [this](int id) { ToggleDisplayFlag(id); });
  MapUpdateRange(kCommandShowAttributeText, kCommandShowGrid, [this](CommandState& state) {
    state.SetCheck((displayFlags & DisplayBitOf(state.id)) != 0);
    // The node-voltage display has values only after a run; the menu item stays enabled.
    state.Enable(!PathDelayViewIsOpen());
  });
  // Makes the handler for one of the three result flags. The closure refers to the view's member
  // itself and not to the parameter, so it stays valid after this function returns, for as long as
  // the view exists.
  auto result_toggle = [this](int& field) {
    return [this, &field](int) {
      field = field != 0 ? 0 : 1;
      Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
    };
  };
  MapCommand(kCommandShowCurrent, result_toggle(showCurrent));
  MapCommand(kCommandShowPower, result_toggle(showPower));
  MapCommand(kCommandShowCondition, result_toggle(showCondition));
  auto result_update = [this](const int& field) {
    return [this, &field](CommandState& state) {
      state.SetCheck(field != 0);
      // Enabled while an analysis is open or values from an earlier run are still kept.
      // CircuitEdited clears resultsAvailable, which greys these items again once an edit makes
      // the values outdated.
      state.Enable(OpenAnalysisKind() != -1 || resultsAvailable != 0);
    };
  };
  MapUpdate(kCommandShowCurrent, result_update(showCurrent));
  MapUpdate(kCommandShowPower, result_update(showPower));
  MapUpdate(kCommandShowCondition, result_update(showCondition));

  // Up and down step the values of the selected components' sliders while Dynamic DC is on.
  MapCommand(kCommandSliderUp, [this](int) { StepSelectedSliders(*this, true); });
  MapCommand(kCommandSliderDown, [this](int) { StepSelectedSliders(*this, false); });
  MapUpdate(kCommandSliderUp, [](CommandState& state) { state.Enable(DynamicDcOn()); });
  MapUpdate(kCommandSliderDown, [](CommandState& state) { state.Enable(DynamicDcOn()); });
  MapCommand(kCommandRemoveSplits, [this](int) { RemoveSplits(); });
  MapCommand(kCommandSplitVertical, [this](int) { SplitVertical(); });
  MapCommand(kCommandSplitHorizontal, [this](int) { SplitHorizontal(); });
  MapCommand(kCommandToggleDrawingText, [this](int) {
    // Removes the hidden bit so that only the pane number is passed on: the initial state 0x1001
    // gives pane 1. The active pane is worked out again afterwards because a pane may have changed
    // between text and drawing.
    ToggleTextPane(textPaneState & ~kTextPaneHidden, true);
    activePane = GetActivePane();
  });
  MapUpdate(kZoomIn, [this](CommandState& state) {
    // Steps run from farthest out at index 0 to closest in at index 8, so zooming in ends at 8 and
    // zooming out at 0. Comparing whole hundredths avoids an exact comparison of doubles. With the
    // focus in the text area the command stays enabled regardless of the drawing's zoom.
    state.Enable(textArea->hasFocus() || static_cast<int>(zoom * 100) != static_cast<int>(ZoomSteps[8] * 100));
  });
  MapUpdate(kZoomOut, [this](CommandState& state) {
    state.Enable(textArea->hasFocus() || static_cast<int>(zoom * 100) != static_cast<int>(ZoomSteps[0] * 100));
  });
  // One range covers home, end, line, page and previous or next page commands, 17632 to 17643;
  // ScrollCommand tells them apart by number.
  MapCommandRange(kCommandScrollHome, kCommandScrollPageRight, [this](int id) { ScrollCommand(id); });

  // The command number minus 22000 is the flag's index. OnGoToFlag checks it, since the range
  // covers 500 numbers however few flags exist.
  MapCommandRange(kFirstFlagCommand, kLastFlagCommand, [this](int id) { OnGoToFlag(id - kFirstFlagCommand); });
  MapCommand(kCommandCircuitProperties, [this](int) { ShowCircuitProperties(*this); });
  MapUpdate(kCommandCircuitProperties, [](CommandState& state) { state.Enable(!PathDelayViewIsOpen()); });
  MapCommand(kCommandAddPage, [this](int) { AddPage(); });
  MapCommand(kCommandDeletePage, [this](int) { DeletePageCommand(); });
  MapUpdate(kCommandDeletePage, [this](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    // Deleting needs at least two pages, because a circuit keeps at least one. Adding and deleting
    // are both blocked while an analysis is set up or a path-delay view is open.
    state.Enable(!(host != nullptr && host->AnalysisSetUp()) && !PathDelayViewIsOpen() && PageCount() >= 2);
  });
  MapUpdate(kCommandAddPage, [](CommandState& state) {
    const DocumentHost* host = CurrentDocumentHost();
    state.Enable(!(host != nullptr && host->AnalysisSetUp()) && !PathDelayViewIsOpen());
  });
}

void CCirDraw::ToggleDisplayFlag(int command) {
  const int bit = DisplayBitOf(command);
  if (bit == 0) return;
  // Flips just this bit. From the default 0x130, which is 0x100 + 0x20 + 0x10 for command,
  // attribute and grid text, toggling the grid (0x400) gives 0x530, and toggling it again restores
  // 0x130.
  displayFlags ^= bit;
  // The node table holds its own copy of the two node bits. It must be refreshed before
  // UpdateNodeNumbers below, and wherever else displayFlags is loaded.
  circuit.nodes.displayFlags = displayFlags & (kShowNodeNumbers | kShowNodeVoltages);
  if ((bit & (kDisplayNodeNumbers | kDisplayNodeVoltages)) != 0) {
    UpdateNodeNumbers(circuit, false, OpenAnalysisKind() != -1, ProgramRunStatus());
  }
  // The cross hair needs no repaint of the panes here. For the other toggles a repaint is
  // worthwhile only if some visible pane shows a drawing and not the text area.
  if (bit != kDisplayCrossHair) {
    bool drawing_shows = false;
    for (int pane = 0; pane < kPaneCount; ++pane) drawing_shows |= IsPaneVisible(pane) && pane != TextPane();
    if (drawing_shows) InvalidateAll();
  }
  Edit(kEditSettings);
  if (bit == kDisplayCrossHair && !textArea->hasFocus()) setFocus();
}

void CCirDraw::CircuitEdited() {
  // Runs for edits of the circuit: it marks the netlist stale, prunes value labels, then either
  // queues a Dynamic DC refresh or switches off results that no longer hold.
  netlistStale = 1;
  // The value labels of parts the edit took out go with them (a new part may take the memory
  // of an old one, and must not take its label).
  std::vector<ValueLabel>& labels = Document().valueLabels;
  if (!labels.empty()) {
    // Holds the addresses of items still in the circuit. A label's item pointer is only compared
    // with these and not followed, since the item it named may already be gone.
    std::unordered_set<const SchematicItem*> live;
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      // An item can still be in the list without being live, so being in the list is not enough to
      // keep its label.
      if (item->live == 1) live.insert(item);
    }
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [&live](const ValueLabel& label) { return live.count(label.item) == 0; }),
                 labels.end());
  }
  circuit.nodes.connectivityChanged = true;
  if (DynamicDcOn()) {
    // The operating point follows the change once the edit that made it is done.
    changedWhileProbing = true;
    // Several edits in one pass of the event loop queue a single refresh. The zero-length timer
    // fires once control returns to the loop, and because the view is its context object it does
    // not fire after the view is destroyed.
    if (!probeRefreshPending) {
      probeRefreshPending = true;
      QTimer::singleShot(0, this, [this] {
        probeRefreshPending = false;
        RefreshProbeCircuit(*this, true);
      });
    }
    // Result displays stay switched on here, because the queued refresh brings the operating point
    // up to date.
    return;
  }
  // With an analysis open or probe mode on, the displays and resultsAvailable are left as they
  // are. Otherwise the old values no longer describe the edited circuit.
  if (OpenAnalysisKind() == -1) {
    const DocumentHost* host = CurrentDocumentHost();
    const bool probe = host != nullptr && host->ProbeModeOn();
    if (!probe) {
      resultsAvailable = 0;
      // Repaints only if something was being shown, so ordinary edits without result displays cost
      // no full redraw.
      if ((displayFlags & kDisplayNodeVoltages) != 0 || showCurrent != 0 || showPower != 0 || showCondition != 0) {
        displayFlags &= ~kDisplayNodeVoltages;
        showCurrent = showPower = showCondition = 0;
        Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
      }
    }
  }
}

void CCirDraw::AnalysisRunEnded(AnalysisRunDriver& driver, int result, bool probe) {
  EngineState* engine = driver.Engine();
  // Without an engine there are no values to take, so earlier labels and resultsAvailable stay
  // unchanged.
  if (engine == nullptr) return;
  // A run the user stopped still leaves usable values. After any other failure the node values and
  // resultsAvailable stay as they were, though the labels below are still rebuilt.
  if (result == kOk || result == kErrorStoppedByUser) {
    KeepNodeValues(circuit, *engine, driver.Context().digital.get());
    resultsAvailable = 1;
  }
  BuildSchematicValueLabels(Document().valueLabels, circuit, *engine);
  // In a probe run the labels are rebuilt but this method leaves the repaint out.
  if (!probe && (ValueDisplaysOn(*this) || (displayFlags & kDisplayNodeVoltages) != 0)) {
    Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  }
}

void CCirDraw::AnimationStep(AnalysisRunDriver& driver) {
  if (driver.Engine() == nullptr) return;
  // The labels as they stand on the screen, for the erase pass of the redraw.
  const std::vector<ValueLabel> shown = Document().valueLabels;
  BuildSchematicValueLabels(Document().valueLabels, circuit, *driver.Engine());
  if (ValueDisplaysOn(*this)) RedrawValueLabels(*this, &shown);
}

void CCirDraw::ResetResultDisplays() {
  // Read before the flags are cleared, since afterwards there would be no telling whether anything
  // on the screen has to go.
  const bool shown = ValueDisplaysOn(*this) || (displayFlags & kDisplayNodeVoltages) != 0;
  showCurrent = showPower = showCondition = 0;
  displayFlags &= ~kDisplayNodeVoltages;
  resultsAvailable = 0;
  if (shown) Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  // A failed start leaves the probe mode (Dynamic DC), except for the operating-point runs of the
  // Transfer Function and Sensitivity dialogs, which work inside it.
  if (DocumentHost* host = CurrentDocumentHost(); host != nullptr && !OperatingPointDialogRun(circuit)) {
    host->ExitProbeMode();
  }
}

int CCirDraw::GetTextLength() const { return static_cast<int>(circuit.textArea.size()); }

// ---- Document

void CCirDraw::ApplyDocumentWindowData() {
  // Guarantees at least one page. The clamps below use PageCount() - 1 as their upper bound, and
  // std::clamp requires that bound not to lie below 0.
  NormalisePages();
  const CircuitWindowData& data = Document().windowData;
  fileVersion = Document().fileVersion;
  backgroundSlot = data.backgroundColor;
  // The stored scale is taken as it is and then snapped, because SnapZoom works on the field and
  // the rest of the view expects a value from the zoom table.
  zoom = data.scale;
  SnapZoom();
  fitPending = !data.scaleStored;
  // Zero means the file stored no flags, so the defaults stay; otherwise the low 16 bits are
  // taken. The text pane state and font height below use zero in the same way.
  if (data.viewFlags != 0) displayFlags = data.viewFlags & 0xFFFF;
  circuit.nodes.displayFlags = displayFlags & (kShowNodeNumbers | kShowNodeVoltages);
  splitX = data.splitterX;
  splitY = data.splitterY;
  if (data.textQuad != 0) textPaneState = data.textQuad;
  if (data.textFont.height != 0) SetTextFont(&data.textFont, false);
  for (size_t pane = 0; pane < kPaneCount; ++pane) {
    // A file may name a page that does not exist: with three pages, a stored page 5 becomes page
    // 2. The first tab may go up to PageCount() itself, because tab 0 stands for the text area and
    // page p is tab p + 1.
    paneCurrentPage[pane] = std::clamp(data.panePage[pane], 0, PageCount() - 1);
    stripFirstTab[pane] = std::clamp(data.firstTab[pane], 0, PageCount());
    stripWidth[pane] = data.tabSize[pane];
  }
  for (int page = 0; page < PageCount(); ++page) UpdatePageExtent(page);
  UpdateAllScrollBars();
  LayoutPanes(false);
  InvalidateAll();
}

void CCirDraw::StoreDocumentWindowData() {
  // Counterpart of ApplyDocumentWindowData. A view setting that should survive a save has to be
  // copied in both methods, or it is lost or ignored on reopening.
  CircuitWindowData& data = Document().windowData;
  data.scale = zoom;
  data.viewFlags = displayFlags;
  data.splitterX = splitX;
  data.splitterY = splitY;
  data.textQuad = textPaneState;
  data.textFont = textFontSpec;
  for (size_t pane = 0; pane < kPaneCount; ++pane) {
    data.panePage[pane] = paneCurrentPage[pane];
    data.firstTab[pane] = stripFirstTab[pane];
    data.tabSize[pane] = stripWidth[pane];
  }
  // The placement exists only in the frame, so a view without one leaves the document's earlier
  // placement alone.
  if (frame != nullptr) data.circuitPlacement = frame->GetPlacement();
}

int CCirDraw::WriteFile(const std::string& path) {
  // WriteCircuitFile sees only the document, so everything held in windows (view state, dependent
  // plots, the text area) has to be put there before the call.
  StoreDocumentWindowData();
  // The performance, 3D and Monte Carlo windows open now are saved as they are.
  if (auto* plot_frame = dynamic_cast<CG2DFrame*>(plotFrame)) plot_frame->PlotView().StoreDependentPlotsInDocument();
  CommitTextArea();
  return WriteCircuitFile(Document(), path, kCircuitVersion600);
}

CIODraw* CCirDraw::ReadFile() { return RevertToFile(); }

CIODraw* CCirDraw::RevertToFile() {
  // Copied before anything else, because the title is cleared and the window closed before the
  // path is used.
  const std::string path = GetFrameTitle();
  SetModified(false);
  // The closing window no longer counts as the file's window, so the file opens anew.
  if (frame != nullptr) frame->setWindowTitle(QString());
  // The frame and this view may be gone after this call. What follows uses only local variables,
  // and callers must go on with the returned view.
  CloseFrame();
  CCirFrame* reopened = OpenCircuitFile(path, kOpenMaximized);
  return reopened != nullptr ? dynamic_cast<CIODraw*>(reopened->view) : nullptr;
}

// ---- Events

void CCirDraw::resizeEvent(QResizeEvent* event) {
  CCTDraw::resizeEvent(event);
  LayoutPanes(false);
  // While a fit is pending each resize fits the pages anew, after the layout has given the panes
  // their new sizes.
  if (fitPending) FitPagesInPanes();
  // The strips where the old right column and bottom row of scroll bars were.
  lastClientWidth = width();
  lastClientHeight = height();
}

void CCirDraw::paintEvent(QPaintEvent* event) {
  // Skipped while another document window is maximised over this one.
  if (OtherFrameIsZoomed(*this)) return;
  CCTDraw::paintEvent(event);
  // Drawn after the panes so that the outlines of a drag in progress lie on top of them.
  DrawTrackerFeedback();
}

void CCirDraw::wheelEvent(QWheelEvent* event) {
  if (OnMouseWheel(event->modifiers(), event->angleDelta().y())) {
    event->accept();
  } else {
    // An ignored wheel event goes on to the parent widget, as Qt does for events a widget does not
    // want.
    event->ignore();
  }
}

bool CCirDraw::OnMouseWheel(Qt::KeyboardModifiers keys, int delta) {
  // Only Ctrl with the wheel is taken here; the result tells wheelEvent whether to accept the
  // event.
  if ((keys & Qt::ControlModifier) == 0) return false;
  ZoomStep(delta > 0 ? kZoomIn : kZoomOut);
  return true;
}

void CCirDraw::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  setFocus();
  if (event->button() == Qt::LeftButton) {
    // A press on a splitter drags it; one in a corner box opens the flag menu.
    if (const int splitter = SplitterHitTest(point); splitter != 0) {
      // Only records which splitter was caught. The split positions change in mouseReleaseEvent,
      // and the press does not reach the edit tools.
      splitterDrag_ = splitter;
      return;
    }
    if (const int pane = CornerBoxAtPoint(point); pane >= 0) {
      flagMenuPane = pane;
      ShowFlagMenu(point);
      return;
    }
  }
  // A press in a pane makes it the active pane; the edit modes act on presses there.
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(point, event->modifiers());
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(point, event->buttons(), event->modifiers());
  }
  event->accept();
}

int CCirDraw::CornerBoxAtPoint(const QPoint& point) const {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const QRect r = PaneRect(pane);
    if (r.isEmpty()) continue;
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the first one
    // outside. A pane starting at 0 with width 400 has right() 399, and its box starts at 400.
    // GetContextHelpId computes the same box.
    const QRect corner(r.right() + 1, r.bottom() + 1, ScrollBarSize(), ScrollBarSize());
    if (corner.contains(point)) return pane;
  }
  return -1;
}

void CCirDraw::ShowFlagMenu(const QPoint& point) {
  // Takes the flags of the whole circuit in list order, so the menu can lead to another page than
  // the one the pane shows.
  const std::vector<GridTextItem*> flags = PageFlags();
  if (flags.empty()) return;
  // One item a flag, at most 500; a long menu wraps into columns.
  QMenu menu(this);
  for (size_t i = 0; i < flags.size() && i < kFlagMenuLimit; ++i) {
    QAction* action = menu.addAction(QString::fromStdString(flags[i]->text));
    const int n = static_cast<int>(i);
    // Captures the index and not the item pointer; OnGoToFlag fetches the list again and checks
    // the index. PageFlags must therefore give the same order both times.
    connect(action, &QAction::triggered, this, [this, n] { OnGoToFlag(n); });
  }
  menu.exec(mapToGlobal(point));
}

void CCirDraw::leaveEvent(QEvent* event) {
  // The component outline follows mouse moves, and none arrive once the mouse has left, so it is
  // removed here. Losing the focus does the same.
  Tools().component.RemoveComponentGhost();
  CCTDraw::leaveEvent(event);
}

void CCirDraw::focusOutEvent(QFocusEvent* event) {
  Tools().component.RemoveComponentGhost();
  CCTDraw::focusOutEvent(event);
}

// Shift and Ctrl change what a press does: the tool of the mode hears of them.
void CCirDraw::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
    // ForMode may give no tool for a mode, hence the null check. The base class still gets the key
    // afterwards.
    if (SchematicMouseTool* tool = Tools().ForMode(mode); tool != nullptr) tool->KeyChanged(event->modifiers(), true);
  }
  CCTDraw::keyPressEvent(event);
}

void CCirDraw::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
    // The event may still carry the released key's own modifier.
    const Qt::KeyboardModifiers keys =
        event->modifiers() & ~(event->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier);
    // The tool gets the state after the release: letting go of Shift with Ctrl still held passes
    // Ctrl alone.
    if (SchematicMouseTool* tool = Tools().ForMode(mode); tool != nullptr) tool->KeyChanged(keys, false);
  }
  CCTDraw::keyReleaseEvent(event);
}

void CCirDraw::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // Qt sends the second press of a quick pair as a double click instead of a press. A right one
    // is therefore handled like an ordinary right press, so that fast right clicks are not lost.
    OnLButtonDblClk(point, event->modifiers());
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(point, event->buttons(), event->modifiers());
  }
  event->accept();
}

void CCirDraw::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // During a drag the splitter caught at the press decides the cursor, even when the mouse has
  // moved off it.
  const int splitter = splitterDrag_ != 0 ? splitterDrag_ : SplitterHitTest(point);
  switch (splitter) {
    case kSplitterBoth: setCursor(Qt::SizeAllCursor); break;
    case kSplitterVertical: setCursor(Qt::SizeHorCursor); break;
    case kSplitterHorizontal: setCursor(Qt::SizeVerCursor); break;
    default:
      // Off a splitter the mode's own cursor comes back.
      if (!panning && (cursor().shape() == Qt::SizeAllCursor || cursor().shape() == Qt::SizeHorCursor ||
                       cursor().shape() == Qt::SizeVerCursor)) {
        SetDrawingCursor(*this);
      }
      break;
  }
  OnMouseMove(point, event->buttons(), event->modifiers());
  event->accept();
}

void CCirDraw::mouseReleaseEvent(QMouseEvent* event) {
  if (splitterDrag_ != 0 && event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    // A drag that caught the crossing of both splitters sets both positions; one that caught a
    // single splitter moves only that one.
    if (splitterDrag_ == kSplitterBoth || splitterDrag_ == kSplitterVertical) SetSplitterX(point.x());
    if (splitterDrag_ == kSplitterBoth || splitterDrag_ == kSplitterHorizontal) SetSplitterY(point.y());
    splitterDrag_ = 0;
    UpdateAllScrollBars();
    LayoutPanes(false);
    InvalidateAll();
    // Moving a splitter can change which panes are visible, so the active pane is chosen again
    // after the layout.
    activePane = GetActivePane();
    return;
  }
  // A slider drag ends here without FinishMouseAction. Clearing pressedTool also stops later moves
  // from going to that tool.
  if (event->button() == Qt::LeftButton && dragState == kDragSlider) {
    dragState = 0;
    pressedTool = nullptr;
  } else if (event->button() == Qt::LeftButton) {
    FinishMouseAction(event->position().toPoint(), event->modifiers());
  } else if (event->button() == Qt::RightButton && panning) {
    panning = false;
    unsetCursor();
  }
  event->accept();
}

bool CCirDraw::IsAnalysisRunning() const { return OpenAnalysisKind() != -1; }

std::vector<GridTextItem*> CCirDraw::PageFlags() const {
  std::vector<GridTextItem*> flags;
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    // Leaves out flags with no text, which would be blank menu entries. Indexes in the flag menu
    // count only the flags that pass this test.
    if (text->live == 1 && text->IsFlag() && !text->text.empty()) flags.push_back(text);
  }
  return flags;
}

void CCirDraw::OnGoToFlag(int n) {
  const std::vector<GridTextItem*> flags = PageFlags();
  // The index may come from any command in the mapped range or from a menu built earlier, so it is
  // checked against the current list.
  if (n < 0 || static_cast<size_t>(n) >= flags.size()) return;
  const GridTextItem& flag = *flags[static_cast<size_t>(n)];
  // The pane whose menu was opened last may have been hidden since; the active pane then takes its
  // place.
  const int pane = IsPaneVisible(flagMenuPane) ? flagMenuPane : GetActivePane();
  if (pane < 0) return;
  // The page is selected first, because the centring that follows scrolls whatever page the pane
  // is showing.
  SelectTab(pane, flag.page);
  CenterPaneOnPoint(QPoint(flag.x, flag.y), pane, false);
}

bool CCirDraw::PreTranslateKey(QKeyEvent& event) {
  // The text area takes the keys of its own table; the drawing those of the schematic's table,
  // then the edit table.
  CCirDraw& view = *this;
  const bool text_focus = view.textArea->hasFocus();
  // Then the table of every document view.
  const int tables[3] = {text_focus ? kTextAreaTable : kSchematicTable, text_focus ? 0 : kEditTable,
                         kDocumentViewTable};
  for (int id : tables) {
    if (id == 0) continue;
    const AcceleratorTable* table = LoadedAcceleratorTable(id);
    if (table == nullptr) continue;
    if (const int command = table->Translate(event); command != 0) {
      // The command goes through the frame when there is one. Its result is returned at once, so
      // later tables are not tried even if the command was not carried out.
      if (view.frame != nullptr) return ExecuteKeyCommand(*view.frame, command);
      return ExecuteKeyCommand(view, command);
    }
  }
  return false;
}

// ---- Status prompts

namespace {

// The status prompts of the parts of a schematic window.
constexpr int kPromptTextArea = 17886;         // "Text area"
constexpr int kPromptDrawingArea = 17887;      // "Drawing area"
constexpr int kPromptSplitter = 17889;         // "Splitter"
constexpr int kPromptFlagList = 17891;         // "Lists all flags."
constexpr int kPromptScrollBar = 17894;        // "Scroll bar"
constexpr int kPromptDynamicDcSliders = 17900;  // "Use the sliders to change the battery voltage..."
constexpr int kPromptDynamicDcKeys = 17901;    // "Use the cursor Up Arrow and Down Arrow keys..."
constexpr int kPromptProbeClick = 17910;       // "Click on a node or a part."
constexpr int kPromptPageTabs = 12363;         // "Click on a name to select the page..."
// The page-tab strip's four arrow buttons: first, left, right, last.
constexpr int kPromptTabArrows[] = {kPromptPageTabs, 19200, 19201, 19202, 19203};

// Whether the kind's value steps with the up and down keys in Dynamic DC mode.
bool SteppedByKeys(const SchematicItem& item) {
  // Matches the definition's display name exactly, including case. An item without a definition or
  // a name counts as not stepped.
  const ComponentDefinition* definition = FindComponentDefinition(item.Definition());
  if (definition == nullptr || definition->displayName == nullptr) return false;
  for (const char* name : {"Battery", "Resistor", "ISpice", "VSpice"}) {
    if (std::string_view(definition->displayName) == name) return true;
  }
  return false;
}

}  // namespace

int CCirDraw::GetContextHelpId(const QPoint& point) const {
  // The tests run from the child widgets to the panes behind them, and the first hit decides. A
  // point that meets none of them gives 0, meaning no prompt.
  if (textArea->isVisible() && textArea->geometry().contains(point)) {
    const DocumentHost* host = CurrentDocumentHost();
    return host != nullptr && host->ProbeShowing() ? kPromptProbeClick : kPromptTextArea;
  }
  for (size_t pane = 0; pane < kPaneCount; ++pane) {
    for (const QScrollBar* bar : {hScrollBars[pane], vScrollBars[pane]}) {
      if (bar->isVisible() && bar->geometry().contains(point)) return kPromptScrollBar;
    }
    const CTab* strip = tabStrips[pane];
    if (strip->isVisible() && strip->geometry().contains(point)) {
      // The strip reports 0 for a point off its arrow buttons, which selects the general page-tab
      // prompt; 1 to 4 select the arrows. The array has five entries, so the index must stay
      // within 0 to 4.
      return kPromptTabArrows[strip->ArrowButtonAtPoint(point - strip->pos())];
    }
    // The corner box right of the pane's horizontal scroll bar opens the flag menu.
    const QRect rect = PaneRect(static_cast<int>(pane));
    const int sb = ScrollBarSize();
    if (!rect.isEmpty() && QRect(rect.right() + 1, rect.bottom() + 1, sb, sb).contains(point)) return kPromptFlagList;
  }
  if (SplitterHitTest(point) != 0) return kPromptSplitter;
  if (PaneFromPoint(point, nullptr) == -1) return 0;
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && (host->ProbeShowing() || host->ProbeModeOn())) return kPromptProbeClick;
  if (DynamicDcOn()) {
    const SchematicItem* selected = nullptr;
    // Stops at the first live selected item in list order. With several selected, that one alone
    // decides between the keys prompt and the sliders prompt.
    for (const SchematicItem* item = circuit.items.head; item != nullptr && selected == nullptr; item = item->next) {
      if (item->live == 1 && (item->selection & kSelectedBit) != 0) selected = item;
    }
    return selected != nullptr && selected->kind == kItemComponent && SteppedByKeys(*selected) ? kPromptDynamicDcKeys
                                                                                                  : kPromptDynamicDcSliders;
  }
  return kPromptDrawingArea;
}

QRect CCirDraw::VisibleGridArea() const {
  const int pane = GetActivePane();
  if (pane < 0) return {};
  const QRect r = PaneRect(pane);
  // PaneToGrid expects pixels relative to the pane, so the corners are 0, 0 and the pane's width
  // and height, not window positions. With no active pane the result is an empty rectangle.
  const QPoint top_left = PaneToGrid(QPoint(0, 0), pane);
  const QPoint bottom_right = PaneToGrid(QPoint(r.width(), r.height()), pane);
  return QRect(top_left, bottom_right);
}

// ---- Windows

CCirFrame* CreateSchematicWindow(const std::string& file_name) {
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr;
  CCirFrame* frame = nullptr;
  // Running out of memory while building the frame or its view becomes a null result, which
  // callers must check. Without a main window the frame is still created, just not attached to
  // one.
  try {
    frame = new CCirFrame;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (main != nullptr) main->CreateDocumentFrame(frame);
  frame->SetTitle(file_name);
  frame->ApplyNewCircuitDefaults();
  return frame;
}

CCirFrame* NewSchematicWindow(const std::string* file_name) {
  const std::string name = file_name != nullptr ? *file_name : MakeNewFileName(kFileSchematic);
  CCirFrame* frame = CreateSchematicWindow(name);
  if (frame == nullptr) return nullptr;
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  // Only a window that got its name from MakeNewFileName counts as untitled; a name given by the
  // caller is taken as the file's own.
  view->untitled = file_name == nullptr;
  view->Document().path = name;
  view->SetMode(kModeSelect);
  ApplyNewSchematicDefaults(view->Document().windowData, view->circuit);
  FillUncarriedPlotColors(view->Document().windowData, view->Document().analysisFile.window);
  // Has to follow the defaults, since it copies the window data into the view. It also sets
  // fitPending from that data, so clearing the flag on the next line must come after it.
  view->ApplyDocumentWindowData();
  view->fitPending = false;  // a new circuit keeps the zoom the user draws at
  return frame;
}

void FinishOpenedWindow(CCirFrame& frame, int flags) {
  auto* view = dynamic_cast<CCirDraw*>(frame.view);
  view->activePane = view->GetActivePane();
  if ((flags & (kOpenMaximized | kOpenMaximizedWhenNew)) != 0) {
    // A virtual call: CCirFrame uses the placement stored in the file, if there is one, in place
    // of maximising.
    frame.ShowMaximized();
  } else {
    ShowDocumentFrame(frame, kShowNormal);
  }
  view->SetMode(kModeSelect);
  view->setFocus();
}

CCirFrame* OpenCircuitFile(const std::string& path, int flags, int* error) {
  int failure = 0;
  if (error != nullptr) *error = 0;
  // An open window of the file comes forward instead of a second copy.
  std::string completed;
  int find_error = 0;
  if (CMDIFrame* open = FindOpenDocument(completed, path, kFindNameIsFullPath | kFindSilent, kFileSchematic, find_error)) {
    // Returned as it is, with error left at 0 and without reading the file again, so unsaved
    // changes in that window stay. A window of another type under this name does not count, and a
    // new one is opened.
    if (auto* existing = dynamic_cast<CCirFrame*>(open)) return existing;
  }
  CCirFrame* frame = CreateSchematicWindow(path);
  if (frame == nullptr) {
    failure = kErrorOutOfMemory;
    if ((flags & kOpenQuiet) == 0) {
      ShowMessage("E", kErrorOutOfMemory);
      // Tells the caller that the user has already seen the message. With kOpenQuiet nothing is
      // shown and the caller gets kErrorOutOfMemory itself.
      failure = kErrorReported;
    }
    if (error != nullptr) *error = failure;
    return nullptr;
  }
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  failure = LoadCircuitIntoWindow(view->Document(), path, flags, ProgramRunStatus());
  QApplication::restoreOverrideCursor();
  if (failure != kOk) {
    // A load that fails leaves no window.
    view->SetModified(false);
    // The frame's destructor deletes the view too, so neither pointer may be used after this.
    delete frame;
    if (error != nullptr) *error = failure;
    return nullptr;
  }
  view->untitled = false;
  FillUncarriedPlotColors(view->Document().windowData, view->Document().analysisFile.window);
  view->SetModified(false);
  if ((flags & (kOpenNoRecentFile | kOpenNoRecentFile2 | kOpenHidden)) == 0) AddRecentFile(path);
  view->textArea->SetText(view->circuit.textArea);
  RebuildPartNumberTable(view->circuit);
  // The flag starts at 1 in a new view and is set again by CircuitEdited; a circuit just loaded
  // starts with it cleared.
  view->netlistStale = 0;
  // The panes and pages must be in place before FinishOpenedWindow picks the active pane and shows
  // the frame. A fit left pending here is carried out by the resize events that follow.
  view->ApplyDocumentWindowData();
  FinishOpenedWindow(*frame, flags);
  return frame;
}

CCirDraw* SchematicViewAtCursor() {
  // Climbs from the innermost widget, so a point on a scroll bar, a tab strip or the text area
  // still finds the view around it.
  for (QWidget* widget = QApplication::widgetAt(QCursor::pos()); widget != nullptr; widget = widget->parentWidget()) {
    if (auto* view = dynamic_cast<CCirDraw*>(widget)) return view;
    // Stops at a top-level window. A popup such as the flag menu has the view as its parent, but a
    // cursor over it does not count as being over the schematic.
    if (widget->isWindow()) break;
  }
  return nullptr;
}
