// The state-variables file (extension "TOP"): a snapshot of the simulator's whole state at one
// moment of an analysis, so that a later run can start from it. One routine moves the state both
// ways, with one section order for writing and reading:
//
//   header    24 bytes: "TOP", version 3, the product name, 0
//   length    int32 L of the state block
//   block     L bytes, in this order:
//     int32 E, the pending digital changes of the event queue
//     the present solution vector, then those of the two accepted points before it (V bytes each)
//     the magnetic cores' saved values (8 bytes each, five per core)
//     the two integration-state arrays (four doubles per state each)
//     the D/A interfaces (64 bytes each), A/D interfaces (24), DACs (40) and ADCs (16)
//     the present, next and previous digital node states (int16, node 0 included)
//     the two per-pin state arrays of the digital devices (int16, entry 0 included)
//     the next time step and the step history (8 doubles, newest first)
//     int32 E again and E event records of 18 bytes (tick relative to the time of writing,
//       node, driver, new state, the two one-byte attributes)
//     the pin-delay section: the tick unit and the time at writing (doubles), then 24 bytes per
//       output and per timing entry of every pin-delay primitive
//     one spare byte
//
// A file fits only the circuit and device set it was written for: its stored length must equal
// the length the circuit set up now needs, or it is refused as obsolete.
//
// The interfaces, converters and pin-delay primitives are refused by the transient run and keep
// no state between runs; their sections are sized by their device lists and hold zeros. The
// digital devices keep their outputs' values in the node tables, so the per-pin arrays hold
// entry 0 only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/state_variables_source.h"

class RunContext;
class TimeEventQueue;
class MessageWindow;

constexpr int kStateFileRead = 0;
constexpr int kStateFileWrite = 1;
constexpr int32_t kStateFileVersion = 3;

// What a transfer reads from or writes into: the analysis's run context (its engine state,
// digital part and device lists), the event queue of a run in progress (null outside a run: no
// events are written, and none are read), and the run's largest step.
struct StateTransferTarget {
  RunContext* context = nullptr;
  TimeEventQueue* queue = nullptr;
  double maxStep = 0.0;
  // The window that owns the file's messages (null: the main window).
  MessageWindow* owner = nullptr;
};

// The length of the state block that the set-up circuit needs with `events` pending events.
size_t StateBlockLength(const RunContext& context, int32_t events);

// Writes (mode 1) or reads (mode 0) the state-variables file `name`. Returns 0; 15055 after the
// file's own message ("not a recognizable format", "obsolete"); 15002 when memory ran out; or
// the file error code of a file that does not open, is short or fails, for the caller to show.
// A refused read changes nothing of the engine. After every transfer that got past the header,
// no entry of the step history but the newest is zero: zeros take the largest entry, or the
// run's largest step when all are zero.
int TransferStateFile(int mode, const std::string& name, const StateTransferTarget& target);

// Opens the file, checks its header and reads the stored length and the event count; 0, 15055
// after a message, or the file error.
int ReadStateFileHeader(const std::string& name, int32_t& length, int32_t& event_count, MessageWindow* owner);
// Reads the block after checking the header, the version and the stored length.
int ReadStateFile(const std::string& name, std::vector<uint8_t>& block, size_t expected_length, MessageWindow* owner);
// Writes header, length and block (through a temporary file that replaces the target).
int WriteStateFileBlob(const std::string& name, const std::vector<uint8_t>& block);

// The state-variables file of a circuit: its path with the extension replaced by "TOP".
std::string StateVariablesFileName(const std::string& circuit_path);

// The file as the source a transient run reads its saved state from. File errors are shown
// here, so the run only learns that it failed (15055).
class StateVariablesFile : public StateVariablesSource {
 public:
  StateVariablesFile(RunContext& context, std::string path, MessageWindow* owner = nullptr)
      : context_(context), path_(std::move(path)), owner_(owner) {}
  int ReadStateVariables(EngineState& state, TimeEventQueue* queue, double max_step) override;
  const std::string& Path() const { return path_; }

 private:
  RunContext& context_;
  std::string path_;
  MessageWindow* owner_;
};

// The state variables of the set-up analysis as they stand now, kept in memory: what the first
// transient run after the State Variables editor changed them starts from. Every run of that
// analysis, and a retried operating point, starts from the same kept state. No pending events
// are kept (outside a run there are none); a circuit rebuilt in between with another size keeps
// its reset state.
class StateVariablesSnapshot : public StateVariablesSource {
 public:
  explicit StateVariablesSnapshot(RunContext& context);
  int ReadStateVariables(EngineState& state, TimeEventQueue* queue, double max_step) override;

 private:
  RunContext& context_;
  std::vector<uint8_t> block_;
};

// When the state variables of the context's analysis were marked changed (by the State Variables
// editor): clears the mark and keeps them as they stand for the run that starts. Null otherwise.
std::unique_ptr<StateVariablesSnapshot> TakeChangedStateVariables(RunContext& context);
