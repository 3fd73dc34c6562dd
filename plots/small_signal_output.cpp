/*
 * Builds the text of a circuit's transfer function and sensitivity results and appends it to a
 * numeric output file. SmallSignalOutputText computes the parts that the settings name, joins them
 * with plain line feeds and converts the whole at the end. AppendToNumericOutput then writes that
 * text byte for byte.
 */
#include "plots/small_signal_output.h"

#include <fstream>

#include "core/error_codes.h"
#include "netlist/sensitivity.h"
#include "netlist/transfer_function.h"
#include "plots/analysis_setups_target.h"

namespace {

// Text with each line ended by CR LF.
std::string SmallSignalCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // Dropping carriage returns first keeps a line that already ends in CR LF from getting two.
    if (ch == '\r') continue;
    if (ch == '\n') {
      out += "\r\n";
    } else {
      out += ch;
    }
  }
  // An unfinished last line is closed, but empty text stays empty, which AppendToNumericOutput
  // takes as nothing to write.
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

}  // namespace

std::string SmallSignalOutputText(Circuit& circuit, const AnalysisSetupsTarget& settings, RunStatus* status) {
  std::string text;
  const std::string& output = settings.transferOutputs.Text(0);
  if (!output.empty() && !settings.transferInput.empty()) {
    TransferFunctionResult result;
    ComputeTransferFunction(circuit, output, settings.transferInput, result, status);
    text += "\nTransfer Function\n\n" + TransferFunctionText(output, settings.transferInput, result) + "\n";
  }
  std::vector<std::string> outputs;
  for (const std::string& sens : settings.sensitivityOutputs) {
    if (!sens.empty()) outputs.push_back(sens);
  }
  if (!outputs.empty()) {
    const std::vector<SensitivityVariable> variables = DefaultSensitivityVariables(circuit, false, status);
    std::vector<SensitivityRow> rows;
    // A failed calculation leaves out this section and keeps the transfer function's text.
    if (ComputeSensitivities(circuit, outputs, variables, rows, {}, status) == kOk) {
      text += "\nSensitivity Analysis\n\n" + SensitivityReport(outputs, rows);
    }
  }
  return SmallSignalCrLf(text);
}

int AppendToNumericOutput(const std::string& path, const std::string& text) {
  if (text.empty()) return kOk;
  // Binary mode keeps the CR LF pairs as they are; a text stream on Windows would expand the line
  // feed again.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return kErrorCannotAccess;
  out << text;
  // Flushing here brings a failed write into the stream's state before it is tested.
  out.flush();
  return out ? kOk : kErrorCannotAccess;
}
