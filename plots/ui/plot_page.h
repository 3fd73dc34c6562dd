// The base of the property pages that choose one run of a stepped, temperature-list or Monte
// Carlo analysis, an axis variable and a performance function with its arguments: the 2D plot
// sheet's Save Waveforms page, the cursor Go To sheets' Cases and Performance pages, and the
// plot pages of the special plots. It owns the shared controls, fills them from the runs the
// plot data store and reads them back into a PlotSpec; which of them a page shows is its own
// business (each Make... call builds one group of controls).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/ui/dialog_base.h"
#include "plots/analysis_data.h"
#include "specialplots/perf_function_table.h"
#include "specialplots/plot_spec.h"
#include "specialplots/run_counting.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// Controls of the shared page.
constexpr int kIdPageTemperatureLabel = 20500;
constexpr int kIdPageTemperature = 20501;
constexpr int kIdPageStepLabel = 20502;  // + stepping entry 0-9
constexpr int kIdPageStepValue = 20512;  // + stepping entry 0-9
constexpr int kIdPageXVariable = 20523;
constexpr int kIdPageFunction = 20524;
constexpr int kIdPageWaveform = 20525;
constexpr int kIdPageBoolean = 20526;
constexpr int kIdPageArgument = 20527;      // + argument 0-2
constexpr int kIdPageArgumentLabel = 100;  // + argument 0-2
constexpr int kPageStepCombos = 10;
constexpr int kPageBooleanLength = 50;

// The current arguments of each performance function, remembered across sheets for the whole
// program (the last values typed for a function come back the next time it is chosen).
using FunctionParameterTable = std::array<std::array<double, 3>, kPerfFunctionCount>;
FunctionParameterTable& SharedFunctionParameters();
// Fills every row from the function table's defaults: the first time it is used, and at every
// use while a demonstration plays (so a demonstration always starts from the same values).
void InitFunctionParameterTable();

class CPlotPage : public CPropertyPage2 {
 public:
  explicit CPlotPage(int template_id);

  // The runs the page chooses among (set before the page opens).
  RunGrid grid;
  // Lists the temperatures even when nothing else repeats the analysis.
  bool wantsTemperatures = false;

  // ---- Building the controls (each once, into the page's own layout).
  // The temperature combo and the ten stepping-entry value combos, `per_row` to a row.
  QWidget* MakeStepControls(QWidget* parent, int per_row);
  // The X variable combo (and the second variable combo when `second`).
  QWidget* MakeAxisControls(QWidget* parent, bool second);
  // The function, waveform, condition and argument controls.
  QWidget* MakeFunctionControls(QWidget* parent);

  QLabel* temperatureLabel = nullptr;
  QComboBox* temperature = nullptr;
  std::array<QLabel*, kPageStepCombos> stepLabels{};
  std::array<QComboBox*, kPageStepCombos> stepValues{};
  QComboBox* xVariable = nullptr;
  QComboBox* secondVariable = nullptr;
  QComboBox* function = nullptr;
  QComboBox* waveform = nullptr;
  QLineEdit* boolean = nullptr;
  std::array<QLabel*, 3> argumentLabels{};
  std::array<QLineEdit*, 3> arguments{};

  // ---- Axis variables and runs.
  // Refills the axis combos with the step variables (Temperature 1, Case 3, entry 1000 + i) and
  // selects x and z (z: else the last item). With `second` the X combo lists the measured
  // waveform (code 2) only, unless `performance`.
  void FillStepVariableCombos(int x, int z, bool second, bool performance = true);
  // The temperature of the first run of each temperature group ("%g"), selecting `index`.
  void FillTemperatureCombo(int index);
  // The temperature, then each enabled entry's values and, with Monte Carlo, the cases.
  void FillStepValueCombos(const PlotSpec& spec);
  // Shows and enables the value combos for axis codes x and z (an axis variable has no single
  // value); `hide` hides them all.
  void EnableStepValueCombos(bool hide, int x, int z);
  void UpdateStepControls(bool hide, int x, int z);
  // Reads both axis codes (z with `second`): -1 when they are equal (nothing changes), else
  // whether the plot specification changed.
  int ReadStepVariables(PlotSpec& spec, bool second);
  // The held temperature, case and step values from the combos; whether the plot specification changed.
  bool ReadCaseSelection(PlotSpec& spec);
  void ReadTemperatureChoice(PlotSpec& spec);
  // Under simultaneous stepping every enabled entry's combo follows the one changed.
  void OnStepValueChange(int entry);
  // The combos' positions of a stored run (its temperature group, case and step values).
  void SelectRun(int run);
  // The first run the combos choose.
  int ChosenRun();

  // ---- Performance function.
  // Fills the function and waveform combos from the plot specification and the view's graphs (every graph
  // with `all_graphs`, else the plotted ones); unless `keep_table` the plot specification's arguments become
  // its function's row of the shared table.
  void FillFunctionControls(const std::vector<PlotGraph>& graphs, const PlotSpec& spec, bool keep_table,
                            bool all_graphs);
  // The typed arguments of the function `current` go into its row; `current` becomes the
  // chosen function and its row is shown.
  void StoreFunctionParameters(int& current);
  void ReadFunctionParameters(int current);
  void ShowFunctionParameters(int function_row);
  // The argument labels of a function; missing arguments are hidden and disabled.
  void ShowFunctionLabels(int function_row);
  // Function, arguments, waveform and condition into the plot specification.
  void ReadPerformanceFunction(PlotSpec& spec);

 protected:
  // The graphs of the waveform combo (item data: graph index).
  std::vector<int> waveformGraphs_;

 private:
  bool FillsTemperatures() const;
  bool filling_ = false;
};
