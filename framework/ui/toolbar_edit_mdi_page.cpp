#include "framework/ui/toolbar_edit_mdi_page.h"

#include "framework/ui/document_window.h"
#include "framework/ui/draw_tool_bar.h"

CToolEditMDIPage::CToolEditMDIPage(CDraw& view)
    : CToolEditPage(kToolBarPageTemplate, view.toolBar->Records(), &view.toolBar->position, [&view] {
        if (view.toolBar != nullptr) ToolBarLayout(*view.toolBar, view.frame);
      }) {}
