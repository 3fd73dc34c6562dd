// The filter designer: a modal sheet that is at the same time the filter it designs. Its pages
// are the design (type, response, requirements, the stages of the design), the implementation
// (the stage circuits and opamp of an active filter, the ladder of a passive one, the value
// files) and the options (number formats, plotted curves, where the circuit goes). Every change
// redesigns the filter at once; "Plot" shows its response beside the sheet and "Default" puts
// every default back. The sheet reads its settings file when it opens; OK writes the file and
// builds the filter's circuit, Cancel writes nothing.
#pragma once

#include <string>

#include <QPointer>

#include "filter/filter_data.h"
#include "filter/filter_settings_file.h"
#include "filter/ui/filter_design_page.h"
#include "filter/ui/filter_edit_grid.h"
#include "filter/ui/filter_implementation_pages.h"
#include "filter/ui/filter_options_page.h"
#include "framework/ui/dialog_base.h"

class CFltPlotDlg;
class QPushButton;

// The commands of the Design menu.
constexpr int kCommandActiveFilters = 16100;
constexpr int kCommandPassiveFilters = 16470;
// The sheet's own buttons.
constexpr int kFilterPlotButton = 16130;
constexpr int kFilterDefaultButton = 16132;

class CFilterSheet : public CPropertySheet2, public CFilter, public FilterGridSheet {
 public:
  CFilterSheet(const std::string& caption, FilterSheetKind kind, QWidget* parent);
  ~CFilterSheet() override;

  // "Active.flt" or "Passive.flt": the settings file's name and its file type.
  const char* GetFltFileName() const { return FltFileName(sheetKind); }

  // The settings file, the last requirements that designed, the sheet's place, the value files.
  bool OnInitDialog() override;
  void OnCancel() override;

  // "Default": every default back, on every page that has been shown.
  void OnDefault();
  // "Plot": the response plot beside the sheet (the open one stays).
  void OnPlot();
  // The open plot, or null; closing it keeps its place and size.
  CFltPlotDlg* PlotDialog() const;
  void ClosePlotDialog();
  // The plot's tool bar follows its commands' states (the program's idle pass).
  void OnIdleUpdateCmdUI();
  // The automatic macro name from the type, response, circuit and the design page's fields.
  void BuildAutoMacroName();

  // What the stage grids ask of their sheet.
  CFilter& Filter() override { return *this; }
  void ShowCircuitMenu(const QPoint&) override {}
  void RedesignAndFillGrid() override { designPage.RedesignAndFillGrid(); }

  // The implementation page shows the filter again (after "Default").
  virtual void ShowImplementationValues() = 0;
  virtual bool ImplementationPageVisited() const = 0;

  CFilterDesignPage designPage;
  CFilterOptionsPage optionsPage;
  FilterSheetKind sheetKind;
  // The caption of the chosen type (for example "Low-Pass"), at most 99 characters.
  std::string typeCaption;
  // The settings file, kept from the read for the write.
  std::string fltPath;
  int lastResponseRadio = 0;
  int lastTypeRadio = 0;

  // The program-wide place of the designer sheet: the main window's document area's corner the
  // first time, then where it was last.
  static DialogPosition sheetPosition;

 protected:
  void AddSheetButtons();

 private:
  QPushButton* plotButton_ = nullptr;
  QPushButton* defaultButton_ = nullptr;
  QPointer<CFltPlotDlg> plot_;
};

class CActiveFilterSheet : public CFilterSheet {
 public:
  explicit CActiveFilterSheet(QWidget* parent);
  void SetDefaults() override;
  std::string StageTemplateName(int zerosForm, int circuit, int type) const override;
  void ShowCircuitMenu(const QPoint& point) override;
  void ShowImplementationValues() override;
  bool ImplementationPageVisited() const override { return implementationPage.visited; }

  CFilterActiveImplementationPage implementationPage;
};

class CPassiveFilterSheet : public CFilterSheet {
 public:
  explicit CPassiveFilterSheet(QWidget* parent);
  void SetDefaults() override;
  std::string StageTemplateName(int zerosForm, int circuit, int type) const override;
  void ShowImplementationValues() override;
  bool ImplementationPageVisited() const override { return implementationPage.visited; }

  CFilterPassiveImplementationPage implementationPage;
};

// The open designer sheet, null when none.
extern CFilterSheet* CurrentFilterSheet;

// The Design menu's commands: the sheet runs; with OK its settings file is written and the
// filter designed and built. Nothing while an analysis is set up. 0, or the design's result.
int OnActiveFilters(QWidget* parent);
int OnPassiveFilters(QWidget* parent);
