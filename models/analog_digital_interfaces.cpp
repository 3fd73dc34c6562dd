#include "models/analog_digital_interfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/time_event_queue.h"
#include "models/resistor.h"

namespace {

constexpr int kIllegalDtoAInputId = 15032;    // "%EIllegal digital state on DtoA input."
constexpr int kNoAtoDStartStateId = 15033;    // "%ECan't find X or 0 states in AtoD model."
constexpr int kNoDtoAStartStateId = 15034;    // "%ECan't find X or 0 states in DtoA model."
constexpr int kIllegalStateLetterId = 15035;  // "%EIllegal state character in model statement."

// A switching time of 0 switches in 0.1 ns.
constexpr double kShortestSwitchingTime = 1e-10;

// The letters of the digital levels, in level order; a node without strength reads "Z".
constexpr std::string_view kLevelLetters = "0RF1XZ?";

int LevelOfLetter(char letter) {
  const size_t at = kLevelLetters.find(letter);
  return at == std::string_view::npos || at > 4 ? -1 : static_cast<int>(at);
}

char LetterOfNodeState(const uint16_t* state) {
  if (state == nullptr) return 'X';
  if (((*state >> 3) & 63) == 0) return 'Z';
  return kLevelLetters[std::min<size_t>(*state & 7u, kLevelLetters.size() - 1)];
}

double InterfaceVoltage(const std::vector<double>& solution, int node) {
  return node > 0 && static_cast<size_t>(node) < solution.size() ? solution[static_cast<size_t>(node)] : 0.0;
}

// The start state of a model: the one named X, else the one named 0; -1 for neither.
template <class State>
int StartState(const std::vector<State>& states) {
  for (const char wanted : {'X', '0'}) {
    for (size_t i = 0; i < states.size(); ++i) {
      if (states[i].letter == wanted) return static_cast<int>(i);
    }
  }
  return -1;
}

int DtoAStateOfLetter(const DtoAInterface& d, char letter) {
  for (size_t i = 0; i < d.states.size(); ++i) {
    if (d.states[i].letter == letter) return static_cast<int>(i);
  }
  return -1;
}

double SwitchingTimeOf(const DtoAStateDrive& s) {
  return s.switchingTime > 0.0 ? s.switchingTime : kShortestSwitchingTime;
}

// Takes a state at once: start and target values the same.
void SetDtoAState(DtoAInterface& d, int index, double time) {
  const DtoAStateDrive& s = d.states[static_cast<size_t>(index)];
  d.switchingTime = SwitchingTimeOf(s);
  d.lowStart = d.lowTarget = s.lowResistance;
  d.highStart = d.highTarget = s.highResistance;
  d.start = time;
  d.present = index;
  d.previous = index;
}

void WriteResistors(DtoAInterface& d, double f) {
  if (d.low != nullptr) d.low->value = d.lowTarget + (d.lowStart - d.lowTarget) * f;
  if (d.high != nullptr) d.high->value = d.highTarget + f * (d.highStart - d.highTarget);
}

// Gives the interface the state, and keeps its range beside it.
void TakeAtoDState(AtoDInterface& a, int index) {
  a.present = a.found = index;
  const AtoDStateRange& range = a.states[static_cast<size_t>(index)];
  a.presentLow = range.low;
  a.presentHigh = range.high;
}

// The state of the interface for the voltage of the solution; -1 after an illegal letter (the
// error is pending).
int SearchAtoD(AtoDInterface& a, const std::vector<double>& solution, bool& inside) {
  const double v = InterfaceVoltage(solution, a.analogNode) - InterfaceVoltage(solution, a.referenceNode);
  // Most interfaces at most points hold their state: its range is where the search would look
  // first, and its letter was checked when it was taken. A circuit of many interfaces that do not
  // switch then costs two comparisons per interface and iteration.
  if (a.presentLow <= v && v < a.presentHigh) {
    inside = true;
    return a.present;
  }
  const int found = FindAtoDState(a.states, a.outsideLetter, a.present, v, inside);
  if (found < 0) return -1;
  if (LevelOfLetter(a.states[static_cast<size_t>(found)].letter) < 0) {
    SetLastErrorFromId(kIllegalStateLetterId);
    return -1;
  }
  return found;
}

// The digital warning of an interface whose input voltage lies outside every state's range.
void ReportAtoDHazard(DigitalRun& digital, const AtoDInterface& a, const std::vector<double>& solution, double time) {
  const double v = InterfaceVoltage(solution, a.analogNode) - InterfaceVoltage(solution, a.referenceNode);
  char line[160];
  std::snprintf(line, sizeof line, "Analog input node %s is at %3.3e volts at T=%3.3e\n", a.analogNodeName.c_str(), v,
                time);
  digital.AddWarning("\nDigital Warning\nInput voltage hazard on ATOD interface device " + a.partName + ".\n" + line);
}

}  // namespace

