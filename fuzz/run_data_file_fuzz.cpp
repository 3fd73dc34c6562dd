// The run-data file reader on any file: the header is checked against what a netlist expects
// (the analysis kind, the number of unknowns, the noise word and the record size come from the
// input), and the records of a file that is accepted are read to the end. An accepted file holds
// a whole number of records, every record reads back as the bytes that stand at its place, and
// reading never goes past the last record.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "fuzz/fuzz_support.h"
#include "plots/run_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const int kind = input.Byte() % 3;
  const size_t record_doubles = 1 + input.Byte() % 64;
  RunDataHeader expected;
  expected.version = kRunDataVersion;
  expected.unknowns = input.Byte();
  expected.noise = input.Byte() % 2;
  expected.content = kind == 1 ? kRunDataVoltagesCurrents : kRunDataComplete;
  const bool probe = (input.Byte() & 1) != 0;
  const std::string bytes(input.Rest());
  const std::filesystem::path path = fuzz::PrivateFolder() / "run.TSA";
  fuzz::WriteFile(path, bytes);

  RunDataFile file;
  const int result = file.Open(path.string(), kind, expected, record_doubles, probe);
  if (result != kOk) {
    if (result != kErrorReported) fuzz::Fail("a refused file gives 15055");
    if (file.IsOpen()) fuzz::Fail("a refused file is closed");
    return 0;
  }
  const int64_t record_bytes = static_cast<int64_t>(record_doubles) * 8;
  if (kRunDataHeaderSize + file.RecordCount() * record_bytes != static_cast<int64_t>(bytes.size())) {
    fuzz::Fail("an accepted file holds a whole number of records");
  }
  std::vector<double> record(record_doubles);
  int64_t read = 0;
  for (;;) {
    bool end = false;
    if (file.ReadNext(record, end) != kOk) fuzz::Fail("an accepted file reads without error");
    if (end) break;
    const size_t offset = static_cast<size_t>(kRunDataHeaderSize + read * record_bytes);
    if (std::memcmp(record.data(), bytes.data() + offset, static_cast<size_t>(record_bytes)) != 0) {
      fuzz::Fail("a record reads back as its bytes");
    }
    if (++read > file.RecordCount()) fuzz::Fail("reading stops after the last record");
  }
  if (read != file.RecordCount()) fuzz::Fail("every record is read");
  file.Close();
  return 0;
}
