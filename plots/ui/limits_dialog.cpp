/*
 * Shows the limits, options and waveform rows of one analysis kind and writes edits straight into
 * the view's setup. Edits are stored when an edit control loses the focus; LimitDlgSyncRows copies
 * the setup back into the controls, with syncing_ set so that this is not committed again. A fixed
 * set of grid lines slides over the rows by top_row_, so a cell id names a line on screen and its
 * row depends on the scroll position. ApplyToView stores the text of the edit that still has the
 * focus, and runs before a new run, an added row or a scroll.
 */
#include "plots/ui/limits_dialog.h"

#include <algorithm>
#include <span>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/run_control.h"
#include "engine/run_status.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/circuit_plot_names.h"
#include "plots/dc_sweep_names.h"
#include "plots/expression_menu_texts.h"
#include "plots/user_waveform_writer.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/list_box_dialog.h"

namespace {

// Indexed by the analysis kind, so the order must follow the kind numbers.
constexpr const char* kCaptions[] = {"Transient Analysis Limits", "AC Analysis Limits", "DC Analysis Limits"};
constexpr const char* kHeaders[] = {"P", "X Expression", "Y Expression", "X Range", "Y Range"};
// Headers and cells are both placed from these widths with a gap of 2 after each column, which
// keeps them aligned.
constexpr int kColumnWidths[] = {24, 130, 230, 100, 100};
constexpr int kIconWidth = 16;
// Four icons of 16 and a margin of 4 give 68, where the first column starts. The widths add up to
// 584 and the five gaps to 10, so the grid is 662 wide.
constexpr int kIconArea = 4 * kIconWidth + 4;
// Number of grid lines built as widgets; further rows are reached by scrolling.
constexpr int kVisibleRows = 8;
constexpr int kLimitsCellTextLimit = 499;

// Inner blanks stay. Text of only blanks and tabs gives an empty string, which needs its own
// return because there is no first character to cut from. For "  v(1) " the first kept index is 2
// and the last 5, so 4 characters are taken.
std::string TrimCellText(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = text.find_last_not_of(" \t");
  return text.substr(b, e - b + 1);
}

// Posts a command to the main window (the Stepping and Properties buttons).
// Hints of the Help button and of the four row icons (X scale, Y scale, colour, output).
constexpr int kHelpButtonHint = 18009;
// First of four consecutive ids: the icon's index, 0 to 3, is added to it.
constexpr int kFirstIconHint = 19550;

// The command runs from the event loop, after the click handler has returned. The application and
// its main window are looked up only then, so a main window that has gone by that time is simply
// skipped.
void PostMainCommand(int id) {
  QTimer::singleShot(0, [id] {
    if (UiApplication::Current() != nullptr && UiApplication::Current()->MainWindow() != nullptr) {
      UiApplication::Current()->MainWindow()->OnCommand(id);
    }
  });
}

}  // namespace

// The edit control of the limits fields and cells: Up, Down and Enter move the focus; a right
// press opens the cell's menu; leaving commits the text.
class CLimitEdit : public QLineEdit {
 public:
  CLimitEdit(CLimitDlg& dialog, int id, QWidget* parent) : QLineEdit(parent), dialog_(dialog), id_(id) {
    SetControlId(*this, id);
  }
  int Id() const { return id_; }
  int fieldIndex = -1;  // a limits field, else a cell
  bool dialogGone = false;  // the dialog is being destroyed: focus changes commit nothing

 protected:
  // The focus keys are consumed here. Passed on, Enter would travel up to the dialog and move the
  // focus a second time through OnOK.
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Return || key == Qt::Key_Enter) {
      dialog_.MoveFocus(id_, key == Qt::Key_Up ? -1 : 1);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton && fieldIndex < 0) {
      // Taking the focus makes the edit that had it commit its text before the menu opens. The
      // current cell is then set by hand, since a cell that already has the focus gets no focus
      // event and the menu's commands act on the current cell.
      setFocus();
      dialog_.current_cell_ = id_;
      dialog_.OpenCellMenu(id_, event->globalPosition().toPoint());
      return;
    }
    QLineEdit::mousePressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // A cell's own menu has been opened by the press already, so Qt's standard edit menu is kept
    // for limits fields only.
    if (fieldIndex < 0) return;
    QLineEdit::contextMenuEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    if (dialogGone) return;
    // A limits field leaves current_cell_ as it was, so adding a row still works from the cell
    // used last.
    if (fieldIndex < 0) dialog_.current_cell_ = id_;
    if (QWidget* b = FindControl(dialog_, kIdLimitsDelete)) b->setEnabled(fieldIndex < 0);
    // The remainder by 100 is the cell's column. Column 0 holds a single character, so there is
    // nothing to expand.
    if (QWidget* b = FindControl(dialog_, kIdLimitsExpand)) b->setEnabled(fieldIndex < 0 && id_ % 100 != 0);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    // Tested before dialog_ is touched: while the dialog is being destroyed its members are no
    // longer there to commit into.
    if (dialogGone) return;
    if (fieldIndex >= 0) {
      dialog_.CommitField(fieldIndex);
    } else {
      dialog_.CommitCell(id_);
    }
  }

 private:
  CLimitDlg& dialog_;
  int id_;
};

