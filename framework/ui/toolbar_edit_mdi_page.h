// CToolEditMDIPage, the "Tool Bar" page of a document window's Properties sheet: which buttons
// that window's own tool bar shows, and whether it sits at the top or on the left. OK lays the
// bar out again with the choice; Cancel after an Apply puts the bar back as it was.
#pragma once

#include "framework/ui/toolbar_edit_page.h"

class CDraw;
class CDrawToolBar;

class CToolEditMDIPage : public CToolEditPage {
 public:
  // The page of the view's bar (the view must have one).
  explicit CToolEditMDIPage(CDraw& view);
};
