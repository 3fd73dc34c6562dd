// The model library window: a document window over one binary model library file. A drop-down
// list chooses the model type; the list below shows the models of that type; the chosen model's
// name and memo are edited above, its parameter values in a grid of labelled fields on the right,
// scrolled by its own scroll bar. Edits go into the window's copy of the library; File Save
// writes the file (through a temporary file renamed over it). The buttons add, delete, pack,
// copy and merge models and go to a parameter; File Translate writes the library as SPICE text.
// Page Up, Page Down and the arrow keys move through the grid; Tab enters it at its first cell.
// The control under the mouse explains itself in the main window's status bar.
#pragma once

#include <array>
#include <string>

#include <QLineEdit>

#include "framework/ui/file_document.h"
#include "models/model_library_file.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

constexpr int kModelTypeList = 12400;
constexpr int kModelNameList = 12401;
constexpr int kModelMemoEdit = 12402;
constexpr int kModelNameEdit = 12403;
constexpr int kModelParamScroll = 12405;
constexpr int kModelAdd = 12406;
constexpr int kModelDelete = 12407;
constexpr int kModelMerge = 12408;
constexpr int kModelCopy = 12409;
constexpr int kModelPack = 12410;
constexpr int kModelGoTo = 12411;
constexpr int kModelParamGroup = 12412;
constexpr int kModelExportSpice = 18500;
constexpr int kFirstParamLabel = 1000;
constexpr int kFirstParamEdit = 2000;
constexpr int kParamCells = 110;
// The grid's keys, as its edits send them to the view.
constexpr int kGridLineUp = 762;
constexpr int kGridLineDown = 763;
constexpr int kGridPageUp = 770;
constexpr int kGridPageDown = 771;
// Tab and Shift+Tab of the view's own key table.
constexpr int kViewTabNext = 769;
constexpr int kViewTabPrevious = 768;
constexpr int kModelKeyTable = 508;
// The scroll codes of the grid's scroll bar.
constexpr int kScrollLineUp = 0;
constexpr int kScrollLineDown = 1;
constexpr int kScrollPageUp = 2;
constexpr int kScrollPageDown = 3;
constexpr int kScrollThumbPosition = 4;
constexpr int kScrollThumbTrack = 5;

class CLBRDraw;

// A parameter value field: Page Up, Page Down, Up and Down go to the view as grid commands;
// every other key edits as in a plain field.
class CEditParam : public QLineEdit {
 public:
  explicit CEditParam(CLBRDraw& view);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CLBRDraw& view_;
};

class CLBRDraw : public CIODraw {
 public:
  CLBRDraw();

  int WriteFile(const std::string& path) override;
  CIODraw* ReadFile() override;

  // Shows the type with the most models, its first model and its parameters.
  void LayoutParamGrid();
  void LayoutControls(int width);
  void ShowModelType(int type);
  void FillModelList();
  void SelectModel(int index);
  void FillParamRows();
  void UpdateControls();
  // Selects the first model of the current type whose name equals (or, with `wildcard`, matches)
  // the text; true when found.
  bool FindModelInList(const std::string& name, bool wildcard);
  // The model the pattern matches: first in the list of the current type, then in the first
  // offered type that holds one; the window comes forward and shows it. False when none does.
  bool GoToModel(const std::string& pattern);
  // The grid scrolled by a scroll code (kScroll*); `thumb` is the position of the thumb codes.
  void OnParamScroll(int code, int thumb);
  // A grid key (kGrid*) pressed in a parameter field.
  void OnGridKey(QLineEdit& edit, int command);
  // The status bar's text for the control under the mouse (null: the view itself).
  void ShowControlPrompt(const QWidget* control);
  bool PreTranslateKey(QKeyEvent& event) override;

  void OnAddModel();
  void OnDeleteModel();
  void OnPack();
  void OnCopyModel();
  void OnMerge();
  void OnGoToParameter();
  void OnExportSpiceText();
  void OnFind();

  ModelEntry* CurrentModel() const;
  // The current model's name; empty without a current model.
  std::string GetModelName() const;
  QLineEdit& ParamEdit(int cell) const { return *param_edits_[static_cast<size_t>(cell)]; }

  ModelLibrary library;
  int currentType = 0;
  int paramCount = 0;
  int currentModel = -1;
  int columns = 0;
  int visibleCells = 0;
  int scrollPosition = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTypeSelChange();
  void OnNameKillFocus();
  void OnMemoKillFocus();
  void OnParamEdit(int cell);
  void ShowParamValue(int cell);
  void OnNameSelChange(int row);
  void ShowParamRows(bool hideAll);
  int ParamIndexFromId(int cell) const;
  int ParamLinesThatFit() const;
  int VisibleParamLines() const;
  void PlaceParamScrollBar();
  void PlaceParamGroup();
  void CountVisibleParams();
  void UpdateParamScrollRange();
  void UpdateParamScroll();
  int MaxParamScroll() const;
  void MoveTabFocus(bool forward);
  void FocusParamEdit(int cell);

  QComboBox* types_ = nullptr;
  QListWidget* names_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* memo_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QGroupBox* group_ = nullptr;
  QLabel* name_label_ = nullptr;
  QLabel* memo_label_ = nullptr;
  QLabel* list_label_ = nullptr;
  std::array<QPushButton*, 6> buttons_{};
  std::array<QLabel*, kParamCells> param_labels_{};
  std::array<CEditParam*, kParamCells> param_edits_{};
  int cw_ = 8;
  int lh_ = 16;
  bool filling_ = false;
};

class CLBRFrame : public CIOFrame {
 public:
  CLBRFrame();
  CLBRDraw& LibraryView() { return view_; }

 private:
  CLBRDraw view_;
};

// A new model library window titled with the file name; null when it cannot be made.
CLBRFrame* CreateLibraryWindow(const std::string& name);
// The window of the file: an open one is activated; otherwise the file is loaded into a new
// window shown maximised. Null after a reported failure.
CLBRFrame* OpenLibraryWindow(const std::string& name);
