/*
 * Builds the property sheet of a 3D plot window and moves its choices into the window's settings
 * record. On opening, a page copies the settings into its controls and keeps what it needs to undo
 * them; on OK or Apply the pages write the record, and the sheet then has the view rebuild its
 * data. The pages are not independent: the Options title is composed from the Plot page's choices
 * not yet applied, and choosing the Clear patch colour turns the isolines on. A page's controls
 * hold nothing useful until it has been initialised, so code that reads another page checks its
 * visited flag first and otherwise uses the settings.
 */
#include "specialplots/ui/graph3d_sheet.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/number_parse.h"
#include "core/show_message.h"
#include "engine/run_status.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"
#include "specialplots/ui/graph3d_window.h"

namespace {

// Passed to the page base classes as identification; the controls of the first four pages are
// built in code, in their constructors.
constexpr int kGraph3DPlotTemplate = 14588;
constexpr int kGraph3DOptionsTemplate = 14589;
constexpr int kGraph3DFormatTemplate = 14590;
constexpr int kGraph3DColorTemplate = 14591;

// The page a 3D window's sheet opened on last (the sheet of a new window opens on Plot).
int Graph3DActivePage = 0;

// The option check boxes and the flags they set, in the order the options are saved.
struct OptionCheck {
  int id;
  const char* caption;
  // A pointer to member lets one table serve for filling the boxes, saving the old flags, storing
  // the new ones and restoring them.
  int32_t Graph3DWindowRecord::*flag;
};
// A row's index is also its slot in the saved flags and its place in the two-column group: row 6,
// Flash Cursor, lands in grid row 6 / 2 = 3, column 6 % 2 = 0. The Isolines row must stay, as the
// Options page looks its box up without a null check.
constexpr OptionCheck kOptionChecks[] = {
    {kIdContourCheck, "Contour", &Graph3DWindowRecord::contour},
    {kIdAxesCheck, "Axes", &Graph3DWindowRecord::axes},
    {kIdIsolinesCheck, "Isolines", &Graph3DWindowRecord::isolines},
    {kIdGridCheck, "Grid", &Graph3DWindowRecord::grid},
    {kIdScalesCheck, "Scales", &Graph3DWindowRecord::scales},
    {kIdBackgroundCheck, "Background", &Graph3DWindowRecord::axisBackground},
    {kIdFlashCursorCheck, "Flash Cursor", &Graph3DWindowRecord::flashCursor},
};

// The index of a caption is the value stored as patchColorMode, so the order can't change without
// changing what saved settings mean: the third radio, Gray, stores 2.
constexpr const char* kPatchColorCaptions[] = {"Clear", "Spectrum", "Gray", "Blue", "Red", "Green"};

// The Color page's list: its entries and the hint each shows.
struct ColorEntry {
  const char* name;
  int hint;
};
// Matched by index with ColorTargets, where rows 0 and 9 are the two fonts. A row added or moved
// here has to be added or moved there too, and in the fixed size 10 of the colour arrays.
constexpr ColorEntry kColorEntries[10] = {
    {"Text Color", 19158},         {"Grid Color", 19159},         {"Isolines Color", 19160},
    {"X Axis Plane Color", 19161}, {"Y Axis Plane Color", 19162}, {"Z Axis Plane Color", 19163},
    {"Window Background Color", 19156}, {"Select Color", 19113},  {"Select Box Color", 19122},
    {"Default Object", 19146},
};

// The colour slots of the Color page, in the list's order; the first and the last are the text
// font's and the object font's colours (null here: the fonts keep them as bytes).
std::array<int32_t*, 10> ColorTargets(Graph3DWindowRecord& w) {
  // The pointers lead into the record passed in, so writing through them changes the live settings
  // and they are good only while that record exists.
  return {nullptr, &w.gridColor, &w.wireGridColor, &w.planeColor[0], &w.planeColor[1], &w.planeColor[2],
          &w.windowBackground, &w.selectColor, &w.selectBoxColor, nullptr};
}

// Takes a copy that can be edited without touching the record. Entries 0 and 9 get a placeholder 0
// in the loop and then the fonts' colour bytes, widened to the common type.
std::array<int32_t, 10> ColorsOf(Graph3DWindowRecord& w) {
  std::array<int32_t, 10> colors{};
  const std::array<int32_t*, 10> targets = ColorTargets(w);
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = targets[i] != nullptr ? *targets[i] : 0;
  colors[0] = w.font.colorSlot;
  colors[9] = w.objectFont.colorSlot;
  return colors;
}

// The sheet of a new window opens on Plot, another on the page shown last.
int* StartPage(int mode) {
  // Mode 2 is a new window. The address returned is that of the one page number shared by the
  // sheets of all 3D windows, so resetting it here also replaces the page remembered from another
  // window.
  if (mode == 2) Graph3DActivePage = 0;
  return &Graph3DActivePage;
}

}  // namespace

