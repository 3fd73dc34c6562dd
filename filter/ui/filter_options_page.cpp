/*
 * Shows the sheet's output options (number formats, plots, save target, macro name) and writes
 * them back. OnInitDialog attaches the format controls and fills the page before setting ready_,
 * which holds back the event handlers until then. Plot boxes, format radios and finished edits of
 * the number fields store the whole page and redesign at once; the other choices wait for the next
 * store, at the latest OnOK. While Auto is ticked the macro name is built by the sheet and the
 * field only displays it.
 */
#include "filter/ui/filter_options_page.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "filter/ui/filter_page_controls.h"
#include "filter/ui/filter_sheet.h"

using filter_controls::Checked;
using filter_controls::Make;
using filter_controls::SetCheckedControl;

namespace {

// The limits handed to the read of the data point count.
constexpr int kMinDataPoints = 200;
constexpr int kMaxDataPoints = 10000;
constexpr int kMacroNameLimit = 260;

}  // namespace

// Controls whose change affects the displayed design are connected to OnOptionChanged. The Save To
// and Text controls have no handler, and the Create controls only update the macro name and what
// is enabled.
CFilterOptionsPage::CFilterOptionsPage(CFilterSheet& sheet) : CPropertyPage2(kFilterOptionsTemplate), sheet_(sheet) {
  auto* layout = new QGridLayout(this);
  layout->addWidget(MakeFormatControls(*this, kComponentFormatBase, "Component Value Format"), 0, 0);
  layout->addWidget(MakeFormatControls(*this, kPolynomialFormatBase, "Polynomial Format"), 0, 1);

  auto* plot = new QGroupBox("Plot", this);
  auto* plot_layout = new QVBoxLayout(plot);
  const std::pair<int, const char*> plot_boxes[] = {{kPlotGainCheck, "Gain"},
                                                    {kPlotPhaseCheck, "Phase"},
                                                    {kPlotGroupDelayCheck, "Group Delay"},
                                                    {kSeparatePlotsCheck, "Separate Plots"}};
  for (const auto& [id, text] : plot_boxes) {
    auto* box = Make<QCheckBox>(*plot, id, text);
    plot_layout->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this] { OnOptionChanged(); });
  }
  auto* points_row = new QHBoxLayout;
  points_row->addWidget(new QLabel("Number of Data Points", plot));
  auto* points = Make<CPropertyEdit>(*plot, kDataPointsField);
  // The field is watched for losing the focus, so a number is applied when complete and not at
  // every digit.
  points->installEventFilter(this);
  points_row->addWidget(points);
  plot_layout->addLayout(points_row);
  layout->addWidget(plot, 1, 0);

  auto* right = new QVBoxLayout;
  layout->addLayout(right, 1, 1);
  auto* save_to = new QGroupBox("Save To", this);
  auto* save_layout = new QHBoxLayout(save_to);
  save_layout->addWidget(Make<QRadioButton>(*save_to, kSaveToNewRadio, "New Circuit"));
  save_layout->addWidget(Make<QRadioButton>(*save_to, kSaveToCurrentRadio, "Current Circuit"));
  right->addWidget(save_to);
  auto* text = new QGroupBox("Text", this);
  auto* text_layout = new QHBoxLayout(text);
  text_layout->addWidget(Make<QCheckBox>(*text, kShowTitleCheck, "Show Title"));
  text_layout->addWidget(Make<QCheckBox>(*text, kShowPolynomialCheck, "Show Polynomial"));
  right->addWidget(text);
  auto* create = new QGroupBox("Create", this);
  auto* create_layout = new QGridLayout(create);
  auto* circuit = Make<QRadioButton>(*create, kCreateCircuitRadio, "Circuit");
  auto* macro = Make<QRadioButton>(*create, kCreateMacroRadio, "Macro");
  create_layout->addWidget(circuit, 0, 0);
  create_layout->addWidget(macro, 0, 1);
  auto* name = Make<CPropertyEdit>(*create, kMacroNameField);
  name->setMaxLength(kMacroNameLimit);
  create_layout->addWidget(name, 1, 0, 1, 2);
  auto* automatic = Make<QCheckBox>(*create, kAutoMacroNameCheck, "Auto");
  create_layout->addWidget(automatic, 1, 2);
  right->addWidget(create);
  right->addStretch(1);
  // These radios only change which macro controls are enabled; no redesign is needed for them.
  for (QRadioButton* radio : {circuit, macro}) connect(radio, &QRadioButton::clicked, this, [this] { EnableMacroControls(); });
  connect(automatic, &QCheckBox::clicked, this, [this] { OnAutoClicked(); });
  // The format controls: a click on a radio, the digits field losing the focus.
  for (int base : {kPolynomialFormatBase, kComponentFormatBase}) {
    // Each control's id is its group's base plus a fixed offset, so one loop serves both format
    // groups.
    for (int id : {kFormatScientific, kFormatEngineering, kFormatNone}) {
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(*this, base + id))) {
        connect(radio, &QRadioButton::clicked, this, [this] { OnOptionChanged(); });
      }
    }
    if (QWidget* digits = FindControl(*this, base + kFormatDigits)) digits->installEventFilter(this);
  }
}

// ShowOptions must run before OnAutoClicked, which reads the Auto box that ShowOptions sets.
bool CFilterOptionsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  componentFormat_.Attach(*this, sheet_.FormatComp.code, kComponentFormatBase);
  polynomialFormat_.Attach(*this, sheet_.FormatPoly.code, kPolynomialFormatBase);
  ShowOptions();
  ready_ = true;
  OnAutoClicked();
  return true;
}

void CFilterOptionsPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The automatic name follows the design page's changes.
  if (ready_) OnAutoClicked();
}

