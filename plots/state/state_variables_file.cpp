/*
 * Saves an analysis's state to a file or to memory and puts it back. The state travels as one
 * block of bytes whose layout is fixed by the counts of the circuit, so SizesOf, LengthOf,
 * FillBlock and RestoreBlock must agree on each field and its order. TransferStateFile drives both
 * directions for files; StateVariablesSnapshot uses the same block without a file and without
 * pending events. On reading, the length and both event counts are checked before the engine's
 * state is overwritten, and the step history is repaired at the end.
 */
#include "plots/state/state_variables_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/binary_file.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "engine/device_list_table.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/time_event_queue.h"
#include "models/magnetic_core.h"

namespace {

constexpr const char* kStateFileTag = "TOP";
constexpr int kMessageNotRecognizable = 5355;  // "%EThis File is not a recognizable format."
constexpr int kMessageObsoleteStateFile = 13659;  // "%EObsolete state variables file."

// Bytes of the fixed-size records of the block.
constexpr size_t kDtoAInterfaceBytes = 64;
constexpr size_t kAtoDInterfaceBytes = 24;
constexpr size_t kDacBytes = 40;
constexpr size_t kAdcBytes = 16;
// Four 32-bit integers and two single bytes: 16 + 2 = 18.
constexpr size_t kEventRecordBytes = 18;
constexpr size_t kPinDelayEntryBytes = 24;
// The block has room for this many steps whatever the length of the engine's own history.
constexpr size_t kStepHistoryEntries = 8;

// The pending digital changes of the queue (the analog breakpoints are the run's own).
bool IsPendingDigitalChange(const TimeEvent& event) { return event.digital != 0 && event.node > 0; }

// The filter must be the one FillBlock applies, since the block is sized from this count before
// the events are written.
int32_t CountPendingEvents(const TimeEventQueue* queue) {
  int32_t count = 0;
  if (queue == nullptr) return 0;
  for (const TimeEvent* e = queue->First(); e != nullptr; e = e->next) count += IsPendingDigitalChange(*e) ? 1 : 0;
  return count;
}

// The counts that size the block.
struct BlockSizes {
  size_t vectorBytes = 0;  // one solution vector
  size_t coreValues = 0;
  size_t states = 0;       // integration states (four doubles each)
  size_t dtoa = 0, atod = 0, dacs = 0, adcs = 0;
  size_t digitalNodes = 0;
  size_t pins = 0;
  size_t pinDelayEntries = 0;
};

// Reading and writing both size the block from the live circuit, so a stored length that differs
// shows that the file does not fit it.
BlockSizes SizesOf(const RunContext& context) {
  BlockSizes sizes;
  const EngineState& state = *context.engine;
  sizes.vectorBytes = state.solution.size() * sizeof(double);
  std::vector<double> unused;
  // The counting mode touches neither the cores nor the values.
  auto& lists = const_cast<RunContext&>(context).deviceLists;
  // Mode 2 only counts the values; FillBlock saves with mode 0 and RestoreBlock restores with mode
  // 1.
  sizes.coreValues = static_cast<size_t>(SaveRestoreCoreStates(lists[kMutualInductanceList], unused, 2));
  // A state has four charges and four charge currents, which is the 64 bytes LengthOf reckons: 40
  // charges make 10 states and 640 bytes.
  sizes.states = state.charges.size() / 4;
  sizes.dtoa = static_cast<size_t>(lists[kDtoAInterfaceList].items.count);
  sizes.atod = static_cast<size_t>(lists[kAtoDInterfaceList].items.count);
  sizes.dacs = static_cast<size_t>(lists[kDacList].items.count);
  sizes.adcs = static_cast<size_t>(lists[kAdcList].items.count);
  sizes.digitalNodes = context.digital != nullptr ? static_cast<size_t>(context.digital->NodeCount()) : 0;
  sizes.pins = 0;
  sizes.pinDelayEntries = 0;
  return sizes;
}

// The terms follow the order in which FillBlock writes. With all counts at zero the block still
// takes 4 + 6 + 4 + 8 + 64 + 4 + 16 + 1 = 107 bytes, and each event adds 18.
size_t LengthOf(const BlockSizes& s, int32_t events) {
  return 4 + 3 * s.vectorBytes + 8 * s.coreValues + 64 * s.states + kDtoAInterfaceBytes * s.dtoa +
         kAtoDInterfaceBytes * s.atod + kDacBytes * s.dacs + kAdcBytes * s.adcs + 6 * (s.digitalNodes + 1) +
         4 * (s.pins + 1) + 8 + 8 * kStepHistoryEntries + (4 + kEventRecordBytes * static_cast<size_t>(events)) +
         (16 + kPinDelayEntryBytes * s.pinDelayEntries) + 1;
}

// Little-endian writing into the block and reading out of it, field by field.
class BlockWriter {
 public:
  explicit BlockWriter(std::vector<uint8_t>& block) : block_(block) {}
  // The position is not checked against the end, so the block must have its full length from
  // LengthOf before writing starts.
  void Bytes(const void* data, size_t count) {
    std::memcpy(block_.data() + at_, data, count);
    at_ += count;
  }
  void Int32(int32_t value) {
    // Shifting an unsigned copy gives the same byte order on any machine, also for negative
    // values.
    const auto u = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                              static_cast<uint8_t>(u >> 24)};
    Bytes(bytes, 4);
  }
  void Int16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Bytes(bytes, 2);
  }
  void Byte(uint8_t value) { Bytes(&value, 1); }
  void Double(double value) {
    uint64_t bits = 0;
    // The bit pattern is copied, so the number comes back exactly, without any rounding.
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Doubles(const std::vector<double>& values) {
    for (const double v : values) Double(v);
  }
  void Skip(size_t count) { at_ += count; }  // the block is zero-filled

 private:
  std::vector<uint8_t>& block_;
  size_t at_ = 0;
};

