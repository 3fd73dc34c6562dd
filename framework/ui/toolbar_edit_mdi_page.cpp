/*
 * Connects the shared button page to one window's live bar or to a window kind's default set, by
 * handing the base class the records, position and callback to work on.
 */
#include "framework/ui/toolbar_edit_mdi_page.h"

#include <stdexcept>

#include "framework/ui/document_window.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/window_button_sets.h"

CToolEditMDIPage::CToolEditMDIPage(CDraw& view)
    : CToolEditPage(kToolBarPageTemplate, view.toolBar->Records(), &view.toolBar->position, [&view] {
        // Looks the bar up anew at each call, so a view whose bar has gone is passed over.
        if (view.toolBar != nullptr) ToolBarLayout(*view.toolBar, view.frame);
      }) {}

namespace {

// Runs inside the base class initialiser, where a null set would be dereferenced at once, hence
// the exception.
WindowButtonSet& DefaultSetOfKind(int window_kind) {
  WindowButtonSet* set = GetToolBarButtonSet(window_kind);
  if (set == nullptr) throw std::invalid_argument("a window kind without a tool bar");
  return *set;
}

}  // namespace

CToolEditMDIPage::CToolEditMDIPage(int window_kind)
    : CToolEditPage(kToolBarPageTemplate, DefaultSetOfKind(window_kind).records,
                    &DefaultSetOfKind(window_kind).position, {}) {}
