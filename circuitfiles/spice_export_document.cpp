/*
 * Collects the small-signal choices that are kept outside the circuit and its analyses, then
 * passes everything to ExportSchematicToSpice and returns its result. Only the first transfer
 * output is used, and the sensitivity outputs are parsed from the stored lines at each call.
 */
#include "circuitfiles/spice_export_document.h"

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/sensitivity_settings.h"
#include "plots/spice_export_analyses.h"

int ExportDocumentToSpice(CircuitDocument& document, int analysisBits, const std::string& fileName, const std::string& title,
                          RunStatus* status) {
  SpiceSmallSignalChoices smallSignal;
  const TransferFunctionSettings& transfer = document.analysisFile.transferFunction;
  smallSignal.transferOutput = transfer.outputs[0];
  smallSignal.transferInput = transfer.inputSource;
  smallSignal.sensitivityOutputs = ReadSensitivitySettings(document.analysisFile.sensitivity).outputs;
  return ExportSchematicToSpice(document.circuit, document.analyses, analysisBits, fileName, title, smallSignal, status);
}
