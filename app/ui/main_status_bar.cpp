#include "app/ui/main_status_bar.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProgressBar>
#include <qdrawutil.h>

#include "framework/ui/font_ui.h"
#include "platform/ui/control_ids.h"
#include "plots/open_analysis.h"

bool StatusBarShown = false;
int CoordinatePaneRestoreWidth = 30;

namespace {

constexpr int kPanePadding = 4;

// The text that sets a pane's first width.
const char* SizingText(int id) {
  switch (id) {
    case kPaneMode: return "XXXXXXXXXXXXXXXXX";
    case kPanePercentage: return "100%";
    case kPaneCoordinates: return "LnXXXXXX";
    case kPaneClock: return "Clock";
    default: return "    ";
  }
}

// The progress indicator: a sunken frame filled from the left in the highlight colour as far as
// the run has come. A run repaints it a few tens of times a second; the style's own drawing of
// a progress bar (a gradient and antialiased stripes) cost about 0.7 ms a paint, this a few
// microseconds.
class RunProgressBar final : public QProgressBar {
 public:
  explicit RunProgressBar(QWidget* parent) : QProgressBar(parent) {}

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter p(this);
    const QRect r = rect();
    qDrawShadePanel(&p, r, palette(), true, 1);
    const QRect inside = r.adjusted(1, 1, -1, -1);
    const qint64 span = static_cast<qint64>(maximum()) - minimum();
    const qint64 done = static_cast<qint64>(value()) - minimum();
    if (span <= 0 || done <= 0 || inside.isEmpty()) return;
    const int width = static_cast<int>(std::min<qint64>(inside.width(), inside.width() * done / span));
    p.fillRect(QRect(inside.topLeft(), QSize(width, inside.height())), palette().color(QPalette::Highlight));
  }
};

}  // namespace

// The row of panes: one widget in the bar, which lays its panes out itself, from left to right
// as the bar would (the bar's spacing between shown panes, the message pane or the indicator
// taking the room left). A pane shown or hidden lays out only this row: the bar itself keeps
// its place and size, so the main window (its tool bars, its client area) is not laid out again,
// as it would be twice for every run's progress indicator.
class StatusPaneRow final : public QWidget {
 public:
  StatusPaneRow(QWidget* bar, int spacing) : QWidget(bar) {
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.setSpacing(spacing);
  }
  // A pane made or taken away changes what the row needs of the bar (rare: the panes are made
  // once, and again only when the preferences change them).
  void Insert(int index, QWidget* pane, int stretch) {
    layout_.insertWidget(index, pane, stretch);
    Relayout();
    updateGeometry();
  }
  void Remove(QWidget* pane) {
    layout_.removeWidget(pane);
    Relayout();
    updateGeometry();
  }
  // The row is as high as its highest pane, shown or not (as the bar sizes its widgets), so
  // that a pane coming or going never changes the bar's height.
  QSize sizeHint() const override { return {layout_.totalSizeHint().width(), PaneHeight(false)}; }
  QSize minimumSizeHint() const override { return {layout_.totalMinimumSize().width(), PaneHeight(true)}; }
  // Lays the panes out now (their places are otherwise taken with the next pass of events).
  void Relayout() {
    layout_.invalidate();
    layout_.setGeometry(rect());
  }

 protected:
  // A pane shown or hidden asks its parent, which has no layout of its own, for a new layout.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) Relayout();
    return QWidget::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Relayout();
  }

 private:
  int PaneHeight(bool minimum) const {
    int height = 0;
    for (const QWidget* pane : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QSize hint = minimum ? pane->minimumSizeHint() : pane->sizeHint();
      height = std::max(height, std::min(hint.height(), pane->maximumHeight()));
    }
    return height;
  }
  // Owned by the row, not installed on it: an installed layout would lay out the bar and the
  // main window whenever a pane comes or goes.
  QHBoxLayout layout_;
};

CMyStatusBar::CMyStatusBar(QWidget* owner) : QStatusBar(owner) {
  SetControlId(*this, kStatusBarId);
  setSizeGripEnabled(false);
  // The row takes the bar's spacing between widgets, so that its panes stand where the bar
  // would put them.
  int spacing = 6;
  if (QLayout* box = layout()) {
    for (int i = 0; i < box->count(); ++i) {
      if (QLayout* row = box->itemAt(i)->layout(); row != nullptr && row->spacing() >= 0) spacing = row->spacing();
    }
  }
  row_ = new StatusPaneRow(this, spacing);
  addWidget(row_, 1);
}

