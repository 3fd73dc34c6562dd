// The Go To sheets of the 2D plot view's Cursor mode. Go To X and Go To Y: the user types a value
// and presses "Left" or "Right", and that cursor of the current graph moves to the next point
// where the curve's X (or Y) reaches the value. Go To Performance: a performance function
// (Rise_Time, Peak_X, X_Level...) is measured on a chosen waveform and the cursors move to the
// points it marks, its value shown on the page. The sheets stay open between presses; Enter
// and "Close" end them. A Cases page chooses the run searched when the analysis repeats (a
// temperature list, stepping, Monte Carlo). The typed texts, the function with its arguments
// and the sheets' places are kept for the next time.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"
#include "plots/ui/plot_page.h"

class CANDraw;
class CAPDraw;
class CPropertyEdit;
class QPushButton;

// The sheet's buttons.
constexpr int kIdGotoLeft = 105;
constexpr int kIdGotoRight = 106;
constexpr int kIdGotoClose = 23;
// The value field of its page.
constexpr int kIdGotoValue = 10;
// The result text of the Performance page.
constexpr int kIdGotoResult = 20534;
// The commands that open the sheets.
constexpr int kCommandGotoX = 17182;
constexpr int kCommandGotoY = 17183;
constexpr int kCommandGotoPerformance = 17190;
// The Cases page's templates: all ten stepping entries, or the first five.
constexpr int kCasesTemplateTen = 17191;
constexpr int kCasesTemplateFive = 17192;

class CGotoXYPage : public CPropertyPage2 {
 public:
  CGotoXYPage();
  bool OnInitDialog() override;
  CPropertyEdit* value = nullptr;
};

// The run a Go To searches: the temperature, step values or case of a repeated analysis. It
// opens on the run of the current graph's left cursor.
class CCasesPage : public CPlotPage {
 public:
  CCasesPage(CAPDraw& view, int template_id);
};

class CPerformancePage : public CPlotPage {
 public:
  explicit CPerformancePage(CAPDraw& view);
  bool OnInitDialog() override;
  QLabel* result = nullptr;
  // The function whose arguments the edits show.
  int currentFunction = 0;

 private:
  CAPDraw& view_;
};

// What Go To X and Go To Y move in a view whose cursors are not those of a 2D plot's graphs (the
// 3D window's cursors on its surface).
class CursorGotoTarget {
 public:
  virtual ~CursorGotoTarget() = default;
  // Whether the Y values are digital states (a Y is then typed as one state letter).
  virtual bool GotoValuesDigital() const = 0;
  // Moves cursor `cursor` (0 left, 1 right) to the next point where its curve reaches `value` on
  // axis `axis` (0 X, 1 Y) and shows it; false when no point does.
  virtual bool GotoCursorValue(int cursor, int axis, double value) = 0;
};

// The template of the Cases page for the view's analysis: ten step combos when one of the
// stepping entries 6 to 10 is on (and Monte Carlo is not), else five.
int ChooseCasesTemplate(const RunGrid& grid);

// What the Go To sheets share: the view (a 2D plot view, or another view with cursors that is a
// CursorGotoTarget), the Cases page of a 2D analysis plot, and the buttons
// "Left" (105), "Right" (106, the OK button) and "Close" (23, the Cancel button).
class CCursorGotoSheet : public CPropertySheet2 {
 public:
  CCursorGotoSheet(CANDraw& view, const std::string& caption, DialogPosition* position, QWidget* parent);
  ~CCursorGotoSheet() override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // "Left" (cursor 0) and "Right" (cursor 1).
  virtual void GotoValue(int cursor) = 0;
  // The run to search: the Cases page's choice, else the run of the cursor.
  int SearchRun(int graph, int cursor) const;

  QPushButton* leftButton = nullptr;
  QPushButton* rightButton = nullptr;
  CCasesPage* casesPage = nullptr;

 protected:
  // Adds the Cases page (after the sheet's own page) and makes the buttons.
  void FinishSheet();
  // Keeps what the page holds for the next time.
  virtual void KeepValues() = 0;
  // The Cases page goes before the sheet's own page (a derived sheet's destructor calls it), so
  // that no tab change reaches a page already gone.
  void DropCasesPage();
  CANDraw& view_;
  // The view as a 2D plot view; null for the other views.
  CAPDraw* plot_;

 private:
  // "Close" takes the Cancel button's place and "Right" the OK button's; "Left" is made beside
  // "Right"; Apply and Help go.
  void MakeGotoButtons();
  // At its first opening the sheet goes to the main window's right edge, under its menu bar (the
  // base places it where it stood last afterwards).
  void PlaceGotoSheet();
  DialogPosition* position_;
};

class CCursorGotoXYSheet : public CCursorGotoSheet {
 public:
  // `command` is kCommandGotoX or kCommandGotoY.
  CCursorGotoXYSheet(CANDraw& view, int command, QWidget* parent);
  ~CCursorGotoXYSheet() override;
  void GotoValue(int cursor) override;

  CGotoXYPage page;

 protected:
  void KeepValues() override;

 private:
  // The value typed (a state letter for a digital Y) is looked for on the sheet's axis from the
  // point after the cursor's, and the cursor moves there; a beep when it is not found.
  void GotoXYValue(int cursor);
  int command_;
};

// A performance function is measured on the waveforms of a 2D plot view.
class CCursorGotoPerformanceSheet : public CCursorGotoSheet {
 public:
  CCursorGotoPerformanceSheet(CAPDraw& view, QWidget* parent);
  ~CCursorGotoPerformanceSheet() override;
  void GotoValue(int cursor) override;
  // "Right" only for a function that marks one point; "Left" reads "Go To" for one that marks two.
  void UpdatePerformanceButtons(int function_row);

  CPerformancePage page;

 protected:
  void KeepValues() override;

 private:
  // The performance function chosen is measured on its waveform in the run chosen, and the
  // cursors move to the points it marks; a beep when it finds none.
  void GotoPerformance(int cursor);
  CAPDraw& plotView_;
};

// The function, arguments, waveform and condition the Go To Performance sheet works with,
// remembered for the whole program.
PlotSpec& GotoPerformanceSpec();

// Switches the view to Cursor mode and runs the sheet of the command. Go To Performance needs a
// 2D plot view; Go To X and Y work in any view with cursors.
void CursorGoTo(CANDraw& view, int command);
