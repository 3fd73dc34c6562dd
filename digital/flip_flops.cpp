/*
 * Computes the next Q and QB levels of a storage primitive when one of its nodes changes, and
 * chooses the variant that times the change. A request for output 1 does the work: it gathers the
 * pins, runs the edge-triggered or the gated evaluation, calls the timing checks and keeps the QB
 * level in the device's FlipFlopRecord. A request for output 2 only reads that level back, so
 * output 1 has to be evaluated first for the same event. The record also holds the ticks of
 * earlier events, which later checks measure from; they are stored only once engine.settleDone is
 * set.
 */
#include "digital/flip_flops.h"

#include <algorithm>

#include "digital/primitive_codes.h"
#include "digital/timing_checks.h"

namespace {

constexpr int kLevelR = kDigitalLevelRising;
constexpr int kLevelF = kDigitalLevelFalling;

// Pins in the pool: PRESET, CLEAR, CLOCK (or GATE), then the data inputs; QB and Q last.
struct FlipFlopPins {
  // k is 0 for a device with a single data input.
  int32_t preset, clear, clock, data, k, q, qb;
};

FlipFlopPins PinsOf(const DigitalTables& t, int32_t device) {
  const int32_t f = t.First(device);
  const int32_t p = t.CountIndex(device);
  auto at = [&](int32_t i) { return t.pool[static_cast<size_t>(i)]; };
  // The two outputs are taken off the count first. Preset, clear, clock and one data input leave
  // 4, so no k; a second data input makes it 5.
  const bool has_k = p - 2 - f >= 5;
  return {at(f), at(f + 1), at(f + 2), at(f + 3), has_k ? at(f + 4) : 0, at(p - 1), at(p - 2)};
}

// The level of a state as the storage primitives read it: a floating node is X.
int StoredLevel(DigitalState state) { return StateStrength(state) == 0 ? kLevelX : StateLevel(state); }

// PRESET and CLEAR act when low, and one that is falling already counts as low. The same test
// serves for a falling clock and a closing gate.
bool Active(int level) { return level == 0 || level == kLevelF; }

// Three-input NAND over levels: any 0 gives 1; else any X gives X; else R and F together give
// X; else the inverse of the lowest of R, F, 1.
int Nand3(int a, int b, int c) {
  const int levels[3] = {a, b, c};
  bool seen_r = false, seen_f = false, unknown = false;
  // Starting at 3 makes three high inputs give the inverse of 3, while a single R or F among them
  // takes its place.
  int lowest = 3;
  for (int l : levels) {
    if (l == 0) return 3;
    if (l != kLevelR && l != kLevelF && l != 3) unknown = true;
    seen_r = seen_r || l == kLevelR;
    seen_f = seen_f || l == kLevelF;
    if (l == kLevelR || l == kLevelF) lowest = std::min(lowest, l);
  }
  if (unknown || (seen_r && seen_f)) return kLevelX;
  return DigitalInvertLevel[static_cast<size_t>(lowest)];
}

// The timing model parameters the checks read: edge-triggered (UEFF) and gated (UGFF).
constexpr int kEdgeTwpcl = 6, kEdgeTwclkl = 15, kEdgeTwclkh = 18, kEdgeTsudclk = 21, kEdgeTsupcclkh = 24,
              kEdgeThdclk = 27;
// The two sets are not interchangeable: 21 is kEdgeTsudclk in one and kGatedTwgh in the other.
constexpr int kGatedTwpcl = 6, kGatedTwgh = 21, kGatedTsudg = 24, kGatedTsupcgh = 27, kGatedThdg = 30;

// PRESET and CLEAR must have been released long enough before an active clock edge.
void CheckReleasesBeforeEdge(DigitalEngine& engine, int32_t device, const FlipFlopRecord& record, int64_t tick) {
  FlipFlopWidthCheck(engine, device, kEdgeTsupcclkh, tick, record.presetRelease, kCheckInputPreset);
  FlipFlopWidthCheck(engine, device, kEdgeTsupcclkh, tick, record.clearRelease, kCheckInputClear);
}

// A JK or D result that changes Q while the clock is still moving is itself a transition.
int EdgeShaped(int q, int present_q, int clock_level, int moving) {
  // Example: Q at 0, new value 3 and a clock at R give R; once the clock has reached 3, the result
  // stays a plain 3.
  if (q == present_q || clock_level != moving) return q;
  if (q == 0) return kLevelF;
  if (q == 3) return kLevelR;
  return q;
}

// Tests PRESET, then CLEAR, then the clock, then the data inputs, and returns at the first that
// decides the outputs. On kVariantNoChange q and qb are not written and keep the X the caller gave
// them.
int EvaluateEdgeTriggered(DigitalEngine& engine, const FlipFlopPins& pins, int32_t node, int32_t device,
                          FlipFlopRecord& record, int64_t tick, int& q, int& qb) {
  const bool jk = engine.Device(device).code == kPrimitiveJkff;
  const DigitalNodeState& pre = engine.Node(pins.preset);
  const DigitalNodeState& clr = engine.Node(pins.clear);
  const DigitalNodeState& clk = engine.Node(pins.clock);
  const int pre_level = StoredLevel(pre.present), clr_level = StoredLevel(clr.present);
  const int clk_level = StoredLevel(clk.present), clk_previous = StoredLevel(clk.previous);
  const bool record_ticks = engine.settleDone;
  // At the operating point only the levels of PRESET and CLEAR count. With neither active the
  // outputs keep their present levels, and no check runs or tick is stored.
  if (engine.operatingPoint) {
    if (Active(pre_level)) {
      q = 3;
      qb = Active(clr_level) ? 3 : 0;
      return kVariantPreset;
    }
    if (Active(clr_level)) {
      q = 0;
      qb = 3;
      return kVariantClear;
    }
    q = StoredLevel(engine.Node(pins.q).present);
    qb = StoredLevel(engine.Node(pins.qb).present);
    return kVariantOperatingPoint;
  }
  // A rising edge needs a previous level of exactly 0, so 0 to R is one but R to 3 is not. A
  // falling edge accepts any nonzero previous level, so 3 to F and then F to 0 both count.
  const bool rising_edge = (clk_level == 3 || clk_level == kLevelR) && clk_previous == 0;
  const bool falling_edge = Active(clk_level) && clk_previous != 0;
  const bool active_edge = jk ? falling_edge : rising_edge;
  // PRESET and CLEAR let go together, so nothing decides which state remains and both outputs
  // become X. A D flip-flop with an active clock edge at the same moment skips this, as the edge
  // decides.
  if (!Active(pre_level) && !Active(clr_level) && StoredLevel(pre.previous) == 0 && StoredLevel(clr.previous) == 0 &&
      (jk || !active_edge)) {
    q = qb = kLevelX;
    return kVariantPreset;
  }
  // PRESET is tested before CLEAR, but with both active neither wins: Q and QB are both 3.
  if (Active(pre_level)) {
    q = 3;
    qb = Active(clr_level) ? 3 : 0;
    if (record_ticks && node == pins.preset) record.presetAssert = tick;
    return kVariantPreset;
  }
  // PRESET is not active here, so an event on its node ends the pulse, whose width is measured
  // from presetAssert. CLEAR is handled the same way below.
  if (node == pins.preset) {
    FlipFlopWidthCheck(engine, device, kEdgeTwpcl, tick, record.presetAssert, kCheckInputPreset);
    if (record_ticks) record.presetRelease = tick;
  }
  if (Active(clr_level)) {
    q = 0;
    qb = 3;
    if (record_ticks && node == pins.clear) record.clearAssert = tick;
    return kVariantClear;
  }
  if (node == pins.clear) {
    FlipFlopWidthCheck(engine, device, kEdgeTwpcl, tick, record.clearAssert, kCheckInputClear);
    if (record_ticks) record.clearRelease = tick;
  }
  // Only a full 3 on both releases the device. If either is still at R or is X, an active edge
  // gives X on both outputs.
  const bool enabled = pre_level == 3 && clr_level == 3;
  const int present_q = StoredLevel(engine.Node(pins.q).present);
  if (jk) {
    if (falling_edge) {
      // The checks belong to the clock's own event; a J or K change while the clock is still
      // falling re-evaluates the result without repeating them.
      if (node == pins.clock) {
        FlipFlopWidthCheck(engine, device, kEdgeTwclkh, tick, record.clockInactive, kCheckInputJ);
        FlipFlopWidthCheck(engine, device, kEdgeTsudclk, tick, record.dataChange, kCheckInputJ);
        FlipFlopWidthCheck(engine, device, kEdgeTsudclk, tick, record.kChange, kCheckInputK);
        CheckReleasesBeforeEdge(engine, device, record, tick);
      }
      if (record_ticks) record.clockActive = tick;
      if (!enabled) {
        q = qb = kLevelX;
        return kVariantClock;
      }
      // A clock event uses the J and K levels from before the change. When another node changes
      // during the fall, the present levels are used, so the result follows the late input.
      const bool present_inputs = clk_level == kLevelF && node != pins.clock;
      const DigitalNodeState& j = engine.Node(pins.data);
      const DigitalNodeState& k = engine.Node(pins.k);
      const int j_level = StoredLevel(present_inputs ? j.present : j.previous);
      const int k_level = StoredLevel(present_inputs ? k.present : k.previous);
      const int previous_q = StoredLevel(engine.Node(pins.q).previous);
      // A Q in transition counts as the value it is leaving: R as 0, F as 1. Anything else selects
      // the unknown column.
      const int q_index = previous_q == 0 || previous_q == kLevelR ? 0 : previous_q == kLevelF || previous_q == 3 ? 1 : 2;
      const int next = kJkNextState.next[JkIndexOfLevel(j_level)][JkIndexOfLevel(k_level)][q_index];
      q = next == 0 ? 0 : next == 1 ? 3 : kLevelX;
      q = EdgeShaped(q, present_q, clk_level, kLevelF);
      qb = DigitalInvertLevel[static_cast<size_t>(q)];
      return kVariantClock;
    }
    // The clock did not fall, so this event ends the low phase that began at clockActive.
    if (node == pins.clock) {
      FlipFlopWidthCheck(engine, device, kEdgeTwclkl, tick, record.clockActive, kCheckInputJ);
      if (record_ticks) record.clockInactive = tick;
    }
    // Hold time is measured back to the last active edge; the stored tick serves the setup check
    // at the next one.
    if (node == pins.data) {
      FlipFlopWidthCheck(engine, device, kEdgeThdclk, tick, record.clockActive, kCheckInputJ);
      if (record_ticks) record.dataChange = tick;
    }
    if (node == pins.k) {
      FlipFlopWidthCheck(engine, device, kEdgeThdclk, tick, record.clockActive, kCheckInputK);
      if (record_ticks) record.kChange = tick;
    }
    return kVariantNoChange;
  }
  if (rising_edge && node == pins.clock) {
    FlipFlopWidthCheck(engine, device, kEdgeTwclkl, tick, record.clockInactive, kCheckInputD);
    FlipFlopWidthCheck(engine, device, kEdgeTsudclk, tick, record.dataChange, kCheckInputD);
    CheckReleasesBeforeEdge(engine, device, record, tick);
    if (record_ticks) record.clockActive = tick;
    // D is sampled from its previous level, so a D that changes together with the clock does not
    // count for this edge. A D in transition or at X gives X on both outputs.
    const int d = StoredLevel(engine.Node(pins.data).previous);
    if (!enabled || d == kLevelR || d == kLevelF || d == kLevelX) {
      q = qb = kLevelX;
      return kVariantClock;
    }
    q = EdgeShaped(d, present_q, clk_level, kLevelR);
    qb = DigitalInvertLevel[static_cast<size_t>(q)];
    return kVariantClock;
  }
  if (node == pins.clock) {
    FlipFlopWidthCheck(engine, device, kEdgeTwclkh, tick, record.clockActive, kCheckInputD);
    if (record_ticks) record.clockInactive = tick;
    return kVariantNoChange;
  }
  if (node == pins.data) {
    FlipFlopWidthCheck(engine, device, kEdgeThdclk, tick, record.clockActive, kCheckInputD);
    if (record_ticks) record.dataChange = tick;
    // D may still change the result while the clock is rising. With Q heading for 0 and D for 3, Q
    // becomes R; if both head the same way, nothing changes.
    if (clk_level == kLevelR) {
      const int d_final = DigitalFinalLevel(static_cast<uint16_t>(engine.Node(pins.data).present));
      const int q_final = DigitalFinalLevel(static_cast<uint16_t>(engine.Node(pins.q).present));
      if (q_final == 0 && d_final == 3) {
        q = kLevelR;
      } else if (q_final == 3 && d_final == 0) {
        q = kLevelF;
      } else {
        return kVariantNoChange;
      }
      qb = DigitalInvertLevel[static_cast<size_t>(q)];
      return kVariantClock;
    }
  }
  return kVariantNoChange;
}

// Models the device as two input NANDs feeding a cross-coupled NAND pair, solves that for Q and
// QB, and only then picks the variant and runs the checks.
int EvaluateGated(DigitalEngine& engine, const FlipFlopPins& pins, int32_t node, int32_t device,
                  FlipFlopRecord& record, int64_t tick, int& q, int& qb) {
  const bool latch = engine.Device(device).code == kPrimitiveDltch;
  const int pre = StoredLevel(engine.Node(pins.preset).present);
  const int clr = StoredLevel(engine.Node(pins.clear).present);
  const int gate = StoredLevel(engine.Node(pins.clock).present);
  const int s = StoredLevel(engine.Node(pins.data).present);
  // A latch has one data input; its reset side is the inverse of it, so S and R are never both
  // high.
  const int r = latch ? DigitalInvertLevel[static_cast<size_t>(s)] : StoredLevel(engine.Node(pins.k).present);
  const int previous_q = StoredLevel(engine.Node(pins.q).previous);
  const int previous_qb = StoredLevel(engine.Node(pins.qb).previous);
  const bool record_ticks = engine.settleDone;
  // With S and R both low the input NANDs give 3 whatever the gate does, so a pair that already
  // holds opposite levels stays as it is.
  if (!latch && !engine.operatingPoint && pre == 3 && clr == 3 && s == 0 && r == 0 && previous_q != previous_qb) {
    return kVariantNoChange;
  }
  // An active CLEAR blocks the set side and an active PRESET the reset side. Example: PRESET,
  // CLEAR, gate and S at 3 with R at 0 give gate_s 0 and gate_r 3, hence Q 3 and then QB 0.
  const int gate_s = Nand3(clr, s, gate);
  const int gate_r = Nand3(pre, r, gate);
  int qn = previous_q, qbn = previous_qb;
  int q2 = qn, qb2 = qbn;
  // QB is computed from the Q just found, so the order of the two lines matters. The third pass
  // first saves the results of the second; if a final level still differs after it, the loop has
  // not settled and that output becomes X.
  for (int pass = 1; pass <= 3; ++pass) {
    if (pass == 3) {
      q2 = qn;
      qb2 = qbn;
    }
    qn = Nand3(pre, gate_s, qbn);
    qbn = Nand3(clr, gate_r, qn);
  }
  if (DigitalFinalLevel(static_cast<uint16_t>(q2)) != DigitalFinalLevel(static_cast<uint16_t>(qn))) qn = kLevelX;
  if (DigitalFinalLevel(static_cast<uint16_t>(qb2)) != DigitalFinalLevel(static_cast<uint16_t>(qbn))) qbn = kLevelX;
  q = qn;
  qb = qbn;
  // The levels are already set here; variants, checks and ticks apply only outside the operating
  // point.
  if (engine.operatingPoint) return kVariantOperatingPoint;
  int variant = kVariantNoChange;
  if (node == pins.preset) variant = kVariantPreset;
  if (node == pins.clear) variant = kVariantClear;
  if (!Active(pre)) {
    if (node == pins.preset) {
      FlipFlopSetupHoldCheck(engine, device, kGatedTwpcl, tick, record.presetAssert, kCheckInputPreset);
      if (record_ticks) record.presetRelease = tick;
    }
  } else if (record_ticks && node == pins.preset) {
    record.presetAssert = tick;
  }
  if (!Active(clr)) {
    if (node == pins.clear) {
      FlipFlopSetupHoldCheck(engine, device, kGatedTwpcl, tick, record.clearAssert, kCheckInputClear);
      if (record_ticks) record.clearRelease = tick;
    }
  } else if (record_ticks && node == pins.clear) {
    record.clearAssert = tick;
  }
  if (!Active(pre) && !Active(clr)) {
    // With the gate open, the changed node picks the variant. A released PRESET or CLEAR falls
    // under the data path too, replacing the variant set above.
    if (gate == 3 || gate == kLevelR) {
      if (node == pins.clock) {
        variant = kVariantClock;
        if (record_ticks) record.clockActive = tick;
      } else if (node == pins.q || node == pins.qb) {
        variant = 8;
      } else {
        variant = kVariantData;
      }
    } else if (Active(gate) && node == pins.clock) {
      // The gate closes: the releases and the data must have come early enough, the gate must
      // have been open long enough.
      FlipFlopSetupHoldCheck(engine, device, kGatedTsupcgh, tick, record.presetRelease, kCheckInputPreset);
      FlipFlopSetupHoldCheck(engine, device, kGatedTsupcgh, tick, record.clearRelease, kCheckInputClear);
      FlipFlopSetupHoldCheck(engine, device, kGatedTwgh, tick, record.clockActive, kCheckInputD);
      FlipFlopSetupHoldCheck(engine, device, kGatedTsudg, tick, record.dataChange, kCheckInputD);
      if (!latch) variant = 5;
      if (record_ticks) record.clockInactive = tick;
    } else if (node == pins.data || node == pins.k) {
      const int input = latch ? kCheckInputD : node == pins.data ? kCheckInputS : kCheckInputR;
      FlipFlopSetupHoldCheck(engine, device, kGatedThdg, tick, record.clockInactive, input);
      if (record_ticks) {
        // Compares the new q with the level still on the node, before this evaluation's result is
        // applied.
        record.dataChangedQ = q != StoredLevel(engine.Node(pins.q).present);
        record.dataChange = tick;
      }
    }
  }
  // This comes last because it overrides the choice above: a gate event at R, or at 3 while Q was
  // still rising, is timed as data. kVariantClock therefore remains only for a gate at 3 with Q
  // not rising.
  if (node == pins.clock && (gate == kLevelR || (gate == 3 && previous_q == kLevelR))) variant = kVariantData;
  return variant;
}

}  // namespace

DigitalState EvaluateFlipFlop(DigitalEngine& engine, int32_t node, int32_t device, int output, int& variant,
                              int64_t tick, int& low, int& high) {
  DigitalDevice& d = engine.Device(device);
  FlipFlopRecord& record = engine.tables.flipFlops[static_cast<size_t>(d.flipFlop)];
  low = d.low;
  high = d.high;
  int level = kLevelX;
  if (output == 1) {
    const FlipFlopPins pins = PinsOf(engine.tables, device);
    int q = kLevelX, qb = kLevelX;
    const bool gated = d.code == kPrimitiveSrff || d.code == kPrimitiveDltch;
    variant = gated ? EvaluateGated(engine, pins, node, device, record, tick, q, qb)
                    : EvaluateEdgeTriggered(engine, pins, node, device, record, tick, q, qb);
    record.qbLevel = static_cast<int8_t>(qb);
    level = q;
  } else {
    // variant is left untouched here, and the checks are not run a second time for the same event.
    level = record.qbLevel;
  }
  // The strength follows the level the output ends at: high for a nonzero final level, low
  // otherwise.
  return MakeState(level, FinalLevelNonzero(level) ? high : low);
}
