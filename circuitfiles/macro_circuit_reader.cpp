/*
 * Opens a macro's circuit file into its own document and hands the caller an object that owns that
 * document. The circuit it gives out is a reference into the document, so it is valid only while
 * the opened object lives.
 */
#include "circuitfiles/macro_circuit_reader.h"

#include <memory>
#include <new>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/error_codes.h"
#include "netlist/macro_circuit_files.h"

namespace {

class OpenedMacroDocument final : public OpenedMacroCircuit {
 public:
  explicit OpenedMacroDocument(std::unique_ptr<CircuitDocument> document) : document_(std::move(document)) {}
  Circuit& MacroCircuit() override { return document_->circuit; }

 private:
  std::unique_ptr<CircuitDocument> document_;
};

class MacroCircuitReader final : public MacroCircuitFiles {
 public:
  int Open(const std::string& path, std::unique_ptr<OpenedMacroCircuit>& opened, RunStatus& status) override {
    std::unique_ptr<CircuitDocument> document;
    const int result = OpenCircuitDocument(path, kOpenQuiet | kOpenHidden, document, status);
    if (result != kOk) return result;
    try {
      // The caller's pointer is assigned only after the document was read in full, so on an error
      // it keeps what it held.
      opened = std::make_unique<OpenedMacroDocument>(std::move(document));
    } catch (const std::bad_alloc&) {
      return kErrorOutOfMemory;
    }
    return kOk;
  }
};

}  // namespace

void InstallMacroCircuitReader() {
  // The reader is static because its address is registered and must stay valid after this function
  // returns.
  static MacroCircuitReader reader;
  SetMacroCircuitFiles(&reader);
}
