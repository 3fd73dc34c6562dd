#include "specialplots/ui/graph3d_window.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>

#include "app/new_window_defaults.h"
#include "core/resource_text.h"
#include "core/text_format.h"
#include "engine/run_status.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/tiled_print.h"
#include "platform/ui/accelerator_table.h"
#include "plots/plot_scaling.h"
#include "specialplots/ui/graph3d_sheet.h"
#include "specialplots/ui/special_plot_print.h"

namespace {

// The tables the view translates, in order: its own, the edit keys, the analysis views', every
// document view's.
constexpr int kEditKeysTable = 504;
constexpr int kAnyAnalysisViewKeysTable = 519;
constexpr int kAnyDocumentViewKeysTable = 514;

// The modes the window offers: Select, Cursor, Text and the drawing modes of its tool bar.
constexpr int kOfferedModes[] = {kModeSelect,  kModeCursor,  kModeText, kModeLine, kModeEllipse,
                                 kModeRectangle, kModeDiamond, kModeArc,  kModePie,  kModePolygon};

// The display options of the 2D plot the 3D view has no use for.
constexpr int kFirstDisplayCommand = kCommandDataPoints;
constexpr int kLastDisplayCommand = kCommandBaseline;

// The number formats of the axes take their scale and suffix from the axis's plot range.
void AdaptFormats(Graph3DWindowRecord& settings, const SurfaceGrid& surface) {
  for (size_t a = 0; a < 3; ++a) {
    const double reference = ChooseAxisFormatReference(surface.plotMin[a], surface.plotMax[a]);
    FormatSuffixParts(settings.axisValueFormat[a], reference);
    FormatSuffixParts(settings.axisScaleFormat[a], reference);
  }
}

}  // namespace

CG3DDraw::CG3DDraw() : MeasuringPlotView(static_cast<CANDraw&>(*this)) {
  kind = kWindowPlot3D;
  mode = kModeSelect;
  SetOfferedCommands({std::begin(kOfferedModes), std::end(kOfferedModes)});
  settings.rotation = kResetRotation;
  MapSpecialPlotPrintCommands(*this);
  InstallCommands();
  flashTimer_ = new QTimer(this);
  flashTimer_->setInterval(kFlashCursorInterval);
  connect(flashTimer_, &QTimer::timeout, this, [this] { OnFlashTimer(); });
  flashTimer_->start();
}

CG3DDraw::~CG3DDraw() {
  if (source != nullptr) source->ClearCursorMarkers(this);
}

void CG3DDraw::InstallCommands() {
  const auto has_data = [this](CommandState& state) { state.Enable(surface.HasGrid()); };
  MapCommand(kCommandProperties, [this](int) { ShowG3DProperties(1); });
  MapUpdate(kCommandProperties, [this](CommandState& state) { state.Enable(!SourceBusy()); });
  MapCommand(kCommandRestoreLimitScales, [this](int) {
    ResetView();
    InvalidateAll();
  });
  MapUpdate(kCommandRestoreLimitScales, has_data);
  MapCommand(kCommand3DFont, [this](int) {
    // The font of the selected texts, or when none is selected the window's own.
    if (ChangeSelectedTextFont()) return;
    if (ChooseFontForSpec(window(), settings.font)) {
      MarkCircuitModified();
      InvalidateAll();
    }
  });
  MapUpdate(kCommand3DFont, has_data);
  MapCommand(kModeCursor, [this](int) { SetMode(kModeCursor); });
  MapCommandRange(kCommandContourView, kCommandRotateZDown, [this](int id) {
    bool contour = settings.contour != 0;
    bool redraw = false;
    ApplyRotationCommand(id, settings.rotation, contour, redraw);
    settings.contour = contour ? 1 : 0;
    if (redraw) InvalidateAll();
  });
  // Of the 2D plot's display options only the minor logarithmic grids apply.
  MapUpdateRange(kFirstDisplayCommand, kLastDisplayCommand, [](CommandState& state) { state.Enable(false); });
  MapCommand(kCommandMinorLogGrids, [this](int) {
    displayOptions_ ^= kDisplayMinorLogGrids;
    InvalidateAll();
  });
  MapUpdate(kCommandMinorLogGrids, [this](CommandState& state) {
    state.Enable(surface.HasGrid());
    state.SetCheck((displayOptions_ & kDisplayMinorLogGrids) != 0 ? 1 : 0);
  });
  // The arrow keys repeat the last cursor function in their direction, plain for the left
  // cursor and with Shift for the right one.
  const auto in_cursor_mode = [this](CommandState& state) { state.Enable(mode == kModeCursor && surface.HasGrid()); };
  MapCommandRange(kCursorLeft, kCommandRightCursorDown, [this](int id) {
    const int cursor = id >= kCommandRightCursorLeft ? 1 : 0;
    cursorDirection = kCursorLeft + (id - kCursorLeft) % 4;
    StepCursor(cursor, cursorDirection, nextCursorFunction);
  });
  MapUpdateRange(kCursorLeft, kCommandRightCursorDown, in_cursor_mode);
  // A cursor function becomes the one the arrows repeat, and moves the active cursor at once.
  MapCommandRange(kCursorNext, kCursorGlobalLow, [this](int id) {
    nextCursorFunction = id;
    StepCursor(activeCursor, cursorDirection, id);
  });
  MapUpdateRange(kCursorNext, kCursorGlobalLow, [this, in_cursor_mode](CommandState& state) {
    in_cursor_mode(state);
    state.SetCheck(state.id == nextCursorFunction ? 1 : 0);
  });
  // Go To X and Go To Y switch to Cursor mode and open their sheet. The cursor tags (Ctrl+L,
  // Ctrl+R) stay with the 2D plot: a tag points at a graph's curve in its plot units, and the
  // surface has no such plot, so here they do nothing.
  for (const int id : {kCommandGotoX, kCommandGotoY}) {
    MapCommand(id, [this](int command) { CursorGoTo(*this, command); });
    MapUpdate(id, [this](CommandState& state) { state.Enable(surface.HasGrid() && !SourceBusy()); });
  }
}

