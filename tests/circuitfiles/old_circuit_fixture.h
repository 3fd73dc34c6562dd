// Record-format circuit files written by hand into a temporary folder and read into documents,
// with a small component library (resistor, inductor, capacitor, ground, short, K) whose parts
// have a shape. Messages go to a recorder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "circuit/component_libraries.h"
#include "circuit/shape.h"
#include "circuitfiles/circuit_document.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "netlist/definitions_context.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "tests/support/temporary_folder.h"

// Reads a circuit file into the document with the open flags; 0 or the error.
inline int ReadCircuitForTest(CircuitDocument& document, const std::string& path, int32_t open_flags) {
  CCirIO stream;
  stream.openFlags = open_flags;
  document.path = path;
  const int result = ReadCircuitFile(document, stream, path);
  stream.Close();
  return result;
}

class OldCircuitFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    shape_.name = "shape";
    const int index = FindOrAddLibraryFile("Test.cmp");
    ASSERT_GE(index, 0);
    library_ = ComponentLibraries()[static_cast<size_t>(index)].get();
    Add("Resistor", 2, {{0, 0}, {4, 0}});
    Add("Inductor", 3, {{0, 0}, {4, 0}});
    Add("Capacitor", 4, {{0, 0}, {4, 0}});
    Add("Ground", 18, {{0, 0}});
    Add("Short", 14, {{0, 0}, {2, 0}});
    Add("K", 123, {});
  }
  void TearDown() override {
    documents_.clear();
    FreeAllComponentLibraries();
    ResetMessageRoutes();
    ResetProgramState();
  }

  void Add(const char* name, int definition, std::vector<std::pair<int, int>> pins) {
    LibraryComponent* component = library_->components.NewItem(kLibraryComponentTag);
    component->name = name;
    component->definition = static_cast<int16_t>(definition);
    component->shape = &shape_;
    component->ResizePins(static_cast<int>(pins.size()));
    for (size_t i = 0; i < pins.size(); ++i) {
      component->pins[i].x = static_cast<int16_t>(pins[i].first);
      component->pins[i].y = static_cast<int16_t>(pins[i].second);
    }
  }

  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A document read from the bytes (0 or the error in `result`).
  CircuitDocument& Read(const std::string& bytes, int& result, int flags = 0, const std::string& name = "in.cir") {
    documents_.push_back(std::make_unique<CircuitDocument>());
    CircuitDocument& document = *documents_.back();
    result = ReadCircuitForTest(document, WriteFile(name, bytes), flags);
    return document;
  }

  // The ids of the messages shown since the last ClearMessages.
  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (size_t i = shown_before_; i < sink_.Messages().size(); ++i) ids.push_back(sink_.Messages()[i].message_id);
    return ids;
  }
  void ClearMessages() { shown_before_ = sink_.Messages().size(); }

  RecordingMessageSink sink_;
  size_t shown_before_ = 0;
  TemporaryFolder folder_;
  Shape shape_;
  ComponentLibrary* library_ = nullptr;
  std::vector<std::unique_ptr<CircuitDocument>> documents_;
};
