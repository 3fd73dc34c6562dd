/*
 * Edits the program's preferences through a sheet of pages that write straight into the shared
 * Preferences() structure and keep copies for undoing. Tables pair each check box or format field
 * with the bit or structure member it edits, and the same rows build the controls, fill them,
 * store them and restore them. The sheet passes OK, Apply and Cancel to its base class and then
 * redraws the document windows where values may have changed. RunPreferencesSheet compares the
 * package library option before and after the sheet, so that work is done once, on the final
 * value.
 */
#include "app/ui/preferences_sheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/probe_window_layout.h"
#include "app/ui/tool_edit_main_page.h"
#include "circuit/package_library.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/preferences.h"
#include "core/string_table.h"
#include "engine/analysis_runs.h"
#include "framework/toolbar_buttons.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/toolbar_edit_page.h"
#include "framework/ui/window_list.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kOperationalPageTemplate = 18412;
constexpr int kFormatPageTemplate = 18415;
constexpr int kStatusBarPageTemplate = 18416;
constexpr int kNodeRecalcField = 19722;
constexpr int kFileListSizeField = 19726;
constexpr int kWarningTimeField = 19727;
constexpr int kAddDcPathBox = 19713;
constexpr int kCheckDcPathBox = 19719;
constexpr int kTrackBox = 18417;
constexpr int kTimeBox = 18418;
constexpr double kLongestWarningTime = 20.0;
constexpr int kStringStatusBarPage = 798;  // "Status Bar"

// The Common Options check boxes of the option word's bits.
struct OptionBox {
  int bit;
  int id;
  const char* caption;
};
// Table order is also screen order. Bits 0x0008 and 0x0020 have no box here, and OnOK leaves them
// as they were.
constexpr OptionBox kOptionBoxes[] = {
    {0x0001, 19700, "Sound"},
    {0x0002, 19701, "File Warning"},
    {0x0004, 19702, "Quit Warning"},
    {0x0010, 19703, "Floating Nodes Check"},
    {0x0040, 19705, "Node Snap"},
    {0x0080, 19706, "Select Mode"},
    {0x0100, 19707, "Auto Show Model"},
    {0x0200, 19708, "Lock Tool Bar"},
    {0x0400, 19709, "Print Background"},
    {0x0800, 19715, "Time Stamp"},
    {0x1000, 19716, "Date Stamp"},
    {0x2000, 19710, "Rubberbanding"},
    {0x4000, 19711, "Inertial Cancellation"},
    {0x8000, 19704, "Text Increment"},
};

// The Common Options check boxes of the main window's yes/no values.
struct ValueBox {
  // A pointer to member, so one loop can read or write the value in both the live preferences and
  // the saved copy.
  int32_t ProgramPreferences::*value;
  int id;
  const char* caption;
};
constexpr ValueBox kValueBoxes[] = {
    {&ProgramPreferences::package_library_load, 19712, "Package Library Load"},
    {&ProgramPreferences::component_cursor, 19714, "Component Cursor"},
    {&ProgramPreferences::add_dc_path, kAddDcPathBox, "Add DC Path to Ground"},
    {&ProgramPreferences::check_dc_path, kCheckDcPathBox, "DC Path to Ground Check"},
    {&ProgramPreferences::select_waveform_color, 19720, "Select Waveform Color"},
    {&ProgramPreferences::gmin_stepping, 19718, "Gmin Stepping"},
    {&ProgramPreferences::show_slider, 19746, "Show Slider"},
    {&ProgramPreferences::analysis_progress_bar, 19745, "Analysis Progress Bar"},
    {&ProgramPreferences::plot_on_top, 19747, "Plot On Top"},
};

struct FormatField {
  FormatCode ProgramPreferences::*code;
  int id;
  const char* caption;
};
// In the order OK stores them.
constexpr FormatField kFormatFields[] = {
    {&ProgramPreferences::path_delay_format, 19742, "Schematic Path Delays"},
    {&ProgramPreferences::tag_format, 19733, "Analysis Plot Tags"},
    {&ProgramPreferences::node_voltage_format, 19734, "Schematic Node Voltages"},
    {&ProgramPreferences::operating_point_format, 19735, "Operating Point Values"},
};

// The casts are unchecked: the id must belong to a control of that type already made on the page.
QCheckBox* CheckBox(const QWidget& page, int id) { return static_cast<QCheckBox*>(FindControl(page, id)); }
QLineEdit* Field(const QWidget& page, int id) { return static_cast<QLineEdit*>(FindControl(page, id)); }

