/*
 * Works out the new level and strength of one output of a digital primitive from the present
 * states of the nodes on its inputs. The main function finds the input entries in the engine's
 * shared pool by counting back past the outputs, then turns the kind code into a walk over those
 * entries, a table lookup or a call to the text evaluators. Gates and programmable arrays share
 * the same walks and differ in how an entry is read. Inversion comes last, so a NAND takes the AND
 * path; delay lines and pin delays return before that step.
 */
#include "digital/primitive_output.h"

#include <algorithm>
#include <cstdlib>

#include "digital/primitive_codes.h"
#include "digital/text_primitive_output.h"
#include "models/model_type_table.h"

namespace {

// The sign is dropped because programmable-array entries use a negative number to ask for the
// inverted level; -7 and 7 both name node 7.
const DigitalNodeState& NodeAt(const DigitalEngine& engine, int32_t pool_index) {
  const int32_t n = std::abs(engine.tables.pool[static_cast<size_t>(pool_index)]);
  return engine.tables.nodes[static_cast<size_t>(n)];
}

// The level a gate input contributes: X for a floating node, level 5 or X.
int InputLevel(const DigitalNodeState& node) {
  const int level = StateLevel(node.present);
  if (StateStrength(node.present) == 0 || level == kLevelZ || level == kLevelX) return kLevelX;
  return level;
}

// The level of a PLD pool entry: a negative entry reads its node inverted.
int PldInputLevel(const DigitalEngine& engine, int32_t pool_index) {
  const int32_t entry = engine.tables.pool[static_cast<size_t>(pool_index)];
  const DigitalNodeState& node = NodeAt(engine, pool_index);
  const int level = InputLevel(node);
  if (level == kLevelX) return kLevelX;
  return entry < 0 ? DigitalInvertLevel[static_cast<size_t>(level)] : level;
}

// ANDs the entries a to b in order. It starts from 3, which is also the result of an empty range;
// a 0 decides at once, even after an X, so X, 3 gives X while X, 3, 0 gives 0.
template <typename LevelFn>
int AndWalk(int32_t a, int32_t b, LevelFn&& level_of, bool pld) {
  int r = 3;
  bool seen_r = false, seen_f = false;
  for (int32_t at = a; at <= b; ++at) {
    const int level = level_of(at);
    if (level == kLevelX) {
      r = kLevelX;
      continue;
    }
    if (level == 0) return 0;
    if (r == kLevelX) continue;
    if (level == kLevelQuery) continue;  // level 6 never lowers the result
    r = std::min(r, level);
    if (level == kDigitalLevelRising) {
      seen_r = true;
      // min has just moved to the rising level here, so the falling level that came first is put
      // back.
      if (seen_f) r = kDigitalLevelFalling;
    } else if (level == kDigitalLevelFalling) {
      seen_f = true;
      // A rising and a falling input together: the PLD form falls; the gate form keeps the
      // level that came first (min has already kept R when R came first).
      if (seen_r && pld) r = kDigitalLevelFalling;
    }
  }
  return r;
}

// ORs the entries: an empty range gives 0 and a 3 wins at once, even after an X. Otherwise an X
// sticks, and without one the highest level code is the result, whatever the order.
template <typename LevelFn>
int OrWalk(int32_t a, int32_t b, LevelFn&& level_of) {
  int r = 0;
  for (int32_t at = a; at <= b; ++at) {
    const int level = level_of(at);
    if (level == kLevelX) {
      r = kLevelX;
      continue;
    }
    if (level == 3) return 3;
    if (r != kLevelX && level > r) r = level;
  }
  return r;
}


}  // namespace

bool IsInvertingKind(int code) {
  switch (code) {
    case kPrimitiveInv: case kPrimitiveNand: case kPrimitiveNor: case kPrimitiveNxor:
    case kPrimitiveAoi: case kPrimitiveOai: case kPrimitiveInv3: case kPrimitiveNand3:
    case kPrimitiveNor3: case kPrimitiveNxor3: case kPrimitivePlnand: case kPrimitivePlnor:
    case kPrimitivePlnxor: case kPrimitivePlnandc: case kPrimitivePlnorc: case kPrimitivePlnxorc:
      return true;
    default:
      return false;
  }
}

int GateAnd(const DigitalEngine& engine, int32_t a, int32_t b) {
  return AndWalk(a, b, [&](int32_t at) { return InputLevel(NodeAt(engine, at)); }, false);
}

int GateOr(const DigitalEngine& engine, int32_t a, int32_t b) {
  return OrWalk(a, b, [&](int32_t at) { return InputLevel(NodeAt(engine, at)); });
}

int PldAnd(const DigitalEngine& engine, int32_t a, int32_t b) {
  return AndWalk(a, b, [&](int32_t at) { return PldInputLevel(engine, at); }, true);
}

int PldOr(const DigitalEngine& engine, int32_t a, int32_t b) {
  return OrWalk(a, b, [&](int32_t at) { return PldInputLevel(engine, at); });
}

