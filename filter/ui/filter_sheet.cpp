/*
 * Runs the active and the passive filter designer as modal sheets, from reading the settings file
 * to building the circuit. RunFilterSheet creates the sheet, publishes it in CurrentFilterSheet,
 * waits for OK, writes the settings and then designs the filter. The base class loads its data
 * before the pages are shown, looks after the response plot and carries a reset through the pages.
 * The derived classes add their implementation page, defaults and stage templates. Implementation
 * and Options are refreshed only once they have been visited.
 */
#include "filter/ui/filter_sheet.h"

#include <algorithm>
#include <memory>
#include <new>

#include <QMdiArea>
#include <QMenu>
#include <QPushButton>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "filter/filter_design.h"
#include "filter/filter_macro_name.h"
#include "filter/plot/ui/filter_plot_dialog.h"
#include "filter/ui/filter_page_controls.h"
#include "framework/ui/font_ui.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/open_analysis.h"

// Does not own the sheet: RunFilterSheet holds it and clears this pointer before the sheet is
// destroyed.
CFilterSheet* CurrentFilterSheet = nullptr;
DialogPosition CFilterSheet::sheetPosition;

namespace {

// The two design page fields whose texts name an automatic macro, by type and by the type's mode.
struct MacroNameFields {
  int first;
  int second;
};

// Mode 1 picks passband or centre plus stopband; any other mode picks cutoff or centre plus order.
// Delay differs: its mode 1 takes the cutoff and order fields, its other modes the delay and order
// fields. An unlisted type is treated as low-pass, so a valid pair always comes back.
MacroNameFields MacroNameFieldsOf(int type, int mode) {
  const bool one = mode == 1;
  switch (type) {
    case kFilterHighPass:
      return one ? MacroNameFields{kHighPassPassbandField, kHighPassStopbandField}
                 : MacroNameFields{kLowHighCutoffField, kLowHighOrderField};
    case kFilterBandpass:
      return one ? MacroNameFields{kBandpassCentreField, kBandpassStopbandField}
                 : MacroNameFields{kBandNotchCentreField, kBandNotchOrderField};
    case kFilterNotch:
      return one ? MacroNameFields{kNotchCentreField, kNotchStopbandField}
                 : MacroNameFields{kBandNotchCentreField, kBandNotchOrderField};
    case kFilterDelay:
      return one ? MacroNameFields{kLowHighCutoffField, kLowHighOrderField} : MacroNameFields{kDelayField, kDelayOrderField};
    default:
      return one ? MacroNameFields{kLowPassPassbandField, kLowPassStopbandField}
                 : MacroNameFields{kLowHighCutoffField, kLowHighOrderField};
  }
}

template <typename Sheet>
int RunFilterSheet(QWidget* parent) {
  // With an analysis open the command does nothing and returns kOk, the same result as a cancelled
  // sheet.
  if (OpenAnalysisKind() != -1) return kOk;
  std::unique_ptr<Sheet> sheet;
  try {
    sheet = std::make_unique<Sheet>(parent);
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return kErrorReported;
  }
  CurrentFilterSheet = sheet.get();
  int result = kOk;
  if (sheet->DoModal() == kIdOk) {
    // The settings are written before the design starts, so a design that fails does not cost the
    // user the entries.
    WriteFltFile(*sheet, sheet->sheetKind, sheet->fltPath);
    // Faults of the design and of the circuit were shown where they were found. The circuit's
    // texts are laid out by their sizes on the screen.
    const ScopedScreenTextMetrics screen_metrics;
    result = DesignFilter(*sheet, 1);
  }
  CurrentFilterSheet = nullptr;
  return result;
}

}  // namespace

// ---- CFilterSheet

CFilterSheet::CFilterSheet(const std::string& caption, FilterSheetKind kind, QWidget* parent)
    : CPropertySheet2(caption, &sheetPosition, parent), designPage(*this), optionsPage(*this), sheetKind(kind) {
  RemoveApplyButton();
  // Only the design page is added here. The derived constructors add Implementation and then
  // Options, because the implementation page is a member of theirs.
  AddPage(designPage, "Design");
}

