// The header of a record-format circuit file read for tests and the fuzz harness until the
// circuit file reader's own header check is joined: the version line, the product and maker
// lines, the description and, for 5.0x files, the font table. Then the body is read.
#pragma once

#include <cstdint>
#include <string>

#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/old_circuit_file.h"
#include "core/error_codes.h"
#include "core/key_value_parsers.h"

inline int ReadOldCircuitForTest(CircuitDocument& document, const std::string& path, int32_t open_flags) {
  CCirIO stream;
  stream.document = &document;
  stream.openFlags = open_flags;
  document.path = path;
  int result = stream.OpenReadPlain(path);
  if (result != kOk) return result;
  std::string line;
  result = stream.GetLine(line);
  const int32_t version = ParseVersionText(line);
  if (result == kOk && version != kCircuitVersion400 && (version < kCircuitVersion500 || version > kCircuitVersion503)) {
    result = kErrorBadFormat;
  }
  stream.set_version(version);
  std::string product;
  std::string maker;
  std::string description;
  if (result == kOk) result = stream.GetLine(product);
  if (result == kOk) result = stream.GetLine(maker);
  if (result == kOk) result = stream.FieldText(description, kFieldEndsLine);
  if (result == kOk && version != kCircuitVersion400) {
    result = stream.SectionMark("fonts");
    int32_t count = 0;
    if (result == kOk) result = stream.FieldInt32(count, kFieldEndsLine);
    if (result == kOk) result = stream.CheckCount(count, 1);
    for (int32_t i = 0; result == kOk && i < count; ++i) {
      std::string face;
      result = stream.FieldText(face, kFieldEndsLine);
      stream.load.oldFaceNames.push_back(face.substr(0, 31));
    }
  }
  if (result == kOk) result = ReadOldCircuitBody(document, stream);
  stream.Close();
  return result;
}