// Mirrors BlockWriter field by field. The position moves on even past the end, where zeros are
// returned, so a short block cannot cause a read outside it.
class BlockReader {
 public:
  explicit BlockReader(const std::vector<uint8_t>& block) : block_(block) {}
  // Past the end of the block (which the event counts' check keeps from happening) reads zeros.
  uint8_t Byte() {
    const size_t at = at_++;
    return at < block_.size() ? block_[at] : 0;
  }
  int32_t Int32() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(u);
  }
  uint16_t Int16() {
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the two operands of | are evaluated.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (static_cast<uint16_t>(Byte()) << 8));
  }
  double Double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(Byte()) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, 8);
    return value;
  }
  // The vector's present size decides how many values are taken, so it must be sized before the
  // call.
  void Doubles(std::vector<double>& values) {
    for (double& v : values) v = Double();
  }
  void Skip(size_t count) { at_ += count; }

 private:
  const std::vector<uint8_t>& block_;
  size_t at_ = 0;
};

// The relative tick of an event at `tick`, counted from the time `now` in ticks of `unit`.
int32_t RelativeTick(const TimeEventQueue& queue, uint32_t tick, double now) {
  const double unit = queue.base.unit;
  // A partial tick rounds up: 2.3 gives 3. The small subtraction keeps rounding noise from adding
  // a tick, so 5.0000000002 gives 5 and not 6.
  const double ticks = std::ceil((queue.base.TimeOf(tick) - now) / unit - 1e-9);
  // An event already due gets 0, and the upper limit keeps the conversion to a 32-bit integer in
  // range.
  return ticks <= 0.0 ? 0 : static_cast<int32_t>(std::min(ticks, 2147483647.0));
}

// The events argument must equal the number of pending changes in the target's queue, because the
// block was sized for that many. Without a queue it must be 0.
void FillBlock(std::vector<uint8_t>& block, const BlockSizes& sizes, int32_t events, const StateTransferTarget& target) {
  RunContext& context = *target.context;
  EngineState& state = *context.engine;
  BlockWriter out(block);
  out.Int32(events);
  out.Doubles(state.solution);
  out.Doubles(state.newerTimePoint);
  out.Doubles(state.olderTimePoint);
  std::vector<double> cores;
  SaveRestoreCoreStates(context.deviceLists[kMutualInductanceList], cores, 0);
  // The saved values are brought to the counted length, so that the fields behind them keep their
  // places.
  cores.resize(sizes.coreValues, 0.0);
  out.Doubles(cores);
  out.Doubles(state.charges);
  out.Doubles(state.chargeCurrents);
  // The interface and converter records have their place in the block but are left at zero.
  out.Skip(kDtoAInterfaceBytes * sizes.dtoa + kAtoDInterfaceBytes * sizes.atod + kDacBytes * sizes.dacs +
           kAdcBytes * sizes.adcs);
  for (const int array : {kPresentStates, kNextStates, kPreviousStates}) {
    // Digital nodes count from 1; this word stands for number 0 and accounts for the + 1 in
    // LengthOf.
    out.Int16(0);
    for (size_t n = 1; n <= sizes.digitalNodes; ++n) out.Int16(context.digital->NodeStateOf(array, static_cast<int>(n)));
  }
  out.Skip(4 * (sizes.pins + 1));
  out.Double(state.nextStep);
  // A shorter history is filled up with zeros, which RepairStepHistory replaces after a read.
  for (size_t i = 0; i < kStepHistoryEntries; ++i) out.Double(i < state.stepHistory.size() ? state.stepHistory[i] : 0.0);
  // The second copy of the count stands directly before the events, where EventCountsAgree looks
  // for it.
  out.Int32(events);
  if (target.queue != nullptr) {
    for (const TimeEvent* e = target.queue->First(); e != nullptr; e = e->next) {
      if (!IsPendingDigitalChange(*e)) continue;
      // Ticks are stored as distances from the present time, not as positions in this queue.
      out.Int32(RelativeTick(*target.queue, e->tick, state.time));
      out.Int32(e->node);
      out.Int32(e->driver);
      out.Int32(e->newState);
      out.Byte(e->attribute1);
      out.Byte(e->attribute2);
    }
  }
  out.Double(target.queue != nullptr ? target.queue->base.unit : 0.0);
  out.Double(state.time);
  // Pin-delay entries (none) and the spare byte stay zero.
}

