// The "Analysis Text" sheet: the text of a text object of a plot, and whether it stands at a
// data point of the graph under it ("Relative", it follows the curves when the plot is zoomed)
// or at a place in the window ("Absolute").
#pragma once

#include "framework/ui/dialog_base.h"
#include "plots/plot_object.h"

class QPlainTextEdit;
class QRadioButton;

constexpr int kIdAnalysisTextEdit = 10;
constexpr int kIdAnalysisTextAbsolute = 200;
constexpr int kIdAnalysisTextRelative = 201;

class CAnalTextPage : public CPropertyPage2 {
 public:
  CAnalTextPage();
  bool OnInitDialog() override;
  void OnOK() override;
  QPlainTextEdit* edit = nullptr;
  QRadioButton* absolute = nullptr;
  QRadioButton* relative = nullptr;
  // In: the text and its anchoring; out after OK.
  std::string text;
  bool isRelative = false;
  // No graph lies under the text's place: it can only stand in the window.
  bool graphUnderText = true;
};

class CGetAnalysisObjectTextSheet : public CPropertySheet2 {
 public:
  explicit CGetAnalysisObjectTextSheet(QWidget* parent);
  CAnalTextPage page;
};

// Runs the sheet on an object's text; `relative` in and out, `graph_under` whether a graph lies
// under the text's place. The sheet's result: 1 OK, 2 Cancel; on OK the object has the new text.
int EditAnalysisText(QWidget* parent, PlotObject& object, bool graph_under, bool& relative);
