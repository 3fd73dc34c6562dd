// The properties sheet of a performance window: its Plot page edits the curves (which function
// of which waveform each measures, under which condition and with which arguments, against
// which step variable, in which plot, shown or not), adds and deletes curves, and sets the
// title; its Format page sets each curve's axis ranges, formats and automatic scaling; its Colors
// page the window's colours and each curve's colours, line width and pattern; the Tool Bar page
// the window's own bar. The pages work on copies of the curves; OK and Apply write them into the
// view and rebuild it, Cancel puts back what the window had when the sheet opened (also after an
// Apply).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/dialog_base.h"
#include "specialplots/plot_spec.h"
#include "specialplots/ui/performance_color_page.h"
#include "specialplots/ui/performance_format_page.h"

class CPMDraw;
class CToolEditMDIPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// Controls of the Plot page.
constexpr int kIdPlotsList = 20202;
constexpr int kIdTitleEdit = 20225;
constexpr int kIdAutoTitle = 20226;
constexpr int kIdXAxisCombo = 20523;
constexpr int kIdShowCurve = 20203;
constexpr int kIdPlotGroupCombo = 20204;
constexpr int kIdFunctionCombo = 20524;
constexpr int kIdWaveformCombo = 20525;
constexpr int kIdBooleanEdit = 20526;
constexpr int kIdFirstArgumentLabel = 100;
constexpr int kIdFirstArgumentEdit = 20527;
constexpr int kIdAddCurve = 1013;
constexpr int kIdDeleteCurve = 1014;
// The condition edit takes at most this many characters.
constexpr int kBooleanEditLength = 50;

class CPMPlotPage : public CPropertyPage2 {
 public:
  explicit CPMPlotPage(CPMDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;

  // The working copies of the curves and the one shown.
  std::vector<PlotSpec> working;
  int selected = 0;

  QListWidget* plots = nullptr;
  CPropertyEdit* titleEdit = nullptr;
  QCheckBox* autoTitle = nullptr;
  QComboBox* xAxis = nullptr;
  QCheckBox* show = nullptr;
  QComboBox* plotGroup = nullptr;
  QComboBox* function = nullptr;
  QComboBox* waveform = nullptr;
  CPropertyEdit* boolean = nullptr;
  QLabel* argumentLabels[3] = {};
  CPropertyEdit* arguments[3] = {};

 private:
  // The controls show the selected working curve.
  void FillControls();
  // The controls go into the selected working curve.
  void ReadControls();
  void FillList();
  void UpdateTitle();
  void SelectCurve(int index);
  void AddCurve();
  void DeleteCurve();
  CPMDraw& view_;
  bool filling_ = false;
  // Set once the controls show the curve: changes before that are the controls being made.
  bool ready_ = false;
};

class CPMPropSheet : public CPropertySheet2 {
 public:
  // start_mode 1: from the Properties command; 2: a new window (its last curve is selected).
  CPMPropSheet(CPMDraw& view, int start_mode, QWidget* parent);
  ~CPMPropSheet() override;
  bool OnInitDialog() override;
  void OnOK() override;
  void Apply() override;
  void OnCancel() override;

  CPMPlotPage plotPage;
  CPMFormatPage formatPage;
  CPMColorPage colorPage;
  // The window's own tool bar (when it has one).
  std::unique_ptr<CToolEditMDIPage> toolPage;

 private:
  CPMDraw& view_;
  int startMode_;
  // The window's curves and title as the sheet found them.
  std::vector<PlotSpec> savedCurves_;
  std::string savedTitle_;
  bool savedAutoTitle_ = true;
};
