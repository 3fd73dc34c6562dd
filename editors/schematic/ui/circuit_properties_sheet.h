// The Properties sheet of a circuit window (F10, or a double click on nothing in a schematic):
// "Color/Font" edits the window's colours and fonts through one list of named elements, "Title
// Block" (schematics only) the texts printed in the title block, and "Tool Bar" the window's own
// tool bar. OK marks the circuit changed; the window shows every change at once.
#pragma once

#include <memory>

#include "framework/ui/color_font_page.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/title_block_page.h"
#include "framework/ui/toolbar_edit_mdi_page.h"

class CCTDraw;

// Properties... (F10) of a circuit window.
constexpr int kCommandCircuitProperties = 15678;

// Window kinds the page edits: a schematic, a text circuit.
constexpr int kColorPageSchematic = 1;
constexpr int kColorPageTextCircuit = 2;

class CCTColorPage : public CColorFontPage {
 public:
  CCTColorPage(int template_id = kColorFontPageTemplate, int help_id = 0);

  void BuildItems() override;
  void OnOK() override;
  void OnCancel() override;

  CCTDraw* view = nullptr;
  int defaults = 0;
  int windowKind = -1;

 private:
  // The view takes changed values it keeps elsewhere too (its background, its text font).
  void ApplyToView();
};

class CCTPropSheet : public CPropertySheet2 {
 public:
  explicit CCTPropSheet(CCTDraw& view);

  void OnOK() override;
  void OnCancel() override;
  void Apply() override;

  CCTDraw& view;
  int viewKind;
  CCTColorPage colorPage;
  CTitleBlockPage titlePage;
  std::unique_ptr<CToolEditMDIPage> toolPage;

 private:
  void ShowChanges();
};

// Runs the Properties sheet of a circuit window.
void ShowCircuitProperties(CCTDraw& view);