// The block gives its count of pending events twice, first and again before the events; its length
// was reckoned from the first. A block whose second count differs is damaged: that many events
// would not be what the block holds.
bool EventCountsAgree(const std::vector<uint8_t>& block, const BlockSizes& sizes, int32_t events) {
  // The bytes behind the second count: for 2 events 36 + 16 + 1 = 53, so the count itself starts
  // 57 bytes before the end.
  const size_t tail = kEventRecordBytes * static_cast<size_t>(events) + 16 +
                      kPinDelayEntryBytes * sizes.pinDelayEntries + 1;
  // The sizes are unsigned, so a block too short must be refused before the subtraction below
  // could wrap around.
  if (block.size() < tail + 4) return false;
  BlockReader in(block);
  in.Skip(block.size() - tail - 4);
  return in.Int32() == events;
}

// Copies the block back; a scheduling error ends the copy with its code.
int RestoreBlock(const std::vector<uint8_t>& block, const BlockSizes& sizes, const StateTransferTarget& target) {
  RunContext& context = *target.context;
  EngineState& state = *context.engine;
  BlockReader in(block);
  // The first count is passed over here; the loop below runs on the second one.
  in.Int32();
  in.Doubles(state.solution);
  in.Doubles(state.newerTimePoint);
  in.Doubles(state.olderTimePoint);
  // The previous iteration is not stored in the block and starts out equal to the restored
  // solution.
  std::copy(state.solution.begin(), state.solution.end(), state.previousIteration.begin());
  // The vector is given its size first, since Doubles reads as many values as it holds.
  std::vector<double> cores(sizes.coreValues);
  in.Doubles(cores);
  SaveRestoreCoreStates(context.deviceLists[kMutualInductanceList], cores, 1);
  in.Doubles(state.charges);
  in.Doubles(state.chargeCurrents);
  in.Skip(kDtoAInterfaceBytes * sizes.dtoa + kAtoDInterfaceBytes * sizes.atod + kDacBytes * sizes.dacs +
          kAdcBytes * sizes.adcs);
  for (const int array : {kPresentStates, kNextStates, kPreviousStates}) {
    // Passes over the word for node number 0.
    in.Int16();
    for (size_t n = 1; n <= sizes.digitalNodes; ++n) {
      // With no digital run the node count is 0, so this line is not reached with a null pointer.
      context.digital->SetNodeStateOf(array, static_cast<int>(n), in.Int16());
    }
  }
  in.Skip(4 * (sizes.pins + 1));
  state.nextStep = in.Double();
  for (size_t i = 0; i < kStepHistoryEntries; ++i) {
    const double step = in.Double();
    // Steps beyond the engine's history are read and dropped, which keeps the reader in place for
    // the event count.
    if (i < state.stepHistory.size()) state.stepHistory[i] = step;
  }
  const int32_t events = in.Int32();
  for (int32_t i = 0; i < events; ++i) {
    // All six fields are read before the event may be skipped, so the next record starts at the
    // right byte.
    const int32_t tick = in.Int32();
    const int32_t node = in.Int32();
    const int32_t driver = in.Int32();
    const int32_t new_state = in.Int32();
    const uint8_t attribute1 = in.Byte();
    const uint8_t attribute2 = in.Byte();
    // Only a transient run has a queue for its digital changes.
    if (target.queue == nullptr || state.runningAnalysis != kRunningTransient) continue;
    // A negative tick would become a huge number in the unsigned conversion, so it is raised to 0
    // first.
    const int result = target.queue->ScheduleTimeEvent(static_cast<uint32_t>(std::max(tick, 0)), attribute1,
                                                       attribute2, true, node, driver, new_state);
    if (result != kOk) return result;
  }
  // The stored tick unit and time behind the events are not read, so the engine keeps its own
  // time.
  return kOk;
}

