// The Analysis Limits dialog: the modeless window beside the analysis plot window in which the
// user sets the limits of the analysis kind and its waveform rows, and from which runs start. Its
// upper half holds the limits fields, the option combos and check boxes; its lower half the
// waveform grid: one line per row with four icon buttons (X scale, Y scale, colour, numeric
// output) and five cells (plot group, X expression, Y expression, X range, Y range), right-click
// menus in the cells (the variables menu in the Y expression) and Add, Delete and Expand. Every
// edit goes into the plot view's rows at once; the dialog holds no data of its own.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/message_subjects.h"
#include "framework/ui/dialog_base.h"

class CG2DDraw;
class QComboBox;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QPainter;
class QPushButton;
class QScrollBar;
struct AnalysisKindSetup;
struct WaveformRow;

// Controls of the dialog.
constexpr int kIdLimitsRun = 17111;
constexpr int kIdLimitsAdd = 17112;
constexpr int kIdLimitsDelete = 17113;
constexpr int kIdLimitsExpand = 17114;
constexpr int kIdLimitsStepping = 17115;
constexpr int kIdLimitsProperties = 15678;
constexpr int kIdLimitsScrollBar = 17116;
constexpr int kIdLimitsClose = 8;  // the probe form's Close
constexpr int kIdRunOptions = 17117;
constexpr int kIdStateVariables = 17118;
constexpr int kIdFrequencyStep = 17119;
constexpr int kIdOperatingPoint = 17120;
constexpr int kIdOperatingPointOnly = 17121;
constexpr int kIdTemperatureMethod = 17123;
// DC: the sweep methods of variables 1 and 2 (variable 1's shares the frequency step's id), the
// name combos and the model parameter combos.
constexpr int kIdSweep1Method = 17119;
constexpr int kIdSweep2Method = 17122;
constexpr int kIdSweep1Name = 17134;
constexpr int kIdSweep2Name = 17132;
constexpr int kIdSweep1Parameter = 17138;
constexpr int kIdSweep2Parameter = 17139;
constexpr int kIdAutoScaleRanges = 17110;
constexpr int kFirstGridHeader = 17126;
// The cell of visible line r and column c.
constexpr int LimitCellId(int line, int column) { return 300 + 100 * line + column; }
// The colour menu's items.
constexpr int kFirstColorCommand = 19800;
// The cell menus' items.
constexpr int kFirstCellMenuCommand = 4000;

class CLimitEdit;

// Where the probe form of the dialog stood when it closed last (none yet: the first one opens
// centred).
DialogPosition& ProbeLimitsPosition();

// Closes the view's Analysis Limits dialog when it is open (before a sheet or dialog that changes
// what it shows).
void CloseLimitsDialog(CG2DDraw& view);

class CLimitDlg : public CDialog2, public MessageWindow {
 public:
  CLimitDlg(CG2DDraw& view, QWidget* parent);
  ~CLimitDlg() override;

  // A run error's message is shown over the dialog.
  int WindowKind() const override { return 0; }
  std::string FrameTitle() const override { return windowTitle().toStdString(); }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Loads the fields and cells from the plot view's kind (after a run, after external changes).
  void LimitDlgSyncRows();
  // Stepping and Properties are enabled as the main window's commands they post are.
  void UpdateCommandButtons();
  // Commits the field or cell being edited (before a run).
  void ApplyToView();
  void FocusLimitsField(int field_index);
  void FocusWaveformRow(int row_index);
  // After a run error's message: the item it names gets the focus, a limits field (kind
  // kLocateLimitsField) or a waveform row scrolled into view (kLocateWaveformRow).
  void FocusErrorItem(int kind, int index);