// The kind and the probe mode are read from the view once and decide which controls exist, so a
// change of either needs a new dialog. The setup itself is read from the view each time through
// Kind(). A position store is passed for the probe form only.
CLimitDlg::CLimitDlg(CG2DDraw& view, QWidget* parent)
    : CDialog2(LimitsDialogTemplate(view.analysisKind, view.probeState != kProbeStateNone),
               view.probeState != kProbeStateNone ? &ProbeLimitsPosition() : nullptr, parent),
      view_(view),
      kind_(view.analysisKind),
      probe_(view.probeState != kProbeStateNone) {
  setWindowFlag(Qt::Window);
  setModal(false);
  // Closing deletes the dialog, so work posted to run later captures the view or an id and not the
  // dialog.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kCaptions[kind_]);
  helpId = TemplateId();
  auto* layout = new QVBoxLayout(this);

  // The buttons: a row above everything; in probe mode only Stepping, Help and Close, below.
  auto* buttons = new QHBoxLayout;
  const std::pair<int, const char*> kButtons[] = {
      {kIdLimitsRun, "Run"},           {kIdLimitsAdd, "&Add"},
      {kIdLimitsDelete, "&Delete"},    {kIdLimitsExpand, "Expand..."},
      {kIdLimitsStepping, "Stepping..."}, {kIdLimitsProperties, "Properties..."},
      {kIdHelp, "&Help..."},
  };
  const std::pair<int, const char*> kProbeButtons[] = {
      {kIdLimitsStepping, "Stepping..."}, {kIdHelp, "&Help..."}, {kIdLimitsClose, "Close"}};
  // The two arrays differ in length and thus in type; as spans they can share one conditional
  // expression.
  for (const auto& [id, text] : probe_ ? std::span<const std::pair<int, const char*>>(kProbeButtons)
                                       : std::span<const std::pair<int, const char*>>(kButtons)) {
    auto* button = new QPushButton(text, this);
    // In a Qt dialog an auto-default button is pressed by Enter, and here Enter has to move the
    // focus instead.
    button->setAutoDefault(false);
    SetControlId(*button, id);
    buttons->addWidget(button);
    if (id == kIdLimitsStepping) stepping_button_ = button;
    if (id == kIdLimitsProperties) properties_button_ = button;
  }
  buttons->addStretch();
  if (!probe_) layout->addLayout(buttons);
  // Buttons are looked up by id, and one that this form lacks is skipped. The list below can
  // therefore serve both the normal and the probe form without tests of its own.
  const auto on_click = [this](int id, const std::function<void()>& action) {
    if (auto* button = qobject_cast<QPushButton*>(FindControl(*this, id))) {
      connect(button, &QPushButton::clicked, this, action);
    }
  };
  on_click(kIdLimitsRun, [this] {
    // A click on a button need not take the focus from an edit, so its text is stored before the
    // run reads the limits. This happens even when a run is in progress and no new one starts.
    ApplyToView();
    if (view_.Running() || view_.Paused()) return;
    // With the view as the timer's context the posted run is dropped if the view is destroyed
    // first. The run starts after this handler has returned, so it may close the dialog.
    QTimer::singleShot(0, &view_, [v = &view_] { ExecuteCommand(*v, kCommandRun); });
  });
  on_click(kIdLimitsAdd, [this] { OnAddRow(); });
  on_click(kIdLimitsDelete, [this] { OnDeleteRow(); });
  on_click(kIdLimitsExpand, [this] { ExpandCell(); });
  on_click(kIdLimitsStepping, [] { PostMainCommand(18100); });
  on_click(kIdLimitsProperties, [] { PostMainCommand(kIdLimitsProperties); });
  on_click(kIdLimitsClose, [this] { OnCancel(); });
  UpdateCommandButtons();
  on_click(kIdHelp, [this] { OnHelp(); });

  // The limits fields on the left, the options on the right; DC has its sweep table instead.
  auto* upper = new QHBoxLayout;
  const std::span<const LimitsFieldRow> field_rows = LimitsFieldTable(kind_);
  // One slot for each limits field of the kind. A slot stays null where no edit is made, as for
  // the DC variable names and the points field of a probe form, so loops over fields_ test for
  // null.
  fields_.assign(field_rows.size(), nullptr);
  const auto make_field = [&](int index) {
    auto* edit = new CLimitEdit(*this, field_rows[static_cast<size_t>(index)].controlId, this);
    // A non-negative index marks the edit as a limits field; grid cells keep -1. The focus, menu
    // and commit code all branch on this.
    edit->fieldIndex = index;
    fields_[static_cast<size_t>(index)] = edit;
    return edit;
  };
  auto* options = new QGridLayout;
  int option_row = 0;
  const auto new_combo = [&](int id, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(this);
    SetControlId(*combo, id);
    for (const char* item : items) combo->addItem(item);
    combo->installEventFilter(this);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // syncing the lists does not read the options back or mark a change.
    connect(combo, &QComboBox::activated, this, [this] {
      ReadOptions();
      MarkChange();
    });
    return combo;
  };
  const auto add_combo = [&](int id, const char* label, std::initializer_list<const char*> items) {
    QComboBox* combo = new_combo(id, items);
    // The label's mnemonic moves to its list, and shows underlined rather than as "&".
    auto* text = new QLabel(label, this);
    text->setBuddy(combo);
    options->addWidget(text, option_row, 0);
    options->addWidget(combo, option_row++, 1);
    return combo;
  };
  if (kind_ == kKindDc) {
    BuildDcSweepControls(*upper, make_field, new_combo);
  } else {
    auto* fields = new QGridLayout;
    for (int row = 0; row < static_cast<int>(field_rows.size()); ++row) {
      // The transient's probe form has no points field: probing keeps every point.
      if (probe_ && kind_ == kKindTransient && row == kTransientPoints) continue;
      fields->addWidget(new QLabel(field_rows[static_cast<size_t>(row)].label, this), row, 0);
      CLimitEdit* edit = make_field(row);
      edit->setMinimumWidth(160);
      fields->addWidget(edit, row, 1);
    }
    upper->addLayout(fields);
  }
  if (!probe_) run_options_ = add_combo(kIdRunOptions, "&Run Options", {"Normal", "Save", "Retrieve"});
  if (kind_ != kKindDc) state_variables_ = add_combo(kIdStateVariables, "&State Variables", {"Zero", "Read", "Leave"});
  if (kind_ == kKindAc) frequency_step_ = add_combo(kIdFrequencyStep, "&Frequency Step", {"Auto", "Linear", "Log"});
  // The DC form makes this list in its sweep controls. It thus exists for every kind, and the sync
  // and ReadOptions use it without a null test.
  if (kind_ != kKindDc) temperature_method_ = add_combo(kIdTemperatureMethod, "Temperature", {"Linear", "List"});
  const auto add_check = [&](int id, const char* label) {
    auto* box = new QCheckBox(label, this);
    SetControlId(*box, id);
    options->addWidget(box, option_row++, 0, 1, 2);
    // The clicked signal is not sent by setChecked, so syncing the boxes does not come back here.
    connect(box, &QCheckBox::clicked, this, [this] { ReadOptions(); });
    return box;
  };
  if (kind_ != kKindDc) operating_point_ = add_check(kIdOperatingPoint, "Operating Point");
  if (kind_ == kKindTransient) operating_point_only_ = add_check(kIdOperatingPointOnly, "Operating Point Only");
  if (!probe_) auto_scale_ = add_check(kIdAutoScaleRanges, "Auto Scale Ranges");
  upper->addLayout(options);
  layout->addLayout(upper);
  if (probe_) {
    // No waveform grid: the probe clicks choose what is plotted.
    layout->addLayout(buttons);
    BuildVariablesMenu();
    hint_bar_ = new SheetHintLine(this);
    layout->addWidget(hint_bar_);
    // The grid and the scroll bar are made but hidden, because the shared sync code updates both
    // without asking for the mode. lines_ stays empty in this form.
    grid_ = new QWidget(this);
    grid_->hide();
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->hide();
    for (QWidget* child : findChildren<QWidget*>()) {
      if (ControlIdOf(*child) != 0) child->installEventFilter(this);
    }
    ShowHintBar();
    return;
  }

  // The waveform grid: the headers, then the lines of cells beside the scroll bar.
  auto* grid_row = new QHBoxLayout;
  grid_ = new QWidget(this);
  grid_->installEventFilter(this);
  const int row_height = fontMetrics().height() * 3 / 2;
  int x = kIconArea;
  for (int c = 0; c < 5; ++c) {
    auto* header = new QLabel(kHeaders[c], grid_);
    SetControlId(*header, kFirstGridHeader + c);
    header->setGeometry(x, 0, kColumnWidths[c], row_height);
    x += kColumnWidths[c] + 2;
  }
  // The line and column are fixed in a cell's id here. With a row height of 24 the line with index
  // 3 starts at 24 + 3 * 26 = 102, below the headers.
  for (int r = 0; r < kVisibleRows; ++r) {
    GridLine line;
    int cx = kIconArea;
    for (int c = 0; c < 5; ++c) {
      auto* cell = new CLimitEdit(*this, LimitCellId(r, c), grid_);
      if (c == 0) cell->setMaxLength(1);
      cell->setGeometry(cx, row_height + r * (row_height + 2), kColumnWidths[c], row_height);
      cx += kColumnWidths[c] + 2;
      line.cells[static_cast<size_t>(c)] = cell;
    }
    lines_.push_back(line);
  }
  grid_->setFixedSize(x, row_height + kVisibleRows * (row_height + 2));
  grid_row->addWidget(grid_);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  SetControlId(*scroll_, kIdLimitsScrollBar);
  scroll_->setPageStep(9);
  // This signal also fires when code sets the value, which is why UpdateScrollRange blocks it.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
  grid_row->addWidget(scroll_);
  grid_row->addStretch();
  layout->addLayout(grid_row);
  BuildVariablesMenu();
  // The hint bar, shown while the main window shows its status bar.
  hint_bar_ = new SheetHintLine(this);
  layout->addWidget(hint_bar_);
  // Without tracking, Qt sends move events only while a button is held, and the icon hints would
  // not follow a hovering mouse.
  grid_->setMouseTracking(true);
  for (QWidget* child : findChildren<QWidget*>()) {
    // The filter sees the mouse enter each control and shows its hint. A combo had the filter
    // installed when it was made; Qt moves a repeated filter to the front and does not call it
    // twice.
    if (child != grid_ && ControlIdOf(*child) != 0) child->installEventFilter(this);
  }
  ShowHintBar();
}

void CLimitDlg::ShowHintBar() {
  const bool shown = ProgramRunStatus().StatusBarShown();
  // Compares with isHidden and not isVisible: before the dialog is first shown its children are
  // not visible, even those that will appear with it.
  if (shown == !hint_bar_->isHidden()) return;
  hint_bar_->SetPromptId(0);
  hint_bar_->setVisible(shown);
  // The height follows the hint bar while the width the user chose is kept. Before the first show
  // there is no size to correct.
  if (isVisible()) resize(width(), sizeHint().height());
}

