// CToolEditMDIPage, the "Tool Bar" page of a document window's Properties sheet: which buttons
// that window's own tool bar shows, and whether it sits at the top or on the left. OK lays the
// bar out again with the choice; Cancel after an Apply puts the bar back as it was. The same page
// edits a window kind's default set instead, which the windows of that kind made later copy.
#pragma once

#include "framework/ui/toolbar_edit_page.h"

class CDraw;
class CDrawToolBar;

class CToolEditMDIPage : public CToolEditPage {
 public:
  // The page of the view's bar (the view must have one).
  explicit CToolEditMDIPage(CDraw& view);
  // The page of the default set of a window kind (one that has a set: ToolBarKinds()).
  explicit CToolEditMDIPage(int window_kind);
};
