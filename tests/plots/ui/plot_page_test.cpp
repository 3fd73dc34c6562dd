// The shared run and performance-function controls of the plot pages, on stored runs made point
// by point: the temperature, step value and case lists; simultaneous stepping moving every
// entry's combo together; the run the combos choose; axis variables refused when equal; and the
// argument controls following the function.
#include "plots/ui/plot_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/error_codes.h"
#include "plots/analysis_data.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/test_application.h"

namespace {

// Stored runs with their records: two points each, in one plotted graph.
void StoreRunsOf(AnalysisData& data, const std::vector<RunRecord>& records) {
  std::vector<PlotGraph> graphs(1);
  graphs[0].plotGroup = 1;
  graphs[0].flags = kGraphPlot;
  graphs[0].xText = "T";
  graphs[0].yText = "V(OUT)";
  ASSERT_EQ(data.AdoptGraphs(std::move(graphs), 1, 0), kOk);
  WaveformStore& store = data.Store();
  for (const RunRecord& record : records) {
    ASSERT_EQ(store.BeginRun(record), kOk);
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(store.AddRunPoint(0), 1);
      const StoreGraph& stored = store.Graphs()[0];
      store.SetValue(stored.rows[kStoreRowX], stored.newestIndex, k);
      store.SetValue(stored.rows[kStoreRowY], stored.newestIndex, record.runNumber);
    }
  }
}

std::vector<std::string> ItemsOf(const QComboBox& combo) {
  std::vector<std::string> items;
  for (int k = 0; k < combo.count(); ++k) items.push_back(combo.itemText(k).toStdString());
  return items;
}

class PlotPageTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }

  // A page with the step controls over the data's runs.
  void MakePage(const RunGrid& grid) {
    page_ = std::make_unique<CPlotPage>(0);
    page_->MakeStepControls(page_.get(), 5);
    page_->MakeAxisControls(page_.get(), true);
    page_->MakeFunctionControls(page_.get());
    page_->grid = grid;
    page_->grid.view = &data_;
    page_->grid.storedRuns = data_.Store().RunCount();
  }

  AnalysisData data_;
  std::unique_ptr<CPlotPage> page_;
};

TEST_F(PlotPageTest, TemperaturesStepValuesAndCasesAreListedFromTheStoredRuns) {
  // Temperatures 27, 50 and 75, each with R1 stepped over four values.
  std::vector<RunRecord> records;
  for (const double t : {27.0, 50.0, 75.0}) {
    for (const double r : {1e3, 2e3, 3e3, 4e3}) {
      RunRecord record;
      record.runNumber = static_cast<int32_t>(records.size() + 1);
      record.temperature = t;
      record.stepValues[0] = r;
      records.push_back(record);
    }
  }
  StoreRunsOf(data_, records);
  RunGrid grid;
  grid.temperatureList = true;
  grid.steppingOn = true;
  grid.entryOn[0] = true;
  grid.stepCount[0] = 4;
  MakePage(grid);
  PlotSpec spec;
  spec.tempCase = 1;
  spec.steppingCase[0] = 2;
  page_->FillStepValueCombos(spec);
  page_->EnableStepValueCombos(false, kStepVariableNone, kStepVariableNone);
  page_->UpdateStepControls(false, kStepVariableNone, kStepVariableNone);
  EXPECT_EQ(ItemsOf(*page_->temperature), (std::vector<std::string>{"27", "50", "75"}));
  EXPECT_EQ(page_->temperature->currentIndex(), 1);
  EXPECT_EQ(ItemsOf(*page_->stepValues[0]), (std::vector<std::string>{"1000", "2000", "3000", "4000"}));
  EXPECT_EQ(page_->stepValues[0]->currentIndex(), 2);
  EXPECT_TRUE(page_->temperature->isEnabled());
  EXPECT_TRUE(page_->stepValues[0]->isEnabled());
  EXPECT_TRUE(page_->stepValues[1]->isHidden());
  // The run chosen: temperature 50 (runs 4 to 7), third value: run 6.
  EXPECT_EQ(page_->ChosenRun(), 6);
  // A run's own place: run 9 is temperature 75, R1 = 2K.
  page_->SelectRun(9);
  EXPECT_EQ(page_->temperature->currentIndex(), 2);
  EXPECT_EQ(page_->stepValues[0]->currentIndex(), 1);
  EXPECT_EQ(page_->ChosenRun(), 9);
  // An axis on the stepped entry or on Temperature leaves its combo without a single value.
  page_->EnableStepValueCombos(false, kStepVariableEntry, kStepVariableNone);
  page_->UpdateStepControls(false, kStepVariableTemperature, kStepVariableNone);
  EXPECT_FALSE(page_->stepValues[0]->isEnabled());
  EXPECT_FALSE(page_->temperature->isEnabled());
}

