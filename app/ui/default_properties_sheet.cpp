/*
 * Assembles a sheet of sheets: each outer tab is a page that owns an inner sheet and embeds it
 * when the page is initialised. The inner constructors choose the pages and point them at the
 * program's defaults, while the outer constructor sets the order of the tabs. The numbers of the
 * active pages live in variables outside the sheets, so they outlast each run of the dialog. After
 * a successful OK the preferences are passed on to the plot defaults.
 */
#include "app/ui/default_properties_sheet.h"

#include <utility>

#include <QVBoxLayout>

#include "app/new_window_defaults.h"
#include "app/preferences_settings.h"
#include "core/string_table.h"
#include "framework/print_settings.h"

namespace {

// Window kinds with a tab, and their tab captions.
constexpr int kKindSchematic = 1;
constexpr int kKindTextCircuit = 2;
constexpr int kKindAnalysisPlot = 5;
constexpr int kKindMonteCarlo = 6;
constexpr int kKind3DPlot = 8;
constexpr int kKindPerformancePlot = 19;

struct TabCaption {
  int kind;
  int stringId;
};
constexpr TabCaption kTabCaptions[] = {
    {kKindSchematic, 791}, {kKindTextCircuit, 792}, {kKindAnalysisPlot, 794},
    {kKind3DPlot, 795},    {kKindMonteCarlo, 796},  {kKindPerformancePlot, 797},
};

// A kind without a row in the table gets an empty caption, so a new tab needs an entry there as
// well.
std::string TabCaptionOf(int kind) {
  for (const TabCaption& tab : kTabCaptions) {
    if (tab.kind == kind) return StringText(tab.stringId);
  }
  return {};
}

// The tab shown first, and each inner sheet's page shown first, for the program run.
int OuterActivePage = 0;
// Each inner sheet has its own variable, because two tabs can share a class, as analysis and
// performance plots do, and still need separate page numbers.
int SchematicActivePage = 0;
int TextActivePage = 0;
int AnalysisActivePage = 0;
int Plot3DActivePage = 0;
int MonteCarloActivePage = 0;
int PerformanceActivePage = 0;

// The reference leads into the preferences themselves, so a page given its address is tied to the
// stored default and not to a copy.
FontSpec& DefaultElementFont(int element) {
  EnsureDefaultPreferences();
  return Preferences().default_elements[static_cast<size_t>(element)];
}

}  // namespace

// ---- The inner sheets

CDefaultMDISheet::CDefaultMDISheet(int window_kind, int* active_page)
    : CPropertySheet2("", nullptr, nullptr, active_page), windowKind(window_kind), toolPage(window_kind) {}

// This is a separate step because the base constructor runs before the derived one; adding the
// page there would put it first instead of last.
void CDefaultMDISheet::AddToolPage() { AddPage(toolPage, "Tool Bar"); }

CCTDefaultPropSheet::CCTDefaultPropSheet(int window_kind, int* active_page) : CDefaultMDISheet(window_kind, active_page) {
  colorPage.defaults = 1;
  // Any kind other than the schematic is treated as a text circuit.
  colorPage.windowKind = window_kind == kKindSchematic ? kColorPageSchematic : kColorPageTextCircuit;
  AddPage(colorPage, "Color/Font");
  // titlePage is a member for both kinds, but only a schematic's sheet sets its target and adds it
  // as a page.
  if (window_kind == kKindSchematic) {
    PrintSettings& print = ProgramPrintSettings();
    titlePage.SetTarget(TitleBlockTarget{&print.titleBlockFields, &print.oneTitle});
    AddPage(titlePage, "Title Block");
  }
  AddToolPage();
}

// Both plot kinds list the same colour entries and therefore edit the same records: a colour
// changed for analysis plots also applies to performance plots. Only the scales page and the tool
// bar page depend on window_kind.
CAPDefaultPropSheet::CAPDefaultPropSheet(int window_kind, int* active_page)
    : CDefaultMDISheet(window_kind, active_page), colorPage(AnalysisPlotDefaultElements()), scalesPage(window_kind) {
  AddPage(colorPage, "Color/Font");
  AddPage(scalesPage, "Scales and Formats");
  AddToolPage();
}

