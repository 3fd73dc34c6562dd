// The Preferences sheet (command 18410): Common Options (the operational option bits and the
// main window's yes/no options and values), Color Palettes (the palette's 48 changeable
// colours), Format (the number formats of tags, node voltages, operating point values and path
// delays), Status Bar (the coordinate and clock panes), the main tool bar's editing page and
// Component Palettes (the palettes' names and which are shown). Each page copies what it may
// change when it is made, applies its controls on OK and Apply, and puts the copies back on
// Cancel.
#pragma once

#include <array>
#include <memory>

#include "app/preferences_settings.h"
#include "app/ui/color_palettes_page.h"
#include "app/ui/component_palettes_page.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/font_page.h"

class CMainFrame;
class CToolEditMainPage;
class QCheckBox;
class QLineEdit;

constexpr int kCommandPreferences = 18410;

class CPrefOperationalPage : public CPropertyPage2 {
 public:
  CPrefOperationalPage();
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void UpdateDcPathEnabling();

  int32_t saved_options_;
  ProgramPreferences saved_;
  int saved_file_list_size_;
};

class CPrefFormatPage : public CPropertyPage2 {
 public:
  CPrefFormatPage();
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The field's text as the code it edits (normalised, written back; a beep when corrected).
  void StoreField(int id);

  std::array<FormatCode, 4> saved_;
};

// The status bar's font (default element 0, "Status Bar Text") and its coordinate and clock
// panes.
class CPrefStatusBarPage : public CFontPage {
 public:
  explicit CPrefStatusBarPage(CMainFrame* frame);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ApplyToFrame();

  CMainFrame* frame_;
  int32_t saved_coordinates_;
  int32_t saved_clock_;
};

class CPreferencesSheet : public CPropertySheet2 {
 public:
  explicit CPreferencesSheet(CMainFrame* frame);
  ~CPreferencesSheet() override;

  void OnOK() override;
  void OnCancel() override;
  void Apply() override;

  CPrefOperationalPage operational;
  CPrefPalettesPage colors;
  CPrefFormatPage format;
  CPrefStatusBarPage status_bar;
  std::unique_ptr<CToolEditMainPage> main_tool_bar;
  std::unique_ptr<CComponentPage> palettes;
};

// The Preferences command: runs the sheet, then reads or empties the package library when its
// option changed and starts or stops the status bar's clock.
void RunPreferencesSheet(CMainFrame& frame);
