// Fuzz harness of the schematic circuit file reader: any bytes are opened as a .CIR file. An
// open either gives a document or refuses and leaves the caller's document as it was; a document
// read is saved, opened and saved again, and the two saves must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "engine/run_status.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  const std::string path = WriteFuzzInput(data, size, ".cir");
  auto document = std::make_unique<CircuitDocument>();
  CircuitDocument* const before = document.get();
  if (OpenCircuitDocument(path, 0, document, ProgramRunStatus()) != 0) {
    if (document.get() != before) std::abort();
  } else {
    const std::string first = (fuzz::PrivateFolder() / "first.cir").string();
    const std::string second = (fuzz::PrivateFolder() / "second.cir").string();
    if (SaveCircuitFile(*document, first) != 0) std::abort();
    std::unique_ptr<CircuitDocument> again;
    if (OpenCircuitDocument(first, kOpenNoRenumber, again, ProgramRunStatus()) != 0 || again == nullptr) std::abort();
    if (SaveCircuitFile(*again, second) != 0) std::abort();
    if (ReadAll(first) != ReadAll(second)) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