// Zero entries of the step history (past the newest) take the largest entry, or the run's
// largest step when every entry is zero.
void RepairStepHistory(EngineState& state, double max_step) {
  double largest = 0.0;
  // Entry 0 is the newest step and takes no part: 0, 2e-9, 0, 5e-9 becomes 0, 2e-9, 5e-9, 5e-9.
  for (size_t i = 1; i < state.stepHistory.size(); ++i) largest = std::max(largest, state.stepHistory[i]);
  if (largest == 0.0) largest = max_step;
  for (size_t i = 1; i < state.stepHistory.size(); ++i) {
    if (state.stepHistory[i] == 0.0) state.stepHistory[i] = largest;
  }
}

// The returned code tells the callers that the user has seen the message, so they do not show
// another.
int ShowStateFileMessage(int id, const std::string& name, MessageWindow* owner) {
  ShowMessage("DMEn", owner, "File:", name, id);
  return kErrorReported;
}

}  // namespace

size_t StateBlockLength(const RunContext& context, int32_t events) { return LengthOf(SizesOf(context), events); }

std::string StateVariablesFileName(const std::string& circuit_path) {
  std::string name = circuit_path;
  ReplaceExtension(name, "TOP");
  return name;
}

// Gives the block's length and its event count, which the caller needs to size the block before
// ReadStateFile loads it. The file is opened anew for that second reading.
int ReadStateFileHeader(const std::string& name, int32_t& length, int32_t& event_count, MessageWindow* owner) {
  CIOBase file;
  if (const int error = file.OpenRead(name); error != kOk) return error;
  int32_t version = 0;
  file.ReadHeader(kStateFileTag, version);
  if (file.error() == kMessageNotRecognizable) return ShowStateFileMessage(kMessageNotRecognizable, name, owner);
  if (file.error() != kOk) return file.error();
  // The version is checked before the length is read, so a file of another version is reported as
  // obsolete and not as damaged.
  if (version != kStateFileVersion) return ShowStateFileMessage(kMessageObsoleteStateFile, name, owner);
  length = file.ReadInt32();
  // The block is the rest of the file: one longer than the rest is a damaged file, never a huge
  // allocation, and bytes after it are no part of any state this program wrote.
  if (file.error() == kOk && (length < 4 || length != file.RemainingBytes())) file.set_error(kErrorBadFormat);
  if (file.error() != kOk) return file.error();
  // The event count is the first field of the block itself, which is why a length below 4 is
  // refused.
  event_count = file.ReadInt32();
  const int error = file.error();
  file.Close();
  if (error == kOk && (length < 0 || event_count < 0)) return ShowStateFileMessage(kMessageObsoleteStateFile, name, owner);
  return error;
}

// The block must already hold expected_length bytes, as the data goes straight into its storage.
int ReadStateFile(const std::string& name, std::vector<uint8_t>& block, size_t expected_length, MessageWindow* owner) {
  CIOBase file;
  if (const int error = file.OpenRead(name); error != kOk) return error;
  int32_t version = 0;
  file.ReadHeader(kStateFileTag, version);
  if (file.error() == kMessageNotRecognizable) return ShowStateFileMessage(kMessageNotRecognizable, name, owner);
  if (file.error() != kOk) return file.error();
  const int32_t length = file.ReadInt32();
  if (file.error() != kOk) return file.error();
  // The sign is tested before the conversion, where a negative length would turn into a huge one.
  if (version != kStateFileVersion || length < 0 || static_cast<size_t>(length) != expected_length) {
    return ShowStateFileMessage(kMessageObsoleteStateFile, name, owner);
  }
  file.Read(block.data(), expected_length);
  const int error = file.error();
  file.Close();
  return error;
}