// Applies a text field when it loses the focus, but only if the user changed it; merely tabbing
// through causes no redesign. The event is always passed on to the base class.
bool CFilterOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  if (ready_ && event->type() == QEvent::FocusOut) {
    if (auto* field = qobject_cast<QLineEdit*>(watched); field != nullptr && field->isModified()) {
      // Cleared before the redesign, so that a further loss of focus does not apply the same edit
      // again.
      field->setModified(false);
      OnOptionChanged();
    }
  }
  return CPropertyPage2::eventFilter(watched, event);
}

// Fills each control from the sheet. For SaveTo and SaveAs the value 1 selects the first radio and
// anything else the second, matching the 1 and 2 that StoreOptions writes.
void CFilterOptionsPage::ShowOptions() {
  componentFormat_.Show(*this, sheet_.FormatComp.code);
  polynomialFormat_.Show(*this, sheet_.FormatPoly.code);
  SetCheckedControl(*this, kPlotGainCheck, sheet_.PlotGain != 0);
  SetCheckedControl(*this, kPlotPhaseCheck, sheet_.PlotPhase != 0);
  SetCheckedControl(*this, kPlotGroupDelayCheck, sheet_.PlotGroupDelay != 0);
  SetCheckedControl(*this, kSeparatePlotsCheck, sheet_.SeparatePlots != 0);
  SetDialogFieldFormatted(*this, kDataPointsField, "%d", sheet_.NumberOfDataPoints);
  SetCheckedControl(*this, sheet_.SaveTo == 1 ? kSaveToNewRadio : kSaveToCurrentRadio, true);
  SetCheckedControl(*this, kShowTitleCheck, sheet_.SaveTitleText != 0);
  SetCheckedControl(*this, kShowPolynomialCheck, sheet_.SavePolynomialText != 0);
  SetCheckedControl(*this, sheet_.SaveAs == 1 ? kCreateCircuitRadio : kCreateMacroRadio, true);
  ShowMacroName();
  SetCheckedControl(*this, kAutoMacroNameCheck, sheet_.AutoMacroName != 0);
  // Setting the boxes in code sends no clicked signal, so the enabling has to be refreshed by
  // hand.
  EnableMacroControls();
}

void CFilterOptionsPage::ShowMacroName() {
  if (QWidget* field = FindControl(*this, kMacroNameField)) SetControlText(*field, sheet_.MacroName);
}

// The name can be typed only for a macro with Auto off. For a circuit both controls are disabled,
// though Auto keeps its tick for a later return to Macro.
void CFilterOptionsPage::EnableMacroControls() {
  const bool macro = Checked(*this, kCreateMacroRadio);
  filter_controls::EnableControl(*this, kMacroNameField, macro && !Checked(*this, kAutoMacroNameCheck));
  filter_controls::EnableControl(*this, kAutoMacroNameCheck, macro);
}

// Stores all controls together, so any single change that leads here also saves the choices that
// have no handler of their own.
void CFilterOptionsPage::StoreOptions() {
  componentFormat_.Store(*this, sheet_.FormatComp);
  polynomialFormat_.Store(*this, sheet_.FormatPoly);
  sheet_.PlotGain = Checked(*this, kPlotGainCheck) ? 1 : 0;
  sheet_.PlotPhase = Checked(*this, kPlotPhaseCheck) ? 1 : 0;
  sheet_.PlotGroupDelay = Checked(*this, kPlotGroupDelayCheck) ? 1 : 0;
  sheet_.SeparatePlots = Checked(*this, kSeparatePlotsCheck) ? 1 : 0;
  // The read starts from the current count and is given 200 and 10000 as its bounds.
  int32_t points = sheet_.NumberOfDataPoints;
  ReadDialogFieldInt(*this, points, kDataPointsField, kMinDataPoints, kMaxDataPoints);
  sheet_.NumberOfDataPoints = points;
  sheet_.SaveTo = Checked(*this, kSaveToNewRadio) ? 1 : 2;
  sheet_.SaveTitleText = Checked(*this, kShowTitleCheck) ? 1 : 0;
  sheet_.SavePolynomialText = Checked(*this, kShowPolynomialCheck) ? 1 : 0;
  sheet_.SaveAs = Checked(*this, kCreateCircuitRadio) ? 1 : 2;
  // Keeps at most 259 characters; an empty field gives an empty name.
  sheet_.MacroName = filter_controls::Text(*this, kMacroNameField).substr(0, kMacroNameLimit - 1);
  sheet_.AutoMacroName = Checked(*this, kAutoMacroNameCheck) ? 1 : 0;
}

// The page is stored first because the automatic name is rebuilt only if the Auto flag just read
// is set, and the new name then replaces the field's text in the sheet.
void CFilterOptionsPage::OnOK() {
  StoreOptions();
  // The name the field shows was built when the page was last shown; the requirements may have
  // changed on the design page since, so an automatic name is built again from them now.
  if (sheet_.AutoMacroName != 0) sheet_.BuildAutoMacroName();
}

// The order matters: the sheet must hold the new options and the changed flag before the redesign
// starts.
void CFilterOptionsPage::OnOptionChanged() {
  StoreOptions();
  sheet_.OptionsChanged = 1;
  sheet_.RedesignAndFillGrid();
}

// Also run on initialization and on each later showing, so it must work without a click. With Auto
// ticked the name is built anew before it is shown; with Auto off the sheet's present name is
// shown, so the last automatic name stays as a starting point for typing.
void CFilterOptionsPage::OnAutoClicked() {
  if (Checked(*this, kAutoMacroNameCheck)) sheet_.BuildAutoMacroName();
  ShowMacroName();
  EnableMacroControls();
}
