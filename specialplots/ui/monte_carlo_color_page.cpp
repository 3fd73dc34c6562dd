/*
 * Edits nine colour slots of a histogram window as one array. OnInitDialog reads them from the
 * window's record into both the working array and a snapshot, a pressed swatch changes only the
 * working array, and the record is written when the page ends: with the working array on OK, with
 * the snapshot on Cancel.
 */
#include "specialplots/ui/monte_carlo_color_page.h"

#include <QGroupBox>
#include <QListWidget>

#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/special_plot_prompts.h"

namespace {

constexpr int kMonteCarloColorPageTemplate = 17169;

// The order here is shared: entry k goes with prompt k, with colors[k] and with element k in Read
// and Write. An entry added or moved in one place must change in all of them, or a colour lands on
// the wrong object.
constexpr const char* kMonteCarloColorNames[kMonteCarloColorCount] = {
    "Font Color",           "Grid Color",          "Bar Front Color",
    "Bar Top/Side Color",   "Graph Background Color", "Window Background Color",
    "Select Color",         "Select Box Color",    "Default Object",
};

constexpr int kMonteCarloColorPrompts[kMonteCarloColorCount] = {
    kPromptTextColor,        kPromptGridColor,    kPromptBarFrontColor,
    kPromptBarTopSideColor,  kPromptGraphBackground, kPromptWindowBackground,
    kPromptSelectColor,      kPromptSelectBoxColor,  kPromptDefaultObject,
};

}  // namespace

CMCColorPage::CMCColorPage(CMCDraw& view)
    : CPropertyPage2(kMonteCarloColorPageTemplate), controls(*this, kIdMonteCarloColorObjects, false), view_(view) {
  controls.SetEntryPrompts(std::vector<int>(std::begin(kMonteCarloColorPrompts), std::end(kMonteCarloColorPrompts)));
  connect(controls.list, &QListWidget::currentRowChanged, this, [this](int row) { ShowEntry(row); });
  controls.Connect([this](int slot, bool) { ColorPressed(slot); }, [] { return static_cast<WaveformStyle*>(nullptr); },
                   [] {});
}

void CMCColorPage::Read(std::array<int32_t, kMonteCarloColorCount>& out) const {
  const MonteCarloWindowRecord& r = view_.record;
  out = {r.font.colorSlot, r.gridColor, r.foreColor, r.shadowColor, r.backgroundColor,
         r.windowBackground, r.selectColor, r.selectBoxColor, r.objectFont.colorSlot};
}

void CMCColorPage::Write(const std::array<int32_t, kMonteCarloColorCount>& in) {
  MonteCarloWindowRecord& r = view_.record;
  // The fonts take their colour only: their faces, sizes and styles are the Font page's.
  r.font.colorSlot = static_cast<uint8_t>(in[0]);
  r.gridColor = in[1];
  r.foreColor = in[2];
  r.shadowColor = in[3];
  r.backgroundColor = in[4];
  r.windowBackground = in[5];
  r.selectColor = in[6];
  r.selectBoxColor = in[7];
  r.objectFont.colorSlot = static_cast<uint8_t>(in[8]);
}

bool CMCColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  Read(colors);
  saved_ = colors;
  for (const char* name : kMonteCarloColorNames) controls.list->addItem(name);
  // Selecting the first row fires currentRowChanged, so ShowEntry titles the colour group without
  // a direct call.
  controls.list->setCurrentRow(0);
  return true;
}

// The row is -1 when nothing is selected, so it is checked before it indexes the names.
void CMCColorPage::ShowEntry(int entry) {
  if (entry < 0 || entry >= kMonteCarloColorCount) return;
  controls.colorGroup->setTitle(kMonteCarloColorNames[entry]);
}

// Stores the slot under the selected entry; the record, and so the histogram, keeps its old colour
// until Write runs.
void CMCColorPage::ColorPressed(int slot) {
  const int entry = controls.list->currentRow();
  if (entry < 0 || entry >= kMonteCarloColorCount) return;
  colors[static_cast<size_t>(entry)] = slot;
  MarkModified();
}

void CMCColorPage::OnOK() {
  CPropertyPage2::OnOK();
  Write(colors);
}

void CMCColorPage::OnCancel() {
  CPropertyPage2::OnCancel();
  Write(saved_);
}