// T needs constructors taking a parent, with and without a text before it. The parent owns the new
// control, and the id set here is what FindControl looks for later.
template <typename T>
T* MakeControl(QWidget& parent, int id, const char* text = nullptr) {
  T* control = text != nullptr ? new T(QString::fromUtf8(text), &parent) : new T(&parent);
  SetControlId(*control, id);
  return control;
}

}  // namespace

// ---- Common Options.

CPrefOperationalPage::CPrefOperationalPage()
    : CPropertyPage2(kOperationalPageTemplate),
      saved_options_(OperationalOptions()),
      saved_(Preferences()),
      saved_file_list_size_(RecentFileList().capacity()) {
  // The constructor only builds the controls and takes the copies for Cancel; OnInitDialog fills
  // in the values.
  auto* layout = new QVBoxLayout(this);
  auto* boxes = new QGroupBox(QStringLiteral("Options"), this);
  auto* grid = new QGridLayout(boxes);
  int n = 0;
  for (const OptionBox& box : kOptionBoxes) {
    auto* check = MakeControl<QCheckBox>(*boxes, box.id, box.caption);
    // Boxes fill columns of twelve, and n runs on through both tables. The 14 option boxes end at
    // row 1 of column 1, so the first value box (n = 14) lands at row 2 of column 1.
    grid->addWidget(check, n % 12, n / 12);
    connect(check, &QCheckBox::clicked, this, [this] { MarkModified(); });
    ++n;
  }
  for (const ValueBox& box : kValueBoxes) {
    auto* check = MakeControl<QCheckBox>(*boxes, box.id, box.caption);
    grid->addWidget(check, n % 12, n / 12);
    // clicked is emitted for the user's clicks but not for setChecked, so filling the page does
    // not mark it modified.
    connect(check, &QCheckBox::clicked, this, [this, id = box.id] {
      MarkModified();
      if (id == kCheckDcPathBox) UpdateDcPathEnabling();
    });
    ++n;
  }
  layout->addWidget(boxes);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Nodes Recalculation Threshold"), MakeControl<QLineEdit>(*this, kNodeRecalcField));
  fields->addRow(QStringLiteral("File List Size"), MakeControl<QLineEdit>(*this, kFileListSizeField));
  fields->addRow(QStringLiteral("Warning Time"), MakeControl<QLineEdit>(*this, kWarningTimeField));
  for (int id : {kNodeRecalcField, kFileListSizeField, kWarningTimeField}) {
    // textEdited, unlike textChanged, stays silent when OnInitDialog calls setText.
    connect(Field(*this, id), &QLineEdit::textEdited, this, [this] { MarkModified(); });
  }
  layout->addLayout(fields);
  layout->addStretch(1);
}

bool CPrefOperationalPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const int options = OperationalOptions();
  for (const OptionBox& box : kOptionBoxes) CheckBox(*this, box.id)->setChecked((options & box.bit) != 0);
  const ProgramPreferences& p = Preferences();
  for (const ValueBox& box : kValueBoxes) CheckBox(*this, box.id)->setChecked(p.*box.value != 0);
  // The threshold is stored signed but shown unsigned: a stored -1 appears as 4294967295, and OnOK
  // turns that text back into -1.
  Field(*this, kNodeRecalcField)->setText(QString::number(static_cast<uint32_t>(p.node_recalc_threshold)));
  Field(*this, kFileListSizeField)->setText(QString::number(RecentFileList().capacity()));
  // Five significant digits are shown, so 2.123456 appears as 2.1235.
  Field(*this, kWarningTimeField)->setText(QString::asprintf("%.5g", p.warning_time));
  // Needed here because setChecked above does not trigger the clicked handler.
  UpdateDcPathEnabling();
  return true;
}

// Disabling the box leaves its check mark alone, so OnOK still stores the mark while the box is
// grey.
void CPrefOperationalPage::UpdateDcPathEnabling() {
  CheckBox(*this, kAddDcPathBox)->setEnabled(CheckBox(*this, kCheckDcPathBox)->isChecked());
}