CFilterSheet::~CFilterSheet() {
  // plot_ is a QPointer, so it is already null if Qt has destroyed the dialog. The dialog was
  // given this sheet by reference, so it is deleted here, while the sheet's members still exist,
  // and not later with the child widgets.
  if (plot_ != nullptr) delete plot_.data();
  if (CurrentFilterSheet == this) CurrentFilterSheet = nullptr;
}

void CFilterSheet::AddSheetButtons() {
  // "Default" and "Plot" stand left of OK, as large as it.
  QPushButton* ok = qobject_cast<QPushButton*>(FindControl(*this, kIdOk));
  // Without an OK button in a box layout the sheet goes without these two buttons, and both
  // pointers stay null.
  if (ok == nullptr || ok->parentWidget() == nullptr) return;
  auto* row = qobject_cast<QBoxLayout*>(ok->parentWidget()->layout());
  if (row == nullptr) return;
  defaultButton_ = filter_controls::Make<QPushButton>(*ok->parentWidget(), kFilterDefaultButton, "Default");
  plotButton_ = filter_controls::Make<QPushButton>(*ok->parentWidget(), kFilterPlotButton, "Plot");
  const int at = row->indexOf(ok);
  // Both inserts use the index OK had, so the second pushes the first to the right. With OK at 2
  // the row becomes Default 2, Plot 3, OK 4.
  row->insertWidget(at, plotButton_);
  row->insertWidget(at, defaultButton_);
  for (QPushButton* button : {defaultButton_, plotButton_}) {
    // Keeps the Enter key from pressing these buttons when one of them has the focus.
    button->setAutoDefault(false);
    button->setMinimumSize(ok->sizeHint());
  }
  connect(plotButton_, &QPushButton::clicked, this, [this] { OnPlot(); });
  connect(defaultButton_, &QPushButton::clicked, this, [this] { OnDefault(); });
}

bool CFilterSheet::OnInitDialog() {
  fltPath = FltFilePath(sheetKind);
  LoadFltFile(*this, sheetKind, fltPath);
  // Must follow the load, so that the record of the last good requirements starts from the file's
  // values.
  LastGoodSpec = Spec;
  // A place of -1, -1 means the sheet has not been placed yet. Without a main window it stays so,
  // and the next sheet tries again.
  if (sheetPosition.x == -1 && sheetPosition.y == -1) {
    UiApplication* app = UiApplication::Current();
    if (MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr) {
      const QPoint corner = main->MdiClient().mapToGlobal(QPoint(0, 0));
      sheetPosition = {corner.x(), corner.y()};
    }
  }
  // The allowed values are there before the pages show what they hold.
  LoadValueFile(ResistorValues);
  LoadValueFile(CapacitorValues);
  if (sheetKind == FilterSheetKind::Passive) LoadValueFile(InductorValues);
  return CPropertySheet2::OnInitDialog();
}

void CFilterSheet::OnCancel() {
  ClosePlotDialog();
  CPropertySheet2::OnCancel();
}

// The order matters: the design page's fields must show the defaults before BuildAutoMacroName
// runs, since that reads the field texts and not the numbers in Spec.
void CFilterSheet::OnDefault() {
  SetDefaults();
  SetArrays = 1;
  designPage.ShowSpecRadios();
  designPage.ShowSpecFields();
  designPage.UpdateSpecificationControls();
  designPage.RedesignAndFillGrid();
  designPage.DrawFilterTemplate();
  BuildAutoMacroName();
  if (optionsPage.visited) optionsPage.ShowOptions();
  if (ImplementationPageVisited()) ShowImplementationValues();
}