void CG3DDraw::SetMode(int new_mode) {
  const bool cursors_change = (new_mode == kModeCursor) != (mode == kModeCursor);
  // Leaving Cursor mode takes the cursors' markers off the analysis plot.
  if (mode == kModeCursor && new_mode != kModeCursor && source != nullptr) source->ClearCursorMarkers(this);
  CANDraw::SetMode(new_mode);
  if (cursors_change) InvalidateAll();
  if (new_mode == kModeCursor) PublishCursors();
}

void CG3DDraw::PublishCursors() {
  if (source == nullptr || frame == nullptr || !isVisible() || mode != kModeCursor || !surface.HasGrid()) return;
  if (frame->mdiArea() == nullptr || frame->mdiArea()->activeSubWindow() != frame) return;
  if (settings.performance != 0) {
    source->ClearCursorMarkers(this);
    return;
  }
  const SurfacePoint left = SurfaceCursorPoint(surface, cursors[0]);
  const SurfacePoint right = SurfaceCursorPoint(surface, cursors[1]);
  source->LinkCursorMarkers(*this, settings.plotSpec.graphIndex, {{{left.x, left.y}, {right.x, right.y}}});
}

void CG3DDraw::UpdateTitle() {
  std::string caption = "Graph3D:" + settings.title;
  if (caption.size() > kGraph3DCaptionLength) caption.resize(kGraph3DCaptionLength);
  if (frame != nullptr) frame->SetTitle(caption);
}

void CG3DDraw::ResetView() {
  surface.RestoreRanges();
  settings.rotation = kResetRotation;
}

void CG3DDraw::RebuildData() {
  const RunGrid grid = Grid();
  // The rows are computed under the wait cursor; a large source shows its progress in the
  // status bar, whose text comes back afterwards.
  RunStatus& status = ProgramRunStatus();
  const bool status_shown = status.StatusBarShown();
  const std::string saved_text = status_shown ? status.StatusText() : std::string();
  bool progress_shown = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RebuildSurface(surface, grid, {&settings.plotSpec, settings.patchesX, settings.patchesZ, settings.performance != 0},
                 [&](int percent) {
                   if (!status_shown) return;
                   status.SetStatusText(StrSprintf(LoadResourceText(kMessagePreparingDataPoints).c_str(), percent));
                   progress_shown = true;
                 });
  QApplication::restoreOverrideCursor();
  if (progress_shown) status.SetStatusText(saved_text);
  if (settings.autoTitle != 0 && settings.plotSpec.graphIndex >= 0) {
    settings.title = ComposeAutoTitle(grid, settings.plotSpec, settings.performance != 0);
  }
  UpdateTitle();
  if (surface.HasGrid()) AdaptFormats(settings, surface);
  PlaceSurfaceCursors(surface, cursors);
  InvalidateAll();
  PublishCursors();
}

bool CG3DDraw::ShowG3DProperties(int mode_of_sheet) {
  if (SourceBusy()) return false;
  CG3DGetSheet sheet(*this, mode_of_sheet, window());
  if (sheet.DoModal() != kIdOk) return false;
  MarkCircuitModified();
  return true;
}

void CG3DDraw::ApplyRecord(const Graph3DWindowRecord& saved) {
  settings = saved;
  settings.kind = analysisKind;
  TakeWindowRecord(saved);
  objectFont = settings.objectFont;
}

