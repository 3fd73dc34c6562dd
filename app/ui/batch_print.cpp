/*
 * Prints circuits and analyses to PDF by driving the program's ordinary windows. Both print
 * functions open the circuit in its own window, send a print command to a view with the output
 * path set for that one call, and close the window again. They differ in the view they print: the
 * circuit's own, or the plot that its analysis brings up.
 */
#include "app/ui/batch_print.h"

#include <filesystem>

#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/print_job.h"
#include "plots/ui/analysis_plot_window.h"

// Just the last extension is replaced: "amp.v2.cir" gives "amp.v2.pdf".
std::string BatchPrintPdfPath(const std::string& circuit_path) {
  return std::filesystem::path(circuit_path).replace_extension(".pdf").string();
}

namespace {

// The circuit file opened in a window of its own: a schematic or macro into a schematic window,
// anything else into a text window. Null frame when it could not be opened.
CMDIFrame* OpenBatchCircuitWindow(const std::string& circuit_path, CCTDraw*& view) {
  view = nullptr;
  const std::string extension = PathExtension(circuit_path);
  if (EqualsNoCase(extension, ".CIR") || EqualsNoCase(extension, ".MAC")) {
    CCirFrame* circuit_frame = OpenCircuitFile(circuit_path, kOpenNoRecentFile);
    if (circuit_frame == nullptr) return nullptr;
    view = dynamic_cast<CCTDraw*>(circuit_frame->view);
    // A returned frame always comes with a view, so callers test the frame alone before using the
    // view.
    return view != nullptr ? circuit_frame : nullptr;
  }
  int error = 0;
  CTxtFrame* text_frame = OpenTextWindowFile(circuit_path, kOpenNoRecentFile, error);
  if (text_frame == nullptr) return nullptr;
  view = dynamic_cast<CCTDraw*>(text_frame->view);
  return view != nullptr ? text_frame : nullptr;
}

// File Print of the view into `pdf_path`, whatever file the user's print setting names.
void PrintViewToPdf(CDraw& view, const std::string& pdf_path) {
  // Has to be a copy, because the setting is overwritten next and put back after the print.
  const std::string kept = PrintToFile();
  SetPrintToFile(pdf_path);
  view.RouteCommand(kCommandPrint);
  SetPrintToFile(kept);
}

}  // namespace

std::string BatchAnalysisPdfPath(const std::string& circuit_path, int kind) {
  static constexpr const char* kSuffixes[kAnalysisKindCount] = {"_transient", "_ac", "_dc"};
  std::filesystem::path path(circuit_path);
  const std::string stem = path.stem().string();
  // The range test guards the array index. For "amp.cir", kind 1 gives "amp_ac.pdf" and kind 7
  // gives "amp_analysis.pdf".
  const char* suffix = kind >= 0 && kind < kAnalysisKindCount ? kSuffixes[kind] : "_analysis";
  return path.replace_filename(stem + suffix + ".pdf").string();
}

bool PrintBatchCircuit(const std::string& circuit_path) {
  CCTDraw* view = nullptr;
  CMDIFrame* frame = OpenBatchCircuitWindow(circuit_path, view);
  if (frame == nullptr) return false;
  PrintViewToPdf(*view, BatchPrintPdfPath(circuit_path));
  frame->Close();
  return true;
}

bool PrintBatchAnalysis(const std::string& circuit_path, int kind) {
  CCTDraw* view = nullptr;
  CMDIFrame* frame = OpenBatchCircuitWindow(circuit_path, view);
  if (frame == nullptr) return false;
  RunCircuitAnalysis(*view, kind);
  CG2DDraw* plot = ActivePlotView();
  // The active plot may be missing or belong to another circuit, so it counts only if it points
  // back to the view opened here.
  const bool set_up = plot != nullptr && plot->circuitView == view && plot->AnalysisSetUp();
  if (set_up) {
    // The plot is printed before EndAnalysis, while its analysis is still open.
    plot->RunAnalysisKind();
    PrintViewToPdf(*plot, BatchAnalysisPdfPath(circuit_path, kind));
    plot->EndAnalysis();
  }
  // Reached whether or not the analysis was set up, so a failure does not leave the window open.
  frame->Close();
  return set_up;
}
