/*
 * Turns combo box positions into the run numbers and case indices of a plot specification, and
 * back again. A page first builds the control groups it wants; pointers of a group it leaves out
 * stay null, and the fill and read methods test for that. Filling then loads the combos from
 * `grid` and selects what a PlotSpec holds, and reading writes the user's choices into a PlotSpec.
 * Function arguments take a detour through one table shared by the whole program, so typed values
 * must reach that table before a specification copies its row.
 */
#include "plots/ui/plot_page.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/case_compare.h"
#include "core/text_format.h"
#include "expr/constant_expression.h"
#include "framework/ui/document_host.h"
#include "platform/ui/control_ids.h"
#include "plots/analysis_data.h"
#include "plots/open_analysis.h"

namespace {

// Kept apart from the table because a row of zeros may be a genuine set of arguments and could not
// mark the table as unfilled.
bool& FunctionParametersFilled() {
  static bool filled = false;
  return filled;
}

// %g keeps six significant digits and drops trailing zeros: 0.50 shows as 0.5 and 1234567 as
// 1.23457e+06.
QString PageNumberText(double value) { return QString::fromStdString(StrSprintf("%g", value)); }

// Labels are counted up to the first null one, so a function's arguments must fill the leading
// slots. A row outside the table counts as 0 arguments, which lets callers pass -1 from an empty
// combo.
int ArgumentCountOf(int function_row) {
  if (function_row < 0 || function_row >= kPerfFunctionCount) return 0;
  int count = 0;
  for (const char* label : PerfFunctionTable()[static_cast<size_t>(function_row)].argLabels) {
    if (label == nullptr) break;
    ++count;
  }
  return count;
}

}  // namespace

// The table starts as zeros and does not load its own defaults; InitFunctionParameterTable has to
// run before a row is first shown or stored.
FunctionParameterTable& SharedFunctionParameters() {
  static FunctionParameterTable table{};
  return table;
}

void InitFunctionParameterTable() {
  const DocumentHost* host = CurrentDocumentHost();
  const bool demonstration = host != nullptr && host->DemonstrationPlaying();
  // After the first fill this returns early, which preserves the values typed since. A playing
  // demonstration skips the early return and overwrites them.
  if (FunctionParametersFilled() && !demonstration) return;
  FunctionParametersFilled() = true;
  for (size_t row = 0; row < static_cast<size_t>(kPerfFunctionCount); ++row) {
    for (size_t k = 0; k < 3; ++k) SharedFunctionParameters()[row][k] = PerfFunctionTable()[row].argDefaults[k];
  }
}

CPlotPage::CPlotPage(int template_id) : CPropertyPage2(template_id) {}

// ---- Building the controls

QWidget* CPlotPage::MakeStepControls(QWidget* parent, int per_row) {
  auto* box = new QWidget(parent);
  auto* grid_layout = new QGridLayout(box);
  grid_layout->setContentsMargins(0, 0, 0, 0);
  temperatureLabel = new QLabel("Temperature", box);
  SetControlId(*temperatureLabel, kIdPageTemperatureLabel);
  temperature = new QComboBox(box);
  SetControlId(*temperature, kIdPageTemperature);
  grid_layout->addWidget(temperatureLabel, 0, 0);
  grid_layout->addWidget(temperature, 1, 0);
  for (int i = 0; i < kPageStepCombos; ++i) {
    const size_t k = static_cast<size_t>(i);
    stepLabels[k] = new QLabel(box);
    SetControlId(*stepLabels[k], kIdPageStepLabel + i);
    stepValues[k] = new QComboBox(box);
    SetControlId(*stepValues[k], kIdPageStepValue + i);
    // Rows 0 and 1 belong to the temperature, and each band of entries takes two rows, labels
    // above values. With per_row 5, entry 7 puts its label in row 4 and its combo in row 5, both
    // in column 2.
    const int row = 2 + 2 * (i / per_row);
    grid_layout->addWidget(stepLabels[k], row, i % per_row);
    grid_layout->addWidget(stepValues[k], row + 1, i % per_row);
    // `activated` fires only for a choice made by the user, not for setCurrentIndex, so filling or
    // selecting from code does not mark the page modified. The entry number is captured by value
    // because `i` ends with the loop.
    connect(stepValues[k], &QComboBox::activated, this, [this, i](int) { OnStepValueChange(i); });
  }
  connect(temperature, &QComboBox::activated, this, [this](int) { MarkModified(); });
  return box;
}