void CFilterSheet::OnPlot() {
  if (PlotDialog() != nullptr) {
    plot_->raise();
    plot_->activateWindow();
    return;
  }
  plot_ = new CFltPlotDlg(*this, this);
  plot_->show();
}

// A hidden dialog counts as no plot: OnPlot then creates a new one, and the close and idle calls
// do nothing.
CFltPlotDlg* CFilterSheet::PlotDialog() const {
  return plot_ != nullptr && plot_->isVisible() ? plot_.data() : nullptr;
}

void CFilterSheet::ClosePlotDialog() {
  if (CFltPlotDlg* plot = PlotDialog()) plot->CloseDialog();
}

void CFilterSheet::OnIdleUpdateCmdUI() {
  if (CFltPlotDlg* plot = PlotDialog()) plot->IdleUpdateToolBar();
}

void CFilterSheet::BuildAutoMacroName() {
  // The clamp protects only the index into Mode; the type itself is passed on unchanged, and one
  // out of range gets the low-pass fields.
  const MacroNameFields fields = MacroNameFieldsOf(Spec.Type, Spec.Mode[static_cast<size_t>(std::clamp(Spec.Type, 0, 4))]);
  MacroName = ::AutoMacroName(*this, filter_controls::Text(designPage, fields.first),
                            filter_controls::Text(designPage, fields.second));
  // MacroName is already stored at this point, so an Options page opened later can still show it.
  if (optionsPage.visited) optionsPage.ShowMacroName();
}

// ---- CActiveFilterSheet

CActiveFilterSheet::CActiveFilterSheet(QWidget* parent)
    : CFilterSheet("Active Filter Designer", FilterSheetKind::Active, parent), implementationPage(*this) {
  AddPage(implementationPage, "Implementation");
  AddPage(optionsPage, "Options");
  lastResponseRadio = kFilterResponseRadio + kResponseInverseChebyshev;
  lastTypeRadio = kFilterTypeRadio + kFilterDelay;
  IsActive = 1;
  // Called here and not in the base constructor, where a virtual call would not reach this class's
  // version.
  SetDefaults();
  AddSheetButtons();
}

void CActiveFilterSheet::SetDefaults() { SetActiveFilterDefaults(*this); }

std::string CActiveFilterSheet::StageTemplateName(int zerosForm, int circuit, int type) const {
  return ActiveStageTemplateName(zerosForm, circuit, type);
}

void CActiveFilterSheet::ShowCircuitMenu(const QPoint& point) { implementationPage.ShowCircuitMenu(point); }

// The stage grid is filled separately from the values, so both calls are needed to show the whole
// page again.
void CActiveFilterSheet::ShowImplementationValues() {
  implementationPage.ShowActiveValues();
  implementationPage.FillActiveStageGrid();
}

// ---- CPassiveFilterSheet

CPassiveFilterSheet::CPassiveFilterSheet(QWidget* parent)
    : CFilterSheet("Passive Filter Designer", FilterSheetKind::Passive, parent), implementationPage(*this) {
  AddPage(implementationPage, "Implementation");
  AddPage(optionsPage, "Options");
  IsActive = 0;
  SetDefaults();
  lastResponseRadio = kFilterResponseRadio + kResponseChebyshev;
  lastTypeRadio = kFilterTypeRadio + kFilterDelay;
  AddSheetButtons();
}

void CPassiveFilterSheet::SetDefaults() { SetPassiveFilterDefaults(*this); }

// The zeros form plays no part in the name of a passive template, so that argument is ignored.
std::string CPassiveFilterSheet::StageTemplateName(int, int circuit, int type) const {
  return PassiveStageTemplateName(circuit, type);
}

void CPassiveFilterSheet::ShowImplementationValues() { implementationPage.ShowPassiveValues(); }

// ---- The commands

int OnActiveFilters(QWidget* parent) { return RunFilterSheet<CActiveFilterSheet>(parent); }

int OnPassiveFilters(QWidget* parent) { return RunFilterSheet<CPassiveFilterSheet>(parent); }
