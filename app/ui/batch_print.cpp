#include "app/ui/batch_print.h"

#include <filesystem>

#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/file_names.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/print_job.h"

std::string BatchPrintPdfPath(const std::string& circuit_path) {
  return std::filesystem::path(circuit_path).replace_extension(".pdf").string();
}

bool PrintBatchCircuit(const std::string& circuit_path) {
  const std::string extension = PathExtension(circuit_path);
  CMDIFrame* frame = nullptr;
  CDraw* view = nullptr;
  if (EqualsNoCase(extension, ".CIR") || EqualsNoCase(extension, ".MAC")) {
    CCirFrame* circuit_frame = OpenCircuitFile(circuit_path, kOpenNoRecentFile);
    if (circuit_frame != nullptr) {
      frame = circuit_frame;
      view = circuit_frame->view;
    }
  } else {
    int error = 0;
    CTxtFrame* text_frame = OpenTextWindowFile(circuit_path, kOpenNoRecentFile, error);
    if (text_frame != nullptr) {
      frame = text_frame;
      view = text_frame->view;
    }
  }
  if (frame == nullptr || view == nullptr) return false;
  const std::string kept = PrintToFile();
  SetPrintToFile(BatchPrintPdfPath(circuit_path));
  view->RouteCommand(kCommandPrint);
  SetPrintToFile(kept);
  frame->Close();
  return true;
}