void CG3DDraw::StoreRecord(AnalysisFileData& file) {
  Graph3DWindowRecord saved = settings;
  FillWindowRecord(saved);
  file.graph3dWindows.push_back(std::move(saved));
}

void CG3DDraw::EditClear() {
  if (!SourceBusy()) DeleteSelectedPlotObjects();
}

void CG3DDraw::UpdateEditCommand(CommandState& state) {
  if (SourceBusy()) {
    state.Enable(false);
  } else {
    CANDraw::UpdateEditCommand(state);
  }
}

bool CG3DDraw::PreTranslateKey(QKeyEvent& event) {
  for (const int id : {k3DViewKeysTable, kEditKeysTable, kAnyAnalysisViewKeysTable, kAnyDocumentViewKeysTable}) {
    const AcceleratorTable* table = LoadedAcceleratorTable(id);
    if (table == nullptr) continue;
    if (const int command = table->Translate(event); command != 0) {
      // A key of the tables whose command the window does not offer does nothing.
      if (frame != nullptr) {
        ExecuteCommand(*frame, command);
      } else {
        ExecuteCommand(*this, command);
      }
      return true;
    }
  }
  return false;
}

void CG3DDraw::keyPressEvent(QKeyEvent* event) {
  // The keys when no table is loaded (the program loads them at its start).
  if (LoadedAcceleratorTable(k3DViewKeysTable) == nullptr && PreTranslateKey(*event)) return;
  CANDraw::keyPressEvent(event);
}

void CG3DDraw::OnFlashTimer() {
  if (settings.flashCursor == 0 || mode != kModeCursor || !hasFocus() || !surface.HasGrid() || dragAxis >= 0) return;
  // The cursors go for an eighth of a second; a repaint meanwhile draws them anew and ends it.
  DrawContext dc;
  GetWindowDC(dc);
  DrawCursor(dc, -1);
  update();
  flashHidden_ = true;
  QTimer::singleShot(kFlashCursorGap, this, [this] {
    if (!flashHidden_) return;
    flashHidden_ = false;
    DrawContext again;
    GetWindowDC(again);
    DrawCursor(again, -1);
    update();
  });
}

// ---- Printing


void CG3DDraw::PrintTile(QPainter& painter, const QRect& rect, double to_printer, int /*tile*/, bool monochrome) {
  DrawTileAsOnScreen(painter, rect, to_printer, monochrome, [this](DrawContext& context, const QRect& area) {
    PaintBackground(context, area);
    printing = true;
    DrawPlot(context, area);
    printing = false;
  });
}

// ---- The frame

CG3DFrame::CG3DFrame() {
  kind = kWindowPlot3D;
  view = &view_;
  view_.frame = this;
  SetView(&view_);
  SetupWindowToolBar(view_);
  // Activated in Cursor mode, the window's cursors become the analysis plot's markers; in any
  // other mode a link that marks no graph is let go.
  connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates old_state, Qt::WindowStates state) {
    if (!(state & Qt::WindowActive) || (old_state & Qt::WindowActive) || view_.source == nullptr) return;
    CG2DDraw& plot = *view_.source;
    if (view_.mode == kModeCursor) {
      if (plot.linkedMarkerOwner != &view_) view_.PublishCursors();
    } else if (plot.linkedMarkerGraph < 0) {
      plot.linkedMarkerOwner = nullptr;
    }
  });
}

// ---- Opening

namespace {

void BuildAndShow(CG3DFrame& frame) {
  CG3DDraw& view = frame.View();
  // The display options of the analysis plot (the minor logarithmic grids).
  if (view.source != nullptr) view.CopyDisplayWordFromPlot(*view.source);
  view.RebuildData();
}

}  // namespace

CG3DFrame* New3DPlotWindow(CG2DDraw& plot) {
  CG3DFrame* frame = NewMeasuringFrame<CG3DFrame>(plot);
  CG3DDraw& view = frame->View();
  ApplyNewGraph3DDefaults(view.settings);
  view.settings.kind = plot.analysisKind;
  view.settings.plotSpec.Init(0, view.Grid());
  view.settings.rotation = kResetRotation;
  view.UpdateTitle();
  frame->ShowMaximized();
  BuildAndShow(*frame);
  view.setFocus();
  if (!view.ShowG3DProperties(2)) {
    // Not the user's close of a window the circuit keeps.
    view.CloseWithAnalysis();
    return nullptr;
  }
  return frame;
}

CG3DFrame* Open3DPlotWindow(CG2DDraw& plot, const Graph3DWindowRecord& saved) {
  CG3DFrame* frame = NewMeasuringFrame<CG3DFrame>(plot);
  CG3DDraw& view = frame->View();
  view.ApplyRecord(saved);
  view.UpdateTitle();
  frame->AdjustForFrameEdges(saved.placement);
  BuildAndShow(*frame);
  return frame;
}
