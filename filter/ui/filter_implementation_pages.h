// The designer's second page ("Implementation"): how the designed filter is built. The active
// page gives each stage its circuit (one for all stages, or each its own), the opamp model, the
// first-order and gain-adjust stages, and shows the stages with their gains, which may be
// edited; the passive page chooses the Standard or Dual ladder and the source and load
// resistance. Both set the impedance scale factor and the files of allowed resistor and
// capacitor values (and inductor values, passive).
#pragma once

#include "filter/ui/filter_edit_grid.h"
#include "framework/ui/dialog_base.h"

class CFilterSheet;
class ComponentValueFile;
class QComboBox;
struct FilterSpec;

constexpr int kFilterActiveImplementationTemplate = 16450;
constexpr int kFilterPassiveImplementationTemplate = 16451;
// Controls.
constexpr int kFilterTypeCaption = 16454;
constexpr int kFilterCircuitGrid = 16455;
constexpr int kSameCircuitCheck = 16289;
constexpr int kImpedanceScaleField = 16290;
constexpr int kOpampModelCombo = 16291;
constexpr int kOddLowPassCombo = 16294;
constexpr int kOddHighPassCombo = 16295;
constexpr int kGainAdjustCombo = 16296;
constexpr int kResistorExactCheck = 16297;
constexpr int kResistorFileLabel = 16298;
constexpr int kResistorBrowse = 16299;
constexpr int kCapacitorExactCheck = 16300;
constexpr int kCapacitorFileLabel = 16301;
constexpr int kCapacitorBrowse = 16302;
constexpr int kInductorExactCheck = 16303;
constexpr int kInductorFileLabel = 16304;
constexpr int kInductorBrowse = 16305;
constexpr int kSourceLoadField = 16306;
constexpr int kStandardLadderRadio = 16307;
constexpr int kDualLadderRadio = 16308;
// The circuit menu's commands: 1000 + circuit.
constexpr int kCircuitMenuFirstCommand = 1000;

class CFilterImplementationPage : public CPropertyPage2 {
 public:
  CFilterImplementationPage(CFilterSheet& sheet, int templateId);

  // The value-file controls of a file: its "Exact" box, its label and "Browse...".
  void ShowValueFile(ComponentValueFile& file, int exactId, int labelId);
  // The file's Exact flag from its check box.
  void ReadExactCheck(ComponentValueFile& file, int exactId);
  void OnExactClicked(ComponentValueFile& file, int exactId, int labelId);
  void BrowseValueFile(ComponentValueFile& file, int exactId, int labelId);
  // The impedance scale factor and the resistor and capacitor files.
  void ShowCommonValues();

 protected:
  // A group of one value file's controls.
  QWidget* MakeValueFileGroup(const char* title, ComponentValueFile& file, int exactId, int labelId, int browseId);

  CFilterSheet& sheet_;
  FilterSpec& spec_;
};

class CFilterActiveImplementationPage : public CFilterImplementationPage {
 public:
  explicit CFilterActiveImplementationPage(CFilterSheet& sheet);

  bool OnInitDialog() override;
  void OnOK() override { StoreActiveValues(); }
  // Reads the page's controls into the filter's Spec.
  void StoreActiveValues();
  void ShowActiveValues();
  void FillActiveStageGrid();
  // The circuits the current type and response can use; the lowest of them (Fleischer-Tow when
  // none is).
  int AvailableCircuits(bool available[8]) const;
  // Rows whose circuit cannot be used take the first that can.
  void FixUnavailableCircuits();
  void UpdateGainAdjustEnable();
  // A circuit chosen from the circuit menu for the grid's clicked row (every row while "Same
  // Circuit for Each Stage" is ticked).
  void OnCircuitChosen(int circuit);
  void OnSameCircuitClicked();
  // The circuit menu of a circuit cell at a point of the grid.
  void ShowCircuitMenu(const QPoint& point);

  CFLTEditGrid& Grid() { return grid_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnSetActive();
  int& StageCircuitOfRow(int row);

  CFLTEditGrid grid_;
  QComboBox* opampCombo_ = nullptr;
  bool ready_ = false;
};

class CFilterPassiveImplementationPage : public CFilterImplementationPage {
 public:
  explicit CFilterPassiveImplementationPage(CFilterSheet& sheet);

  bool OnInitDialog() override;
  void OnOK() override { StorePassiveValues(); }
  // Reads the page's controls into the filter's Spec.
  void StorePassiveValues();
  void ShowPassiveValues();
};
