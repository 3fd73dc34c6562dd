// The "Properties" sheet of the analysis plot window (F10): the Plot page (which waveforms show,
// in which graph, and the title), the Scales and Formats page (ranges and number formats), the
// Colors, Fonts, and Lines page (the plot's colours and each waveform's line), the Header page
// (the numeric output file's header and delimiter), the Save Waveforms page (a waveform of one run
// into a user waveform file) and the Tool Bar page (the window's own bar). The pages work
// on copies of the graphs' values; OK and Apply put them into the plot, Cancel puts back what
// the plot had when the sheet opened, and OK also carries them into the waveform rows, so the
// next run starts from them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/format_code.h"
#include "core/title_text.h"
#include "framework/ui/dialog_base.h"
#include "plots/ui/color_page_controls.h"
#include "plots/ui/plot_page.h"
#include "plots/ui/plot_view.h"
#include "plots/waveform_rows.h"

class CG2DDraw;
class CG2DPropSheet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class CPattern;
class CToolEditMDIPage;
struct UserWaveform;

// Controls of the pages.
constexpr int kIdPlotWaveforms = 20202;
constexpr int kIdPlotShow = 20203;
constexpr int kIdPlotGraph = 20204;
constexpr int kIdPlotX = 20207;  // probe mode
constexpr int kIdPlotY = 20208;  // probe mode
constexpr int kIdPlotTitle = 20225;
constexpr int kIdPlotAutoTitle = 20226;
constexpr int kIdScaleWaveforms = 20211;
constexpr int kIdScaleLowX = 20212;
constexpr int kIdScaleLowY = 20213;
constexpr int kIdScaleHighX = 20214;
constexpr int kIdScaleHighY = 20215;
constexpr int kIdScaleAutoX = 20216;
constexpr int kIdScaleAutoY = 20217;
constexpr int kIdScaleSameY = 20218;
constexpr int kIdScaleCommonFormats = 20219;
constexpr int kIdScaleSaveRanges = 20220;
constexpr int kIdScaleSlope = 1009;  // the slope unit combo
constexpr int kIdScaleFormatX = 19736;
constexpr int kIdScaleFormatY = 19737;
constexpr int kIdValueFormatX = 19739;
constexpr int kIdValueFormatY = 19740;
constexpr int kIdColorObjects = 20201;
constexpr int kIdHeaderLeft = 15691;
constexpr int kIdHeaderCenter = 15692;
constexpr int kIdHeaderRight = 15693;
constexpr int kIdDelimiterTab = 15694;
constexpr int kIdDelimiterSemicolon = 15695;
constexpr int kIdDelimiterComma = 15696;
constexpr int kIdDelimiterSpace = 15697;
constexpr int kIdDelimiterOther = 15698;
constexpr int kIdDelimiterOtherText = 15699;
constexpr int kIdSaveWaveforms = 15701;
constexpr int kIdSaveWaveformSave = 15702;
constexpr int kIdSaveWaveformDelete = 15703;
constexpr int kIdSaveWaveformLabel = 15704;
constexpr int kIdSaveWaveformName = 15705;
constexpr int kIdSaveWaveformBrowse = 15706;
constexpr int kIdSaveWaveformFile = 15707;

// What the sheet edits of one graph.
struct GraphSheetValues {
  std::string xText;
  std::string yText;
  bool hidden = false;
  int plotGroup = 1;
  bool xLinear = true;
  bool yLinear = true;
  std::array<double, 4> range{};  // minimum X, minimum Y, maximum X, maximum Y
  std::array<FormatCode, 2> valueFormat{};
  std::array<FormatCode, 2> scaleFormat{};
  int32_t slopeMethod = kSlopeNormal;
  WaveformStyle style;
  // Probe mode: each axis's range is found automatically (X, Y).
  std::array<bool, 2> autoScale{true, true};
};