int WriteStateFileBlob(const std::string& name, const std::vector<uint8_t>& block) {
  CIOBase file;
  if (const int error = file.OpenWrite(name); error != kOk) return error;
  file.WriteHeader(kStateFileTag, kStateFileVersion);
  // The length goes before the block, where both reading functions expect it after the tag and
  // version.
  file.WriteInt32(static_cast<int32_t>(block.size()));
  file.Write(block.data(), block.size());
  // The steps above are not tested one by one; the code from closing the file stands for the
  // whole.
  return file.Close();
}

int TransferStateFile(int mode, const std::string& name, const StateTransferTarget& target) {
  if (target.context == nullptr || target.context->engine == nullptr) return kErrorReported;
  EngineState& state = *target.context->engine;
  int32_t events = 0;
  int32_t stored_length = 0;
  if (mode == kStateFileWrite) {
    // The event count must be known before the block can be sized: writing takes it from the
    // queue, reading from the file's header.
    events = CountPendingEvents(target.queue);
  } else if (const int error = ReadStateFileHeader(name, stored_length, events, target.owner); error != kOk) {
    return error;
  }
  const BlockSizes sizes = SizesOf(*target.context);
  const size_t length = LengthOf(sizes, events);
  // A file written for another circuit or device set needs another length.
  if (mode == kStateFileRead && static_cast<size_t>(stored_length) != length) {
    // The engine still has its own state here, and its step history is repaired although nothing
    // was read.
    RepairStepHistory(state, target.maxStep);
    return ShowStateFileMessage(kMessageObsoleteStateFile, name, target.owner);
  }
  int result = kOk;
  std::vector<uint8_t> block;
  try {
    block.assign(length, 0);
  } catch (const std::bad_alloc&) {
    result = kErrorOutOfMemory;
  }
  if (result == kOk && mode == kStateFileWrite) {
    FillBlock(block, sizes, events, target);
    result = WriteStateFileBlob(name, block);
  } else if (result == kOk) {
    // The whole block is loaded and its counts compared before RestoreBlock changes anything in
    // the engine.
    result = ReadStateFile(name, block, length, target.owner);
    if (result == kOk && !EventCountsAgree(block, sizes, events)) result = kErrorBadFormat;
    if (result == kOk) {
      result = RestoreBlock(block, sizes, target);
      if (result != kOk) return result;  // a scheduling error: the history is left as it is
    }
  }
  // This runs after a write too, and after a read that failed before restoring.
  RepairStepHistory(state, target.maxStep);
  return result;
}

int StateVariablesFile::ReadStateVariables(EngineState& state, TimeEventQueue* queue, double max_step) {
  (void)state;  // the engine state of the context
  const StateTransferTarget target{.context = &context_, .queue = queue, .maxStep = max_step, .owner = owner_};
  const int result = TransferStateFile(kStateFileRead, path_, target);
  // An error already shown passes through unchanged; any other code is shown here and then turned
  // into the same one.
  if (result == kOk || result == kErrorReported) return result;
  ShowMessage("DE", owner_, result, path_);
  return kErrorReported;
}

StateVariablesSnapshot::StateVariablesSnapshot(RunContext& context) : context_(context) {
  // Without an engine the block stays empty, and no circuit's length matches that later.
  if (context.engine == nullptr) return;
  const BlockSizes sizes = SizesOf(context);
  block_.assign(LengthOf(sizes, 0), 0);
  // No queue is given, which agrees with the event count of 0 used for the length.
  FillBlock(block_, sizes, 0, StateTransferTarget{.context = &context});
}

int StateVariablesSnapshot::ReadStateVariables(EngineState& state, TimeEventQueue* queue, double max_step) {
  (void)state;  // the engine state of the context
  (void)queue;  // no events were kept
  if (context_.engine == nullptr) return kOk;
  const BlockSizes sizes = SizesOf(context_);
  // A snapshot whose length does not fit the circuit as it is now is passed over without an error,
  // and the engine keeps its values.
  if (block_.size() != LengthOf(sizes, 0)) return kOk;
  const int result = RestoreBlock(block_, sizes, StateTransferTarget{.context = &context_, .maxStep = max_step});
  RepairStepHistory(*context_.engine, max_step);
  return result;
}

std::unique_ptr<StateVariablesSnapshot> TakeChangedStateVariables(RunContext& context) {
  if (context.engine == nullptr || !context.engine->stateVariablesChanged) return nullptr;
  // Clearing the flag as the snapshot is taken means that a second call gives null until something
  // changes again.
  context.engine->stateVariablesChanged = false;
  return std::make_unique<StateVariablesSnapshot>(context);
}