// Turns a control into the id of its hint text. A cell in column 1 gives kFirstGridHeader + 1
// whatever its line, so it shares the hint of the header above it. Controls without a rule of
// their own use their control id as the hint id.
int CLimitDlg::HintIdOf(const QWidget& control) const {
  const int id = ControlIdOf(control);
  // A grid cell shows its column's hint; a limits field the hint of its kind's field.
  if (id >= LimitCellId(0, 0) && id < LimitCellId(kVisibleRows, 0) && id % 100 < 5) return kFirstGridHeader + id % 100;
  if (const auto* edit = dynamic_cast<const CLimitEdit*>(&control); edit != nullptr && edit->fieldIndex >= 0) {
    constexpr int kFieldHintOffsets[] = {2389, 2399, 2409};
    return id + kFieldHintOffsets[kind_];
  }
  if (id == kIdHelp) return kHelpButtonHint;
  // The sweep names are combos and not limits edits, so the test above misses them; they take the
  // same offset as the DC fields.
  if (kind_ == kKindDc && (id == kIdSweep1Name || id == kIdSweep2Name)) return id + 2409;
  return id;
}

// Qt deletes the child controls after this body, when the dialog's own members are gone. Losing
// the focus then would commit into a dead dialog, so each edit is told beforehand to ignore focus
// events.
CLimitDlg::~CLimitDlg() {
  for (CLimitEdit* field : fields_) {
    if (field != nullptr) field->dialogGone = true;
  }
  for (GridLine& line : lines_) {
    for (CLimitEdit* cell : line.cells) cell->dialogGone = true;
  }
}

bool CLimitDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  LimitDlgSyncRows();
  FocusLimitsField(0);
  return true;
}

// Enter moves on to the next row and does not close the dialog. With no current cell MoveFocus
// returns at once.
void CLimitDlg::OnOK() { MoveFocus(current_cell_, 1); }

// Esc, the close box and closing the analysis: the dialog ends (a plain close() would come back
// here through the dialog's close handling and leave it open).
void CLimitDlg::OnCancel() {
  // Has to come before the base call: it reads the focused edit and the dialog's position, which
  // are gone once closing deletes the dialog.
  if (probe_) CloseProbeForm();
  CDialog2::OnCancel();
}

void CloseLimitsDialog(CG2DDraw& view) {
  if (view.limitsDialog != nullptr) view.limitsDialog->close();
}

// A static, so the position outlives each dialog and the next probe form opens from it.
DialogPosition& ProbeLimitsPosition() {
  static DialogPosition position;
  return position;
}

void CLimitDlg::CloseProbeForm() {
  // Comes first because the pending text may itself be what sets `changed`, which is tested below.
  ApplyToView();
  SavePosition();
  if (!changed || !view_.AnalysisSetUp() || view_.Running() || view_.Paused()) return;
  changed = false;
  // The kept run no longer answers the limits: the analysis runs again once the dialog is gone.
  QTimer::singleShot(0, &view_, [v = &view_] {
    // Checked again because the analysis may have ended, left probe mode or started running
    // between the posting and this call.
    if (!v->AnalysisSetUp() || v->probeState == kProbeStateNone || v->Running()) return;
    // With no probe waveforms to plot again, a plain new run is enough.
    if (v->probeWaveforms.empty()) {
      v->ProbeNewRun();
      return;
    }
    // A first run fills the run-data file again, then the probe waveforms are plotted from it.
    v->probeState = kProbeStateNewRun;
    v->StartProbeRun();
    v->StartProbeRun();
  });
}

// A reference into the view's own setup, so a change made through it takes effect at once and
// needs no copying back.
AnalysisKindSetup& CLimitDlg::Kind() const { return view_.analysis.Setups().kinds[static_cast<size_t>(kind_)]; }

// `changed` tells CloseProbeForm that the kept run is out of date, while Edit marks the circuit.
// Callers call this only after comparing or after a definite user action.
void CLimitDlg::MarkChange() {
  changed = true;
  if (view_.circuitView != nullptr) view_.circuitView->Edit(kEditSettings);
}

void CLimitDlg::UpdateCommandButtons() {
  MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr;
  // (Kept from their making: the dialog is synced after every run, and a search of its many
  // controls costs more than the enabling.)
  for (QPushButton* button : {stepping_button_, properties_button_}) {
    // The probe form has no Properties button.
    if (button == nullptr) continue;
    // Must be the ids the click handlers post, or a button would follow the state of another
    // command.
    const int command = button == stepping_button_ ? 18100 : kIdLimitsProperties;
    button->setEnabled(main != nullptr && main->CommandStateOf(command).enabled);
  }
}

namespace {

// A field or cell takes the text; one that already shows it is left alone (setting a line
// edit's text repaints it, and the dialog is synced after every run), unless it has the focus
// with its cursor elsewhere than at the end or a selection: taking the text puts the cursor at
// the end.
void SyncEditText(QLineEdit& edit, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (edit.text() == shown &&
      (!edit.hasFocus() || (edit.cursorPosition() == shown.size() && !edit.hasSelectedText()))) {
    return;
  }
  edit.setText(shown);
}

}  // namespace

// A snapshot of what the icons show: the top row, then options and line colour of each shown row.
// Top row 3 with two rows after it gives five numbers. Fewer rows give a shorter list, so a
// removed row also counts as a difference, and LimitDlgSyncRows repaints the grid only when the
// list differs from the last one.
std::vector<int> CLimitDlg::GridIconState() const {
  std::vector<int> state{top_row_};
  const AnalysisKindSetup& kind = Kind();
  for (int line = 0; line < VisibleRows(); ++line) {
    const int row = top_row_ + line;
    if (row >= static_cast<int>(kind.rows.size())) break;
    const WaveformRow& w = kind.rows[static_cast<size_t>(row)];
    state.push_back(w.options);
    state.push_back(w.style.lineColor);
  }
  return state;
}

// Copies the setup into all the controls. It may be called at any time, but text still in a
// focused edit is replaced, so callers that need it call ApplyToView first.
void CLimitDlg::LimitDlgSyncRows() {
  UpdateCommandButtons();
  // Hiding a cell that has the focus makes it lose the focus and try to commit. The flag turns
  // such commits away, since the cell's text and top_row_ may not belong together at that moment.
  syncing_ = true;
  AnalysisKindSetup& kind = Kind();
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] != nullptr) SyncEditText(*fields_[i], kind.limits[i]);
  }
  if (kind_ == kKindDc) SyncDcSweep();
  const uint32_t options = kind.options;
  // The remainder keeps the index inside the three-item list: a stored value of 3 shows as the
  // first item.
  if (run_options_ != nullptr) run_options_->setCurrentIndex(RunDataMode(options) % 3);
  if (state_variables_ != nullptr) state_variables_->setCurrentIndex(StateVariablesMode(options) % 3);
  if (frequency_step_ != nullptr) {
    frequency_step_->setCurrentIndex(static_cast<int>((options & kLimitsAcStepMask) >> kLimitsAcStepShift) % 3);
  }
  temperature_method_->setCurrentIndex(kind.temperatureType == kTemperatureList ? 1 : 0);
  if (operating_point_ != nullptr) operating_point_->setChecked((options & kLimitsOperatingPoint) != 0);
  if (operating_point_only_ != nullptr) operating_point_only_->setChecked((options & kLimitsOperatingPointOnly) != 0);
  if (auto_scale_ != nullptr) auto_scale_->setChecked((options & kLimitsAutoScaleRanges) != 0);
  const int rows = static_cast<int>(kind.rows.size());
  // Keeps the last line filled where there are enough rows. With 8 lines the top row may be at
  // most 2 for 10 rows, and drops to 1 when one of them is deleted. This must precede the loop,
  // which maps lines to rows through top_row_.
  top_row_ = std::clamp(top_row_, 0, std::max(0, rows - VisibleRows()));
  for (int line = 0; line < VisibleRows(); ++line) {
    const int row = top_row_ + line;
    for (int c = 0; c < 5; ++c) {
      CLimitEdit* cell = lines_[static_cast<size_t>(line)].cells[static_cast<size_t>(c)];
      cell->setVisible(row < rows);
      if (row < rows) LimitDlgSetCellText(line, c, kind.rows[static_cast<size_t>(row)]);
    }
  }
  UpdateScrollRange();
  // Runs after the options have been shown, because in AC it may set an option bit and its box
  // itself.
  ApplyEnablingRules();
  if (std::vector<int> shown = GridIconState(); shown != grid_shown_) {
    grid_shown_ = std::move(shown);
    grid_->update();
  }
  syncing_ = false;
}