// ---- Plot

CG3DPlotPage::CG3DPlotPage(CG3DGetSheet& sheet, CG3DDraw& view)
    : CPlotPage(kGraph3DPlotTemplate), sheet_(sheet), view_(view) {
  auto* layout = new QGridLayout(this);
  auto* type = new QGroupBox("Y Axis Type", this);
  auto* type_layout = new QHBoxLayout(type);
  performanceRadio = new QRadioButton("Performance", type);
  expressionRadio = new QRadioButton("Expression", type);
  SetControlId(*performanceRadio, kIdPerformanceRadio);
  SetControlId(*expressionRadio, kIdExpressionRadio);
  type_layout->addWidget(performanceRadio);
  type_layout->addWidget(expressionRadio);
  layout->addWidget(type, 0, 0);

  auto* axes = new QGroupBox("Axes", this);
  auto* axes_layout = new QVBoxLayout(axes);
  auto* axis_names = new QHBoxLayout;
  axis_names->addWidget(new QLabel("X Axis", axes));
  axis_names->addWidget(new QLabel("Z Axis", axes));
  axes_layout->addLayout(axis_names);
  axes_layout->addWidget(MakeAxisControls(axes, true));
  SetControlId(*secondVariable, kIdZAxisCombo);
  layout->addWidget(axes, 0, 1);

  auto* what = new QGroupBox("What To Plot", this);
  auto* what_layout = new QVBoxLayout(what);
  QWidget* functions = MakeFunctionControls(what);
  // The labels are recognised by their text. If the captions made by MakeFunctionControls changed,
  // the labels would get no id here and EnablePerformanceControls would no longer grey them with
  // their fields.
  for (QLabel* label : functions->findChildren<QLabel*>()) {
    if (label->text() == "Function") SetControlId(*label, kIdFunctionLabel);
    if (label->text() == "Boolean") SetControlId(*label, kIdBooleanLabel);
  }
  what_layout->addWidget(functions);
  what_layout->addWidget(MakeStepControls(what, 5));
  layout->addWidget(what, 1, 0, 1, 2);

  // Filling a combo from code raises currentIndexChanged just as a user's choice does. The
  // filling_ flag keeps such changes from marking the page as modified.
  const auto changed = [this] {
    if (!filling_) MarkModified();
  };
  connect(waveform, &QComboBox::currentIndexChanged, this, [this, changed](int) {
    if (filling_) return;
    RefillAxisCombos();
    changed();
  });
  // The typed arguments are stored under functionRow_ before EnablePerformanceControls switches
  // the labels to the newly chosen function.
  connect(function, &QComboBox::currentIndexChanged, this, [this, changed](int) {
    if (filling_) return;
    StoreFunctionParameters(functionRow_);
    EnablePerformanceControls();
    changed();
  });
  for (QRadioButton* radio : {performanceRadio, expressionRadio}) {
    // The clicked signal comes from the user and not from setChecked, so no filling_ test is
    // needed. The axis combos are refilled first because OnStepVariableChange reads their current
    // entries.
    connect(radio, &QRadioButton::clicked, this, [this, changed] {
      RefillAxisCombos();
      EnablePerformanceControls();
      OnStepVariableChange();
      changed();
    });
  }
  // Unlike currentIndexChanged, activated is raised by the user's choice alone, so refilling the
  // combos doesn't get here.
  for (QComboBox* combo : {xVariable, secondVariable}) {
    connect(combo, &QComboBox::activated, this, [this, changed](int) {
      OnStepVariableChange();
      changed();
    });
  }
  connect(boolean, &QLineEdit::textEdited, this, [changed] { changed(); });
  for (QLineEdit* edit : arguments) connect(edit, &QLineEdit::textEdited, this, [changed] { changed(); });
}

