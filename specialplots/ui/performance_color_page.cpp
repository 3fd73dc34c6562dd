/*
 * Edits the colours of a performance window through one list: the fixed window entries first, then
 * one entry for every curve. Window colours are changed in a copy that reaches the view on OK,
 * while curve colours go straight into the working curves that the page holds by reference. The
 * selected row decides which of the two a pressed colour changes.
 */
#include "specialplots/ui/performance_color_page.h"

#include <algorithm>

#include <QGroupBox>
#include <QListWidget>
#include <QSignalBlocker>

#include "plots/ui/plot_properties_sheet.h"
#include "specialplots/ui/special_plot_prompts.h"

namespace {

constexpr int kPerformanceColorPageTemplate = 15682;

// The position is the entry's identity: the prompts below and the cases in ColorPressed follow the
// same order.
constexpr const char* kWindowEntryNames[CPMColorPage::kWindowEntries] = {
    "General Text", "Grid", "Graph Background", "Window Background", "Select", "Select Box", "Initial Object",
};

constexpr int kWindowEntryPrompts[CPMColorPage::kWindowEntries] = {
    kPromptTextColor,   kPromptGridColor,      kPromptGraphBackground, kPromptWindowBackground,
    kPromptSelectColor, kPromptSelectBoxColor, kPromptDefaultObject,
};

}  // namespace

CPMColorPage::CPMColorPage(CPMDraw& view, std::vector<PlotSpec>& working)
    : CPropertyPage2(kPerformanceColorPageTemplate),
      controls(*this, kIdColorObjects, true),
      view_(view),
      working_(working) {
  connect(controls.list, &QListWidget::currentRowChanged, this, [this](int row) { ShowEntry(row); });
  controls.Connect([this](int slot, bool line) { ColorPressed(slot, line); },
                   [this] { return CurveStyle(controls.list->currentRow()); }, [this] { MarkModified(); });
}

// Null for a window entry, for no selection and for a row past the last curve. The pointer leads
// into the vector, so it must not be kept while curves are added or removed.
WaveformStyle* CPMColorPage::CurveStyle(int entry) {
  const int curve = entry - kWindowEntries;
  if (curve < 0 || static_cast<size_t>(curve) >= working_.size()) return nullptr;
  return &working_[static_cast<size_t>(curve)].style;
}

bool CPMColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  colors = view_.PlotColors();
  // Taken once, before any change, as the state OnCancel puts back.
  saved_ = colors;
  FillList();
  controls.list->setCurrentRow(working_.empty() ? 0 : kWindowEntries);
  return true;
}

void CPMColorPage::showEvent(QShowEvent* event) {
  // The working curves are shared, so their number and texts may have changed since the list was
  // last filled.
  if (visited) FillList();
  CPropertyPage2::showEvent(event);
}

void CPMColorPage::FillList() {
  const int row = controls.list->currentRow();
  // Clearing and refilling would otherwise call ShowEntry for passing rows; it is called once at
  // the end instead. The old row is kept where possible: row 9 of a list now 8 long becomes 7, and
  // no row (-1) becomes 0.
  const QSignalBlocker quiet(controls.list);
  controls.list->clear();
  for (const char* name : kWindowEntryNames) controls.list->addItem(name);
  for (const PlotSpec& curve : working_) controls.list->addItem(QString::fromStdString(curve.FormatPerformanceCall(false)));
  std::vector<int> prompts(std::begin(kWindowEntryPrompts), std::end(kWindowEntryPrompts));
  // Growing the vector gives every curve entry the same prompt.
  prompts.resize(static_cast<size_t>(controls.list->count()), kPromptCurveColors);
  controls.SetEntryPrompts(std::move(prompts));
  controls.list->setCurrentRow(std::clamp(row, 0, controls.list->count() - 1));
  ShowEntry(controls.list->currentRow());
}

void CPMColorPage::ShowEntry(int entry) {
  if (entry < 0) return;
  const WaveformStyle* style = CurveStyle(entry);
  controls.colorGroup->setTitle(style != nullptr ? "Waveform Text" : kWindowEntryNames[std::min(entry, kWindowEntries - 1)]);
  controls.ShowLineStyle(style, false);
}

void CPMColorPage::ColorPressed(int slot, bool line) {
  const int entry = controls.list->currentRow();
  if (WaveformStyle* style = CurveStyle(entry)) {
    (line ? style->lineColor : style->textColor) = slot;
  } else if (line) {
    // Window entries have no line colour, so the press is dropped before the page is marked
    // modified.
    return;
  } else {
    switch (entry) {
      case 0: colors.textFont.colorSlot = static_cast<uint8_t>(slot); break;
      case 1: colors.gridSlot = slot; break;
      case 2: colors.graphBackgroundSlot = slot; break;
      case 3: colors.windowBackgroundSlot = slot; break;
      case 4: colors.selectSlot = slot; break;
      case 5: colors.selectBoxSlot = slot; break;
      case 6: colors.objectFont.colorSlot = static_cast<uint8_t>(slot); break;
      default: return;
    }
  }
  MarkModified();
}

void CPMColorPage::OnOK() {
  CPropertyPage2::OnOK();
  // Curve colours need no step here, since they are already in the working curves.
  view_.SetPlotColors(colors);
}

void CPMColorPage::OnCancel() {
  CPropertyPage2::OnCancel();
  view_.SetPlotColors(saved_);
}