void CLimitDlg::LimitDlgSetCellText(int line, int column, const WaveformRow& w) {
  std::string text;
  switch (column) {
    case 0:
      // A plot group of 0 means no group and shows as an empty cell, not as a NUL character.
      text = w.plotGroup != 0 ? std::string(1, w.plotGroup) : std::string();
      break;
    case 1:
      text = w.xExpression;
      break;
    case 2:
      text = w.yExpression;
      break;
    case 3:
      text = w.xRange;
      break;
    default:
      text = w.yRange;
      break;
  }
  SyncEditText(*lines_[static_cast<size_t>(line)].cells[static_cast<size_t>(column)], text);
}

void CLimitDlg::ApplyToView() {
  // Asks the dialog for its own focus widget, which Qt remembers even while another window is
  // active. The cast is null for buttons, lists and the inner edits of combos, which have nothing
  // to commit here.
  if (auto* edit = dynamic_cast<CLimitEdit*>(focusWidget())) {
    if (edit->fieldIndex >= 0) {
      CommitField(edit->fieldIndex);
    } else {
      CommitCell(edit->Id());
    }
  }
}

void CLimitDlg::CommitField(int field_index) {
  if (syncing_ || field_index < 0 || static_cast<size_t>(field_index) >= fields_.size()) return;
  if (fields_[static_cast<size_t>(field_index)] == nullptr) return;
  StoreField(field_index, fields_[static_cast<size_t>(field_index)]->text().toStdString());
}

void CLimitDlg::StoreField(int field_index, const std::string& text) {
  std::string& stored = Kind().limits[static_cast<size_t>(field_index)];
  // Unchanged text returns early, so tabbing through the fields neither marks the circuit nor
  // flags the limits.
  if (text == stored) return;
  stored = TrimCellText(text);
  // Set for limits fields; CommitCell stores waveform texts without it.
  view_.analysis.limitsChanged[static_cast<size_t>(kind_)] = true;
  MarkChange();
}

void CLimitDlg::CommitCell(int id) {
  if (syncing_) return;
  const int line = id / 100 - 3;
  const int column = id % 100;
  const int row = top_row_ + line;
  AnalysisKindSetup& kind = Kind();
  // A line below the last row is hidden and has no row to store into.
  if (line < 0 || line >= VisibleRows() || row >= static_cast<int>(kind.rows.size())) return;
  CLimitEdit* cell = lines_[static_cast<size_t>(line)].cells[static_cast<size_t>(column)];
  const std::string raw = cell->text().toStdString().substr(0, kLimitsCellTextLimit);
  const std::string text = TrimCellText(raw);
  WaveformRow& w = kind.rows[static_cast<size_t>(row)];
  if (column == 0) {
    const char group = text.empty() ? 0 : text[0];
    if (group != w.plotGroup) {
      w.plotGroup = group;
      MarkChange();
    }
  } else {
    // In the order of columns 1 to 4, hence the index column - 1. Column 0 is a character and was
    // handled above.
    std::string* target[] = {&w.xExpression, &w.yExpression, &w.xRange, &w.yRange};
    if (*target[column - 1] != text) {
      *target[column - 1] = text;
      MarkChange();
    }
  }
  // Shows the trimmed text. It is written only when it differs, since setting the text moves the
  // cursor.
  if (text != raw) cell->setText(QString::fromStdString(text));
}

int CLimitDlg::CurrentRow() const { return top_row_ + (current_cell_ == 0 ? 0 : current_cell_ / 100 - 3); }

void CLimitDlg::OnAddRow() {
  // The sync below rewrites every cell from the setup, so text still being typed must be stored
  // before it.
  ApplyToView();
  AnalysisKindSetup& kind = Kind();
  const int old_count = static_cast<int>(kind.rows.size());
  // A non-zero result means the rows could not be added, and the function leaves before anything
  // has been moved.
  if (ResizeWaveformRows(kind, old_count + 1) != 0) {
    ShowMessage("E", 15002);
    return;
  }
  // The new row goes below the current one and starts as its copy. With 3 rows and row 1 current,
  // e is 2: row 2 moves to 3 and row 1 is copied into 2. With no rows at all e is 0 and nothing is
  // copied.
  const int e = std::min(CurrentRow() + 1, old_count);
  // Runs from the end down, so each row is copied onward before it is overwritten.
  for (int i = old_count; i > e; --i) CopyWaveformRow(&kind.rows[static_cast<size_t>(i)], kind.rows[static_cast<size_t>(i - 1)]);
  // Taken after the resize, which may have moved the rows in memory.
  WaveformRow& added = kind.rows[static_cast<size_t>(e)];
  if (e > 0) CopyWaveformRow(&added, kind.rows[static_cast<size_t>(e - 1)]);
  added.options &= kWaveformMeaningfulOptions;
  SetWaveformDefaults(added, e);
  DefaultWaveformFormats(added);
  if (added.xRange.empty()) added.xRange = "Auto";
  if (added.yRange.empty()) added.yRange = "Auto";
  const int column = current_cell_ == 0 ? 0 : current_cell_ % 100;
  // Scrolls just far enough to show the new row on the last line. With 8 lines and top row 0, a
  // new row 8 makes the top row 1.
  if (e >= top_row_ + VisibleRows()) top_row_ = e - VisibleRows() + 1;
  LimitDlgSyncRows();
  lines_[static_cast<size_t>(e - top_row_)].cells[static_cast<size_t>(column)]->setFocus();
  MarkChange();
}

void CLimitDlg::OnDeleteRow() {
  AnalysisKindSetup& kind = Kind();
  // The last remaining row cannot be deleted.
  if (kind.rows.size() <= 1) return;
  const int row = CurrentRow();
  const int column = current_cell_ == 0 ? 0 : current_cell_ % 100;
  DeleteWaveformRow(kind, row);
  // Graphs refer to their rows by index and must follow the deletion. After deleting row 2, a
  // graph of row 2 gets -1 for no row, and one of row 4 now points to 3.
  for (PlotGraph& graph : view_.analysis.MutableGraphs()) {
    if (graph.sourceRow == row) {
      graph.sourceRow = -1;
    } else if (graph.sourceRow > row) {
      --graph.sourceRow;
    }
  }
  syncing_ = true;  // the cells show other rows now: nothing to commit
  LimitDlgSyncRows();
  // The focus goes to the row that moved up into the gap, or to the new last row when the last one
  // was deleted.
  const int target = std::min(row, static_cast<int>(kind.rows.size()) - 1);
  if (target < top_row_) ScrollTo(target);
  lines_[static_cast<size_t>(target - top_row_)].cells[static_cast<size_t>(column)]->setFocus();
  syncing_ = false;
  MarkChange();
}

void CLimitDlg::ExpandCell() {
  const int column = current_cell_ % 100;
  // Expanding needs a text cell; the plot group of column 0 is one character.
  if (current_cell_ == 0 || column == 0) return;
  CLimitEdit* cell = lines_[static_cast<size_t>(current_cell_ / 100 - 3)].cells[static_cast<size_t>(column)];
  // The column's title (49 characters at most) over the cell's text (499 at most), in its font.
  const std::string caption = std::string(kHeaders[column]).substr(0, 49);
  TEXTEDIT edit;
  edit.parent = this;
  edit.templateId = kExpandTextTemplate;
  edit.text = cell->text().left(499).toStdString();
  // Points into the local string above, which therefore has to live until the dialog is done.
  edit.caption = caption.c_str();
  edit.moreFlags = kInputSetCaption;
  CInputDlg expand(edit);
  expand.Control(kInputFirstField)->setFont(cell->font());
  if (expand.DoModal() == kIdOk) {
    // The lines the user broke the text into are one line again, joined by blanks.
    QString text = QString::fromStdString(edit.text);
    text.replace('\n', ' ').replace('\r', ' ');
    cell->setText(text);
    // The cell need not have the focus at this point and setText stores nothing, so the text is
    // committed explicitly.
    CommitCell(current_cell_);
  }
  cell->setFocus();
}

