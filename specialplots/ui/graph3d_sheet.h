// The properties sheet of a 3D window: what is plotted (Plot), the drawing options, title and
// patch counts (Options), the number formats and the slope of the cursor table (Scales and
// Formats), the patch colours and the window's colours (Color), the font (Font) and the window's
// tool bar (Tool Bar). Each page saves what it edits when first shown and puts it back on
// Cancel; Apply and OK write the controls into the view, which then builds and draws the surface
// again.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/font_page.h"
#include "framework/ui/style_pickers.h"
#include "framework/ui/toolbar_edit_mdi_page.h"
#include "plots/ui/plot_page.h"

class CG3DDraw;
class CG3DGetSheet;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
struct Graph3DWindowRecord;

// Controls of the pages.
constexpr int kIdPerformanceRadio = 6400;
constexpr int kIdExpressionRadio = 6401;
constexpr int kIdZAxisCombo = 6402;
constexpr int kIdFunctionLabel = 20531;
constexpr int kIdBooleanLabel = 20533;
constexpr int kId3DTitleEdit = 6403;
constexpr int kId3DAutoTitle = 6404;
constexpr int kIdContourCheck = 6405;
constexpr int kIdBackgroundCheck = 6406;
constexpr int kIdAxesCheck = 6407;
constexpr int kIdGridCheck = 6408;
constexpr int kIdScalesCheck = 6409;
constexpr int kIdIsolinesCheck = 6410;
constexpr int kIdFlashCursorCheck = 6411;
constexpr int kIdPatchesXEdit = 6422;
constexpr int kIdPatchesZEdit = 6423;
constexpr int kIdColorObjectList = 6424;
constexpr int kIdFirstPatchColorRadio = 6425;  // Clear, Spectrum, Gray, Blue, Red, Green
constexpr int kIdFirstScaleFormat = 19736;     // X, Y, Z
constexpr int kIdFirstValueFormat = 19739;     // X, Y, Z
constexpr int kIdSlopeCombo = 1009;
constexpr int kIdFirstColorSwatch = 19800;

// "%EX and Z Axis can not be the same."
constexpr int kMessageSameAxes = 13785;
// The hint of the title edit.
constexpr int kHintTitleField = 20225;
// The longest title kept.
constexpr size_t kGraph3DTitleLength = 160;
// The format code edits take at most this many characters.
constexpr int kFormatEditLength = 10;

class CG3DPlotPage : public CPlotPage {
 public:
  CG3DPlotPage(CG3DGetSheet& sheet, CG3DDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  QRadioButton* performanceRadio = nullptr;
  QRadioButton* expressionRadio = nullptr;
  // The plot specification the page's controls give now (not yet applied), and whether Y is a
  // performance function.
  PlotSpec ChosenSpec();
  bool PerformanceChosen() const;

 private:
  void EnablePerformanceControls();
  void RefillAxisCombos();
  void OnStepVariableChange();
  CG3DGetSheet& sheet_;
  CG3DDraw& view_;
  PlotSpec saved_;
  int functionRow_ = 0;
  bool filling_ = false;
};

class CG3DOptionsPage : public CPropertyPage2 {
 public:
  CG3DOptionsPage(CG3DGetSheet& sheet, CG3DDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  int ControlIdForHint(const QWidget& control) const override;

  CPropertyEdit* title = nullptr;
  QCheckBox* autoTitle = nullptr;
  QCheckBox* isolines = nullptr;

 protected:
  // The page comes to the front: the composed title again, and Isolines when Clear is chosen.
  void showEvent(QShowEvent* event) override;

 private:
  void ComposeTitle();
  void SetCheck(int id, int32_t value);
  int32_t Checked(int id) const;
  CG3DGetSheet& sheet_;
  CG3DDraw& view_;
  // The options, title and patch counts as they were when the page opened.
  struct Saved {
    std::array<int32_t, 7> flags{};
    std::string title;
    int32_t autoTitle = 0;
    int32_t patchesX = 0;
    int32_t patchesZ = 0;
    int32_t performance = 0;
  } saved_;
};

class CG3DFormatPage : public CPropertyPage2 {
 public:
  explicit CG3DFormatPage(CG3DDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  QComboBox* slope = nullptr;

 private:
  // The format record behind an edit (scale formats first).
  FormatCode& FormatOf(int index);
  // Reads one edit into its record; true when the code had to be corrected.
  bool ReadEdit(int index);
  CG3DDraw& view_;
  std::array<FormatCode, 6> saved_{};
  int32_t savedSlope_ = 0;
};

class CG3DColorPage : public CPropertyPage2 {
 public:
  CG3DColorPage(CG3DGetSheet& sheet, CG3DDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  int ControlIdForHint(const QWidget& control) const override;

  // The chosen patch colour mode (the checked radio button).
  int ChosenPatchMode() const;
  bool ClearChosen() const { return ChosenPatchMode() == 0; }
  QListWidget* objects = nullptr;
  std::array<QRadioButton*, 6> patchColors{};
  ColorChoice& Colors() { return colors_; }

 private:
  void Store(const std::array<int32_t, 10>& colors, int mode);
  CG3DGetSheet& sheet_;
  CG3DDraw& view_;
  std::vector<std::string> names_;
  std::array<int32_t, 10> working_{};
  std::array<int32_t, 10> saved_{};
  int savedMode_ = 0;
  ColorChoice colors_;
};

class CG3DFontPage : public CFontPage {
 public:
  explicit CG3DFontPage(CG3DDraw& view);
  bool OnInitDialog() override;

 private:
  CG3DDraw& view_;
};

class CG3DGetSheet : public CPropertySheet2 {
 public:
  // Mode 1 edits the window (opening on the page shown last), mode 2 a new one (on Plot).
  CG3DGetSheet(CG3DDraw& view, int mode, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void Apply() override;

  CG3DDraw& view;
  int mode;
  // Fewer than two run dimensions: Y cannot be a performance function.
  bool performanceNotAllowed = false;
  CG3DPlotPage plotPage;
  CG3DOptionsPage optionsPage;
  CG3DFormatPage formatPage;
  CG3DColorPage colorPage;
  CG3DFontPage fontPage;
  std::unique_ptr<CToolEditMDIPage> toolPage;

 private:
  void AfterApply();
};
