#include "digital/digital_paths.h"

#include <new>
#include <vector>

#include "digital/digital_delays.h"
#include "digital/primitive_codes.h"
#include "digital/primitive_output.h"
#include "models/model_type_table.h"

namespace {

// A walk that would hold more path entries than this stops as if memory had run out: the paths
// of a wide circuit grow as the product of its fan-outs.
constexpr size_t kMaxPathEntries = size_t{4} << 20;

// The depth-first walk from a source's outputs through the gates reading each node. The path
// being extended is always the last one opened; a reader entry already on the chain is not
// entered again, so a feedback loop ends where it would re-enter it.
class PathWalk {
 public:
  PathWalk(const DigitalTables& tables, DigitalPathList& list)
      : tables_(tables), list_(list), onChain_(tables.readers.size(), false) {}

  // Opens one path for each output of the device (from its last output pin backwards) and
  // follows the gates reading it.
  void PathsFromDevice(int32_t device) {
    if (device <= 0 || device > tables_.deviceCount) return;
    const int outputs = tables_.OutputCount(device);
    for (int i = 1; i <= outputs && !stopped(); ++i) {
      if (!Open(0)) return;
      list_.paths.back().push_back(device);
      ExtendPath(tables_.OutputNode(device, i), 1);
    }
  }

 private:
  bool stopped() const { return list_.outOfMemory; }

  // A new path holding the first `length` entries of the current one.
  bool Open(size_t length) {
    try {
      if (entries_ + length > kMaxPathEntries) throw std::bad_alloc();
      DigitalPath path;
      if (!list_.paths.empty()) {
        const DigitalPath& current = list_.paths.back();
        path.assign(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(length));
      }
      list_.paths.push_back(std::move(path));
      entries_ += length;
      return true;
    } catch (const std::bad_alloc&) {
      list_.outOfMemory = true;
      return false;
    }
  }

  // Depth first over the gates reading the node and, from each, the gates reading its output.
  // The walk keeps its own stack, so that a chain of any length cannot exhaust the call stack.
  void ExtendPath(int32_t start, size_t start_depth) {
    struct Frame {
      int32_t node;
      size_t depth;
      int32_t next;  // the next reader entry to look at, counted from the node's first
      size_t via;    // the reader entry on the chain that led here (kNone for the start)
    };
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<Frame> stack{{start, start_depth, 0, kNone}};
    while (!stack.empty() && !stopped()) {
      Frame& frame = stack.back();
      const bool known = frame.node > 0 && static_cast<size_t>(frame.node) < tables_.readerFirst.size();
      const int32_t count = known ? tables_.readerCount[static_cast<size_t>(frame.node)] : 0;
      if (frame.next >= count) {
        if (frame.via != kNone) onChain_[frame.via] = false;
        stack.pop_back();
        continue;
      }
      const int32_t k = frame.next++;
      const size_t depth = frame.depth;
      const auto entry = static_cast<size_t>(tables_.readerFirst[static_cast<size_t>(frame.node)] + k);
      const int32_t reader = tables_.readers[entry];
      if (reader <= 0 || onChain_[entry] || !IsPathGateDevice(tables_.devices[static_cast<size_t>(reader)])) continue;
      // A gate after the node's first reader entry branches: a path of its own with the prefix.
      if (k > 0 && !Open(depth)) return;
      DigitalPath& path = list_.paths.back();
      path.resize(depth);
      path.push_back(reader);
      ++entries_;
      onChain_[entry] = true;
      const int32_t output = tables_.OutputCount(reader) > 0 ? tables_.OutputNode(reader, 1) : 0;
      stack.push_back({output, depth + 1, 0, entry});
    }
  }

  const DigitalTables& tables_;
  DigitalPathList& list_;
  std::vector<bool> onChain_;
  size_t entries_ = 0;
};

}  // namespace

bool IsPathSourceDevice(const DigitalDevice& device) {
  switch (device.code) {
    case kPrimitiveStim: case kPrimitiveFileStim: case kPrimitiveDigitalSwitch: case kPrimitiveDigitalState:
      return true;
    default:
      return IsFlipFlopModelType(device.modelType);
  }
}

bool IsPathGateDevice(const DigitalDevice& device) {
  return device.modelType == kModelGateTiming || device.modelType == kModelTristateGateTiming;
}

DigitalPathList BuildAllPaths(const DigitalTables& tables) {
  DigitalPathList list;
  PathWalk walk(tables, list);
  for (int32_t d = 1; d <= tables.deviceCount && !list.outOfMemory; ++d) {
    if (IsPathSourceDevice(tables.devices[static_cast<size_t>(d)])) walk.PathsFromDevice(d);
  }
  return list;
}

DigitalPathList DigitalPathsFrom(const DigitalTables& tables, int32_t from) {
  DigitalPathList list;
  PathWalk walk(tables, list);
  walk.PathsFromDevice(from);
  return list;
}

DigitalPathList DigitalPathsBetween(const DigitalTables& tables, int32_t from, int32_t to) {
  DigitalPathList list;
  if (from <= 0 || to <= 0) return list;
  DigitalPathList all = DigitalPathsFrom(tables, from);
  list.outOfMemory = all.outOfMemory;
  for (DigitalPath& path : all.paths) {
    // Cut after the first entry that is the target; paths that never reach it, and repeats of
    // a path kept already, go.
    size_t at = 0;
    while (at < path.size() && path[at] != to) ++at;
    if (at == path.size()) continue;
    path.resize(at + 1);
    bool repeated = false;
    for (const DigitalPath& kept : list.paths) repeated = repeated || kept == path;
    if (!repeated) list.paths.push_back(std::move(path));
  }
  return list;
}

void PreparePathDelayTicks(DigitalEngine& engine, const DigitalTimingScale& scale) {
  SetDigitalTimeResolution(engine, 0.0, 1e-6);
  ConvertDigitalTimingToTicks(engine, scale);
}

DigitalPathDelay PathDelays(const DigitalEngine& engine, const DigitalPath& path) {
  // Run 0 starts with the source output going to 0, run 1 with it going to 1.
  int64_t sum[2] = {0, 0};
  int level[2] = {0, 3};
  for (int run = 0; run < 2; ++run) {
    for (const int32_t d : path) {
      if (d <= 0 || static_cast<size_t>(d) >= engine.tables.devices.size()) break;
      const DigitalDevice& device = engine.tables.devices[static_cast<size_t>(d)];
      if (IsInvertingKind(device.code)) level[run] = DigitalInvertLevel[static_cast<size_t>(level[run])];
      sum[run] += PathStageDelay(device, level[run]);
    }
  }
  // The run that ends high times the last output rising.
  const int rising_run = level[0] == 3 ? 0 : 1;
  DigitalPathDelay delay;
  delay.rising = static_cast<double>(sum[rising_run]) * engine.tickUnit;
  delay.falling = static_cast<double>(sum[1 - rising_run]) * engine.tickUnit;
  return delay;
}
