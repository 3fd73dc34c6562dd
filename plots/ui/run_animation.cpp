// Run animation of the analysis plot view: the Animate Options dialog and the wait after every
// accepted point of a run, during which the schematic shows the present node values.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include "core/string_table.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "plots/digital_switch_flip.h"
#include "expr/expr_engine_values.h"
#include "engine/run_status.h"
#include "framework/ui/dialog_base.h"
#include "platform/ui/control_ids.h"
#include "netlist/analysis_run_driver.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

constexpr int kAnimateTemplate = 17172;
constexpr int kIdDontWait = 110;  // 111 Wait for Key Press, 112 Wait for Time Delay
constexpr int kIdDelay = 10;
constexpr int kIdDelayLabel = 100;
constexpr int kWaitForKeyText = 17897;   // "Hit any Key."
constexpr int kWaitForDelayText = 17888;  // "Wait"

// The Animate Options dialog: the wait mode and the time delay in seconds.
class CAnimateDlg : public CDialog2 {
 public:
  CAnimateDlg(int wait_mode, int delay_ms, QWidget* parent) : CDialog2(kAnimateTemplate, nullptr, parent) {
    setWindowTitle("Animate Options");
    helpId = kAnimateTemplate;
    auto* layout = new QVBoxLayout(this);
    const char* texts[3] = {"Don't Wait", "Wait for Key Press", "Wait for Time Delay"};
    for (int i = 0; i < 3; ++i) {
      buttons_[i] = new QRadioButton(texts[i], this);
      SetControlId(*buttons_[i], kIdDontWait + i);
      layout->addWidget(buttons_[i]);
      connect(buttons_[i], &QRadioButton::toggled, this, [this] { EnableDelay(); });
    }
    label_ = new QLabel("Time Delay", this);
    SetControlId(*label_, kIdDelayLabel);
    delay_ = new QLineEdit(this);
    SetControlId(*delay_, kIdDelay);
    char text[40];
    std::snprintf(text, sizeof text, "%g", delay_ms / 1000.0);
    delay_->setText(text);
    layout->addWidget(label_);
    layout->addWidget(delay_);
    AddStandardButtons(*layout);
    buttons_[std::clamp(wait_mode, 0, 2)]->setChecked(true);
    EnableDelay();
  }

  void OnOK() override {
    // Seconds, as a plain number (the analysis's expression state is left alone).
    bool ok = false;
    const double seconds = delay_->text().trimmed().toDouble(&ok);
    delayMs = ok && seconds > 0.0 ? static_cast<int>(seconds * 1000.0) : 0;
    waitMode = buttons_[2]->isChecked() ? 2 : buttons_[1]->isChecked() ? 1 : 0;
    CDialog2::OnOK();
  }

  int waitMode = 0;
  int delayMs = 0;

 private:
  void EnableDelay() {
    const bool delay = buttons_[2]->isChecked();
    label_->setEnabled(delay);
    delay_->setEnabled(delay);
  }

  QRadioButton* buttons_[3] = {};
  QLabel* label_ = nullptr;
  QLineEdit* delay_ = nullptr;
};

}  // namespace

void CG2DDraw::OnAnimateOptions() {
  if (!AnalysisSetUp()) return;
  // The dialog's drawing leaves the floating-point flags the next run reads as they were.
  const KeepFloatingPointFlags keep;
  CAnimateDlg dialog(animateWaitMode, animateDelayMs, window());
  if (dialog.DoModal() != kIdOk) return;
  animateWaitMode = dialog.waitMode;
  animateDelayMs = std::max(dialog.delayMs, 0);
}

void CG2DDraw::AnimationWait() {
  if (animateWaitMode == 0 || animationWaiting_ || circuitView == nullptr || !circuitView->circuit.IsSchematic()) return;
  // What the windows do during the wait (drawing values, evaluating their texts) leaves the run's
  // floating-point flags and its fault state as they were.
  const KeepFloatingPointFlags keep;
  ExprContext& context = RunDriver() != nullptr ? RunDriver()->Context().expr : ThreadExprContext();
  const int abort_flag = context.abortFlag;
  const int fault_kind = context.mathFaultKind;
  ProgramRunStatus().ShowStatusPrompt(StringText(animateWaitMode == 1 ? kWaitForKeyText : kWaitForDelayText));
  // The schematic shows the values of the point just accepted, the plot the curve up to it.
  if (RunDriver() != nullptr && RunDriver()->Engine() != nullptr) circuitView->AnimationStep(*RunDriver());
  circuitView->update();
  ShowNewPoints();
  animationWaiting_ = true;
  animationKey_ = 0;
  QElapsedTimer clock;
  clock.start();
  // A key ends the wait, so does the delay in mode 2, or the mode turned off meanwhile.
  while (animationKey_ == 0 && animateWaitMode != 0 && !(animateWaitMode == 2 && clock.elapsed() >= animateDelayMs)) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  animationWaiting_ = false;
  QApplication::processEvents();
  context.abortFlag = abort_flag;
  context.mathFaultKind = fault_kind;
  lastStepTick_ = clock.elapsed();
  // Esc stops the run at its next poll.
  if (animationKey_ == kEscapeKey) runKeys_.push_back(kEscapeKey);
}

bool CG2DDraw::FlipSwitchDuringRun(const std::string& part_name, bool high) {
  if (runLoop_ == nullptr || RunDriver() == nullptr) return false;
  return FlipDigitalSwitchOfRun(*RunDriver(), *runLoop_, part_name, high);
}