void CLimitDlg::UpdateScrollRange() {
  const int rows = static_cast<int>(Kind().rows.size());
  // Setting the range or the value would otherwise emit valueChanged and enter ScrollTo from
  // within a sync.
  const QSignalBlocker block(scroll_);
  scroll_->setRange(0, std::max(0, rows - VisibleRows()));
  scroll_->setValue(top_row_);
  scroll_->setVisible(!probe_ && rows >= VisibleRows());
}

void CLimitDlg::ScrollTo(int top_row) {
  const int rows = static_cast<int>(Kind().rows.size());
  top_row = std::clamp(top_row, 0, std::max(0, rows - VisibleRows()));
  if (top_row == top_row_) return;
  // The order matters: the commit finds its row through top_row_. After the change, the text being
  // typed would be stored in whichever row has moved to that line.
  ApplyToView();
  top_row_ = top_row;
  LimitDlgSyncRows();
}

// Commits the edit being left and goes to the previous or next one: among the limits fields for a
// field, in the same column for a cell. Both ends wrap around.
void CLimitDlg::MoveFocus(int cell_id, int step) {
  if (cell_id == 0) return;
  auto* edit = static_cast<CLimitEdit*>(FindControl(*this, cell_id));
  if (edit != nullptr && edit->fieldIndex >= 0) {
    CommitField(edit->fieldIndex);
    // The next field that is an edit, wrapping around (the DC name fields are combos).
    const int n = static_cast<int>(fields_.size());
    int next = edit->fieldIndex;
    // The bound ends the search when no field can take the focus.
    for (int tries = 0; tries < 10; ++tries) {
      // In C++ the remainder of a negative number is negative, so n is added before the second
      // one. Going up from field 0 of 7 gives -1, then 6.
      next = ((next + step) % n + n) % n;
      CLimitEdit* target = fields_[static_cast<size_t>(next)];
      if (target != nullptr && target->isEnabled()) {
        target->setFocus();
        target->selectAll();
        break;
      }
    }
    return;
  }
  // Stored before the grid may scroll below, because the sync replaces the cell texts.
  CommitCell(cell_id);
  const int rows = static_cast<int>(Kind().rows.size());
  if (rows == 0) return;
  const int column = cell_id % 100;
  int target = top_row_ + cell_id / 100 - 3 + step;
  // Wraps over all rows, not just the visible ones: with 12 rows, going down from row 11 leads to
  // row 0.
  if (target < 0) target = rows - 1;
  if (target >= rows) target = 0;
  int top = top_row_;
  // Moves the top row by the least that brings the target into view. With 8 lines and top row 0,
  // target 8 gives top row 1.
  if (target < top) top = target;
  if (target >= top + VisibleRows()) top = target - VisibleRows() + 1;
  if (top != top_row_) {
    top_row_ = top;
    LimitDlgSyncRows();
  }
  CLimitEdit* cell = lines_[static_cast<size_t>(target - top_row_)].cells[static_cast<size_t>(column)];
  cell->setFocus();
  cell->selectAll();
}

// Reads the option controls back into the setup. Each list clears its own bits by mask before
// setting them, and a control this form lacks leaves its bits as they were, so options set
// elsewhere survive.
void CLimitDlg::ReadOptions() {
  uint32_t& options = Kind().options;
  if (run_options_ != nullptr) {
    options = (options & ~kLimitsRunDataMask) | (static_cast<uint32_t>(run_options_->currentIndex()) << kLimitsRunDataShift);
  }
  if (state_variables_ != nullptr) {
    options = (options & ~kLimitsStateVariablesMask) |
              (static_cast<uint32_t>(state_variables_->currentIndex()) << kLimitsStateVariablesShift);
  }
  if (frequency_step_ != nullptr) {
    options = (options & ~kLimitsAcStepMask) | (static_cast<uint32_t>(frequency_step_->currentIndex()) << kLimitsAcStepShift);
  }
  const auto bit = [&options](QCheckBox* box, uint32_t b) {
    if (box != nullptr) options = box->isChecked() ? (options | b) : (options & ~b);
  };
  bit(operating_point_, kLimitsOperatingPoint);
  bit(operating_point_only_, kLimitsOperatingPointOnly);
  bit(auto_scale_, kLimitsAutoScaleRanges);
  Kind().temperatureType = temperature_method_->currentIndex() == 1 ? kTemperatureList : kTemperatureLinear;
  if (kind_ == kKindDc) {
    // The methods are stored with the list index shifted up by 12 bits, so index 2 becomes 8192.
    // SyncDcSweep shifts it back.
    for (size_t v = 0; v < 2; ++v) view_.analysis.Setups().dcSweepMethods[v] = sweep_method_[v]->currentIndex() << 12;
  }
  ApplyEnablingRules();
}

// Enables controls according to the options, and in AC also corrects an option. It must therefore
// run after every change of the options, the output icons or the DC methods.
void CLimitDlg::ApplyEnablingRules() {
  AnalysisKindSetup& kind = Kind();
  // AC: with the state variables at Zero the operating point is always computed.
  if (kind_ == kKindAc && operating_point_ != nullptr) {
    const bool zero = StateVariablesMode(kind.options) == kStateVariablesZero;
    if (zero) {
      // The option is stored as well as shown, since a disabled box could not be changed by the
      // user afterwards.
      kind.options |= kLimitsOperatingPoint;
      operating_point_->setChecked(true);
    }
    operating_point_->setEnabled(!zero);
  }
  const int points = LimitsPointsField(kind_);
  if (points >= 0 && static_cast<size_t>(points) < fields_.size() && fields_[static_cast<size_t>(points)] != nullptr) {
    bool any_output = false;
    for (const WaveformRow& row : kind.rows) any_output = any_output || (row.options & kWaveformOutput) != 0;
    const bool not_auto = kind_ == kKindAc && (kind.options & kLimitsAcStepMask) != 0;
    // Outside AC the points field is enabled whatever the rows hold. In AC it is enabled if some
    // row has its output option set or the frequency step is not Auto.
    fields_[static_cast<size_t>(points)]->setEnabled(any_output || not_auto || kind_ != kKindAc);
  }
  if (kind_ == kKindAc && static_cast<size_t>(kAcMaxChange) < fields_.size()) {
    // The maximum change belongs to the Auto step, whose bits are zero.
    fields_[kAcMaxChange]->setEnabled((kind.options & kLimitsAcStepMask) == 0);
  }
  if (kind_ == kKindDc) ApplyDcSweepRules();
}

// The row follows the cell widget, so the icons stay level with the cells. Icon 2 starts at 2 + 2
// * 16 = 34. Painting, clicks and hints all use this rectangle and so agree on where an icon is.
QRect CLimitDlg::IconRect(int line, int icon) const {
  const CLimitEdit* cell = lines_[static_cast<size_t>(line)].cells[0];
  return QRect(2 + icon * kIconWidth, cell->y(), kIconWidth, std::min(kIconWidth, cell->height()));
}

