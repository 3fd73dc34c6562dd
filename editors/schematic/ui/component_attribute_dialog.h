// The attribute dialog of a placed component: its attributes with names, values and display
// flags, suggestions for each value, the choice of a model from the circuit and its libraries,
// the display of pin names and numbers, and a panel below that edits the parameters of the
// model the component names and saves them as the circuit's .MODEL statement. The dialog works
// on a copy of the component: OK (and "<" and ">", which then move to the previous or next
// component of the same kind) writes the copy back, Cancel drops it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "circuit/schematic_item.h"
#include "editors/schematic/attribute_editing.h"
#include "editors/schematic/model_parameter_edit.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

constexpr int kAttributeDialogTemplate = 3001;
constexpr int kAttributeName = 3002;
constexpr int kAttributeValue = 3003;
constexpr int kAttributeShowNameCheck = 3004;
constexpr int kAttributeShowValueCheck = 3005;
constexpr int kAttributeModelList = 3007;
constexpr int kAttributeList = 3008;
constexpr int kAttributePinNames = 3009;
constexpr int kAttributeEditModel = 3010;
constexpr int kModelIdeal = 3011;
constexpr int kModelLossy = 3012;
constexpr int kAttributePrevious = 3013;
constexpr int kAttributeNext = 3014;
constexpr int kModelSourceText = 3015;
constexpr int kAttributeAdd = 3016;
constexpr int kAttributeDelete = 3017;
constexpr int kAttributeFont = 3018;
constexpr int kAttributeExpand = 3019;
constexpr int kModelScroll = 3020;
constexpr int kAttributePinNumbers = 3021;
constexpr int kModelFirstName = 1000;
constexpr int kModelFirstEdit = 2000;
constexpr int kModelCells = 15;
constexpr int kModelColumns = 3;

class CGetParametersDlg : public CDialog2 {
 public:
  CGetParametersDlg(CCirDraw& view, SchematicItem& item, bool placing);
  ~CGetParametersDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // What the hint line shows.
  QString HintText() const;
  // The panel's model, for its own checks.
  const ModelParameterSet& PanelModel() const { return panel_; }
  bool PanelShown() const { return panelShown_; }

 protected:
  // Enter in a parameter cell stores it and moves to the next cell; the up and down keys move a
  // row of cells, scrolling at the first and last shown row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The attribute list, the selected attribute and its controls.
  void FillAttributeList();
  void OnSelectionChange();
  void ShowAttribute();
  ComponentAttribute* SelectedAttribute() const;
  void OnValueEdited(const QString& text);
  void OnValueChosen(int index);
  void OnNameEdited(const QString& text);
  void OnNameFinished();
  void OnAdd();
  void OnDelete();
  void OnExpand();
  void OnFont();
  void RefreshRowTexts();

  // The model list.
  int ModelListType() const;
  void FillModelList(int type);
  void SelectModelInList();
  void OnModelChosen();

  // The parameter panel.
  void OnEditModel();
  bool OpenPanel();
  bool LoadPanel();
  void ClosePanelModel(bool save, bool ask);
  void ShowPanelCells();
  void OnPanelScroll(int position);
  void OnCellFinished(int cell);
  void OnLevelChanged(const std::string& old_level);
  void OnIdealLossy();
  void EnableTlineCells();
  void SavePanelModel();

  // OK, "<" and ">".
  bool Apply(bool navigate);
  void Navigate(bool forward);
  void LoadCopy();

  CCirDraw& view_;
  SchematicItem* item_;
  bool placing_;
  SchematicItem copy_;
  AttributeModelSettings settings_;
  bool definitionsCollected_ = false;
  bool modelNameChanged_ = false;
  bool filling_ = false;
  int selectedRow_ = -1;
  int modelListType_ = -1;

  bool panelShown_ = false;
  ModelParameterSet panel_;
  int panelFirstRow_ = 0;

  QLineEdit* name_ = nullptr;
  QComboBox* value_ = nullptr;
  QCheckBox* showName_ = nullptr;
  QCheckBox* showValue_ = nullptr;
  QCheckBox* pinNames_ = nullptr;
  QCheckBox* pinNumbers_ = nullptr;
  QListWidget* attributes_ = nullptr;
  QListWidget* models_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QWidget* panel_widget_ = nullptr;
  QLabel* source_ = nullptr;
  QRadioButton* ideal_ = nullptr;
  QRadioButton* lossy_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::array<QLabel*, kModelCells> cellNames_{};
  std::array<QLineEdit*, kModelCells> cellEdits_{};
  QLabel* hint_ = nullptr;
};

// Opens the attribute dialog of a placed component; true for OK. Ground and Jumper have none.
bool EditComponentAttributes(CCirDraw& view, SchematicItem& item, bool placing);

// The attribute editor the program installs for the schematic window.
class ComponentAttributeEditor : public PlacedComponentEditor {
 public:
  bool Edit(CCirDraw& view, SchematicItem& item) override { return EditComponentAttributes(view, item, false); }
  bool EditNewComponent(CCirDraw& view, SchematicItem& item) override {
    return EditComponentAttributes(view, item, true);
  }
};
ComponentAttributeEditor& ProgramAttributeEditor();