bool CMyStatusBar::SetIndicators(const std::vector<int>& ids) {
  // The panes stay in the bar once made, a pane left out only hidden: taking widgets out of a
  // status bar and putting them back lays the whole bar out again at each one, which a run that
  // shows and removes its progress indicator would pay twice. Only a set of panes the bar does
  // not hold in this order makes the bar again.
  if (!HoldsInOrder(ids)) PlacePanes(ids);
  ids_ = ids;
  panes_.clear();
  std::vector<bool> shown(placed_.size(), false);
  size_t at = 0;
  for (int id : ids_) {
    while (placed_[at].first != id) ++at;
    panes_.push_back(placed_[at].second);
    shown[at++] = true;
  }
  for (size_t i = 0; i < placed_.size(); ++i) {
    const auto& [id, pane] = placed_[i];
    if (!shown[i]) {
      pane->hide();
      continue;
    }
    // Each pane starts empty at its first width.
    pane->clear();
    pane->setMinimumWidth(id == kPaneMessage ? 0 : FirstPaneWidth(*pane, id));
    // The progress indicator covers the message pane while it is shown.
    pane->setVisible(id != kPaneMessage || !progressShown_);
  }
  if (progress_ != nullptr) progress_->setVisible(progressShown_);
  message_id = -1;
  prompt_id = -1;
  return true;
}

int CMyStatusBar::FirstPaneWidth(const QLabel& pane, int id) {
  if (pane.font() != measuredFont_) {
    measuredFont_ = pane.font();
    firstWidths_.clear();
  }
  for (const auto& [measured, width] : firstWidths_) {
    if (measured == id) return width;
  }
  const int width = pane.fontMetrics().horizontalAdvance(SizingText(id)) + kPanePadding;
  firstWidths_.emplace_back(id, width);
  return width;
}

bool CMyStatusBar::HoldsInOrder(const std::vector<int>& ids) const {
  size_t at = 0;
  for (int id : ids) {
    while (at < placed_.size() && placed_[at].first != id) ++at;
    if (at == placed_.size()) return false;
    ++at;
  }
  return true;
}

void CMyStatusBar::PlacePanes(const std::vector<int>& ids) {
  for (const auto& [id, pane] : placed_) {
    row_->Remove(pane);
    delete pane;
  }
  placed_.clear();
  if (progress_ != nullptr) row_->Remove(progress_);
  for (int id : ids) {
    auto* pane = new QLabel(row_);
    SetControlId(*pane, id);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Hidden until SetIndicators shows it: a pane never shows before its text is set.
    pane->hide();
    row_->Insert(-1, pane, id == kPaneMessage ? 1 : 0);
    if (id == kPaneMessage && progress_ != nullptr) row_->Insert(-1, progress_, 1);
    placed_.emplace_back(id, pane);
  }
  if (progress_ != nullptr && std::find(ids.begin(), ids.end(), kPaneMessage) == ids.end()) row_->Insert(-1, progress_, 1);
}

int CMyStatusBar::PaneIndex(int id) const {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) return static_cast<int>(i);
  }
  return -1;
}

void CMyStatusBar::SetPaneText(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return;
  panes_[static_cast<size_t>(index)]->setText(QString::fromStdString(text));
}

std::string CMyStatusBar::PaneText(int index) const {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return {};
  return panes_[static_cast<size_t>(index)]->text().toStdString();
}

int CMyStatusBar::PaneWidth(int index) const {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return 0;
  return panes_[static_cast<size_t>(index)]->minimumWidth();
}

void CMyStatusBar::FitPaneToText(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return;
  QLabel* pane = panes_[static_cast<size_t>(index)];
  const int width = fontMetrics().horizontalAdvance(QString::fromStdString(text)) + kPanePadding;
  if (pane->minimumWidth() >= width) return;
  pane->setMinimumWidth(width);
  if (OpenAnalysisKind() == -1) CoordinatePaneRestoreWidth = width;
}

void CMyStatusBar::ApplyFont(const FontSpec& spec) {
  CFont2 font;
  CreateFontFromSpec(font, spec);
  setFont(font.Font());
}

void CMyStatusBar::ResetCoordinatePane() {
  const int index = PaneIndex(kPaneCoordinates);
  if (index != -1) panes_[static_cast<size_t>(index)]->setMinimumWidth(CoordinatePaneRestoreWidth);
}

void CMyStatusBar::CreateProgress() {
  if (progressShown_) return;
  progressShown_ = true;
  if (progress_ != nullptr) {
    // The indicator of an earlier run, kept in its place beside the message pane.
    progress_->reset();
    return;
  }
  progress_ = new RunProgressBar(row_);
  SetControlId(*progress_, kProgressControlId);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(fontMetrics().height());
  progress_->hide();
  // It stands just after the message pane, which it covers.
  int message = -1;
  for (size_t i = 0; i < placed_.size(); ++i) {
    if (placed_[i].first == kPaneMessage) message = static_cast<int>(i);
  }
  row_->Insert(message >= 0 ? message + 1 : -1, progress_, 1);
}

void CMyStatusBar::LayOutPanes() { row_->Relayout(); }

void CMyStatusBar::DestroyProgress() {
  if (!progressShown_) return;
  progressShown_ = false;
  // The indicator stays in the bar, hidden, for the next run.
  if (progress_ != nullptr) progress_->hide();
}