// Fills the controls from the settings with filling_ set, so that the combo handlers stay quiet,
// and brings the enabled states up to date once at the end, when the combos have their entries.
bool CG3DPlotPage::OnInitDialog() {
  grid = view_.Grid();
  CPlotPage::OnInitDialog();
  filling_ = true;
  const PlotSpec& spec = view_.settings.plotSpec;
  // A copy, while spec refers to the live settings; OnCancel puts this copy back.
  saved_ = spec;
  // The sheet works out performanceNotAllowed in its own OnInitDialog, before calling its base
  // class.
  performanceRadio->setEnabled(!sheet_.performanceNotAllowed);
  const bool performance = view_.settings.performance != 0;
  performanceRadio->setChecked(performance);
  expressionRadio->setChecked(!performance);
  // Keeps a stored function number within the list: -1 becomes 0, and a number past the end
  // becomes the last function.
  functionRow_ = std::clamp(spec.perfFunction, 0, kPerfFunctionCount - 1);
  // Gives the reference below an empty list to bind to when the window has no run view.
  static const std::vector<PlotGraph> kNoGraphs;
  const std::vector<PlotGraph>& graphs = grid.view != nullptr ? grid.view->Graphs() : kNoGraphs;
  // A new window's arguments are those last typed for its function.
  FillFunctionControls(graphs, spec, sheet_.mode == 2, true);
  FillStepValueCombos(spec);
  FillStepVariableCombos(spec.xData, spec.zData, true, performance);
  filling_ = false;
  EnablePerformanceControls();
  OnStepVariableChange();
  return true;
}

bool CG3DPlotPage::PerformanceChosen() const { return performanceRadio->isChecked(); }

// Greys the function, its Boolean expression and its arguments unless Y is a performance function.
// Called after the function or the axis type changes, because the number of arguments in use
// depends on the function.
void CG3DPlotPage::EnablePerformanceControls() {
  const bool performance = PerformanceChosen();
  // An empty combo has index -1, which is taken as the first function.
  ShowFunctionLabels(std::max(0, function->currentIndex()));
  for (size_t k = 0; k < 3; ++k) {
    // isVisible is false for a label whose page isn't on the screen, even if the label itself
    // isn't hidden. The text test makes an argument with a caption count as present in that case
    // too.
    const bool present = argumentLabels[k]->isVisible() || !argumentLabels[k]->text().isEmpty();
    arguments[k]->setEnabled(performance && present);
    argumentLabels[k]->setEnabled(performance && present);
  }
  for (int id : {kIdPageFunction, kIdFunctionLabel, kIdPageBoolean, kIdBooleanLabel}) {
    if (QWidget* control = FindControl(*this, id)) control->setEnabled(performance);
  }
}

// Rebuilds the X and Z lists for the chosen axis type while keeping the two variables picked; a
// combo with nothing picked falls back to the stored variable. It leaves filling_ false at the
// end, so it must not be called in the middle of another fill.
void CG3DPlotPage::RefillAxisCombos() {
  const int x = xVariable->currentIndex() >= 0 ? xVariable->currentData().toInt() : view_.settings.plotSpec.xData;
  const int z =
      secondVariable->currentIndex() >= 0 ? secondVariable->currentData().toInt() : view_.settings.plotSpec.zData;
  filling_ = true;
  FillStepVariableCombos(x, z, true, PerformanceChosen());
  filling_ = false;
}

// Passes the two chosen variables on to the step controls, an empty combo counting as
// kStepVariableNone. It reads the combos as they are now, so it has to follow a refill and not
// come before it.
void CG3DPlotPage::OnStepVariableChange() {
  const int x = xVariable->currentIndex() >= 0 ? xVariable->currentData().toInt() : kStepVariableNone;
  const int z = secondVariable->currentIndex() >= 0 ? secondVariable->currentData().toInt() : kStepVariableNone;
  EnableStepValueCombos(false, x, z);
  UpdateStepControls(false, x, z);
}

