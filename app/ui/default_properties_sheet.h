// The Default Properties For New Circuits sheet (command 18419): what every window of each kind
// opened from now on starts with - its colours and fonts, the schematic's title block, the
// plots' scale and value formats, and its tool bar. One tab per window kind, each holding the
// pages that the kind's own Properties sheet has, told to edit the program's defaults instead of
// a window. Windows already open keep their properties. There is no Apply: OK stores every
// change, Cancel leaves every default as it was.
#pragma once

#include <memory>

#include "app/ui/default_element_page.h"
#include "app/ui/default_scales_page.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/font_page.h"
#include "framework/ui/title_block_page.h"
#include "framework/ui/toolbar_edit_mdi_page.h"

constexpr int kCommandDefaultProperties = 18419;
// The empty page each tab's inner sheet is embedded in.
constexpr int kDefaultContainerTemplate = 17227;

// The inner sheets' base: its "Tool Bar" page edits the default bar of the window kind and is
// added after the pages of the derived sheet.
class CDefaultMDISheet : public CPropertySheet2 {
 public:
  CDefaultMDISheet(int window_kind, int* active_page);
  int windowKind;
  CToolEditMDIPage toolPage;

 protected:
  void AddToolPage();
};

// Schematics and SPICE files: "Color/Font", for schematics "Title Block", "Tool Bar".
class CCTDefaultPropSheet : public CDefaultMDISheet {
 public:
  CCTDefaultPropSheet(int window_kind, int* active_page);
  CCTColorPage colorPage;
  CTitleBlockPage titlePage;
};

// Analysis and performance plots: their colours, "Scales and Formats", "Tool Bar".
class CAPDefaultPropSheet : public CDefaultMDISheet {
 public:
  CAPDefaultPropSheet(int window_kind, int* active_page);
  CDefaultElementPage colorPage;
  CANDefaultOperationalPage scalesPage;
};

// 3D plots: their colours, "Font", "Scales and Formats", "Tool Bar".
class CG3DDefaultPropSheet : public CDefaultMDISheet {
 public:
  explicit CG3DDefaultPropSheet(int* active_page);
  CDefaultElementPage colorPage;
  CFontPage fontPage;
  CANDefaultOperationalPage scalesPage;
};

// Monte Carlo histograms: their colours, "Font", "Tool Bar".
class CMCDefaultPropSheet : public CDefaultMDISheet {
 public:
  explicit CMCDefaultPropSheet(int* active_page);
  CDefaultElementPage colorPage;
  CFontPage fontPage;
};

// One tab of the outer sheet: the window kind's inner sheet, embedded.
class CDefaultMDIPage : public CPropertyPage2 {
 public:
  CDefaultMDIPage(int window_kind, std::unique_ptr<CDefaultMDISheet> inner);
  bool OnInitDialog() override;

  int windowKind;
  std::unique_ptr<CDefaultMDISheet> innerSheet;
};

class CPreferencesDefaultSheet : public CPropertySheet2 {
 public:
  explicit CPreferencesDefaultSheet(QWidget* parent);
  void OnOK() override;

  CDefaultMDIPage schematics;
  CDefaultMDIPage spiceFiles;
  CDefaultMDIPage analysisPlots;
  CDefaultMDIPage plots3D;
  CDefaultMDIPage monteCarlo;
  CDefaultMDIPage performancePlots;
};

// Runs the sheet modally.
void RunDefaultPropertiesSheet(QWidget* parent);