QWidget* CPlotPage::MakeAxisControls(QWidget* parent, bool second) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  xVariable = new QComboBox(box);
  SetControlId(*xVariable, kIdPageXVariable);
  row->addWidget(xVariable);
  if (second) {
    // Without `second` this pointer stays null, and the fill and read methods then leave the
    // second variable alone.
    secondVariable = new QComboBox(box);
    row->addWidget(secondVariable);
  }
  return box;
}

QWidget* CPlotPage::MakeFunctionControls(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel("Function", box), 0, 0);
  layout->addWidget(new QLabel("Expression", box), 0, 1);
  layout->addWidget(new QLabel("Boolean", box), 0, 2);
  function = new QComboBox(box);
  SetControlId(*function, kIdPageFunction);
  waveform = new QComboBox(box);
  SetControlId(*waveform, kIdPageWaveform);
  boolean = new CPropertyEdit(box);
  // The same limit is applied again with left() when the text is filled and read, so the control
  // and the specification agree on the length.
  boolean->setMaxLength(kPageBooleanLength);
  SetControlId(*boolean, kIdPageBoolean);
  layout->addWidget(function, 1, 0);
  layout->addWidget(waveform, 1, 1);
  layout->addWidget(boolean, 1, 2);
  for (int k = 0; k < 3; ++k) {
    argumentLabels[static_cast<size_t>(k)] = new QLabel(box);
    SetControlId(*argumentLabels[static_cast<size_t>(k)], kIdPageArgumentLabel + k);
    arguments[static_cast<size_t>(k)] = new CPropertyEdit(box);
    SetControlId(*arguments[static_cast<size_t>(k)], kIdPageArgument + k);
    layout->addWidget(argumentLabels[static_cast<size_t>(k)], 2, k);
    layout->addWidget(arguments[static_cast<size_t>(k)], 3, k);
  }
  return box;
}

// ---- Axis variables and runs

void CPlotPage::FillStepVariableCombos(int x, int z, bool second, bool performance) {
  // Each item carries its variable code as item data, since positions shift with what the grid
  // steps. The waveform combo must be filled first when X is to show the measured waveform,
  // because its current text becomes that single item.
  if (xVariable == nullptr) return;
  const bool x_lists_variables = !second || performance;
  xVariable->clear();
  if (secondVariable != nullptr) secondVariable->clear();
  const auto add = [&](const std::string& name, int code) {
    if (x_lists_variables) xVariable->addItem(QString::fromStdString(name), code);
    if (second && secondVariable != nullptr) secondVariable->addItem(QString::fromStdString(name), code);
  };
  if (!x_lists_variables) {
    const int measured = waveform != nullptr ? waveform->currentIndex() : -1;
    xVariable->addItem(measured >= 0 ? waveform->itemText(measured) : QString(), kStepVariableOwnX);
  }
  if (grid.temperatureList) add("Temperature", kStepVariableTemperature);
  if (grid.monteCarloOn) add("Case", kStepVariableCase);
  for (int i = 0; i < kStepEntryCount; ++i) {
    if (grid.entryOn[static_cast<size_t>(i)]) add(StepVariableName(grid, kStepVariableEntry + i), kStepVariableEntry + i);
  }
  // findData gives -1 for a code that is not listed; X then falls back to the first item, while
  // the second variable falls back to the last, which tends to keep the two axes different.
  xVariable->setCurrentIndex(std::max(0, xVariable->findData(x)));
  if (second && secondVariable != nullptr) {
    const int at = secondVariable->findData(z);
    secondVariable->setCurrentIndex(at >= 0 ? at : secondVariable->count() - 1);
  }
}

// A temperature list alone does not count: something else must repeat the analysis, or the page
// must ask through wantsTemperatures. Filling, enabling, reading and selecting all use this one
// test, so they agree on whether the combo means anything.
bool CPlotPage::FillsTemperatures() const {
  return grid.temperatureList && (grid.steppingOn || grid.monteCarloOn || wantsTemperatures);
}

void CPlotPage::FillTemperatureCombo(int index) {
  if (temperature == nullptr || !FillsTemperatures()) return;
  temperature->clear();
  // GetRunCount is the stride from one temperature group to the next. With 12 stored runs and a
  // count of 4, runs 0, 4 and 8 are sampled and three temperatures are listed.
  const int n = GetRunCount(grid);
  for (int run = 0; run < grid.storedRuns; run += n) {
    temperature->addItem(PageNumberText(RunAxisValue(grid, kStepVariableTemperature, run)));
  }
  temperature->setCurrentIndex(index >= 0 && index < temperature->count() ? index : 0);
}