// Composes the spec the controls describe without storing it, which lets the Options page show an
// automatic title before anything is applied. Starting from the stored spec keeps the fields this
// page doesn't set.
PlotSpec CG3DPlotPage::ChosenSpec() {
  PlotSpec spec = view_.settings.plotSpec;
  ReadStepVariables(spec, true);
  if (PerformanceChosen()) {
    ReadPerformanceFunction(spec);
  } else {
    const int chosen = waveform->currentIndex();
    // With no waveform to choose the index is -1, for which the view draws no plot.
    spec.graphIndex = chosen >= 0 ? waveform->itemData(chosen).toInt() : -1;
    spec.GetWaveformText(grid);
  }
  return spec;
}

void CG3DPlotPage::OnOK() {
  CPlotPage::OnOK();
  // The axes are read into a copy first. A negative result means that both axes have the same
  // variable: the message is shown and the stored spec and performance flag are left as they were.
  // Otherwise the same controls are read again into the settings at the end.
  PlotSpec axes = view_.settings.plotSpec;
  if (ReadStepVariables(axes, true) < 0) {
    ShowMessage("E", kMessageSameAxes);
    return;
  }
  PlotSpec& spec = view_.settings.plotSpec;
  const bool performance = PerformanceChosen();
  if (performance) {
    ReadPerformanceFunction(spec);
  } else {
    const int chosen = waveform->currentIndex();
    spec.graphIndex = chosen >= 0 ? waveform->itemData(chosen).toInt() : -1;
  }
  view_.settings.performance = performance ? 1 : 0;
  if (spec.graphIndex >= 0 && !performance) spec.GetWaveformText(grid);
  ReadStepVariables(spec, true);
}

// Puts back the whole spec as it was when the page was initialised. The performance flag, also
// written by this page's OnOK, is put back by the Options page.
void CG3DPlotPage::OnCancel() {
  CPlotPage::OnCancel();
  view_.settings.plotSpec = saved_;
}

// ---- Options

CG3DOptionsPage::CG3DOptionsPage(CG3DGetSheet& sheet, CG3DDraw& view)
    : CPropertyPage2(kGraph3DOptionsTemplate), sheet_(sheet), view_(view) {
  auto* layout = new QVBoxLayout(this);
  auto* title_row = new QHBoxLayout;
  title_row->addWidget(new QLabel("Title", this));
  title = new CPropertyEdit(this);
  title->setMaxLength(static_cast<int>(kGraph3DTitleLength));
  SetControlId(*title, kId3DTitleEdit);
  title_row->addWidget(title, 1);
  autoTitle = new QCheckBox("Auto", this);
  SetControlId(*autoTitle, kId3DAutoTitle);
  title_row->addWidget(autoTitle);
  layout->addLayout(title_row);
  auto* options = new QGroupBox("Options", this);
  auto* options_layout = new QGridLayout(options);
  int at = 0;
  for (const OptionCheck& check : kOptionChecks) {
    auto* box = new QCheckBox(check.caption, options);
    SetControlId(*box, check.id);
    options_layout->addWidget(box, at / 2, at % 2);
    ++at;
    connect(box, &QCheckBox::clicked, this, [this] { MarkModified(); });
  }
  // Kept as a member because the Color page checks this box when Clear is chosen.
  isolines = static_cast<QCheckBox*>(FindControl(*options, kIdIsolinesCheck));
  layout->addWidget(options);
  auto* patches = new QGroupBox("Patches", this);
  auto* patches_layout = new QGridLayout(patches);
  for (const auto& [id, name] : {std::pair{kIdPatchesXEdit, "X"}, std::pair{kIdPatchesZEdit, "Z"}}) {
    auto* edit = new CPropertyEdit(patches);
    SetControlId(*edit, id);
    const int row = id == kIdPatchesXEdit ? 0 : 1;
    patches_layout->addWidget(new QLabel(name, patches), row, 0);
    patches_layout->addWidget(edit, row, 1);
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
  }
  layout->addWidget(patches);
  layout->addStretch(1);
  // Switching Auto on replaces the title at once and locks the field; switching it off unlocks the
  // field with the composed text left in it as a starting point. Setting text from code doesn't
  // raise textEdited, so the page is marked as modified here.
  connect(autoTitle, &QCheckBox::clicked, this, [this](bool on) {
    if (on) ComposeTitle();
    title->setReadOnly(on);
    MarkModified();
  });
  connect(title, &QLineEdit::textEdited, this, [this] { MarkModified(); });
}

