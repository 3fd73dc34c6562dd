// The "Main Tool Bar" page of the Preferences sheet: the buttons of the six main bars, which of
// the bars show ("Show Tool Bar", 20109), and the twenty component buttons: the component each
// one places (edit 10, "Browse..." 20112) and its 16 x 15 glyph, painted cell by cell in an
// enlarged picture of the button (20113). The page edits working copies; OK checks that every
// named component exists before anything reaches the bars, Cancel after an apply puts back what
// the page opened with.
#pragma once

#include <array>
#include <string>

#include "framework/toolbar_buttons.h"
#include "framework/ui/toolbar_edit_page.h"

class CMainFrame;
class QCheckBox;
class QLineEdit;
class QPushButton;
class CGlyphEditArea;

constexpr int kShowToolBarBox = 20109;
constexpr int kGlyphEditorArea = 20113;
constexpr int kComponentNameEdit = 10;
constexpr int kBrowseComponentButton = 20112;
constexpr int kErrorComponentNameNotFound = 11212;

class CToolEditMainPage : public CToolEditPage {
 public:
  explicit CToolEditMainPage(CMainFrame& frame);
  ~CToolEditMainPage() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The working glyph and name of a component button (0-19), and the working bar flags.
  const ButtonGlyph& WorkingGlyph(int button) const { return working_glyphs_[static_cast<size_t>(button)]; }
  const std::string& WorkingName(int button) const { return working_names_[static_cast<size_t>(button)]; }
  int WorkingBarFlag(int bar) const { return working_bars_[static_cast<size_t>(bar)]; }

  // The glyph editor's mouse: a press at a cell toggles it and paints the new value; a move with
  // the button held paints the cells it passes. Cells outside the glyph are ignored.
  void GlyphPress(int column, int row);
  void GlyphMove(int column, int row);
  // The component button the page shows (0-19), or -1 for another button.
  int SelectedComponentButton() const;

 protected:
  void ShowSelectedButton() override;
  void SetDefaults(bool use_defaults) override;
  QIcon RecordIcon(const ButtonRecord& record, const QColor& ink) const override;

 private:
  void StoreEditedName();
  void BrowseForComponent();
  void GlyphChanged();
  // The program-wide names, glyphs and bar flags take the given copies; the bars follow.
  void ApplyToBars(const std::array<std::string, kComponentButtonCount>& names,
                   const std::array<ButtonGlyph, kComponentButtonCount>& glyphs,
                   const std::array<int, kMainBarCount>& bars);

  CMainFrame& frame_;
  std::array<ButtonGlyph, kComponentButtonCount> opening_glyphs_{};
  std::array<ButtonGlyph, kComponentButtonCount> working_glyphs_{};
  std::array<std::string, kComponentButtonCount> opening_names_;
  std::array<std::string, kComponentButtonCount> working_names_;
  std::array<int, kMainBarCount> opening_bars_{};
  std::array<int, kMainBarCount> working_bars_{};
  int last_column_ = -1;
  int last_row_ = -1;
  int paint_value_ = 0;
  QCheckBox* show_bar_ = nullptr;
  CGlyphEditArea* glyph_area_ = nullptr;
  QLineEdit* name_edit_ = nullptr;
  QPushButton* browse_ = nullptr;
};