  int TopRow() const { return top_row_; }
  int VisibleRows() const { return static_cast<int>(lines_.size()); }
  // The icon area of a line: where a press toggles LINEARX, LINEARY, opens the colours or
  // toggles OUTPUT.
  QRect IconRect(int line, int icon) const;
  // The variables menu of the Y expression cells, built when the dialog opens.
  QMenu* VariablesMenu() const { return variables_menu_; }
  // The grid of cells and icons.
  QWidget* Grid() const { return grid_; }
  // The hint bar below the dialog (null when the main window shows no status bar): the hint of
  // the control under the mouse.
  SheetHintLine* HintBar() const { return hint_bar_ != nullptr && !hint_bar_->isHidden() ? hint_bar_ : nullptr; }
  // Shows or hides the hint bar as the main window now shows or hides its status bar.
  void ShowHintBar();
  // The string id of a control's hint.
  int HintIdOf(const QWidget& control) const;
  bool changed = false;
  // The compact form of probe mode: the limits fields and options of the kind without the
  // waveform grid, the run options, "Auto Scale Ranges" and the row buttons; closing it after a
  // change runs the probed analysis again.
  bool Probe() const { return probe_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CLimitEdit;
  struct GridLine {
    std::array<CLimitEdit*, 5> cells{};
  };

  AnalysisKindSetup& Kind() const;
  void MarkChange();
  void CommitField(int field_index);
  void StoreField(int field_index, const std::string& text);
  // DC: the sweep table (methods, names, parameters, ranges) and the temperature, points and
  // maximum change groups.
  void BuildDcSweepControls(QHBoxLayout& upper, const std::function<CLimitEdit*(int)>& make_field,
                            const std::function<QComboBox*(int, std::initializer_list<const char*>)>& new_combo);
  void SyncDcSweep();
  void ApplyDcSweepRules();
  // Lists the numeric parameters of the model type variable v's name selects and selects the
  // stored one.
  void FillSweepParameterCombo(int v);
  // Takes variable v's name and parameter combos into its field.
  void CommitSweepName(int v);
  void CommitCell(int id);
  // The cell of a visible line and column gets the row's text of that column.
  void LimitDlgSetCellText(int line, int column, const WaveformRow& row);
  void OnAddRow();
  void OnDeleteRow();
  void ExpandCell();
  void OnColorChosen(int row, int slot);
  // The four icons (X scale, Y scale, colour, numeric output) of the visible lines first to
  // last that show a row.
  void PaintRowIcons(QPainter& p, int first, int last);
  void MoveFocus(int cell_id, int step);
  void ScrollTo(int top_row);
  void UpdateScrollRange();
  void OpenCellMenu(int cell_id, const QPoint& global);
  void LimitsApplyFieldText(int id, const QString& text);
  // The Waveforms popup of the variables menu: for every user waveform file with waveforms, a
  // WaveformX and a WaveformY call of each; none without such files.
  void BuildUserFileMenus(int& next);
  void ReadOptions();
  void ApplyEnablingRules();
  void BuildVariablesMenu();
  // The entries of a group of the variables menu (node voltages, digital states, a device
  // variable group), as its popup or its list dialog shows them.
  std::vector<std::string> MenuEntriesOf(int group_id) const;
  int CurrentRow() const;

  // Probe mode: the dialog's place is kept for the next one; after a change the probed
  // analysis runs again.
  void CloseProbeForm();

  CG2DDraw& view_;
  int kind_;
  bool probe_ = false;
  std::vector<CLimitEdit*> fields_;
  QComboBox* run_options_ = nullptr;
  QComboBox* state_variables_ = nullptr;
  QComboBox* frequency_step_ = nullptr;
  QComboBox* temperature_method_ = nullptr;
  std::array<QComboBox*, 2> sweep_method_{};
  std::array<QComboBox*, 2> sweep_name_{};
  std::array<QComboBox*, 2> sweep_parameter_{};
  std::array<int, 2> listed_type_{-1, -1};  // the model type each parameter combo lists
  QCheckBox* operating_point_ = nullptr;
  QCheckBox* operating_point_only_ = nullptr;
  QCheckBox* auto_scale_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  // The buttons whose enabling follows the main window's commands (null when not there).
  QPushButton* stepping_button_ = nullptr;
  QPushButton* properties_button_ = nullptr;
  QWidget* grid_ = nullptr;
  std::vector<GridLine> lines_;
  QMenu* variables_menu_ = nullptr;
  SheetHintLine* hint_bar_ = nullptr;
  int top_row_ = 0;
  int current_cell_ = 0;
  bool syncing_ = false;
  // What the grid's icons showed at the last sync (the top row, then each shown row's options
  // and line colour): a sync that changes none of it leaves the grid unpainted.
  std::vector<int> grid_shown_;
  std::vector<int> GridIconState() const;
};