DigitalState EvaluatePrimitiveOutput(DigitalEngine& engine, int model_type, int32_t node, int32_t device, int code,
                                     int j, int output_count, int64_t tick, int& low, int& high) {
  const DigitalTables& t = engine.tables;
  const DigitalDevice& d = t.devices[static_cast<size_t>(device)];
  low = d.buildLow;
  high = d.buildHigh;
  const int32_t f = t.First(device);
  const int32_t p = t.CountIndex(device);
  // The outputs sit just before index p and the inputs before them. With f = 10, p = 14 and one
  // output, the output is at 13 and last_input is 12; a tri-state gate takes 12 as its enable and
  // leaves 10 and 11 as inputs.
  int32_t last_input = p - output_count - 1;
  if (model_type == kModelTristateGateTiming) {
    const DigitalNodeState& enable = NodeAt(engine, last_input);
    --last_input;
    // An enable that is not a driven 3, an X included, sets both strengths to 0. The level is
    // still computed below, but the state carries no strength, and the caller receives the zeros
    // too.
    if (StateStrength(enable.present) == 0 || StateLevel(enable.present) != 3) low = high = 0;
  }
  int level = kLevelQuery;
  if (model_type == kModelDelayLineTiming) {
    level = StateLevel(NodeAt(engine, f).present);
    return MakeState(level, FinalLevelNonzero(level) ? high : low);
  }
  switch (code) {
    case kPrimitiveBuf: case kPrimitiveInv: case kPrimitiveBuf3: case kPrimitiveInv3:
      level = InputLevel(NodeAt(engine, f));
      break;
    case kPrimitiveAnd: case kPrimitiveNand: case kPrimitiveAnd3: case kPrimitiveNand3:
      level = GateAnd(engine, f, last_input);
      break;
    case kPrimitiveOr: case kPrimitiveNor: case kPrimitiveOr3: case kPrimitiveNor3:
      level = GateOr(engine, f, last_input);
      break;
    case kPrimitiveXor: case kPrimitiveNxor: case kPrimitiveXor3: case kPrimitiveNxor3:
      level = DigitalXorTable[StateLevel(NodeAt(engine, f).present)][StateLevel(NodeAt(engine, f + 1).present)];
      break;
    case kPrimitiveAo: case kPrimitiveAoi: case kPrimitiveOa: case kPrimitiveOai: {
      // The group width and count are pool entries between the inputs and the outputs. With f =
      // 10, width 2 and 3 groups, the groups are 10-11, 12-13 and 14-15.
      const int32_t width = t.pool[static_cast<size_t>(p - output_count - 2)];
      const int32_t groups = t.pool[static_cast<size_t>(p - output_count - 1)];
      const bool and_or = code == kPrimitiveAo || code == kPrimitiveAoi;
      level = and_or ? 0 : 3;
      for (int32_t g = 0; g < groups; ++g) {
        const int32_t a = f + g * width;
        const int32_t b = a + width - 1;
        level = and_or ? DigitalOrTable[level][GateAnd(engine, a, b)] : DigitalAndTable[level][GateOr(engine, a, b)];
      }
      break;
    }
    case kPrimitivePullUp:
      level = 3;
      break;
    case kPrimitivePullDown:
      level = 0;
      break;
    case kPrimitivePland: case kPrimitivePlnand: case kPrimitivePlandc: case kPrimitivePlnandc:
      level = PldAnd(engine, f, last_input);
      break;
    case kPrimitivePlor: case kPrimitivePlnor: case kPrimitivePlorc: case kPrimitivePlnorc:
      level = PldOr(engine, f, last_input);
      break;
    case kPrimitivePlxor: case kPrimitivePlnxor: case kPrimitivePlxorc: case kPrimitivePlnxorc:
      // The first two connected inputs; an output whose fuses connect one input follows it, and
      // one with none stays 0 (the pool past the connected inputs holds the output).
      if (last_input >= f + 1) {
        level = DigitalXorTable[PldInputLevel(engine, f)][PldInputLevel(engine, f + 1)];
      } else {
        level = last_input == f ? PldInputLevel(engine, f) : 0;
      }
      break;
    case kPrimitiveLogicExp:
      level = EvaluateLogicExpLevel(engine, device, j, output_count);
      break;
    case kPrimitivePinDelay:
      // The rules give the whole state with its strengths.
      return EvaluatePinDelayOutput(engine, node, device, j, tick, low, high);
    case kPrimitiveConstraint:
      EvaluateConstraint(engine, node, device, tick);
      // The checks run for their effects only; the output itself is a constant 3.
      level = 3;
      break;
    default:
      level = kLevelQuery;
      break;
  }
  // The mask keeps the table index within 0 to 7.
  if (IsInvertingKind(code)) level = DigitalInvertLevel[static_cast<size_t>(level & 7)];
  return MakeState(level, FinalLevelNonzero(level) ? high : low);
}
