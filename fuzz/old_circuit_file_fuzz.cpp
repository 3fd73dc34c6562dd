// Fuzz harness of the 4.00 and 5.0x circuit file reader: any bytes are read as a circuit file.
// The reader must either read the document or refuse with a message, and leave the file as it
// was; a record-format document read is written as a 5.03 file, which must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/old_circuit_file.h"
#include "engine/run_status.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/fuzz_support.h"
#include "netlist/definitions_context.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"

namespace {

int Read(CircuitDocument& document, const std::string& path) {
  CCirIO stream;
  stream.openFlags = kOpenQuiet;
  document.path = path;
  const int result = ReadCircuitFile(document, stream, path);
  stream.Close();
  return result;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  const std::string path = WriteFuzzInput(data, size, ".cir");
  {
    CircuitDocument document;
    const int result = Read(document, path);
    if (FileBytes(path) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    if (result == 0 && document.fileVersion < kCircuitVersion520) {
      const std::string written = path + ".503";
      if (WriteOldCircuitFile(document, written, ProgramRunStatus()) != 0) std::abort();
      CircuitDocument again;
      if (Read(again, written) != 0) std::abort();
      if (again.circuit.items.count != document.circuit.items.count ||
          again.circuit.gridTexts.count != document.circuit.gridTexts.count) {
        std::abort();
      }
      std::remove(written.c_str());
    }
  }
  std::remove(path.c_str());
  return 0;
}