TEST_F(PlotPageTest, MonteCarloListsItsCasesInTheFirstCombo) {
  std::vector<RunRecord> records(5);
  for (size_t k = 0; k < records.size(); ++k) records[k].runNumber = static_cast<int32_t>(k + 1);
  StoreRunsOf(data_, records);
  RunGrid grid;
  grid.monteCarloOn = true;
  grid.monteCarloRuns = 5;
  MakePage(grid);
  PlotSpec spec;
  spec.monteCarloCase = 3;
  page_->FillStepValueCombos(spec);
  page_->EnableStepValueCombos(false, kStepVariableNone, kStepVariableNone);
  EXPECT_EQ(page_->stepLabels[0]->text().toStdString(), "Case");
  EXPECT_EQ(ItemsOf(*page_->stepValues[0]), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(page_->stepValues[0]->currentIndex(), 3);
  EXPECT_TRUE(page_->stepValues[0]->isEnabled());
  EXPECT_EQ(page_->ChosenRun(), 3);
  PlotSpec read;
  EXPECT_TRUE(page_->ReadCaseSelection(read));
  EXPECT_EQ(read.monteCarloCase, 3);
  // With Case on an axis the case has no single value.
  page_->EnableStepValueCombos(false, kStepVariableCase, kStepVariableNone);
  EXPECT_FALSE(page_->stepValues[0]->isEnabled());
}

TEST_F(PlotPageTest, SimultaneousSteppingMovesEveryEntrysComboTogether) {
  std::vector<RunRecord> records;
  for (int k = 0; k < 3; ++k) {
    RunRecord record;
    record.runNumber = k + 1;
    record.stepValues[0] = 10.0 * (k + 1);
    record.stepValues[2] = 100.0 * (k + 1);
    records.push_back(record);
  }
  StoreRunsOf(data_, records);
  RunGrid grid;
  grid.steppingOn = true;
  grid.simultaneous = true;
  for (const size_t i : {size_t{0}, size_t{2}}) {
    grid.entryOn[i] = true;
    grid.stepCount[i] = 3;
  }
  MakePage(grid);
  page_->FillStepValueCombos(PlotSpec{});
  page_->EnableStepValueCombos(false, kStepVariableNone, kStepVariableNone);
  page_->show();
  // The user picks the third value of entry 3 with the keys: entry 1 follows.
  QComboBox& third = *page_->stepValues[2];
  third.setFocus();
  PressKey(third, Qt::Key_End);
  EXPECT_EQ(third.currentIndex(), 2);
  EXPECT_EQ(page_->stepValues[0]->currentIndex(), 2);
  EXPECT_TRUE(page_->IsModified());
  EXPECT_EQ(page_->ChosenRun(), 2);
}

TEST_F(PlotPageTest, EqualAxisVariablesAreRefusedAndTheSpecKeepsItsCodes) {
  std::vector<RunRecord> records;
  for (const double t : {0.0, 100.0}) {
    for (const double r : {1.0, 2.0}) {
      RunRecord record;
      record.runNumber = static_cast<int32_t>(records.size() + 1);
      record.temperature = t;
      record.stepValues[0] = r;
      records.push_back(record);
    }
  }
  StoreRunsOf(data_, records);
  RunGrid grid;
  grid.temperatureList = true;
  grid.steppingOn = true;
  grid.entryOn[0] = true;
  grid.stepCount[0] = 2;
  MakePage(grid);
  page_->FillStepVariableCombos(kStepVariableTemperature, kStepVariableTemperature, true);
  PlotSpec spec;
  spec.xData = kStepVariableEntry;
  spec.zData = kStepVariableTemperature;
  EXPECT_EQ(page_->ReadStepVariables(spec, true), -1);
  EXPECT_EQ(spec.xData, kStepVariableEntry);
  EXPECT_EQ(spec.zData, kStepVariableTemperature);
  // Different codes are taken, and the axis variable's held value goes back to its first.
  page_->FillStepVariableCombos(kStepVariableEntry, kStepVariableTemperature, true);
  spec.xData = kStepVariableTemperature;
  spec.steppingCase[0] = 1;
  EXPECT_EQ(page_->ReadStepVariables(spec, true), 1);
  EXPECT_EQ(spec.xData, kStepVariableEntry);
  EXPECT_EQ(spec.steppingCase[0], 0);
}

TEST_F(PlotPageTest, TheArgumentControlsFollowTheFunctionAndKeepTheLastValuesTyped) {
  StoreRunsOf(data_, {RunRecord{}});
  MakePage(RunGrid{});
  page_->show();
  PlotSpec spec;
  spec.perfFunction = kPerfPeakX;
  spec.args = {3, 0, 0};
  page_->FillFunctionControls(data_.Graphs(), spec, false, false);
  const struct {
    int function;
    std::vector<bool> shown;
    const char* first_label;
  } cases[] = {
      {kPerfPeakX, {true, false, false}, "N"},
      {kPerfXLevel, {true, true, false}, "N"},
      {kPerfRiseTime, {true, true, true}, "N"},
  };
  for (const auto& c : cases) {
    page_->ShowFunctionLabels(c.function);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(page_->arguments[k]->isVisible(), c.shown[k]) << c.function << " argument " << k;
      EXPECT_EQ(page_->arguments[k]->isEnabled(), c.shown[k]) << c.function << " argument " << k;
    }
    EXPECT_EQ(page_->argumentLabels[0]->text().toStdString(), c.first_label);
  }
  // The spec's arguments became Peak_X's row; a typed value is kept for the function.
  int current = kPerfPeakX;
  page_->ShowFunctionParameters(current);
  EXPECT_EQ(page_->arguments[0]->text().toStdString(), "3");
  page_->arguments[0]->setText("7");
  page_->function->setCurrentIndex(kPerfYLevel);
  page_->StoreFunctionParameters(current);
  EXPECT_EQ(current, kPerfYLevel);
  EXPECT_EQ(SharedFunctionParameters()[kPerfPeakX][0], 7.0);
  page_->arguments[1]->setText("2m");
  page_->ReadFunctionParameters(current);
  EXPECT_DOUBLE_EQ(SharedFunctionParameters()[kPerfYLevel][1], 2e-3);
  PlotSpec read;
  page_->ReadPerformanceFunction(read);
  EXPECT_EQ(read.perfFunction, kPerfYLevel);
  EXPECT_EQ(read.graphIndex, 0);
  EXPECT_EQ(read.expression, "V(OUT)");
  EXPECT_DOUBLE_EQ(read.args[1], 2e-3);
}

}  // namespace