void CPrefOperationalPage::OnOK() {
  // Starting from the current word keeps the bits without a box. With 0x002A, Sound checked and
  // the other boxes clear, the result is 0x0029: 0x0001 is set, 0x0002 is cleared, and 0x0008 and
  // 0x0020 survive.
  int options = OperationalOptions();
  for (const OptionBox& box : kOptionBoxes) {
    options = CheckBox(*this, box.id)->isChecked() ? (options | box.bit) : (options & ~box.bit);
  }
  SetOperationalOptions(options);
  ProgramPreferences& p = Preferences();
  bool number = false;
  const uint32_t threshold = Field(*this, kNodeRecalcField)->text().trimmed().toUInt(&number);
  // Text that is not an unsigned number, including an empty field or a negative value, stores 0.
  p.node_recalc_threshold = number ? static_cast<int32_t>(threshold) : 0;
  const int size = Field(*this, kFileListSizeField)->text().trimmed().toInt(&number);
  // Unlike the threshold, an unreadable size leaves the list's capacity unchanged.
  if (number) RecentFileList().SetCapacity(size);
  GetDialogFieldValue(*this, p.warning_time, kWarningTimeField, 0.0, kLongestWarningTime);
  // Both old values must be read before the loop below overwrites them, since the later steps act
  // only on a change.
  const int32_t progress_bar = p.analysis_progress_bar;
  const int32_t plot_on_top = p.plot_on_top;
  for (const ValueBox& box : kValueBoxes) p.*box.value = CheckBox(*this, box.id)->isChecked() ? 1 : 0;
  ApplyRunPreferences();
  // While probing, the plot window goes directly above (or below) the circuit window at once.
  if (plot_on_top != p.plot_on_top) KeepProbeWindowOrder();
  // Turning the progress indicator off during a run removes it at once; turning it on makes
  // one of 0 to 100.
  if (progress_bar != p.analysis_progress_bar && TheMainFrame != nullptr && EngineRunInProgress()) {
    if (p.analysis_progress_bar == 0) {
      TheMainFrame->EndProgress();
    } else {
      TheMainFrame->BeginProgress(100);
    }
  }
}

void CPrefOperationalPage::OnCancel() {
  SetOperationalOptions(saved_options_);
  ProgramPreferences& p = Preferences();
  // saved_ holds the whole structure, but only the members this page edits are copied back, which
  // leaves the other pages' settings to those pages.
  for (const ValueBox& box : kValueBoxes) p.*box.value = saved_.*box.value;
  ApplyRunPreferences();
  p.node_recalc_threshold = saved_.node_recalc_threshold;
  p.warning_time = saved_.warning_time;
  RecentFileList().SetCapacity(saved_file_list_size_);
}

// ---- Format.

CPrefFormatPage::CPrefFormatPage() : CPropertyPage2(kFormatPageTemplate) {
  auto* layout = new QFormLayout(this);
  for (const FormatField& field : kFormatFields) {
    QLineEdit* edit = MakeControl<QLineEdit>(*this, field.id);
    edit->setMaxLength(static_cast<int>(kMaxFormatCodeLength));
    layout->addRow(QString::fromUtf8(field.caption), edit);
    // Each field is stored as soon as its editing finishes, before any OK or Apply, so Cancel has
    // to restore the codes even if neither was used.
    connect(edit, &QLineEdit::editingFinished, this, [this, id = field.id] { StoreField(id); });
  }
}

bool CPrefFormatPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  for (size_t i = 0; i < std::size(kFormatFields); ++i) {
    // The copies are matched to the table by index, so saved_ needs as many elements as
    // kFormatFields has rows.
    saved_[i] = Preferences().*kFormatFields[i].code;
    Field(*this, kFormatFields[i].id)->setText(QString::fromStdString(saved_[i].code));
  }
  return true;
}

void CPrefFormatPage::StoreField(int id) {
  for (const FormatField& field : kFormatFields) {
    if (field.id == id && EditFormatCode(Preferences().*field.code, *this, id)) WarningBeep();
  }
}

void CPrefFormatPage::OnOK() {
  // Stores every field again, so the result does not depend on editingFinished having fired for
  // the one still being edited.
  for (const FormatField& field : kFormatFields) StoreField(field.id);
}

void CPrefFormatPage::OnCancel() {
  for (size_t i = 0; i < std::size(kFormatFields); ++i) Preferences().*kFormatFields[i].code = saved_[i];
}

// ---- Status Bar.

CPrefStatusBarPage::CPrefStatusBarPage(CMainFrame* frame) : CFontPage(kStatusBarPageTemplate, true), frame_(frame) {
  auto* panes = new QGroupBox(QStringLiteral("Panes"), this);
  auto* panes_layout = new QVBoxLayout(panes);
  for (const auto& [id, caption] : {std::pair{kTrackBox, "Track"}, std::pair{kTimeBox, "Time"}}) {
    auto* check = MakeControl<QCheckBox>(*panes, id, caption);
    panes_layout->addWidget(check);
    connect(check, &QCheckBox::clicked, this, [this] { MarkModified(); });
  }
  // The font page's own layout is extended at row 4, so this position depends on which rows
  // CFontPage fills.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(panes, 4, 0);
}

