// The Go To X and Go To Y sheets of the 2D plot view: the user types a value and presses "Left"
// or "Right", and that cursor of the current graph moves to the next point where the curve's X
// (or Y) reaches the value. The sheet stays open between presses; Enter and "Close" end it. The
// typed texts and the sheet's place are kept for the next time.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"

class CAPDraw;
class CPropertyEdit;

// The sheet's buttons.
constexpr int kIdGotoLeft = 105;
constexpr int kIdGotoRight = 106;
constexpr int kIdGotoClose = 23;
// The value field of its page.
constexpr int kIdGotoValue = 10;
// The commands that open the sheets.
constexpr int kCommandGotoX = 17182;
constexpr int kCommandGotoY = 17183;
constexpr int kCommandGotoPerformance = 17190;

class CGotoXYPage : public CPropertyPage2 {
 public:
  CGotoXYPage();
  bool OnInitDialog() override;
  CPropertyEdit* value = nullptr;
};

class CCursorGotoXYSheet : public CPropertySheet2 {
 public:
  // `command` is kCommandGotoX or kCommandGotoY.
  CCursorGotoXYSheet(CAPDraw& view, int command, QWidget* parent);

  bool OnInitDialog() override;
  // Enter and "Close": the typed text is kept and the sheet ends.
  void OnOK() override;
  void OnCancel() override;
  // "Left" (cursor 0) and "Right" (cursor 1).
  void GotoValue(int cursor);

  CGotoXYPage page;

 private:
  void KeepText();
  CAPDraw& view_;
  int command_;
};

// Switches the view to Cursor mode and runs the sheet of the command (the Go To Performance
// sheet waits for the performance functions' windows and says so).
void CursorGoTo(CAPDraw& view, int command);