void CPlotPage::FillStepValueCombos(const PlotSpec& spec) {
  if (temperature == nullptr) return;
  filling_ = true;
  FillTemperatureCombo(spec.tempCase);
  for (int i = 0; i < kPageStepCombos; ++i) {
    const size_t k = static_cast<size_t>(i);
    stepValues[k]->clear();
    if (!grid.entryOn[k]) continue;
    stepLabels[k]->setText(QString::fromStdString(StepVariableName(grid, kStepVariableEntry + i)));
    // The number of consecutive runs that share one value of this entry. With a product of 3 and 4
    // steps, the values come from runs 0, 3, 6 and 9; the loop stops sooner when fewer runs are
    // stored.
    const int per_value = std::max(1, GetRunCountProduct(grid, i));
    int listed = 0;
    for (int run = 0; run < grid.storedRuns && listed < grid.stepCount[k]; run += per_value, ++listed) {
      stepValues[k]->addItem(PageNumberText(RunAxisValue(grid, kStepVariableEntry + i, run)));
    }
    const int at = spec.steppingCase[k];
    stepValues[k]->setCurrentIndex(at >= 0 && at < stepValues[k]->count() ? at : 0);
  }
  // Monte Carlo borrows the first entry's label and combo for its cases, so this must follow the
  // entry loop, which would otherwise clear them. Cases are shown from 1 but stored as positions
  // from 0.
  if (grid.monteCarloOn) {
    stepLabels[0]->setText("Case");
    stepValues[0]->clear();
    for (int c = 1; c <= grid.storedRuns; ++c) stepValues[0]->addItem(QString::number(c));
    const int at = spec.monteCarloCase;
    stepValues[0]->setCurrentIndex(at >= 0 && at < stepValues[0]->count() ? at : 0);
  }
  filling_ = false;
}

void CPlotPage::EnableStepValueCombos(bool hide, int x, int z) {
  if (temperature == nullptr) return;
  const auto is_step_axis = [](int code) { return code >= kStepVariableEntry || code == kStepVariableCase; };
  for (int i = 0; i < kPageStepCombos; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Visible and enabled are separate: the combo of a variable used as an axis stays in view but
    // greyed, for example combo 2 when x is kStepVariableEntry + 2. Under Monte Carlo only combo 0
    // can be enabled, and only if neither axis is a stepping entry or the case.
    const bool shown = !hide && (grid.entryOn[k] || (i == 0 && grid.monteCarloOn));
    stepLabels[k]->setVisible(shown);
    stepValues[k]->setVisible(shown);
    bool enabled = false;
    if (shown) {
      if (grid.monteCarloOn) {
        enabled = i == 0 && !is_step_axis(x) && !is_step_axis(z);
      } else {
        enabled = x != kStepVariableEntry + i && z != kStepVariableEntry + i;
      }
    }
    stepLabels[k]->setEnabled(enabled);
    stepValues[k]->setEnabled(enabled);
  }
}

// Handles the temperature label and combo only; the entry combos belong to EnableStepValueCombos.
// Call it after the combo is filled, since a list of one temperature offers no choice and is
// disabled.
void CPlotPage::UpdateStepControls(bool hide, int x, int z) {
  if (temperature == nullptr) return;
  temperatureLabel->setVisible(!hide);
  temperature->setVisible(!hide);
  const bool enabled = !hide && FillsTemperatures() && temperature->count() > 1 && x != kStepVariableTemperature &&
                       z != kStepVariableTemperature;
  temperatureLabel->setEnabled(enabled);
  temperature->setEnabled(enabled);
}

int CPlotPage::ReadStepVariables(PlotSpec& spec, bool second) {
  if (xVariable == nullptr) return 0;
  const int x = xVariable->currentIndex() >= 0 ? xVariable->currentData().toInt() : spec.xData;
  const int z = second && secondVariable != nullptr && secondVariable->currentIndex() >= 0
                    ? secondVariable->currentData().toInt()
                    : spec.zData;
  // Leaves before anything is written, so a refused pair of axes keeps the specification as it
  // was.
  if (second && x == z) return -1;
  bool changed = x != spec.xData || (second && z != spec.zData);
  spec.xData = x;
  if (second) spec.zData = z;
  // The call stands on the left of || on purpose: with `changed` first, a changed axis would
  // short-circuit it and the case selection would not be read.
  changed = ReadCaseSelection(spec) || changed;
  // A variable on an axis runs through its values, so no single value is held for it and its case
  // goes back to 0.
  for (const int code : {x, second ? z : kStepVariableNone}) {
    if (code == kStepVariableTemperature) spec.tempCase = 0;
    if (code == kStepVariableCase) spec.monteCarloCase = 0;
    if (code >= kStepVariableEntry && code < kStepVariableEntry + kStepEntryCount) {
      spec.steppingCase[static_cast<size_t>(code - kStepVariableEntry)] = 0;
    }
  }
  return changed ? 1 : 0;
}

