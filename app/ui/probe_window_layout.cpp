#include "app/ui/probe_window_layout.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "app/preferences_settings.h"
#include "app/ui/command_ids.h"
#include "app/ui/main_frame.h"
#include "framework/ui/document_frames.h"
#include "plots/open_analysis.h"
#include "plots/ui/analysis_plot_window.h"

namespace {

// The plot view of the analysis that is probed now, with both of its windows; null otherwise.
CG2DDraw* ProbedPlotView() {
  CG2DDraw* plot = ActivePlotView();
  if (plot == nullptr || OpenAnalysisKind() == -1 || plot->probeState == kProbeStateNone) return nullptr;
  if (plot->frame == nullptr || plot->circuitView == nullptr || plot->circuitView->frame == nullptr) return nullptr;
  return plot;
}

// The window of the two that stays in front: the plot window while "Plot On Top" is on.
CMDIFrame* FrontFrame(CG2DDraw& plot) {
  return Preferences().plot_on_top != 0 ? plot.frame : plot.circuitView->frame;
}
CMDIFrame* BackFrame(CG2DDraw& plot) {
  return Preferences().plot_on_top != 0 ? plot.circuitView->frame : plot.frame;
}

// A maximise of one of the two windows of a probed analysis: the frame is fitted to the client
// area instead. Whether the frame was one of them.
bool AnalysisSysCommand(CMDIFrame& frame) {
  CG2DDraw* plot = ProbedPlotView();
  if (plot == nullptr) return false;
  if (&frame != plot->frame && &frame != plot->circuitView->frame) return false;
  FitFrameToMDIClient(frame);
  return true;
}

// While probing, the window of the two that is brought up (the back one) goes directly behind
// the front one: the front one comes up again once the activation is done. Whether it was the
// back one.
bool AnalysisRedirectTarget(const QMdiSubWindow& window) {
  CG2DDraw* plot = ProbedPlotView();
  if (plot == nullptr || &window != BackFrame(*plot)) return false;
  QTimer::singleShot(0, FrontFrame(*plot), [front = QPointer<CMDIFrame>(FrontFrame(*plot))] {
    if (front != nullptr && ProbedPlotView() != nullptr) front->raise();
  });
  return true;
}

// Watches the two windows of a probed analysis: a maximise the user asks for (the title bar's
// maximise button or a double click on it, the window menu's Maximize) becomes a fit to the
// client area. Maximising that the client area does by itself (a window activated while another
// is maximised) is left alone.
class ProbeFrameWatch : public QObject {
 public:
  using QObject::QObject;

  void Watch(CMDIFrame& frame) {
    frame.installEventFilter(this);
    if (watched_.contains(&frame)) return;
    watched_.push_back(&frame);
    QMenu* menu = frame.systemMenu();
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      if (action->text().remove('&') != "Maximize") continue;
      QObject::connect(action, &QAction::triggered, this, [f = QPointer<CMDIFrame>(&frame)] { FitLater(f); });
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* frame = dynamic_cast<CMDIFrame*>(watched);
    if (frame == nullptr) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
      // A press on the title bar (above the window's contents).
      const QWidget* contents = frame->widget();
      const int top = contents != nullptr ? contents->geometry().top() : 0;
      title_press_ = static_cast<QMouseEvent*>(event)->position().y() < top ? frame : nullptr;
    } else if (type == QEvent::WindowStateChange && frame->isMaximized() && title_press_ == frame) {
      title_press_ = nullptr;
      FitLater(frame);
    }
    return false;
  }

 private:
  // After the state change is complete: the frame goes back to normal, over the client area.
  static void FitLater(const QPointer<CMDIFrame>& frame) {
    QTimer::singleShot(0, frame, [frame] {
      if (frame != nullptr) AnalysisSysCommand(*frame);
    });
  }

  QPointer<CMDIFrame> title_press_;
  QList<QPointer<CMDIFrame>> watched_;
};

}  // namespace

void KeepProbeWindowOrder() {
  CG2DDraw* plot = ProbedPlotView();
  if (plot == nullptr) return;
  BackFrame(*plot)->raise();
  FrontFrame(*plot)->raise();
}

void MapProbeWindowLayout(CMainFrame& main) {
  auto* watch = new ProbeFrameWatch(&main);
  // The window of the two that is brought up goes directly behind the front one.
  QObject::connect(&main.MdiClient(), &QMdiArea::subWindowActivated, watch, [watch](QMdiSubWindow* window) {
    CG2DDraw* plot = ProbedPlotView();
    if (plot == nullptr || window == nullptr) return;
    watch->Watch(*FrontFrame(*plot));
    watch->Watch(*BackFrame(*plot));
    AnalysisRedirectTarget(*window);
  });

  main.MapCommand(kCommandOverlap, [](int) {
    CG2DDraw* plot = ActivePlotView();
    if (plot == nullptr || plot->frame == nullptr || plot->circuitView == nullptr || plot->circuitView->frame == nullptr) {
      return;
    }
    const bool probing = plot->probeState != kProbeStateNone;
    CMDIFrame* front = FrontFrame(*plot);
    CMDIFrame* back = BackFrame(*plot);
    if (!probing) {
      for (CMDIFrame* frame : {front, back}) {
        if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
      }
      ActivateDocumentFrame(*front);
    }
    FitFrameToMDIClient(*back);
    FitFrameToRightHalf(*front);
    back->raise();
    front->raise();
  });
  main.MapUpdate(kCommandOverlap, [](CommandState& state) {
    const CG2DDraw* plot = ActivePlotView();
    state.Enable(AnalysisIsActive() && plot != nullptr && plot->frame != nullptr && plot->circuitView != nullptr);
  });
  main.MapCommand(kCommandMaximize, [](int) {
    CMDIFrame* top = GetTopDocumentFrame();
    if (top == nullptr) return;
    // While probing, the top window covers the client area without being maximised.
    if (ProbedPlotView() != nullptr) {
      FitFrameToMDIClient(*top);
      return;
    }
    top->showMaximized();
  });
  main.MapUpdate(kCommandMaximize, [](CommandState& state) { state.Enable(GetTopDocumentView() != nullptr); });
}