void CG3DOptionsPage::SetCheck(int id, int32_t value) {
  if (auto* box = qobject_cast<QCheckBox*>(FindControl(*this, id))) box->setChecked(value != 0);
}

// An option without a check box reads as 0.
int32_t CG3DOptionsPage::Checked(int id) const {
  const auto* box = qobject_cast<QCheckBox*>(FindControl(*this, id));
  return box != nullptr && box->isChecked() ? 1 : 0;
}

// Loads the boxes and fields and saves the stored values for OnCancel. With Auto on, the field
// shows a newly composed title, while saved_.title keeps the one in the settings.
bool CG3DOptionsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const Graph3DWindowRecord& w = view_.settings;
  for (size_t i = 0; i < std::size(kOptionChecks); ++i) {
    SetCheck(kOptionChecks[i].id, w.*kOptionChecks[i].flag);
    saved_.flags[i] = w.*kOptionChecks[i].flag;
  }
  autoTitle->setChecked(w.autoTitle != 0);
  title->setReadOnly(w.autoTitle != 0);
  if (w.autoTitle != 0) {
    ComposeTitle();
  } else {
    title->setText(QString::fromStdString(w.title));
  }
  SetDialogFieldFormatted(*this, kIdPatchesXEdit, "%d", w.patchesX);
  SetDialogFieldFormatted(*this, kIdPatchesZEdit, "%d", w.patchesZ);
  saved_.title = w.title;
  saved_.autoTitle = w.autoTitle;
  saved_.patchesX = w.patchesX;
  saved_.patchesZ = w.patchesZ;
  saved_.performance = w.performance;
  return true;
}

// Catches up with what was chosen on other pages while this one was hidden: the plot may be
// another one, which changes an automatic title, and Clear needs the isolines. Before the page is
// initialised there is nothing to correct, since OnInitDialog will set these controls.
void CG3DOptionsPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  if (!visited) return;
  if (autoTitle->isChecked()) ComposeTitle();
  if (sheet_.colorPage.visited && sheet_.colorPage.ClearChosen()) isolines->setChecked(true);
}

// Uses the Plot page's current choices if that page has been initialised and the stored settings
// if not, because its controls would still be unfilled.
void CG3DOptionsPage::ComposeTitle() {
  const RunGrid grid = view_.Grid();
  std::string text;
  if (sheet_.plotPage.visited) {
    text = ComposeAutoTitle(grid, sheet_.plotPage.ChosenSpec(), sheet_.plotPage.PerformanceChosen());
  } else {
    text = ComposeAutoTitle(grid, view_.settings.plotSpec, view_.settings.performance != 0);
  }
  title->setText(QString::fromStdString(text.substr(0, kGraph3DTitleLength)));
}

int CG3DOptionsPage::ControlIdForHint(const QWidget& control) const {
  if (ControlIdOf(control) == kId3DTitleEdit) return kHintTitleField;
  return CPropertyPage2::ControlIdForHint(control);
}

void CG3DOptionsPage::OnOK() {
  CPropertyPage2::OnOK();
  Graph3DWindowRecord& w = view_.settings;
  bool freed = false;
  for (const auto& [id, field] : {std::pair{kIdPatchesXEdit, &w.patchesX}, std::pair{kIdPatchesZEdit, &w.patchesZ}}) {
    const auto* edit = qobject_cast<QLineEdit*>(FindControl(*this, id));
    // A missing field counts as 0, as an unusable count does.
    const int32_t count = edit != nullptr ? static_cast<int32_t>(ParseInt(edit->text().trimmed().toStdString())) : 0;
    if (count == *field) continue;
    // The surface's data belong to the old patch counts, so they are freed before the first
    // changed count is stored, and once even when both change.
    if (!freed) view_.surface.FreeData();
    freed = true;
    *field = count < 1 ? 2 : count;
    // Shows the count really stored. With 40 stored and 0 typed, 0 differs from 40, the data are
    // freed, 2 is stored and the field changes to 2.
    SetDialogFieldFormatted(*this, id, "%d", *field);
  }
  for (const OptionCheck& check : kOptionChecks) w.*check.flag = Checked(check.id);
  w.autoTitle = autoTitle->isChecked() ? 1 : 0;
  w.title = title->text().left(static_cast<int>(kGraph3DTitleLength)).toStdString();
}