// Handles three things for the child controls: hints when the mouse enters, focus changes of the
// combos, and the painting and mouse events of the grid, which is a plain widget without a class
// of its own.
bool CLimitDlg::eventFilter(QObject* watched, QEvent* event) {
  if (HintBar() != nullptr && event->type() == QEvent::Enter && watched != grid_) {
    if (auto* control = qobject_cast<QWidget*>(watched)) hint_bar_->SetPromptId(HintIdOf(*control));
  }
  if (auto* combo = qobject_cast<QComboBox*>(watched)) {
    // A combo taking the focus leaves no cell current; a sweep variable's combo losing it
    // takes its text into the variable's field.
    if (event->type() == QEvent::FocusIn) {
      if (QWidget* b = FindControl(*this, kIdLimitsDelete)) b->setEnabled(false);
      if (QWidget* b = FindControl(*this, kIdLimitsExpand)) b->setEnabled(false);
    } else if (event->type() == QEvent::FocusOut) {
      for (int v = 0; v < 2; ++v) {
        // Either combo of a variable commits both, because name and parameter are stored as one
        // text.
        if (combo == sweep_name_[static_cast<size_t>(v)] || combo == sweep_parameter_[static_cast<size_t>(v)]) CommitSweepName(v);
      }
    }
  }
  if (watched != grid_) return CDialog2::eventFilter(watched, event);
  if (HintBar() != nullptr && event->type() == QEvent::MouseMove) {
    // Over a row's icons: the icon's hint.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (int line = 0; line < VisibleRows(); ++line) {
      for (int icon = 0; icon < 4; ++icon) {
        if (IconRect(line, icon).contains(at)) hint_bar_->SetPromptId(kFirstIconHint + icon);
      }
    }
    return false;
  }
  if (event->type() == QEvent::Paint) {
    // Qt allows painting on a widget only during its paint event, which this is. Returning false
    // lets the grid handle the event as well.
    QPainter p(grid_);
    PaintRowIcons(p, 0, VisibleRows() - 1);
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    AnalysisKindSetup& kind = Kind();
    for (int line = 0; line < VisibleRows(); ++line) {
      const int row = top_row_ + line;
      if (row >= static_cast<int>(kind.rows.size())) break;
      for (int icon = 0; icon < 4; ++icon) {
        const QRect r = IconRect(line, icon);
        if (!r.contains(at)) continue;
        WaveformRow& w = kind.rows[static_cast<size_t>(row)];
        // Handled before the toggles, as the colour is a choice and not an option bit.
        if (icon == 2) {
          QMenu colors(this);
          for (int slot = 0; slot < 64; ++slot) {
            QPixmap swatch(12, 12);
            swatch.fill(ColorSlotColor(slot));
            QAction* action = colors.addAction(QIcon(swatch), QString());
            // The swatches have no text, so the slot travels in the action's data and is recovered
            // by subtracting the same base.
            action->setData(kFirstColorCommand + slot);
          }
          if (QAction* chosen = colors.exec(mouse->globalPosition().toPoint())) {
            OnColorChosen(row, chosen->data().toInt() - kFirstColorCommand);
          }
          return true;
        }
        // One option bit for each icon; the 0 stands for the colour icon, which has returned
        // above.
        const uint16_t bits[] = {kWaveformLinearX, kWaveformLinearY, 0, kWaveformOutput};
        w.options ^= bits[icon];
        // In AC the points field depends on whether any row has output, so its state may change
        // with this click.
        if (icon == 3) ApplyEnablingRules();
        grid_->update();
        MarkChange();
        return true;
      }
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void CLimitDlg::PaintRowIcons(QPainter& p, int first, int last) {
  const AnalysisKindSetup& kind = Kind();
  for (int line = first; line <= last; ++line) {
    const int row = top_row_ + line;
    if (row >= static_cast<int>(kind.rows.size())) break;
    const WaveformRow& w = kind.rows[static_cast<size_t>(row)];
    // Runs parallel to the glyphs below and to the icon order used by the hints and clicks; a new
    // icon has to be added in all of them.
    const bool states[] = {(w.options & kWaveformLinearX) != 0, (w.options & kWaveformLinearY) != 0, false,
                           (w.options & kWaveformOutput) != 0};
    const char* glyphs[] = {"X", "Y", "", "#"};
    for (int icon = 0; icon < 4; ++icon) {
      const QRect r = IconRect(line, icon).adjusted(0, 0, -1, -1);
      p.fillRect(r, palette().button());
      // Dark edges at the top left and light ones at the bottom right make a set icon look pressed
      // in; an unset one has them the other way round.
      p.setPen(states[icon] ? Qt::darkGray : Qt::white);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(states[icon] ? Qt::white : Qt::darkGray);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
      if (icon == 2) {
        p.fillRect(r.adjusted(2, 2, -2, -2), ColorSlotColor(w.style.lineColor));
      } else {
        // A linear axis shows its letter plain, a logarithmic one with "log" strokes.
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(states[icon]);
        p.setFont(f);
        // X and Y turn to lower case when their linear bit is off. The output sign keeps its form
        // and changes only in weight.
        p.drawText(r, Qt::AlignCenter, icon == 3 || states[icon] ? glyphs[icon] : QString(glyphs[icon]).toLower());
      }
    }
  }
}

void CLimitDlg::OnColorChosen(int row, int slot) {
  WaveformRow& w = Kind().rows[static_cast<size_t>(row)];
  // The text and the line take the same slot, so a waveform's label matches its curve.
  w.style.textColor = slot;
  w.style.lineColor = slot;
  grid_->update();
  MarkChange();
}

void CLimitDlg::mousePressEvent(QMouseEvent* event) { CDialog2::mousePressEvent(event); }

void CLimitDlg::paintEvent(QPaintEvent* event) { CDialog2::paintEvent(event); }

// Builds the menu of the Y expression cells once. What a choice does is coded in its action's
// data: a negative number is an operator, a function id wraps the cell, a group id opens a list,
// and other numbers insert the item's text. LimitsApplyFieldText decodes them, so the ranges must
// not overlap.
void CLimitDlg::BuildVariablesMenu() {
  variables_menu_ = new QMenu(this);
  int next = kFirstDataCommand;
  const auto add = [&next](QMenu* menu, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setData(next++);
    return action;
  };
  QAction* expand = variables_menu_->addAction("&Expand...");
  expand->setData(kIdLimitsExpand);
  QMenu* variables = variables_menu_->addMenu("Variables");
  QMenu* analysis_variables = variables->addMenu("&Analysis Variables");
  for (const char* name : AnalysisVariableNames()) add(analysis_variables, name);
  // A group too long for a menu is one item that opens the list dialog; an empty one is left out.
  const auto add_group = [&](const char* title, int group_id, const std::vector<std::string>& items) {
    if (items.size() > kMostMenuEntries) {
      variables->addAction(QString(title) + "...")->setData(group_id);
    } else if (!items.empty()) {
      QMenu* popup = variables->addMenu(title);
      for (const std::string& item : items) add(popup, QString::fromStdString(item));
    }
  };
  if (view_.circuitView != nullptr) {
    add_group("Node Voltages", kNodeVoltagesCommand, MenuEntriesOf(kNodeVoltagesCommand));
    add_group("Digital States", kDigitalStatesCommand, MenuEntriesOf(kDigitalStatesCommand));
    const std::vector<DeviceVariablePart> parts = CircuitDeviceVariableParts(view_.analysis.Run());
    for (const DeviceVariableGroup& group : DeviceVariableGroups()) {
      if (group.transientOnly && kind_ != kKindTransient) continue;
      add_group(group.title, group.commandId, DeviceVariableItems(group.symbolClass, parts));
    }
  }
  if (kind_ == kKindAc) {
    QMenu* noise = variables->addMenu("NOISE");
    add(noise, "INOISE");
    add(noise, "ONOISE");
  }
  QMenu* constants = variables_menu_->addMenu("&Constants");
  for (const char* name : ConstantNames()) add(constants, name);
  QMenu* functions = variables_menu_->addMenu("&Functions");
  // Functions are numbered in a row across all groups, in a range below the data items, so the
  // number alone identifies the function.
  int function_id = kFirstFunctionCommand;
  for (const FunctionMenuGroup& group : FunctionMenuGroups()) {
    QMenu* popup = functions->addMenu(group.title);
    for (const char* name : group.names) popup->addAction(name)->setData(function_id++);
  }
  QMenu* operators = variables_menu_->addMenu("&Operators");
  for (const std::string& op : OperatorTexts()) {
    // Qt takes a single & in menu text as a mnemonic mark, so it is doubled here and undone on
    // insertion.
    QAction* action = operators->addAction(op == "&" ? QString("&&") : QString::fromStdString(op));
    action->setData(-(next++));  // operators get blanks around them
  }
  BuildUserFileMenus(next);
}

void CLimitDlg::BuildUserFileMenus(int& next) {
  const auto add = [&next](QMenu* menu, const std::string& text) {
    menu->addAction(QString::fromStdString(text))->setData(next++);
  };
  // The waveforms of the user waveform files, each as a WaveformX and a WaveformY call; files
  // without waveforms are left out, and without any the menu has no Waveforms item.
  QMenu* x_files = nullptr;
  QMenu* y_files = nullptr;
  for (const std::string& name : UserFileNames()) {
    std::vector<std::string> labels;
    // A file that cannot be listed is skipped like one without waveforms; the menu is built from
    // the others.
    if (ListUserFileWaveforms(DataDirectory() + name, labels) != kOk || labels.empty()) continue;
    // The parent menus are made at the first usable file, so none appears empty.
    if (x_files == nullptr) {
      QMenu* waveforms = variables_menu_->addMenu("&Waveforms");
      x_files = waveforms->addMenu("WaveFormX");
      y_files = waveforms->addMenu("WaveFormY");
    }
    QMenu* x_popup = x_files->addMenu(QString::fromStdString(name));
    QMenu* y_popup = y_files->addMenu(QString::fromStdString(name));
    for (const std::string& label : labels) {
      add(x_popup, UserWaveformCallText(true, name, label));
      add(y_popup, UserWaveformCallText(false, name, label));
    }
  }
}

// The menu and the list dialog both take their entries from here, so a group shows the same items
// either way. Without a circuit, or for an unknown group id, the list is empty.
std::vector<std::string> CLimitDlg::MenuEntriesOf(int group_id) const {
  std::vector<std::string> entries;
  if (view_.circuitView == nullptr) return entries;
  Circuit& circuit = view_.circuitView->circuit;
  if (group_id == kNodeVoltagesCommand || group_id == kDigitalStatesCommand) {
    // The nodes from the end of the table.
    const bool digital = group_id == kDigitalStatesCommand;
    const std::vector<std::string> nodes = digital ? CircuitDigitalNodeNames(circuit) : CircuitAnalogNodeNames(circuit);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) entries.push_back(digital ? DigitalStateItem(*it) : NodeVoltageItem(*it));
  } else if (const DeviceVariableGroup* group = DeviceVariableGroupOf(group_id)) {
    entries = DeviceVariableItems(group->symbolClass, CircuitDeviceVariableParts(view_.analysis.Run()));
  }
  return entries;
}

void CLimitDlg::OpenCellMenu(int cell_id, const QPoint& global) {
  const int column = cell_id % 100;
  if (column == 2) {
    // The result is null when the menu is dismissed, and the cell then stays as it is.
    if (QAction* chosen = variables_menu_->exec(global)) LimitsApplyFieldText(chosen->data().toInt(), chosen->text());
    return;
  }
  QMenu menu(this);
  int id = kFirstCellMenuCommand;
  if (column == 0) {
    menu.addAction("None")->setData(id++);
    for (char c = '1'; c <= '9'; ++c) menu.addAction(QString(QChar(c)))->setData(id++);
  } else {
    std::vector<std::string> items;
    if (column >= 3) items.emplace_back("Auto");
    if (column == 3 && kind_ == kKindTransient) items.emplace_back("TMAX,TMIN");
    if (column == 3 && kind_ == kKindAc) items.emplace_back("FMAX,FMIN");
    if (column == 1 && kind_ == kKindDc) items.emplace_back("DCINPUT1");
    // Offers the texts already used in this column by all rows, each once. Case is ignored, so a
    // row holding "auto" adds nothing beside the fixed "Auto" entry.
    for (const WaveformRow& row : Kind().rows) {
      const std::string& text = column == 1 ? row.xExpression : column == 3 ? row.xRange : row.yRange;
      if (text.empty()) continue;
      const bool seen = std::any_of(items.begin(), items.end(), [&text](const std::string& s) { return EqualsNoCase(s, text); });
      if (!seen) items.push_back(text);
    }
    for (const std::string& item : items) menu.addAction(QString::fromStdString(item))->setData(id++);
  }
  QAction* chosen = menu.exec(global);
  if (chosen == nullptr) return;
  auto* cell = static_cast<CLimitEdit*>(FindControl(*this, cell_id));
  QString text = chosen->text().left(48);
  // "None" becomes an empty cell, which CommitCell stores as group 0.
  if (column == 0 && text.compare("None", Qt::CaseInsensitive) == 0) text.clear();
  // This only shows the text; it is stored when the cell loses the focus or ApplyToView runs.
  cell->setText(text);
  cell->setFocus();
}

void CLimitDlg::LimitsApplyFieldText(int id, const QString& text) {
  if (current_cell_ == 0) return;
  auto* cell = static_cast<CLimitEdit*>(FindControl(*this, current_cell_));
  if (cell == nullptr) return;
  if (id == kIdLimitsExpand) {
    ExpandCell();
    return;
  }
  if (id == kNodeVoltagesCommand || id == kDigitalStatesCommand || DeviceVariableGroupOf(id) != nullptr) {
    CListBoxDlg list(text.toStdString(), MenuEntriesOf(id), this);
    if (list.DoModal() != kIdOk) return;
    // The chosen entry replaces the selection (none chosen: the selection goes).
    cell->insert(QString::fromStdString(list.text));
    cell->setFocus();
    return;
  }
  // A function takes the whole cell text and the X expression of the same line, so the cell is
  // replaced. Other items are inserted at the cursor.
  if (id >= kFirstFunctionCommand && id < kFirstDataCommand) {
    const int line = current_cell_ / 100 - 3;
    const std::string x = lines_[static_cast<size_t>(line)].cells[1]->text().toStdString();
    cell->setText(QString::fromStdString(
        WrapInFunctionCall(x, cell->text().toStdString(), FunctionOfCommand(id))));
  } else if (id < 0) {
    // Turns the doubled menu form back into a single & and sets the operator off with blanks.
    cell->insert(" " + QString(text).replace("&&", "&") + " ");
  } else {
    cell->insert(text);
  }
  cell->setFocus();
}

// Builds the DC table of two sweep variables and the groups below it. The range, temperature,
// points and change edits come from make_field and land in fields_; the variable names are combos,
// so their slots there stay null and CommitSweepName stores them.
void CLimitDlg::BuildDcSweepControls(QHBoxLayout& upper, const std::function<CLimitEdit*(int)>& make_field,
                                     const std::function<QComboBox*(int, std::initializer_list<const char*>)>& new_combo) {
  auto* column = new QVBoxLayout;
  auto* sweep = new QGroupBox("Sweep", this);
  auto* table = new QGridLayout(sweep);
  table->addWidget(new QLabel("Method", sweep), 0, 1);
  table->addWidget(new QLabel("Name", sweep), 0, 2);
  table->addWidget(new QLabel("Range", sweep), 0, 4);
  const int name_ids[] = {kIdSweep1Name, kIdSweep2Name};
  const int parameter_ids[] = {kIdSweep1Parameter, kIdSweep2Parameter};
  const int range_fields[] = {kDcVariable1Range, kDcVariable2Range};
  // Both lists have four items with the same order, except that the first means Auto for variable
  // 1 and None for variable 2.
  sweep_method_[0] = new_combo(kIdSweep1Method, {"Auto", "Linear", "Log", "List"});
  sweep_method_[1] = new_combo(kIdSweep2Method, {"None", "Linear", "Log", "List"});
  const std::vector<std::string> names =
      view_.circuitView != nullptr ? SweepVariableNames(view_.analysis.Run(), view_.circuitView->circuit)
                                    : std::vector<std::string>{"TEMP"};
  for (int v = 0; v < 2; ++v) {
    const int row = v + 1;
    table->addWidget(new QLabel(v == 0 ? "Variable 1" : "Variable 2", sweep), row, 0);
    table->addWidget(sweep_method_[static_cast<size_t>(v)], row, 1);
    // The names in the circuit's order; the parameters sorted.
    auto* name = new QComboBox(this);
    name->setEditable(true);
    // Typed text is not added to the list, which keeps it to the names found in the circuit.
    name->setInsertPolicy(QComboBox::NoInsert);
    name->setMinimumWidth(150);
    name->lineEdit()->setMaxLength(static_cast<int>(kSweepNameLimit));
    SetControlId(*name, name_ids[v]);
    for (const std::string& text : names) name->addItem(QString::fromStdString(text));
    auto* parameter = new QComboBox(this);
    parameter->setEditable(true);
    parameter->setInsertPolicy(QComboBox::NoInsert);
    parameter->setMinimumWidth(90);
    SetControlId(*parameter, parameter_ids[v]);
    sweep_name_[static_cast<size_t>(v)] = name;
    sweep_parameter_[static_cast<size_t>(v)] = parameter;
    for (QComboBox* combo : {name, parameter}) {
      combo->installEventFilter(this);
      // A chosen entry goes into the edit field, then into the variable's limits field.
      connect(combo, &QComboBox::activated, this, [this, combo, v](int index) {
        // Puts the chosen entry into the edit first, because CommitSweepName reads the edit text.
        combo->setEditText(combo->itemText(index));
        CommitSweepName(v);
      });
    }
    table->addWidget(name, row, 2);
    table->addWidget(parameter, row, 3);
    CLimitEdit* range = make_field(range_fields[v]);
    range->setMinimumWidth(160);
    table->addWidget(range, row, 4);
  }
  column->addWidget(sweep);
  auto* groups = new QHBoxLayout;
  auto* temperature = new QGroupBox("Temperature", this);
  auto* temperature_grid = new QGridLayout(temperature);
  temperature_grid->addWidget(new QLabel("Method", temperature), 0, 0);
  temperature_grid->addWidget(new QLabel("Range", temperature), 0, 1);
  temperature_method_ = new_combo(kIdTemperatureMethod, {"Linear", "List"});
  temperature_grid->addWidget(temperature_method_, 1, 0);
  temperature_grid->addWidget(make_field(kDcTemperature), 1, 1);
  groups->addWidget(temperature);
  for (const auto& [title, field] : {std::pair{"Number of Points", kDcPoints}, std::pair{"Maximum Change %", kDcMaxChange}}) {
    if (probe_ && field == kDcPoints) continue;  // probing keeps every point
    auto* box = new QGroupBox(title, this);
    auto* box_layout = new QVBoxLayout(box);
    box_layout->addWidget(make_field(field));
    groups->addWidget(box);
  }
  column->addLayout(groups);
  upper.addLayout(column);
}

void CLimitDlg::SyncDcSweep() {
  const int name_fields[] = {kDcVariable1Name, kDcVariable2Name};
  for (int v = 0; v < 2; ++v) {
    const size_t i = static_cast<size_t>(v);
    // The two bits from bit 12 up are the list index: 8192 shifted down is 2.
    sweep_method_[i]->setCurrentIndex((view_.analysis.Setups().dcSweepMethods[i] >> 12) & 3);
    const SweepField field = SplitSweepField(Kind().limits[static_cast<size_t>(name_fields[v])]);
    sweep_name_[i]->setEditText(QString::fromStdString(field.name));
    FillSweepParameterCombo(v);
  }
}

// Makes the parameter list fit the stored name. It reads the name from the setup and not from the
// combo, so the name must be stored first.
void CLimitDlg::FillSweepParameterCombo(int v) {
  const size_t i = static_cast<size_t>(v);
  const int name_field = v == 0 ? kDcVariable1Name : kDcVariable2Name;
  const SweepField stored = SplitSweepField(Kind().limits[static_cast<size_t>(name_field)]);
  const int type = SweepNameModelType(stored.name);
  QComboBox* combo = sweep_parameter_[i];
  // A negative type means the name takes no parameter. The second variable's combo also needs a
  // sweep method other than None.
  combo->setEnabled(type >= 0 && (v == 0 || view_.analysis.Setups().dcSweepMethods[1] != kDcSweepNone));
  // listed_type_ remembers the type whose parameters are in the list, so a repeated sync does not
  // fill it again.
  if (type != listed_type_[i]) {
    const QSignalBlocker block(combo);
    combo->clear();
    listed_type_[i] = type;
    std::vector<std::string> parameters = SweepParameterNames(type);
    std::sort(parameters.begin(), parameters.end());
    for (const std::string& name : parameters) combo->addItem(QString::fromStdString(name));
  }
  if (type < 0) {
    combo->setEditText(QString());
    return;
  }
  // The match ignores case. A parameter that is not in the list shows the first entry.
  const int at = combo->findText(QString::fromStdString(stored.parameter), Qt::MatchFixedString);
  combo->setCurrentIndex(at >= 0 ? at : 0);
  combo->setEditText(combo->itemText(at >= 0 ? at : 0));
}

void CLimitDlg::CommitSweepName(int v) {
  if (syncing_) return;
  const size_t i = static_cast<size_t>(v);
  const int name_field = v == 0 ? kDcVariable1Name : kDcVariable2Name;
  const std::string name = sweep_name_[i]->currentText().toStdString();
  const int type = SweepNameModelType(name);
  // A name of another model type drops the parameter of the old one.
  const std::string parameter = type == listed_type_[i] ? sweep_parameter_[i]->currentText().toStdString() : std::string();
  const std::string text = ComposeSweepField(name, type >= 0 ? parameter : std::string());
  // Read before StoreField overwrites the text, for the comparison below.
  const std::string old_name = SplitSweepField(Kind().limits[static_cast<size_t>(name_field)]).name;
  if (text != Kind().limits[static_cast<size_t>(name_field)]) {
    StoreField(name_field, text);
    // Only another name calls for a refill; a change of the parameter alone leaves the list as it
    // is.
    if (SplitSweepField(text).name != old_name) FillSweepParameterCombo(v);
  }
  ApplyDcSweepRules();
}

void CLimitDlg::ApplyDcSweepRules() {
  const std::array<int, 2>& methods = view_.analysis.Setups().dcSweepMethods;
  const bool second = methods[1] != kDcSweepNone;
  // The maximum change is open only while variable 1 has the Auto method.
  fields_[kDcMaxChange]->setEnabled(methods[0] == kDcSweepAuto);
  sweep_name_[1]->setEnabled(second);
  sweep_parameter_[1]->setEnabled(second && listed_type_[1] >= 0);
  // The temperature is swept by a variable: its range field has no use.
  const bool temperature_swept = SweepsTemperature(sweep_name_[0]->currentText().toStdString()) ||
                                 (second && SweepsTemperature(sweep_name_[1]->currentText().toStdString()));
  fields_[kDcTemperature]->setEnabled(!temperature_swept);
}

void CLimitDlg::FocusLimitsField(int field_index) {
  if (field_index < 0 || static_cast<size_t>(field_index) >= fields_.size()) return;
  if (CLimitEdit* field = fields_[static_cast<size_t>(field_index)]) {
    field->setFocus();
  } else if (kind_ == kKindDc) {
    // A sweep variable's name.
    sweep_name_[field_index == kDcVariable1Name ? 0 : 1]->setFocus();
  }
}

void CLimitDlg::FocusWaveformRow(int row_index) {
  const int rows = static_cast<int>(Kind().rows.size());
  if (row_index < 0 || row_index >= rows) return;
  if (row_index < top_row_ || row_index >= top_row_ + VisibleRows()) {
    top_row_ = row_index;
    LimitDlgSyncRows();
  }
  lines_[static_cast<size_t>(row_index - top_row_)].cells[1]->setFocus();
}

// Takes the focus to the place of an error. Kinds other than these two are ignored, and an index
// out of range does nothing.
void CLimitDlg::FocusErrorItem(int kind, int index) {
  if (kind == kLocateLimitsField) FocusLimitsField(index);
  if (kind == kLocateWaveformRow) FocusWaveformRow(index);
}
