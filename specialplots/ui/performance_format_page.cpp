/*
 * Edits axis ranges, number formats and auto scaling directly in the curve vector that the Plot
 * page owns, so both pages see a change at once and nothing reaches the window before OnOK.
 * FillList rebuilds the list and ShowCurve loads the fields of the selected curve. The edit
 * handlers write back, with Targets choosing which curves an axis change reaches. The index
 * `selected` ties list, fields and vector together, and filling_ mutes the list's signal while it
 * is rebuilt.
 */
#include "specialplots/ui/performance_format_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format_code.h"
#include "core/text_format.h"
#include "expr/constant_expression.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"
#include "specialplots/ui/performance_window.h"

namespace {

constexpr int kPerformanceFormatPageTemplate = 15712;

// Gives up to six significant digits and drops trailing zeros: 2.50 shows as 2.5 and 0.00001234 as
// 1.234e-05.
std::string FormatPageNumber(double value) { return StrSprintf("%g", value); }

}  // namespace

CPMFormatPage::CPMFormatPage(CPMDraw& view, std::vector<PlotSpec>& working)
    : CPropertyPage2(kPerformanceFormatPageTemplate), view_(view), working_(working) {
  auto* layout = new QGridLayout(this);
  auto* plots = new QGroupBox("Plots", this);
  auto* plots_layout = new QVBoxLayout(plots);
  list = new QListWidget(plots);
  SetControlId(*list, kIdFormatPlotsList);
  plots_layout->addWidget(list);
  layout->addWidget(plots, 0, 0, 2, 1);
  // Both tables share one index scheme with `ranges` and `formats`: index % 2 is the axis, and
  // indexes 0 and 1 hold low or scale while 2 and 3 hold high or value.
  static constexpr int kRangeIds[4] = {kIdFormatRangeLowX, kIdFormatRangeLowY, kIdFormatRangeHighX, kIdFormatRangeHighY};
  static constexpr int kFormatIds[4] = {kIdFormatScaleX, kIdFormatScaleY, kIdFormatValueX, kIdFormatValueY};
  for (int axis = 0; axis < 2; ++axis) {
    auto* box = new QGroupBox(axis == 0 ? "X" : "Y", this);
    auto* form = new QFormLayout(box);
    // For the Y box this visits 1 and 3, the low and high Y ranges and the Y scale and value
    // formats.
    for (int k : {axis, axis + 2}) {
      ranges[static_cast<size_t>(k)] = new QLineEdit(box);
      SetControlId(*ranges[static_cast<size_t>(k)], kRangeIds[k]);
      formats[static_cast<size_t>(k)] = new QLineEdit(box);
      SetControlId(*formats[static_cast<size_t>(k)], kFormatIds[k]);
      formats[static_cast<size_t>(k)]->setMaxLength(static_cast<int>(kMaxFormatCodeLength));
    }
    form->addRow("Range Low", ranges[static_cast<size_t>(axis)]);
    form->addRow("Range High", ranges[static_cast<size_t>(axis + 2)]);
    form->addRow("Scale Format", formats[static_cast<size_t>(axis)]);
    form->addRow("Value Format", formats[static_cast<size_t>(axis + 2)]);
    autoScale[static_cast<size_t>(axis)] = new QCheckBox("Auto Scale", box);
    SetControlId(*autoScale[static_cast<size_t>(axis)], axis == 0 ? kIdFormatAutoScaleX : kIdFormatAutoScaleY);
    autoScale[static_cast<size_t>(axis)]->setToolTip(axis == 0 ? "This autoscales the X axis." : "This autoscales the Y axis.");
    form->addRow(autoScale[static_cast<size_t>(axis)]);
    layout->addWidget(box, 0, 1 + axis);
    // clicked comes from the user only, not from setChecked, so ShowCurve can set the box without
    // writing into the curves.
    connect(autoScale[static_cast<size_t>(axis)], &QCheckBox::clicked, this, [this, axis](bool on) { AutoScaleClicked(axis, on); });
  }
  auto* bottom = new QHBoxLayout;
  sameYRange = new QCheckBox("Set All Plots in Graph to Y Range", this);
  SetControlId(*sameYRange, kIdFormatSameYRange);
  auto* common = new QPushButton("Use Common Formats", this);
  SetControlId(*common, kIdFormatCommonFormats);
  bottom->addWidget(sameYRange);
  bottom->addWidget(common);
  layout->addLayout(bottom, 1, 1, 1, 2);
  for (int i = 0; i < 4; ++i) {
    // editingFinished is not emitted by setText, so loading the fields does not come back as an
    // edit.
    connect(ranges[static_cast<size_t>(i)], &QLineEdit::editingFinished, this, [this, i] { RangeEdited(i); });
    connect(formats[static_cast<size_t>(i)], &QLineEdit::editingFinished, this, [this, i] { FormatEdited(i); });
  }
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list reports row -1, and a rebuild moves the row by itself; neither is a choice
    // of the user.
    if (row < 0 || filling_) return;
    selected = row;
    ShowCurve(row);
  });
  // Every curve takes the formats of the selected one.
  connect(common, &QPushButton::clicked, this, [this] {
    if (working_.empty()) return;
    // Taken by value because the loop assigns to every element, the selected one included.
    const PlotSpec current = working_[static_cast<size_t>(selected)];
    for (PlotSpec& spec : working_) {
      spec.valueFormat = current.valueFormat;
      spec.scaleFormat = current.scaleFormat;
    }
    MarkModified();
  });
}

bool CPMFormatPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  FillList();
  return true;
}

void CPMFormatPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  FillList();
}