void CG3DOptionsPage::OnCancel() {
  Graph3DWindowRecord& w = view_.settings;
  for (size_t i = 0; i < std::size(kOptionChecks); ++i) w.*kOptionChecks[i].flag = saved_.flags[i];
  w.title = saved_.title;
  w.autoTitle = saved_.autoTitle;
  w.patchesX = saved_.patchesX;
  w.patchesZ = saved_.patchesZ;
  // Undoes the Plot page's choice between an expression and a performance function.
  w.performance = saved_.performance;
}

// ---- Scales and Formats

CG3DFormatPage::CG3DFormatPage(CG3DDraw& view) : CPropertyPage2(kGraph3DFormatTemplate), view_(view) {
  auto* layout = new QVBoxLayout(this);
  auto* formats = new QGroupBox("Formats", this);
  auto* grid = new QGridLayout(formats);
  grid->addWidget(new QLabel("Scale Format", formats), 0, 1);
  grid->addWidget(new QLabel("Value Format", formats), 0, 2);
  for (int a = 0; a < 3; ++a) {
    grid->addWidget(new QLabel(QString(QChar("XYZ"[a])), formats), a + 1, 0);
    for (int kind = 0; kind < 2; ++kind) {
      auto* edit = new CPropertyEdit(formats);
      edit->setMaxLength(kFormatEditLength);
      // Formats are numbered 0 to 2 for the X, Y and Z scales and 3 to 5 for their values: the Y
      // value format is 1 * 3 + 1 = 4. FormatOf and ReadEdit take the number apart again with
      // index < 3 and index % 3.
      const int index = kind * 3 + a;
      SetControlId(*edit, (kind == 0 ? kIdFirstScaleFormat : kIdFirstValueFormat) + a);
      grid->addWidget(edit, a + 1, kind + 1);
      // A format is read as soon as its field is left, with a beep if it had to be corrected. The
      // visited test keeps fields not yet filled from being read into the settings.
      connect(edit, &QLineEdit::editingFinished, this, [this, index] {
        if (visited && ReadEdit(index)) WarningBeep();
      });
    }
  }
  layout->addWidget(formats);
  const SlopeCalculationGroup slope_group = NewSlopeCalculationGroup(*this, kIdSlopeCombo);
  slope = slope_group.combo;
  layout->addWidget(slope_group.box);
  layout->addStretch(1);
  connect(slope, &QComboBox::activated, this, [this](int) { MarkModified(); });
}

// Returns a reference into the live settings, so reading a field can change a format before OK.
// OnCancel therefore has to restore all six.
FormatCode& CG3DFormatPage::FormatOf(int index) {
  Graph3DWindowRecord& w = view_.settings;
  const size_t axis = static_cast<size_t>(index % 3);
  return index < 3 ? w.axisScaleFormat[axis] : w.axisValueFormat[axis];
}

bool CG3DFormatPage::ReadEdit(int index) {
  const int id = (index < 3 ? kIdFirstScaleFormat : kIdFirstValueFormat) + index % 3;
  return EditFormatCode(FormatOf(index), *this, id);
}

bool CG3DFormatPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  // The combo shows the nearest valid method for an out-of-range number, while savedSlope_ keeps
  // the number as stored.
  slope->setCurrentIndex(std::clamp(view_.settings.slopeMethod, 0, slope->count() - 1));
  savedSlope_ = view_.settings.slopeMethod;
  for (int i = 0; i < 6; ++i) {
    saved_[static_cast<size_t>(i)] = FormatOf(i);
    const int id = (i < 3 ? kIdFirstScaleFormat : kIdFirstValueFormat) + i % 3;
    if (auto* edit = qobject_cast<QLineEdit*>(FindControl(*this, id))) edit->setText(QString::fromStdString(FormatOf(i).code));
  }
  return true;
}

void CG3DFormatPage::OnOK() {
  CPropertyPage2::OnOK();
  view_.settings.slopeMethod = std::max(0, slope->currentIndex());
  bool corrected = false;
  // ReadEdit stands on the left of the || so that it runs for all six fields. The other way round,
  // the first correction would end the reading of the later ones. The results are gathered into
  // one beep.
  for (int i = 0; i < 6; ++i) corrected = ReadEdit(i) || corrected;
  if (corrected) WarningBeep();
}

