/*
 * Writes one status bar pane from the mouse position, the caret or a plot point, and empties it
 * when none of them applies. A pass first walks the window list for visible schematic views, which
 * also clears the marks in views the mouse has left. It then looks at the topmost document window,
 * whose caret or plot text overwrites schematic coordinates written a moment before.
 */
#include "app/ui/coordinate_pane.h"

#include <QApplication>
#include <QCursor>

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "core/text_format.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/cross_hair.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/window_list.h"
#include "plots/ui/plot_view.h"

namespace {

// Whether the keyboard focus is in the text area.
bool TextAreaHasFocus(const CircuitTextArea& text) {
  // The focus may sit in a child widget of the text area, so descendants count too.
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == &text || text.isAncestorOf(focus));
}

// The schematic view loses its cross-hair and component outline: the mouse is not over one of
// its drawing panes.
void LeaveSchematicView(CCirDraw& view) {
  // The cross-hair is hidden only if this view is the one holding it; the outline is removed in
  // either case.
  if (CrossHairView() == &view) HideCrossHair(view);
  view.Tools().component.RemoveComponentGhost();
}

}  // namespace

std::string CaretPositionText(const CircuitTextArea& text) {
  int start = 0;
  int end = 0;
  text.GetSel(start, end);
  // The text area counts from 0 and the pane from 1. With a selection starting at character 45, in
  // the line of index 2 that begins at character 40, the result is "Ln 3,Col 6".
  const int line = text.LineFromChar(start);
  return StrSprintf("Ln %u,Col %u", static_cast<unsigned>(line + 1),
                    static_cast<unsigned>(start - text.LineIndex(line) + 1));
}

void UpdateCoordinatePane() {
  CMainFrame* main = TheMainFrame;
  if (main == nullptr || main->IsDestroyed() || !main->show_coordinates) return;
  CMyStatusBar* bar = main->StatusBar();
  if (bar == nullptr) return;
  const int index = bar->PaneIndex(kPaneCoordinates);
  if (index < 0) return;
  const QPoint cursor = QCursor::pos();
  CCirDraw* under_cursor = SchematicViewAtCursor();
  bool written = false;
  for (CDraw* each = WindowList::head; each != nullptr; each = each->nextView) {
    auto* view = dynamic_cast<CCirDraw*>(each);
    if (view == nullptr || view->kind != kWindowSchematic || view->frame == nullptr || !view->isVisible()) continue;
    const QPoint point = view->mapFromGlobal(cursor);
    // Only the view found under the cursor is asked for a pane. Another view covering the same
    // point gets -1 and is treated as left by the mouse.
    const int pane = view == under_cursor ? view->PaneFromPoint(point, nullptr) : -1;
    // The text area has no schematic coordinates.
    if (pane < 0 || pane == view->TextPane()) {
      LeaveSchematicView(*view);
      continue;
    }
    const QPoint grid = view->PaneToGrid(view->PointToPane(point, pane), pane);
    const std::string text = StrSprintf("%d,%d", grid.x(), grid.y());
    main->SetPaneTextFit(index, text);
    written = true;
  }
  CMDIFrame* top = GetTopDocumentFrame();
  CDraw* top_view = top != nullptr ? top->view : nullptr;
  auto* circuit_view = dynamic_cast<CCTDraw*>(top_view);
  // A schematic's caret is shown only while its text area has the focus; otherwise the coordinates
  // from the loop stay.
  if (circuit_view != nullptr && circuit_view->textArea != nullptr &&
      (top->kind == kWindowTextCircuit || (top->kind == kWindowSchematic && TextAreaHasFocus(*circuit_view->textArea)))) {
    main->SetPaneTextFit(index, CaretPositionText(*circuit_view->textArea));
  } else if (auto* plot = dynamic_cast<CAPDraw*>(top_view);
             plot != nullptr && (top->kind == kWindowPlot2D || top->kind == kWindowFilterResponse ||
                                 top->kind == kWindowPerformance)) {
    main->SetPaneTextFit(index, plot->CursorTipText(plot->mapFromGlobal(cursor)));
  } else if (!written) {
    // Without this, the pane would keep the last position after the mouse has moved away.
    bar->SetPaneText(index, {});
  }
}