// The curve count may have changed since the last call, so `selected` is clamped first: index 3
// with two curves left becomes 1. The inner max keeps the upper bound at 0 for an empty vector,
// since std::clamp needs bounds in order.
void CPMFormatPage::FillList() {
  filling_ = true;
  list->clear();
  for (const PlotSpec& spec : working_) list->addItem(QString::fromStdString(spec.FormatPerformanceCall(false)));
  selected = std::clamp(selected, 0, std::max(0, static_cast<int>(working_.size()) - 1));
  list->setCurrentRow(working_.empty() ? -1 : selected);
  filling_ = false;
  // The row signal was muted above, so the fields are loaded here.
  if (!working_.empty()) ShowCurve(selected);
}

// Also called after an edit, to replace rejected text with the stored value and to show an
// accepted value as it was stored.
void CPMFormatPage::ShowCurve(int curve) {
  if (curve < 0 || static_cast<size_t>(curve) >= working_.size()) return;
  const PlotSpec& spec = working_[static_cast<size_t>(curve)];
  for (int axis = 0; axis < 2; ++axis) {
    const size_t a = static_cast<size_t>(axis);
    ranges[a]->setText(QString::fromStdString(FormatPageNumber(spec.rangeMin[a])));
    ranges[a + 2]->setText(QString::fromStdString(FormatPageNumber(spec.rangeMax[a])));
    formats[a]->setText(QString::fromStdString(spec.scaleFormat[a].code));
    formats[a + 2]->setText(QString::fromStdString(spec.valueFormat[a].code));
    autoScale[a]->setChecked(spec.autoScale[a] != 0);
  }
}

// With curves in plots 1, 1 and 2 and the first selected, X gives the first two curves; Y gives
// the first alone until the common Y box is ticked. The pointers go into working_, so use them
// before anything adds or deletes a curve.
std::vector<PlotSpec*> CPMFormatPage::Targets(int axis) {
  std::vector<PlotSpec*> targets;
  if (selected < 0 || static_cast<size_t>(selected) >= working_.size()) return targets;
  const PlotSpec& current = working_[static_cast<size_t>(selected)];
  const bool whole_plot = axis == 0 || sameYRange->isChecked();
  for (size_t j = 0; j < working_.size(); ++j) {
    if (static_cast<int>(j) == selected || (whole_plot && working_[j].plotNum == current.plotNum)) {
      targets.push_back(&working_[j]);
    }
  }
  return targets;
}

// Index 3, for example, splits into axis 1 and high, so the typed value is compared with the
// curve's low Y. The text goes through the expression parser, so a constant expression is accepted
// as well as a plain number.
void CPMFormatPage::RangeEdited(int which) {
  if (selected < 0 || static_cast<size_t>(selected) >= working_.size()) return;
  const int axis = which % 2;
  const bool low = which < 2;
  PlotSpec& current = working_[static_cast<size_t>(selected)];
  int error = 0;
  const double value = ParseValueEx(ranges[static_cast<size_t>(which)]->text().toStdString(), &error, FieldExpressionContext());
  const double other = low ? current.rangeMax[static_cast<size_t>(axis)] : current.rangeMin[static_cast<size_t>(axis)];
  // A typed range that does not read, or that leaves no width, is not taken.
  if (error != 0 || value == other) {
    ShowCurve(selected);
    return;
  }
  const double before = low ? current.rangeMin[static_cast<size_t>(axis)] : current.rangeMax[static_cast<size_t>(axis)];
  // editingFinished also fires when the field is merely left; an unchanged value on an axis that
  // is already manual must not mark the sheet modified.
  if (before == value && current.autoScale[static_cast<size_t>(axis)] == 0) return;
  // A typed range is the axis's scale from now on.
  for (PlotSpec* spec : Targets(axis)) {
    (low ? spec->rangeMin : spec->rangeMax)[static_cast<size_t>(axis)] = value;
    spec->autoScale[static_cast<size_t>(axis)] = 0;
  }
  MarkModified();
  ShowCurve(selected);
}

// Index 2 means axis 0 of the value format. Unlike a range, a format goes to the selected curve
// only; the common formats button spreads it.
void CPMFormatPage::FormatEdited(int which) {
  if (selected < 0 || static_cast<size_t>(selected) >= working_.size()) return;
  PlotSpec& current = working_[static_cast<size_t>(selected)];
  const size_t axis = static_cast<size_t>(which % 2);
  FormatCode& format = which < 2 ? current.scaleFormat[axis] : current.valueFormat[axis];
  const std::string typed = formats[static_cast<size_t>(which)]->text().toStdString();
  if (typed == format.code) return;
  SetFormatCode(format, typed);
  MarkModified();
  ShowCurve(selected);
}

// Only the flag changes. The stored low and high stay in the curve, so clearing the box brings
// them back into use.
void CPMFormatPage::AutoScaleClicked(int axis, bool on) {
  for (PlotSpec* spec : Targets(axis)) spec->autoScale[static_cast<size_t>(axis)] = on ? 1 : 0;
  MarkModified();
}

void CPMFormatPage::OnOK() {
  // The Plot page writes the whole working curves; when it was never shown, the formats and
  // ranges still go to the window's curves.
  if (view_.curves.size() != working_.size()) return;
  for (size_t j = 0; j < working_.size(); ++j) {
    PlotSpec& target = view_.curves[j];
    target.valueFormat = working_[j].valueFormat;
    target.scaleFormat = working_[j].scaleFormat;
    target.rangeMin = working_[j].rangeMin;
    target.rangeMax = working_[j].rangeMax;
    target.autoScale = working_[j].autoScale;
  }
}