bool CPrefStatusBarPage::OnInitDialog() {
  // The page is given the address of the live element, not a copy, and gets it before the base
  // class initialises.
  SetFont(&Preferences().default_elements[kStatusBarTextElement]);
  CFontPage::OnInitDialog();
  // These copies are taken when the page is initialised, not in the constructor, and OnCancel
  // relies on them.
  saved_coordinates_ = Preferences().show_coordinates;
  saved_clock_ = Preferences().show_clock;
  CheckBox(*this, kTrackBox)->setChecked(saved_coordinates_ != 0);
  CheckBox(*this, kTimeBox)->setChecked(saved_clock_ != 0);
  return true;
}

void CPrefStatusBarPage::ApplyToFrame() {
  if (frame_ == nullptr) return;
  if (CMyStatusBar* bar = frame_->StatusBar()) bar->ApplyFont(Preferences().default_elements[kStatusBarTextElement]);
  // The frame has its own flags for the panes, so they are updated before the two calls that
  // follow. Without a frame, only the preferences change.
  frame_->show_coordinates = Preferences().show_coordinates != 0;
  frame_->show_clock = Preferences().show_clock != 0;
  frame_->SetStatusPanes();
  frame_->StatusClockTimer();
}

void CPrefStatusBarPage::OnOK() {
  // The base class goes first so that its font handling is done before ApplyToFrame reads the font
  // element.
  CFontPage::OnOK();
  Preferences().show_coordinates = CheckBox(*this, kTrackBox)->isChecked() ? 1 : 0;
  Preferences().show_clock = CheckBox(*this, kTimeBox)->isChecked() ? 1 : 0;
  ApplyToFrame();
}

void CPrefStatusBarPage::OnCancel() {
  CFontPage::OnCancel();
  Preferences().show_coordinates = saved_coordinates_;
  Preferences().show_clock = saved_clock_;
  ApplyToFrame();
}

// ---- The sheet.

CPreferencesSheet::CPreferencesSheet(CMainFrame* frame)
    : CPropertySheet2("Preferences", nullptr, frame), status_bar(frame) {
  AddPage(operational, "Common Options");
  AddPage(colors, "Color Palettes");
  AddPage(format, "Format");
  AddPage(status_bar, StringText(kStringStatusBarPage));
  // Both of these pages need a frame, so without one the sheet has four pages and these pointers
  // stay null.
  if (frame != nullptr) {
    main_tool_bar = std::make_unique<CToolEditMainPage>(*frame);
    AddPage(*main_tool_bar, "Main Tool Bar");
    palettes = std::make_unique<CComponentPage>(frame);
    AddPage(*palettes, "Component Palettes");
  }
}

// Defined here because the header only declares CToolEditMainPage, and unique_ptr needs the
// complete type to delete it.
CPreferencesSheet::~CPreferencesSheet() = default;

void CPreferencesSheet::OnOK() {
  CPropertySheet2::OnOK();
  // Redrawing follows the base call, so the windows are drawn with the values the pages have just
  // stored.
  UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}

void CPreferencesSheet::Apply() {
  CPropertySheet2::Apply();
  UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}

void CPreferencesSheet::OnCancel() {
  // Read before the base class handles Cancel, so the decision to redraw rests on the state from
  // before it. After an Apply the windows may show values that Cancel has just taken back.
  const bool was_applied = applied;
  CPropertySheet2::OnCancel();
  if (was_applied) UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}

void RunPreferencesSheet(CMainFrame& frame) {
  const bool package_load = Preferences().package_library_load != 0;
  {
    // The inner block destroys the sheet and its pages before the package library is read or
    // emptied.
    CPreferencesSheet sheet(&frame);
    sheet.DoModal();
  }
  const bool now = Preferences().package_library_load != 0;
  // Only the net change counts: if the option is turned on with Apply and then cancelled, both
  // values are false and the library is not read.
  if (now != package_load) {
    PackageOption() = now;
    if (now) {
      ReadPackageLibrary(PackageLibrary(), PackageLibraryFileName());
    } else {
      ClearPackageList();
    }
  }
  frame.SetClockTimer();
}