CG3DDefaultPropSheet::CG3DDefaultPropSheet(int* active_page)
    : CDefaultMDISheet(kKind3DPlot, active_page), colorPage(Plot3DDefaultElements()), scalesPage(kKind3DPlot) {
  AddPage(colorPage, "Color");
  // The colour page lists this same record without its font, so the two pages share one FontSpec,
  // one for the colour and one for the font.
  fontPage.SetFont(&DefaultElementFont(kElementPlot3DFont));
  AddPage(fontPage, "Font");
  AddPage(scalesPage, "Scales and Formats");
  AddToolPage();
}

CMCDefaultPropSheet::CMCDefaultPropSheet(int* active_page)
    : CDefaultMDISheet(kKindMonteCarlo, active_page), colorPage(MonteCarloDefaultElements()) {
  AddPage(colorPage, "Color");
  fontPage.SetFont(&DefaultElementFont(kElementMonteCarloFont));
  AddPage(fontPage, "Font");
  AddToolPage();
}

// ---- The tabs

CDefaultMDIPage::CDefaultMDIPage(int window_kind, std::unique_ptr<CDefaultMDISheet> inner)
    : CPropertyPage2(kDefaultContainerTemplate), windowKind(window_kind), innerSheet(std::move(inner)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The inner sheet is embedded when the tab is first shown; the outer sheet is sized before
  // that, so the page asks for the inner sheet's room now.
  setMinimumSize(innerSheet->sizeHint());
}

bool CDefaultMDIPage::OnInitDialog() {
  childSheet = innerSheet.get();
  CPropertySheet2::CreateEmbedded(*innerSheet, *this);
  // The layout makes this page the Qt parent of the inner sheet, which the unique_ptr also owns.
  // It is still deleted once: members are destroyed before the QWidget base, and a deleted child
  // removes itself from its parent.
  layout()->addWidget(innerSheet.get());
  return CPropertyPage2::OnInitDialog();
}

// ---- The sheet

CPreferencesDefaultSheet::CPreferencesDefaultSheet(QWidget* parent)
    : CPropertySheet2("Default Properties For New Circuits", nullptr, parent, &OuterActivePage),
      schematics(kKindSchematic, std::make_unique<CCTDefaultPropSheet>(kKindSchematic, &SchematicActivePage)),
      spiceFiles(kKindTextCircuit, std::make_unique<CCTDefaultPropSheet>(kKindTextCircuit, &TextActivePage)),
      analysisPlots(kKindAnalysisPlot, std::make_unique<CAPDefaultPropSheet>(kKindAnalysisPlot, &AnalysisActivePage)),
      plots3D(kKind3DPlot, std::make_unique<CG3DDefaultPropSheet>(&Plot3DActivePage)),
      monteCarlo(kKindMonteCarlo, std::make_unique<CMCDefaultPropSheet>(&MonteCarloActivePage)),
      performancePlots(kKindPerformancePlot,
                       std::make_unique<CAPDefaultPropSheet>(kKindPerformancePlot, &PerformanceActivePage)) {
  // The order of this list is the order of the tabs; the order of the caption table has no effect.
  for (CDefaultMDIPage* page : {&schematics, &spiceFiles, &analysisPlots, &plots3D, &monteCarlo, &performancePlots}) {
    AddPage(*page, TabCaptionOf(page->windowKind));
  }
  RemoveApplyButton();
}

void CPreferencesDefaultSheet::OnOK() {
  CPropertySheet2::OnOK();
  // The plot defaults are refreshed only when the base class has handled OK and left kIdOk as the
  // result; with any other result they stay as they are.
  if (result() == kIdOk) ApplyPreferencesToPlotDefaults();
}

void RunDefaultPropertiesSheet(QWidget* parent) {
  CPreferencesDefaultSheet sheet(parent);
  sheet.DoModal();
}