void CPlotPage::ReadTemperatureChoice(PlotSpec& spec) {
  spec.tempCase = temperature != nullptr && FillsTemperatures() ? std::max(0, temperature->currentIndex()) : 0;
}

bool CPlotPage::ReadCaseSelection(PlotSpec& spec) {
  if (temperature == nullptr) return false;
  const PlotSpec before = spec;
  ReadTemperatureChoice(spec);
  spec.monteCarloCase = grid.monteCarloOn ? std::max(0, stepValues[0]->currentIndex()) : 0;
  for (size_t k = 0; k < static_cast<size_t>(kPageStepCombos); ++k) {
    // Monte Carlo and stepped entries exclude each other here: with Monte Carlo on, combo 0 holds
    // a case, so its position must not be read as a step value. An empty combo's -1 becomes 0.
    spec.steppingCase[k] = grid.entryOn[k] && !grid.monteCarloOn ? std::max(0, stepValues[k]->currentIndex()) : 0;
  }
  return spec.tempCase != before.tempCase || spec.monteCarloCase != before.monteCarloCase ||
         spec.steppingCase != before.steppingCase;
}

void CPlotPage::OnStepValueChange(int entry) {
  if (filling_) return;
  if (grid.simultaneous && entry >= 0 && entry < kPageStepCombos) {
    const int at = stepValues[static_cast<size_t>(entry)]->currentIndex();
    for (size_t k = 0; k < static_cast<size_t>(kPageStepCombos); ++k) {
      // An entry with too few values to have this position keeps its own selection.
      if (grid.entryOn[k] && at < stepValues[k]->count()) stepValues[k]->setCurrentIndex(at);
    }
  }
  MarkModified();
}

void CPlotPage::SelectRun(int run) {
  if (temperature == nullptr || run < 0) return;
  const int n = GetRunCount(grid);
  // Stored runs are ordered by temperature group, so the quotient by the group size is the
  // temperature and the remainder is the run within the group.
  if (FillsTemperatures() && run / n < temperature->count()) temperature->setCurrentIndex(run / n);
  const int within = run % n;
  if (grid.monteCarloOn) {
    if (within < stepValues[0]->count()) stepValues[0]->setCurrentIndex(within);
    return;
  }
  for (int i = 0; i < kPageStepCombos; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (!grid.entryOn[k] || grid.stepCount[k] <= 0) continue;
    // Each entry is like a digit of the run number. With products 1 and 3 and step counts 3 and 4,
    // run 7 of a group gives 7 / 1 % 3 = 1 for the first and 7 / 3 % 4 = 2 for the second.
    // Simultaneous entries move together, so the run number is itself the position.
    const int at = grid.simultaneous ? within : (within / std::max(1, GetRunCountProduct(grid, i))) % grid.stepCount[k];
    if (at < stepValues[k]->count()) stepValues[k]->setCurrentIndex(at);
  }
}

int CPlotPage::ChosenRun() {
  PlotSpec spec;
  ReadCaseSelection(spec);
  // With no X variable set, the range is worked out from the held cases alone.
  spec.xData = kStepVariableNone;
  const StepRange range = GetStepRange(spec, kAxisXData, grid);
  // The inner max keeps the upper bound from falling below 0 when no runs are stored, as
  // std::clamp requires; the result is then 0.
  return std::clamp(range.first, 0, std::max(0, grid.storedRuns - 1));
}

// ---- Performance function

