// The property sheets of a text: CTextSheet edits one text's words, colours and box, orientation
// and font on a working copy (TextSheetValues) that its pages read when they open and write on OK
// or Apply. CGridTextSheet is its form for the grid texts and flags of a schematic: it opens on a
// new text (with a Stepping page that places a grid of numbered copies) or on an existing one,
// whose changes OK and Apply give to the text, and Cancel after an Apply takes back.
#pragma once

#include <array>
#include <string>

#include "editors/schematic/grid_text_copies.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/font_page.h"
#include "framework/ui/style_pickers.h"

class CCirDraw;
class CTextSheet;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;
struct GridTextItem;

// Page templates and their controls.
constexpr int kTextPageTemplate = 18200;
constexpr int kTextEditBox = 10;
constexpr int kPatternsPageTemplate = 18201;
constexpr int kWeightCombo = 18202;
constexpr int kTextColorGrid = 19800;
constexpr int kBorderColorGrid = 19865;
constexpr int kFillColorGrid = 19930;
constexpr int kOrientationPageTemplate = 18203;
constexpr int kOrientationNormal = 18204;
constexpr int kOrientationUp = 18205;
constexpr int kOrientationDown = 18206;
constexpr int kOrientationUpsideDown = 18207;
constexpr int kSteppingPageTemplate = 18208;
constexpr int kInstancesXField = 18209;
constexpr int kPitchXField = 18210;
constexpr int kInstancesYField = 18211;
constexpr int kPitchYField = 18212;

// Page 1: the text in a multi-line box, shown upright in the chosen face and size, in the text
// colour on the fill colour.
class CTextPage : public CPropertyPage2 {
 public:
  explicit CTextPage(CTextSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;
  // The box's font and colours from the Font and Patterns pages (or the sheet when they have not
  // been opened).
  void ShowTextLook();
  QPlainTextEdit& Edit() const { return *edit_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CTextSheet& sheet_;
  QPlainTextEdit* edit_;
};

// Page 2, "Patterns": the text, border and fill colours (the last two may be none) and the
// border's weight 1 to 10.
class CColorPage : public CPropertyPage2 {
 public:
  explicit CColorPage(CTextSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;
  // The colours as the page shows them: text, border, fill.
  int TextColor() const { return colors_[0]; }
  int LineColor() const { return colors_[1]; }
  int FillColor() const { return colors_[2]; }
  ColorChoice& Grid(int n) { return grids_[static_cast<size_t>(n)]; }

 private:
  CTextSheet& sheet_;
  std::array<int32_t, 3> colors_{};
  std::array<ColorChoice, 3> grids_;
  QComboBox* weight_;
};

// Page 3, "Orientation": Normal, Up, Down or Upside Down.
class COrientationPage : public CPropertyPage2 {
 public:
  explicit COrientationPage(CTextSheet& sheet);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CTextSheet& sheet_;
  std::array<QRadioButton*, 4> buttons_{};
};

// Page 4, "Font": the font page on the sheet's font; OK keeps the orientation bits.
class CTextFontPage : public CFontPage {
 public:
  explicit CTextFontPage(CTextSheet& sheet);
  bool OnInitDialog() override;
  void OnCancel() override {}

 private:
  CTextSheet& sheet_;
};

// Page 5, "Stepping": how many copies of a new grid text, and how far apart.
class CStepPage : public CPropertyPage2 {
 public:
  CStepPage();
  bool OnInitDialog() override;
  void OnOK() override;
  // The numbers the page shows now.
  GridTextStepping Read() const;

  GridTextStepping stepping;
};

class CTextSheet : public CPropertySheet2 {
 public:
  // The sheet with the caption; `first_page` replaces the Text page when given (the plot texts'
  // own first page).
  CTextSheet(const std::string& caption, QWidget* parent, CPropertyPage2* first_page = nullptr);

  TextSheetValues values;
  bool isNew = false;
  bool isFlag = false;
  bool firstApply = true;

  CTextPage textPage;
  CColorPage colorPage;
  COrientationPage orientationPage;
  CTextFontPage fontPage;
  CStepPage stepPage;
};

class CGridTextSheet : public CTextSheet {
 public:
  // On an existing text (`item`), or for a new one at `position` on the view's current page.
  CGridTextSheet(CCirDraw& view, GridTextItem* item, bool is_new, GridPoint position, bool flag);

  // A new grid text or flag at the point: everything is unselected, the sheet runs, and OK places
  // the texts.
  static void RunForNew(CCirDraw& view, GridPoint position, bool flag);
  // The sheet of an existing grid text or flag: OK and Apply change it.
  static void RunForObject(CCirDraw& view, GridTextItem& item);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void Apply() override;

  // The working copy to the edited text (saved for undo the first time).
  void ApplyToItem();
  // The copies of a new text after OK.
  void CreateTexts();

  CCirDraw& view;
  GridTextItem* item;
  TextSheetValues original;
  GridPoint position;
  GridTextStepping stepping;
  bool steppingOpened = false;
};

// The position the text sheets open at, for the program run.
extern DialogPosition TextSheetPosition;
