// The analysis values a schematic shows beside its components after a run: the current through
// a part (or through each pin of a transistor), the power it generates, dissipates or stores,
// and its operating condition (SAT, ON, OFF...). The labels are built from the simulator's
// device records and solution while the analysis is set up; each keeps the user's displacement
// of it, which survives the next build (by component and label kind) and the circuit file (its
// "Condition Offsets" section). Node voltages and digital states are the node labels' business.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Circuit;
class EngineState;
class IOKEYS;
struct SchematicItem;

// Kind bits of a label. A current label is kValueCurrent, or with kValueHiddenCurrent when the
// same current is shown at a neighbour in series; a component label any of the power bits and
// kValueCondition.
constexpr uint32_t kValueStoredPower = 1;
constexpr uint32_t kValueGeneratedPower = 2;
constexpr uint32_t kValueDissipatedPower = 4;
constexpr uint32_t kValueCurrent = 8;
constexpr uint32_t kValueCondition = 16;
constexpr uint32_t kValueHiddenCurrent = 32;

struct ValueLabel {
  uint32_t kind = 0;
  double value = 0.0;        // the current, or the generated or dissipated power
  double storedPower = 0.0;
  int32_t x = 0;             // where the label is anchored, eighths
  int32_t y = 0;
  int32_t dx = 0;            // the user's displacement, eighths
  int32_t dy = 0;
  int32_t signState = 1;     // 1 when the current was not negative at the last drawing
  int32_t condition = 0;     // 1 SAT ... 7 WEAK (ConditionName)
  SchematicItem* item = nullptr;
  std::array<int32_t, 4> textRect{};  // left, top, right, bottom of the last drawing, eighths
};

// Appends one label; it takes over the displacement of the previous build's label of the same
// component and kind (the one at the same index first, else the last one).
void AddValueLabel(std::vector<ValueLabel>& labels, const std::vector<ValueLabel>& previous, uint32_t kind,
                   double value, double stored_power, int condition, int32_t x, int32_t y, SchematicItem* item);

// Rebuilds the labels of a schematic from the analysis that is set up (its device lists must be
// the current run's, engine/run_context.h): every part built into a device gets its current,
// power and condition labels in circuit order; the previous labels' displacements are kept.
// Out of memory leaves no labels.
void BuildSchematicValueLabels(std::vector<ValueLabel>& labels, Circuit& circuit, const EngineState& state);

// The texts a label shows for the three displays: a current's magnitude; "pg=", "pd=" and
// "ps=" powers and the condition name, one a line (lines joined by "\r\n"). Empty for a hidden
// current and for what the displays leave out.
std::string ValueLabelText(const ValueLabel& label, bool current, bool power, bool condition);

// The "Condition Offsets" section: writing, one "Offset=PART,kind,x,y,dx,dy" line per label
// that was moved and whose component is still in the circuit; reading, each OFFSET line becomes
// a label of the component of that PART (case ignored; a part no component has is dropped).
// 0, the stream's error, or 15002 when memory runs out.
int ConditionOffsetsSection(IOKEYS& file, std::vector<ValueLabel>& labels, Circuit& circuit);