void CG3DFormatPage::OnCancel() {
  view_.settings.slopeMethod = savedSlope_;
  for (int i = 0; i < 6; ++i) FormatOf(i) = saved_[static_cast<size_t>(i)];
}

// ---- Color

CG3DColorPage::CG3DColorPage(CG3DGetSheet& sheet, CG3DDraw& view)
    : CPropertyPage2(kGraph3DColorTemplate), sheet_(sheet), view_(view) {
  for (const ColorEntry& entry : kColorEntries) names_.emplace_back(entry.name);
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* patch = new QGroupBox("Patch Color", this);
  auto* patch_layout = new QVBoxLayout(patch);
  for (int i = 0; i < 6; ++i) {
    auto* radio = new QRadioButton(kPatchColorCaptions[i], patch);
    SetControlId(*radio, kIdFirstPatchColorRadio + i);
    patch_layout->addWidget(radio);
    patchColors[static_cast<size_t>(i)] = radio;
    connect(radio, &QRadioButton::clicked, this, [this, i] {
      // Patches without a fill are visible by their outlines, so the isolines box follows at once.
      // If the Options page isn't initialised yet, AfterApply sets the flag instead.
      if (i == 0 && sheet_.optionsPage.visited) sheet_.optionsPage.isolines->setChecked(true);
      MarkModified();
    });
  }
  left->addWidget(patch);
  auto* objects_box = new QGroupBox("Objects", this);
  auto* objects_layout = new QVBoxLayout(objects_box);
  objects = new QListWidget(objects_box);
  SetControlId(*objects, kIdColorObjectList);
  objects->setMouseTracking(true);
  objects_layout->addWidget(objects);
  left->addWidget(objects_box, 1);
  layout->addLayout(left, 1);
  auto* colors_box = new QGroupBox("Color", this);
  auto* colors_layout = new QVBoxLayout(colors_box);
  // Its id is the first swatch id given to colors_.Attach in OnInitDialog, so it marks where the
  // swatches belong in the layout.
  auto* placeholder = new QWidget(colors_box);
  SetControlId(*placeholder, kIdFirstColorSwatch);
  colors_layout->addWidget(placeholder);
  colors_layout->addStretch(1);
  layout->addWidget(colors_box);
  // The hint of the entry under the mouse.
  connect(objects, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
    const int row = objects->row(item);
    if (hintTarget != nullptr && hintTarget->IsShown() && row >= 0 && row < 10) {
      hintTarget->SetPromptId(kColorEntries[row].hint);
    }
  });
}

// The index of the checked radio is the mode; with none checked the result is 0, the Clear entry.
int CG3DColorPage::ChosenPatchMode() const {
  for (int i = 0; i < 6; ++i) {
    if (patchColors[static_cast<size_t>(i)]->isChecked()) return i;
  }
  return 0;
}

bool CG3DColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  Graph3DWindowRecord& w = view_.settings;
  // Keeps the number within the six radios, as it indexes them next. The limited value is also the
  // one OnCancel stores.
  savedMode_ = std::clamp(w.patchColorMode, 0, 5);
  patchColors[static_cast<size_t>(savedMode_)]->setChecked(true);
  // The colour controls are attached to this working copy, so picked colours reach the settings in
  // OnOK and not before. The array and names_ are passed by address and must stay in place while
  // the page is open.
  working_ = ColorsOf(w);
  saved_ = working_;
  colors_.Attach(*this, kIdColorObjectList, &names_, static_cast<int>(names_.size()), working_.data(), kIdFirstColorSwatch,
                 0, false, nullptr);
  // Goes over a fixed range of swatch numbers and skips those for which there is no swatch.
  for (int i = 0; i < 64; ++i) {
    if (CButtonColor* swatch = colors_.Swatch(i)) {
      connect(swatch, &QAbstractButton::pressed, this, [this] { MarkModified(); });
      swatch->installEventFilter(this);
    }
  }
  return true;
}

