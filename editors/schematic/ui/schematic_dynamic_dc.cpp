#include "editors/schematic/ui/schematic_dynamic_dc.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "editors/components/dynamic_dc.h"
#include "editors/drawing/ui/value_label_drawing.h"
#include "editors/schematic/value_labels.h"
#include "editors/schematic/schematic_object_lists.h"
#include "editors/schematic/ui/schematic_window.h"
#include "engine/analysis_limits.h"
#include "engine/recording_run_status.h"
#include "engine/run_status.h"
#include "framework/ui/document_frames.h"
#include "plots/analysis_run_inputs.h"
#include "plots/open_analysis.h"

namespace {

struct DynamicDcState {
  bool on = false;
  bool sliders = false;
  bool running = false;  // a re-run is in progress (a change it makes does not start another)
};
DynamicDcState TheDynamicDc;

// The mode is off at program start.
const ProgramStateJoin kDynamicDcReset([] { TheDynamicDc = DynamicDcState{}; });

constexpr int kRestoreCircuitQuestion = 31544;  // "Do you want to restore the circuit '%s'?"
constexpr int kStyleYesNoQuestionRestore = 0x24;

template <class Visit>
void ForEachSchematicView(Visit visit) {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr) return;
  for (QMdiSubWindow* window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    if (frame == nullptr) continue;
    if (auto* view = dynamic_cast<CCirDraw*>(frame->view)) visit(*view);
  }
}

}  // namespace

bool DynamicDcOn() { return TheDynamicDc.on; }
bool DynamicDcSlidersShown() { return TheDynamicDc.on && TheDynamicDc.sliders; }

void EnterDynamicDc(bool show_sliders) {
  if (TheDynamicDc.on || OpenAnalysisKind() != -1) return;
  TheDynamicDc.on = true;
  TheDynamicDc.sliders = show_sliders;
  ForEachSchematicView([](CCirDraw& view) {
    SaveProbeSnapshot(view.Lists());
    view.changedWhileProbing = false;
    if ((view.displayFlags & kDisplayNodeVoltages) == 0 && view.showCurrent == 0 && view.showPower == 0 &&
        view.showCondition == 0) {
      view.displayFlags |= kDisplayNodeVoltages;
    }
  });
  ForEachSchematicView([](CCirDraw& view) { RefreshProbeCircuit(view, true); });
}

void LeaveDynamicDc() {
  if (!TheDynamicDc.on) return;
  TheDynamicDc.on = false;
  TheDynamicDc.sliders = false;
  ForEachSchematicView([](CCirDraw& view) {
    if (view.changedWhileProbing) {
      const bool restore = ShowMessage("SE", kStyleYesNoQuestionRestore, kRestoreCircuitQuestion, view.GetFrameTitle()) ==
                           kButtonYes;
      RestoreProbeSnapshot(view.Lists(), restore);
      if (restore) view.Edit(kEditCircuit);
    } else {
      RestoreProbeSnapshot(view.Lists(), false);
    }
    view.changedWhileProbing = false;
    view.Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  });
}

int RefreshProbeCircuit(CCirDraw& view, bool redraw) {
  if (!TheDynamicDc.on || TheDynamicDc.running || OpenAnalysisKind() != -1) return kOk;
  if (GetTopDocumentView() != &view) return kOk;
  TheDynamicDc.running = true;
  view.CommitTextArea();
  // The circuit's transient limits give the start time; the run finds the operating point only.
  RunInputs inputs = RunInputsOf(view.Document().analyses, kKindTransient);
  // The re-run is quiet: the status bar keeps its text.
  RecordingRunStatus quiet_status;
  inputs.status = &quiet_status;
  int result = kOk;
  bool start_failed = false;
  // The labels as they stand on the screen, for the erase pass of the redraw.
  const std::vector<ValueLabel> shown = view.Document().valueLabels;
  result = ComputeDynamicDcOperatingPoint(view.circuit, inputs, &view.Document().valueLabels, &start_failed);
  view.resultsAvailable = result == kOk ? 1 : 0;
  TheDynamicDc.running = false;
  if (start_failed) {
    // A circuit that cannot be built ends the mode, as a failed analysis start does: its
    // displays go off and the circuit as it was before the mode is offered back.
    view.ResetResultDisplays();
    return result;
  }
  if (!redraw) return result;
  if (ValueDisplaysOn(view)) {
    // The new values replace the old ones where they stand.
    RedrawValueLabels(view, &shown);
  } else {
    view.Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  }
  return result;
}