int FindAtoDState(const std::vector<AtoDStateRange>& states, char outside, int present, double v, bool& inside) {
  inside = false;
  const int count = static_cast<int>(states.size());
  if (count == 0) return -1;
  const int first = std::clamp(present, 0, count - 1);
  for (int k = 0; k < count; ++k) {
    const int i = (first + k) % count;
    if (states[static_cast<size_t>(i)].low <= v && v < states[static_cast<size_t>(i)].high) {
      inside = true;
      return i;
    }
  }
  if (outside != 0) {
    for (int i = 0; i < count; ++i) {
      if (states[static_cast<size_t>(i)].letter == outside) return i;
    }
  }
  int nearest = 0;
  double distance = HUGE_VAL;
  for (int i = 0; i < count; ++i) {
    const double middle = (states[static_cast<size_t>(i)].low + states[static_cast<size_t>(i)].high) * 0.5;
    if (std::fabs(middle - v) < distance) {
      distance = std::fabs(middle - v);
      nearest = i;
    }
  }
  return nearest;
}

int LoadAtoDInterfaces(EngineState& state, DeviceList& list) {
  // A crossing is looked for only inside a step of the time loop, from the last accepted point.
  if (state.AnalysisPhase != kAnalysisTransient || state.newerTimePoint.size() != state.solution.size()) return kOk;
  const double reltol = state.reltol;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& a = static_cast<AtoDInterface&>(*node);
    bool inside = false;
    const int found = SearchAtoD(a, state.solution, inside);
    if (found < 0) return LastErrorId();
    a.found = found;
    if (a.states[static_cast<size_t>(found)].letter == a.states[static_cast<size_t>(a.present)].letter) continue;
    const double v_old = InterfaceVoltage(state.newerTimePoint, a.analogNode) - InterfaceVoltage(state.newerTimePoint, a.referenceNode);
    const double v_new = InterfaceVoltage(state.solution, a.analogNode) - InterfaceVoltage(state.solution, a.referenceNode);
    state.interfaceEvent = true;
    if (v_new == v_old) continue;
    const AtoDStateRange& range = a.states[static_cast<size_t>(a.present)];
    const double threshold = v_new - v_old <= 0.0 ? range.low : range.high;
    const double crossing = (threshold - v_old) / (v_new - v_old);
    // The last accepted voltage already lies past the present state's edge, in a gap between
    // two states' ranges that the nearest state held: the step has no crossing to land on, and
    // cutting it again and again would only creep up on the next state's edge without end.
    if (!(crossing > 0.0)) continue;
    const double t = std::max((2.0 * reltol + 1.0) * crossing, 0.01);
    const double overshoot = std::fabs(v_new - threshold) / std::max(std::fabs(threshold), 1.0);
    if (t > 0.0 && t < 1.0 - reltol && overshoot > reltol) {
      state.interfaceStepCut = true;
      state.interfaceCrossingFraction = std::min(state.interfaceCrossingFraction, t);
    }
  }
  return kOk;
}

int LoadDtoAInterfaces(EngineState& state, DeviceList& list) {
  const bool transient = state.AnalysisPhase == kAnalysisTransient;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& d = static_cast<DtoAInterface&>(*node);
    double f = 0.0;
    if (transient) f = std::clamp(1.0 - (state.time - d.start) / d.switchingTime, 0.0, 1.0);
    WriteResistors(d, f);
  }
  return kOk;
}