class CG2DPlotPage : public CPropertyPage2 {
 public:
  explicit CG2DPlotPage(CG2DPropSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void ShowGraph(int graph);
  QListWidget* list = nullptr;
  QCheckBox* show = nullptr;
  QComboBox* group = nullptr;
  QLineEdit* title = nullptr;
  QCheckBox* autoTitle = nullptr;
  // Probe mode: the X and Y expressions of the chosen waveform.
  QLineEdit* plotX = nullptr;
  QLineEdit* plotY = nullptr;

 private:
  void GroupChosen();
  void ExpressionEdited(int axis);
  // The title edit and "Auto" from the view's title and automatic-title flag (kept for Cancel);
  // with the flag the edit shows the automatic title, read-only.
  void InitTitleControls();
  // "Auto" checked or cleared: checked shows the automatic title; cleared makes the edit
  // writable again.
  void OnAutoTitle(bool on);
  // The automatic title (the view's graph label) into the edit.
  void SetAutoTitle();
  // The flag and, without it, the edit's text (at most 99 characters) go to the view.
  void StoreTitle();
  // The view's title and flag as they were when the page opened (Cancel).
  void StoreAutoTitle();
  int shownGraph_ = -1;  // the graph the fields show
  CG2DPropSheet& sheet_;
  std::string savedTitle_;
  bool savedAuto_ = true;
};

class CG2DFormatPage : public CPropertyPage2 {
 public:
  explicit CG2DFormatPage(CG2DPropSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void ShowGraph(int graph);
  QListWidget* list = nullptr;
  std::array<QLineEdit*, 4> ranges{};   // low X, low Y, high X, high Y
  std::array<QLineEdit*, 4> formats{};  // scale X, scale Y, value X, value Y
  QCheckBox* sameY = nullptr;
  QCheckBox* saveRanges = nullptr;
  // The slope unit of the graph's cursor read-out (Normal, dB/Octave, dB/Decade).
  QComboBox* slope = nullptr;
  // Probe mode: the "Auto Scale" boxes of X and Y.
  std::array<QCheckBox*, 2> autoScale{};

 private:
  void RangeEdited(int which);
  void FormatEdited(int which);
  void AutoScale(int axis);
  void AutoScaleChecked(int axis, bool on);
  int shownGraph_ = -1;  // the graph the fields show
  CG2DPropSheet& sheet_;
  bool savedSameY_ = false;
  bool savedSaveRanges_ = false;
};

class CG2DColorPage : public CPropertyPage2 {
 public:
  explicit CG2DColorPage(CG2DPropSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void ShowEntry(int entry);
  static constexpr int kFixedEntries = 9;
  ColorPageControls controls;
  PlotColorValues colors;

 private:
  void PutColors(const PlotColorValues& values);
  int* EntryColor(int entry);
  PlotColorValues saved_;
  void ColorPressed(int slot, bool line);
  CG2DPropSheet& sheet_;
};

class CG2DNumOutPage : public CPropertyPage2 {
 public:
  explicit CG2DNumOutPage(CG2DPropSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  std::array<QPlainTextEdit*, 3> texts{};
  std::array<QRadioButton*, 5> delimiters{};
  QLineEdit* other = nullptr;
  char delimiter = ' ';

 private:
  void DelimiterChosen(int which);
  CG2DPropSheet& sheet_;
};

class CG2DWaveformPage : public CPlotPage {
 public:
  explicit CG2DWaveformPage(CG2DPropSheet& sheet);
  bool OnInitDialog() override;
  // "Save": the chosen waveform of the chosen run into the user file under the typed name.
  void SaveWaveform();
  // "Delete": the waveforms chosen from the file's list leave the file.
  void DeleteWaveforms();
  QListWidget* list = nullptr;
  QLabel* chosen = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* file = nullptr;
  // The run choice of the combos.
  PlotSpec runChoice;

 private:
  void WaveformChosen(int row);
  void Browse();
  // Before a save into a file of an older layout: the user is asked to convert it, and it is
  // converted. True when the file stays as it is (the user said no, or the conversion failed,
  // which is reported): nothing is saved.
  bool CheckUserFileHeader(const std::string& path, const UserWaveform& waveform);
  CG2DPropSheet& sheet_;
};

class CG2DPropSheet : public CPropertySheet2 {
 public:
  CG2DPropSheet(CG2DDraw& view, QWidget* parent);
  ~CG2DPropSheet() override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void Apply() override;
  // Puts the working values into the plot and repaints it.
  void ApplyToView();

  CG2DDraw& view;
  // The plot view is in probe mode: the graphs are the probe waveforms, which OK and Cancel
  // plot again from the kept run.
  bool probe = false;
  std::vector<GraphSheetValues> saved;
  std::vector<GraphSheetValues> working;
  int currentGraph = 0;
  int lastButton = -1;
  // The "Set All Plots in Graph to Y Range" flag as the Scales page has it.
  bool sameYScales = false;
  CG2DPlotPage plotPage;
  CG2DFormatPage formatPage;
  CG2DColorPage colorPage;
  CG2DNumOutPage headerPage;
  CG2DWaveformPage waveformPage;
  // The plot window's own tool bar (when it has one).
  std::unique_ptr<CToolEditMDIPage> toolPage;

 private:
  void PutValues(const std::vector<GraphSheetValues>& values);
  // Probe mode: the values go to the probe waveforms, which are plotted again; when that fails
  // (an expression that does not compile) the waveforms go back to what they were.
  void PutProbeValues(const std::vector<GraphSheetValues>& values);
};

// The properties command of the analysis plot window: nothing while a run goes; the Limits
// dialog closes, the sheet runs.
void ShowPlotProperties(CG2DDraw& view);
