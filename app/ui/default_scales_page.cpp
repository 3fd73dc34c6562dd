/*
 * Offers format codes for each axis, a common Y scale and a slope choice for one of three plot
 * kinds. The kind decides both which controls exist and which places of the preferences' format
 * arrays they stand for, so building, loading and storing must branch on it alike. Loading copies
 * the preferences into the controls, and only OnOK writes them back.
 */
#include "app/ui/default_scales_page.h"

#include <cstddef>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/preferences_settings.h"
#include "core/format_code.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

// The format places in the program's preferences: analysis plots X and Y, performance plots X
// and Y, 3D plots X, Y and Z.
constexpr int kFirstFormatAnalysis = 0;
constexpr int kFirstFormatPerformance = 2;
constexpr int kFirstFormat3D = 4;

struct AxisFields {
  const char* caption;
  int scaleId;
  int valueId;
};
// Loops over the axes take the first two or all three rows, so Z has to stay last.
constexpr AxisFields kAxes[] = {
    {"X", kIdDefaultScaleFormatX, kIdDefaultValueFormatX},
    {"Y", kIdDefaultScaleFormatY, kIdDefaultValueFormatY},
    {"Z", kIdDefaultScaleFormatZ, kIdDefaultValueFormatZ},
};

// Gives null for a control that is not a line edit. OnInitDialog uses the result unchecked, so it
// may ask only for axes the constructor has built.
QLineEdit* DefaultFormatField(const QWidget& page, int id) { return qobject_cast<QLineEdit*>(FindControl(page, id)); }

}  // namespace

CANDefaultOperationalPage::CANDefaultOperationalPage(int window_kind)
    : CPropertyPage2(window_kind == kDefaultScales3DPlot ? kDefaultScalesTemplate3D : kDefaultScalesTemplate2D),
      windowKind(window_kind) {
  auto* layout = new QVBoxLayout(this);
  auto* axes = new QHBoxLayout;
  const int axis_count = windowKind == kDefaultScales3DPlot ? 3 : 2;
  for (int axis = 0; axis < axis_count; ++axis) {
    auto* box = new QGroupBox(kAxes[axis].caption, this);
    auto* form = new QFormLayout(box);
    for (const auto& [id, caption] : {std::pair{kAxes[axis].scaleId, "Scale Format"}, std::pair{kAxes[axis].valueId, "Value Format"}}) {
      auto* field = new QLineEdit(box);
      SetControlId(*field, id);
      field->setMaxLength(static_cast<int>(kMaxFormatCodeLength));
      form->addRow(caption, field);
      // The id is copied into the lambda, since the loop's own variable is gone when the user
      // leaves the field.
      connect(field, &QLineEdit::editingFinished, this, [this, id = id] { NormaliseField(id); });
    }
    axes->addWidget(box);
  }
  layout->addLayout(axes);
  // A 3D plot gets no such box, so code for that kind must not touch sameY.
  if (windowKind != kDefaultScales3DPlot) {
    sameY = new QCheckBox("Same Y Scale", this);
    SetControlId(*sameY, kIdDefaultSameYScale);
    layout->addWidget(sameY);
  }
  auto* slope_row = new QHBoxLayout;
  // The slope row is built for every kind; OnInitDialog hides it where it does not apply.
  slopeLabel = new QLabel("Slope Calculation", this);
  SetControlId(*slopeLabel, kIdDefaultSlopeLabel);
  slopeCombo = new QComboBox(this);
  SetControlId(*slopeCombo, kIdDefaultSlopeCombo);
  slope_row->addWidget(slopeLabel);
  slope_row->addWidget(slopeCombo, 1);
  layout->addLayout(slope_row);
  layout->addStretch(1);
}

// Adding the axis number gives the place in both format arrays: Y of a performance plot is 2 + 1 =
// 3, Z of a 3D plot 4 + 2 = 6.
int CANDefaultOperationalPage::FirstFormat() const {
  if (windowKind == kDefaultScales3DPlot) return kFirstFormat3D;
  if (windowKind == kDefaultScalesPerformancePlot) return kFirstFormatPerformance;
  return kFirstFormatAnalysis;
}

bool CANDefaultOperationalPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  EnsureDefaultPreferences();
  const ProgramPreferences& p = Preferences();
  // The entries must be present before setCurrentIndex below, which cannot select anything in an
  // empty combo box.
  FillSlopeUnitCombo(*slopeCombo);
  const int axis_count = windowKind == kDefaultScales3DPlot ? 3 : 2;
  for (int axis = 0; axis < axis_count; ++axis) {
    const size_t place = static_cast<size_t>(FirstFormat() + axis);
    DefaultFormatField(*this, kAxes[axis].scaleId)->setText(QString::fromStdString(p.scale_formats[place].code));
    DefaultFormatField(*this, kAxes[axis].valueId)->setText(QString::fromStdString(p.value_formats[place].code));
  }
  switch (windowKind) {
    case kDefaultScalesAnalysisPlot:
      sameY->setChecked(p.same_y_scales_2d != 0);
      slopeCombo->setCurrentIndex(p.slope_2d);
      break;
    case kDefaultScales3DPlot:
      slopeCombo->setCurrentIndex(p.slope_3d);
      break;
    default:
      // Performance plots measure no slopes.
      sameY->setChecked(p.same_y_scales_performance != 0);
      slopeLabel->hide();
      slopeCombo->hide();
      break;
  }
  return true;
}

// Runs when a field's editing ends, by Enter or by loss of focus. A true result from
// EditFormatCode is answered with a beep.
void CANDefaultOperationalPage::NormaliseField(int id) {
  // Into a scratch code: leaving a field changes no setting, OK does.
  FormatCode scratch;
  if (EditFormatCode(scratch, *this, id)) WarningBeep();
}

void CANDefaultOperationalPage::OnOK() {
  CPropertyPage2::OnOK();
  ProgramPreferences& p = Preferences();
  // The slope is stored as a position in the combo box, so its meaning depends on the order in
  // which FillSlopeUnitCombo adds the entries.
  switch (windowKind) {
    case kDefaultScalesAnalysisPlot:
      p.same_y_scales_2d = sameY->isChecked() ? 1 : 0;
      p.slope_2d = slopeCombo->currentIndex();
      break;
    case kDefaultScales3DPlot:
      p.slope_3d = slopeCombo->currentIndex();
      break;
    default:
      // The hidden slope combo box is not read here, so a performance page leaves both slope
      // settings untouched.
      p.same_y_scales_performance = sameY->isChecked() ? 1 : 0;
      break;
  }
  const int axis_count = windowKind == kDefaultScales3DPlot ? 3 : 2;
  for (int axis = 0; axis < axis_count; ++axis) {
    const size_t place = static_cast<size_t>(FirstFormat() + axis);
    // Here EditFormatCode receives the preferences' own codes instead of a scratch one, which is
    // what makes the edit last. An analysis page writes places 0 and 1 of each array and leaves
    // those of the other kinds alone.
    EditFormatCode(p.scale_formats[place], *this, kAxes[axis].scaleId);
    EditFormatCode(p.value_formats[place], *this, kAxes[axis].valueId);
  }
}