int ResetAtoDInterfaces(EngineState&, DeviceList& list, const TransientTimes&, TimeEventQueue&) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& a = static_cast<AtoDInterface&>(*node);
    const int start = StartState(a.states);
    if (start < 0) return SetLastErrorFromId(kNoAtoDStartStateId);
    TakeAtoDState(a, start);
    a.warned = false;
  }
  return kOk;
}

int ResetDtoAInterfaces(EngineState&, DeviceList& list, const TransientTimes& times, TimeEventQueue&) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& d = static_cast<DtoAInterface&>(*node);
    int start = d.initialState >= 0 && d.initialState < static_cast<int>(d.states.size()) ? d.initialState : -1;
    if (start < 0) start = StartState(d.states);
    if (start < 0) return SetLastErrorFromId(kNoDtoAStartStateId);
    SetDtoAState(d, start, times.tmin);
    d.previous = -1;
    WriteResistors(d, 0.0);
  }
  return kOk;
}

int AtoDStatesToDigital(EngineState& state, DeviceList& list) {
  DigitalRun* digital = state.run.digital.get();
  // At the operating point every interface gives its state; at a point of the time loop only
  // those whose state changed.
  const bool operating_point = state.AnalysisPhase != kAnalysisTransient;
  std::vector<InterfaceLevel> levels;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& a = static_cast<AtoDInterface&>(*node);
    bool inside = false;
    const int found = SearchAtoD(a, state.solution, inside);
    if (found < 0) return LastErrorId();
    // A voltage outside every state is reported once, until a state holds it again.
    if (!inside && !a.warned && digital != nullptr) ReportAtoDHazard(*digital, a, state.solution, state.time);
    a.warned = !inside;
    const char letter = a.states[static_cast<size_t>(found)].letter;
    if (operating_point || letter != a.states[static_cast<size_t>(a.present)].letter) {
      levels.push_back({a.digitalNode, LevelOfLetter(letter)});
    }
    TakeAtoDState(a, found);
  }
  if (digital == nullptr || levels.empty()) return kOk;
  return digital->ApplyInterfaceLevels(levels, state.time, operating_point);
}

int DtoAOperatingPointStates(EngineState& state, DeviceList& list) {
  const DigitalRun* digital = state.run.digital.get();
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& d = static_cast<DtoAInterface&>(*node);
    const char letter = LetterOfNodeState(digital != nullptr ? digital->NodeState(d.digitalNode) : nullptr);
    const int index = DtoAStateOfLetter(d, letter);
    if (index < 0) return SetLastErrorFromId(kIllegalDtoAInputId);
    if (index != d.present) state.interfaceStateChanged = true;
    SetDtoAState(d, index, d.start);
    WriteResistors(d, 0.0);
  }
  return kOk;
}

int AcceptDtoAInterfaces(EngineState& state, DeviceList& list, const AcceptedTimePoint& point) {
  const DigitalRun* digital = state.run.digital.get();
  // A ramp is followed in steps of at most this part of its switching time.
  const double resolution = 1.0 / std::max(20.0, std::fabs(std::log10(state.reltol)) * 6.0 + 2.0);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto& d = static_cast<DtoAInterface&>(*node);
    const char letter = LetterOfNodeState(digital != nullptr ? digital->NodeState(d.digitalNode) : nullptr);
    const int index = DtoAStateOfLetter(d, letter);
    if (index < 0) return SetLastErrorFromId(kIllegalDtoAInputId);
    if (index != d.present) {
      if (point.first) {
        SetDtoAState(d, index, point.time);
      } else {
        // The new transition starts from the targets of the one before.
        d.lowStart = d.lowTarget;
        d.highStart = d.highTarget;
        const DtoAStateDrive& s = d.states[static_cast<size_t>(index)];
        d.lowTarget = s.lowResistance;
        d.highTarget = s.highResistance;
        d.switchingTime = SwitchingTimeOf(s);
        d.start = point.time;
        d.previous = d.present;
        d.present = index;
      }
    }
    if (point.time - d.start < d.switchingTime) {
      state.interfaceNextBreak = std::min(state.interfaceNextBreak, d.switchingTime * resolution);
    }
  }
  return kOk;
}
