/*
 * Turns the small-signal stamps of devices into additions to matrix elements, looking each element
 * up once and afterwards replaying the lookups by position. After BeginAcStamping, a pass is
 * BeginAcPass, the stamp calls, then EndAcPass; the first pass in each orientation fills that
 * orientation's record and later ones walk it with the shared cursor. A replay never checks rows
 * and columns, so the sequence of calls is what ties a value to its element. Excitations and
 * solution values bypass the record and index the complex vectors directly.
 */
#include "engine/ac_stamps.h"

#include <new>
#include <utility>

#include "core/error_codes.h"
#include "engine/engine_state.h"

namespace {

// The element the call reaches: looked up (and recorded) on the first pass, taken from the record
// on every later one. Null when it can not be had.
AcStampState::ElementRecord& CurrentRecord(AcStampState& ac) { return ac.records[ac.transposed ? 1 : 0]; }

// On a replay, row and column are ignored and the cursor alone picks the element. Two stamps
// swapped between passes would therefore add to each other's elements without an error.
ElementValue* NextAcElement(EngineState& state, int row, int column) {
  AcStampState& ac = state.ac;
  AcStampState::ElementRecord& record = CurrentRecord(ac);
  // Leaving a device out works only on a complete record. While recording, the call goes on to the
  // lookup, because its element must take its place in the record.
  if (ac.writesOff && record.recorded) {
    ++ac.cursor;
    return &ac.discard;
  }
  if (record.recorded) {
    // A pass that makes more calls than the recording one runs out here, and the stamp returns an
    // error.
    if (ac.cursor >= record.elements.size()) return nullptr;
    return record.elements[ac.cursor++];
  }
  // The swap is needed only while recording: a transposed stamp at (3, 5) records element (5, 3),
  // and replays then reach it directly.
  if (ac.transposed) std::swap(row, column);
  if (state.EnsureMatrix() != kOk) return nullptr;
  double* real = state.Matrix()->GetElement(row, column);
  if (real == nullptr) return nullptr;
  // The element's value is an ElementValue whose first member is the real part.
  ElementValue* element = reinterpret_cast<ElementValue*>(real);
  try {
    record.elements.push_back(element);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Keeps the cursor at the end of the record while it grows.
  ac.cursor = record.elements.size();
  return element;
}

// The next `count` elements of a pass that walks a complete record, taken at once; null while the
// pass records, or when the record ends first (the calls one by one then find the fault).
ElementValue* const* RecordedAcElements(EngineState& state, size_t count) {
  AcStampState& ac = state.ac;
  const AcStampState::ElementRecord& record = CurrentRecord(ac);
  // The cursor stays where it was on a refusal, so the caller's single calls start from the same
  // place. With 10 elements and the cursor at 8, a request for 4 is refused, two single calls
  // succeed and the third fails.
  if (!record.recorded || ac.cursor + count > record.elements.size()) return nullptr;
  ElementValue* const* first = record.elements.data() + ac.cursor;
  ac.cursor += count;
  if (ac.writesOff) {
    // All four pointers lead to the one scratch element. The array holds four, so a larger count
    // would need a larger array here.
    ac.discardElements.fill(&ac.discard);
    return ac.discardElements.data();
  }
  return first;
}

}  // namespace

bool AcPassStampsDevice(const EngineState& state, bool fixed) {
  switch (state.ac.pass) {
    case AcStampState::Pass::kFixed: return fixed;
    case AcStampState::Pass::kVarying: return !fixed;
    default: return true;
  }
}

// Adds nothing to a record, so it suits replays only; while recording, a device has to make its
// real calls. The count must equal the calls that device made then, or every later stamp shifts.
void SkipAcCalls(EngineState& state, size_t count) { state.ac.cursor += count; }

AcDeviceWrites::AcDeviceWrites(EngineState& state, bool fixed) : ac_(state.ac), before_(state.ac.writesOff) {
  // Combining with the earlier setting keeps a nested guard from turning writes back on inside a
  // stretch that an outer guard left out.
  ac_.writesOff = before_ || !AcPassStampsDevice(state, fixed);
}

// Restores the setting found at construction, so guards must end in the reverse order of their
// creation.
AcDeviceWrites::~AcDeviceWrites() { ac_.writesOff = before_; }

int AddAcMatrixReal(EngineState& state, int row, int column, double value) {
  ElementValue* element = NextAcElement(state, row, column);
  if (element == nullptr) return kErrorOutOfMemory;
  element->real += value;
  return kOk;
}

int AddAcMatrixImag(EngineState& state, int row, int column, double value) {
  ElementValue* element = NextAcElement(state, row, column);
  if (element == nullptr) return kErrorOutOfMemory;
  element->imaginary += value;
  return kOk;
}

int AddAcConductance(EngineState& state, int a, int b, double g) {
  // The indices follow the order of the single calls below: 0 is (a, a), 1 is (b, b), 2 is (a, b),
  // 3 is (b, a). Changing one order without the other would put values in the wrong elements.
  if (ElementValue* const* e = RecordedAcElements(state, 4)) {
    e[0]->real += g;
    e[1]->real += g;
    e[2]->real += -g;
    e[3]->real += -g;
    return kOk;
  }
  int result = AddAcMatrixReal(state, a, a, g);
  if (result == kOk) result = AddAcMatrixReal(state, b, b, g);
  if (result == kOk) result = AddAcMatrixReal(state, a, b, -g);
  if (result == kOk) result = AddAcMatrixReal(state, b, a, -g);
  return result;
}

int AddAcSusceptance(EngineState& state, int a, int b, double susceptance) {
  if (ElementValue* const* e = RecordedAcElements(state, 4)) {
    e[0]->imaginary += susceptance;
    e[1]->imaginary += susceptance;
    e[2]->imaginary += -susceptance;
    e[3]->imaginary += -susceptance;
    return kOk;
  }
  int result = AddAcMatrixImag(state, a, a, susceptance);
  if (result == kOk) result = AddAcMatrixImag(state, b, b, susceptance);
  if (result == kOk) result = AddAcMatrixImag(state, a, b, -susceptance);
  if (result == kOk) result = AddAcMatrixImag(state, b, a, -susceptance);
  return result;
}

int AddAcAdmittance(EngineState& state, int a, int b, double g, double susceptance) {
  const int result = AddAcConductance(state, a, b, g);
  return result == kOk ? AddAcSusceptance(state, a, b, susceptance) : result;
}

int AddAcTransconductance(EngineState& state, int out_plus, int out_minus, int control_plus,
                          int control_minus, double gr, double gi) {
  int result = AddAcMatrixReal(state, out_plus, control_plus, gr);
  if (result == kOk) result = AddAcMatrixReal(state, out_minus, control_minus, gr);
  if (result == kOk) result = AddAcMatrixReal(state, out_plus, control_minus, -gr);
  if (result == kOk) result = AddAcMatrixReal(state, out_minus, control_plus, -gr);
  // The number of calls depends on gi: four when it is zero, eight otherwise. A device that passed
  // zero while recording and a nonzero value later would take four elements belonging to the
  // stamps after it.
  if (result != kOk || gi == 0.0) return result;
  result = AddAcMatrixImag(state, out_plus, control_plus, gi);
  if (result == kOk) result = AddAcMatrixImag(state, out_minus, control_minus, gi);
  if (result == kOk) result = AddAcMatrixImag(state, out_plus, control_minus, -gi);
  if (result == kOk) result = AddAcMatrixImag(state, out_minus, control_plus, -gi);
  return result;
}

// The pattern is symmetric, so the transposed orientation reaches the same four positions, only in
// a different order.
int AddAcBranch(EngineState& state, int branch, int plus, int minus) {
  int result = AddAcMatrixReal(state, branch, plus, 1.0);
  if (result == kOk) result = AddAcMatrixReal(state, plus, branch, 1.0);
  if (result == kOk) result = AddAcMatrixReal(state, branch, minus, -1.0);
  if (result == kOk) result = AddAcMatrixReal(state, minus, branch, -1.0);
  return result;
}

void AddAcExcitation(EngineState& state, int unknown, double real, double imaginary) {
  std::vector<double>& rhs = state.ac.rightHandSide;
  const size_t at = 2 * static_cast<size_t>(unknown);
  // Unknown 3 uses entries 6 and 7. An index past the vector is dropped silently, like ground.
  if (unknown <= 0 || at + 1 >= rhs.size()) return;
  rhs[at] += real;
  rhs[at + 1] += imaginary;
}

AcValue AcSolutionValue(const EngineState& state, int unknown) {
  const std::vector<double>& x = state.ac.solution;
  const size_t at = 2 * static_cast<size_t>(unknown);
  if (unknown <= 0 || at + 1 >= x.size()) return {};
  return {x[at], x[at + 1]};
}

AcValue AcSolutionDifference(const EngineState& state, int plus, int minus) {
  const AcValue a = AcSolutionValue(state, plus);
  const AcValue b = AcSolutionValue(state, minus);
  return {a.real - b.real, a.imaginary - b.imaginary};
}

// The engine's solution vector must have its final size before this call: 5 unknowns give 10
// doubles in each vector. The records hold raw pointers into the matrix, so they have to be
// emptied before stamping a rebuilt one.
void BeginAcStamping(EngineState& state) {
  AcStampState& ac = state.ac;
  for (AcStampState::ElementRecord& record : ac.records) {
    record.elements.clear();
    record.recorded = false;
  }
  ac.cursor = 0;
  const size_t complex_size = 2 * state.solution.size();
  ac.rightHandSide.assign(complex_size, 0.0);
  ac.solution.assign(complex_size, 0.0);
  ac.excitation.assign(complex_size, 0.0);
}

// Both orientations share this one cursor, so a pass must begin here after the orientation is
// switched, too.
void BeginAcPass(EngineState& state) { state.ac.cursor = 0; }

int EndAcPass(EngineState& state) {
  AcStampState& ac = state.ac;
  AcStampState::ElementRecord& record = CurrentRecord(ac);
  if (!record.recorded) {
    record.recorded = true;
    return kOk;
  }
  // Catches a pass that made too few calls, or overran while its writes were off. Equal counts in
  // a different order go unnoticed.
  return ac.cursor == record.elements.size() ? kOk : kErrorOutOfMemory;
}
