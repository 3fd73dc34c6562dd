// The cursor of a view's edit mode and the busy cursor. A busy cursor is never replaced: while it
// is shown, the other setters leave the cursor as it is.
#pragma once

class CDraw;

void SetDrawingCursor(CDraw& view);
void SetArrowCursor(CDraw& view);
// The nested busy cursor of the application.
void BeginBusyCursor();
void EndBusyCursor();
int BusyCursorCount();

// Shows the busy cursor for its lifetime.
class BusyCursorScope {
 public:
  BusyCursorScope() { BeginBusyCursor(); }
  ~BusyCursorScope() { EndBusyCursor(); }
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};