void CPlotPage::FillFunctionControls(const std::vector<PlotGraph>& graphs, const PlotSpec& spec, bool keep_table,
                                     bool all_graphs) {
  if (function == nullptr) return;
  filling_ = true;
  // Must come before the specification's arguments are put in the table below, or the defaults
  // would overwrite them.
  InitFunctionParameterTable();
  function->clear();
  for (const PerfFunctionInfo& row : PerfFunctionTable()) function->addItem(row.name);
  const int chosen = std::clamp(spec.perfFunction, 0, kPerfFunctionCount - 1);
  function->setCurrentIndex(chosen);
  waveform->clear();
  waveformGraphs_.clear();
  int by_text = -1;
  int by_number = -1;
  for (size_t g = 0; g < graphs.size(); ++g) {
    if (!all_graphs && (graphs[g].flags & kGraphPlot) == 0) continue;
    if (by_text < 0 && !spec.expression.empty() && EqualsNoCase(graphs[g].yText, spec.expression)) {
      // The count before addItem is the position this graph is about to get. Positions differ from
      // graph indices once graphs are skipped: if only graphs 0, 2 and 3 are plotted, graph 2 sits
      // at position 1.
      by_text = waveform->count();
    }
    if (static_cast<int>(g) == spec.graphIndex) by_number = waveform->count();
    waveform->addItem(QString::fromStdString(graphs[g].yText), static_cast<int>(g));
    waveformGraphs_.push_back(static_cast<int>(g));
  }
  // A match on the expression text, ignoring case, wins over the stored graph index; failing both,
  // the first waveform is taken, or none if the list is empty.
  waveform->setCurrentIndex(by_text >= 0 ? by_text : by_number >= 0 ? by_number : waveform->count() > 0 ? 0 : -1);
  boolean->setText(QString::fromStdString(spec.boolean).left(kPageBooleanLength));
  if (!keep_table) SharedFunctionParameters()[static_cast<size_t>(chosen)] = spec.args;
  ShowFunctionParameters(chosen);
  filling_ = false;
}

void CPlotPage::ReadFunctionParameters(int current) {
  if (function == nullptr || current < 0 || current >= kPerfFunctionCount) return;
  // Only the arguments the function has are read; the remaining slots of its row keep what the
  // table held.
  const int count = ArgumentCountOf(current);
  for (int k = 0; k < count; ++k) {
    SharedFunctionParameters()[static_cast<size_t>(current)][static_cast<size_t>(k)] =
        ParseValue(arguments[static_cast<size_t>(k)]->text().toStdString(), FieldExpressionContext());
  }
}

void CPlotPage::StoreFunctionParameters(int& current) {
  if (function == nullptr) return;
  // The edits still show the previous function's arguments, so they must be saved under the old
  // `current` before it is replaced and the fields are refilled.
  ReadFunctionParameters(current);
  current = function->currentIndex();
  ShowFunctionParameters(current);
}

void CPlotPage::ShowFunctionParameters(int function_row) {
  if (function == nullptr || function_row < 0 || function_row >= kPerfFunctionCount) return;
  for (size_t k = 0; k < 3; ++k) {
    arguments[k]->setText(PageNumberText(SharedFunctionParameters()[static_cast<size_t>(function_row)][k]));
  }
  ShowFunctionLabels(function_row);
}

void CPlotPage::ShowFunctionLabels(int function_row) {
  if (function == nullptr) return;
  const int count = ArgumentCountOf(function_row);
  for (int k = 0; k < 3; ++k) {
    const size_t a = static_cast<size_t>(k);
    const bool present = k < count;
    // The table is indexed only when `present` is true, so a row outside it just blanks and hides
    // all three arguments.
    argumentLabels[a]->setText(present ? PerfFunctionTable()[static_cast<size_t>(function_row)].argLabels[a] : "");
    argumentLabels[a]->setVisible(present);
    arguments[a]->setVisible(present);
    arguments[a]->setEnabled(present);
  }
}

void CPlotPage::ReadPerformanceFunction(PlotSpec& spec) {
  if (function == nullptr) return;
  spec.perfFunction = std::max(0, function->currentIndex());
  // Saves the typed arguments to the shared table first, because `spec.args` is copied from there
  // further down.
  ReadFunctionParameters(spec.perfFunction);
  const int chosen = waveform->currentIndex();
  spec.graphIndex = chosen >= 0 ? waveform->itemData(chosen).toInt() : -1;
  // With no waveform chosen, the function and a graph index of -1 are stored, while the condition,
  // arguments and `missing` flag keep their earlier values.
  if (chosen < 0) return;
  spec.boolean = boolean->text().left(kPageBooleanLength).toStdString();
  // An empty condition is stored as the constant 1.
  if (spec.boolean.empty()) spec.boolean = "1";
  spec.GetWaveformText(grid);
  spec.args = SharedFunctionParameters()[static_cast<size_t>(spec.perfFunction)];
  spec.missing = false;
}
