#include "app/ui/main_status_bar.h"

#include <QLabel>
#include <QProgressBar>

#include "engine/analysis_runs.h"
#include "platform/ui/control_ids.h"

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

}  // namespace

CMyStatusBar::CMyStatusBar(QWidget* owner) : QStatusBar(owner) {
  SetControlId(*this, kStatusBarId);
  setSizeGripEnabled(false);
}

bool CMyStatusBar::SetIndicators(const std::vector<int>& ids) {
  for (QLabel* pane : panes_) {
    removeWidget(pane);
    delete pane;
  }
  panes_.clear();
  ids_ = ids;
  for (int id : ids_) {
    auto* pane = new QLabel(this);
    SetControlId(*pane, id);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const bool message = id == kPaneMessage;
    if (!message) pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(SizingText(id)) + kPanePadding);
    addWidget(pane, message ? 1 : 0);
    if (message && progress_ != nullptr) {
      // The progress indicator covers the message pane while it exists.
      removeWidget(progress_);
      addWidget(progress_, 1);
      progress_->show();
      pane->hide();
    }
    panes_.push_back(pane);
  }
  message_id = -1;
  prompt_id = -1;
  return true;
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
  if (RunningAnalysisKind() == -1) CoordinatePaneRestoreWidth = width;
}

void CMyStatusBar::ResetCoordinatePane() {
  const int index = PaneIndex(kPaneCoordinates);
  if (index != -1) panes_[static_cast<size_t>(index)]->setMinimumWidth(CoordinatePaneRestoreWidth);
}

void CMyStatusBar::CreateProgress() {
  if (progress_ != nullptr) return;
  progress_ = new QProgressBar(this);
  SetControlId(*progress_, kProgressControlId);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(fontMetrics().height());
}

void CMyStatusBar::DestroyProgress() {
  if (progress_ == nullptr) return;
  removeWidget(progress_);
  delete progress_;
  progress_ = nullptr;
}