int CG3DColorPage::ControlIdForHint(const QWidget& control) const {
  // Over the list the hint follows the entry under the mouse; nothing over an empty part.
  if (ControlIdOf(control) == kIdColorObjectList) return 0;
  return CPropertyPage2::ControlIdForHint(control);
}

// The way back from ColorsOf, used by OK with the edited colours and by Cancel with the saved
// ones. The two null targets are skipped in the loop, and their colours go into the fonts narrowed
// to a byte.
void CG3DColorPage::Store(const std::array<int32_t, 10>& colors, int mode) {
  Graph3DWindowRecord& w = view_.settings;
  const std::array<int32_t*, 10> targets = ColorTargets(w);
  for (size_t i = 0; i < colors.size(); ++i) {
    if (targets[i] != nullptr) *targets[i] = colors[i];
  }
  w.font.colorSlot = static_cast<uint8_t>(colors[0]);
  w.objectFont.colorSlot = static_cast<uint8_t>(colors[9]);
  w.patchColorMode = mode;
}

void CG3DColorPage::OnOK() {
  CPropertyPage2::OnOK();
  Store(working_, ChosenPatchMode());
}

void CG3DColorPage::OnCancel() { Store(saved_, savedMode_); }

// ---- Font

CG3DFontPage::CG3DFontPage(CG3DDraw& view) : CFontPage(kFontPageTemplate), view_(view) {}

bool CG3DFontPage::OnInitDialog() {
  // The font page is given the address of the live font, before the base class initialises the
  // page.
  SetFont(&view_.settings.font, kFontFilterScalableOnly);
  return CFontPage::OnInitDialog();
}

// ---- The sheet

CG3DGetSheet::CG3DGetSheet(CG3DDraw& view_of_sheet, int mode_of_sheet, QWidget* parent)
    : CPropertySheet2("Properties", nullptr, parent, StartPage(mode_of_sheet)),
      view(view_of_sheet),
      mode(mode_of_sheet),
      plotPage(*this, view_of_sheet),
      optionsPage(*this, view_of_sheet),
      formatPage(view_of_sheet),
      colorPage(*this, view_of_sheet),
      fontPage(view_of_sheet) {
  // The order of these calls gives the page numbers. Plot must stay first, because StartPage
  // selects it with 0.
  AddPage(plotPage, "Plot");
  AddPage(optionsPage, "Options");
  AddPage(formatPage, "Scales and Formats");
  AddPage(colorPage, "Color");
  AddPage(fontPage, "Font");
  // The tool bar page is added just for a window that has a tool bar.
  if (view.toolBar != nullptr) {
    toolPage = std::make_unique<CToolEditMDIPage>(view);
    AddPage(*toolPage, "Tool Bar");
  }
}

bool CG3DGetSheet::OnInitDialog() {
  // Y can be a performance function over a second run variable only.
  const RunGrid grid = view.Grid();
  // A temperature list and Monte Carlo count as one dimension each, on top of the stepped ones. A
  // temperature list with one stepped variable gives 2 and allows performance functions; Monte
  // Carlo alone gives 1, so the flag is cleared and the radio disabled.
  const int dimensions = (grid.temperatureList ? 1 : 0) + (grid.monteCarloOn ? 1 : 0) + CountSteppedDimensions(grid);
  if (dimensions <= 1) {
    view.settings.performance = 0;
    performanceNotAllowed = true;
  }
  CPropertySheet2::OnInitDialog();
  if (ProgramRunStatus().StatusBarShown()) hintLine.show();
  return true;
}

// Has to run after the pages have stored their values: it overrides the isolines flag the Options
// page may just have cleared, and the rebuild works from the final settings.
void CG3DGetSheet::AfterApply() {
  // Without a fill the patches show only by their outlines.
  if (view.settings.patchColorMode == kPatchClear) view.settings.isolines = 1;
  view.RebuildData();
}

void CG3DGetSheet::Apply() {
  CPropertySheet2::Apply();
  AfterApply();
}

void CG3DGetSheet::OnOK() {
  CPropertySheet2::OnOK();
  // The base class may return without having closed the sheet with OK; the plot is then not
  // rebuilt.
  if (result() == kIdOk) AfterApply();
}

void CG3DGetSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  // An Apply before the Cancel may have built the surface from settings that the pages have since
  // put back, so in mode 1 the data are built again.
  if (mode == 1) view.RebuildData();
}
