/*
 * Turns probe menu choices and a click position into expression texts. A menu command becomes a
 * variable letter, and for a two-pin quantity the click is measured against the segment between
 * each two pins to choose the pair and its order. The functions keep no state and depend only on
 * their arguments and the constant tables.
 */
#include "plots/tools/probe_expressions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

const char* const kProbeVariableLetters[3] = {"VIPRQCXLBHT", "VI12F", "VIP"};
const char* const kProbeAcFunctions[6] = {"MAG", "DB", "PH", "GD", "RE", "IM"};

char ProbeVariableLetter(int analysis_kind, int command, int first_command) {
  if (analysis_kind < 0 || analysis_kind > 2) return '\0';
  const char* letters = kProbeVariableLetters[analysis_kind];
  // With first_command 100 and analysis kind 0, command 102 gives position 2, the letter 'P'.
  const int position = command - first_command;
  if (position < 0 || position >= static_cast<int>(std::strlen(letters))) return '\0';
  return letters[position];
}

std::string BuildProbeExpression(const ProbeAxisText& axis) {
  const char letter = axis.letter;
  // These return before the AC wrapping at the end, so a sweep variable never gets a function
  // around it.
  if (letter == 'F' || letter == 'T') return std::string(1, letter);
  std::string text;
  const bool blank_pins = axis.pinLetters[0] == ' ' && axis.pinLetters[1] == ' ';
  if (letter == '1' || letter == '2') {
    text = letter == '1' ? "inoise" : "onoise";
  } else if (!axis.partName.empty() && (axis.dcSweepAxis || blank_pins)) {
    text = std::string(1, letter) + "(" + axis.partName + ")";
  } else if (!axis.partName.empty()) {
    if (letter == 'C' || letter == 'Q' || letter == 'V') {
      text = std::string(1, letter) + axis.pinLetters[0] + axis.pinLetters[1] + "(" + axis.partName + ")";
    } else if (letter == 'I') {
      // Only the first pin letter is used for a current; the second is ignored.
      text = std::string("i") + axis.pinLetters[0] + "(" + axis.partName + ")";
    } else {
      text = std::string(1, letter) + "(" + axis.partName + ")";
    }
  } else {
    text = std::string(1, letter) + "(" + axis.nodeName + ")";
  }
  if (axis.acFunction != nullptr) text = std::string(axis.acFunction) + "(" + text + ")";
  return text;
}

namespace {

bool WithinInterval(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

double SquaredDistance(ProbePoint p, ProbePoint q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); }

}  // namespace

PinSegmentDistance PointToPinSegmentDistance(ProbePoint p, ProbePoint a, ProbePoint b) {
  PinSegmentDistance result;
  double dx = b.x - a.x;
  // A vertical pair gets a tiny run instead of a division by zero.
  if (dx == 0.0) dx = 1e-6;
  double s = (b.y - a.y) / dx;
  const double c = a.y - a.x * s;
  // The perpendicular's slope is -1/s, so s must not be zero. This comes after c is computed,
  // which leaves c at a.y for a horizontal pair.
  if (s == 0.0) s = 1e-10;
  // Intersects the pair's line with the perpendicular through the click. For a (0,0), b (10,10)
  // and p (2,4), s is 1 and c is 0, so the foot is (3,3), the measure 1 + 1 = 2, and a is the
  // nearer pin.
  const double fx = (p.x / s + p.y - c) / (s + 1.0 / s);
  const double fy = c + s * fx;
  // One axis is enough, because on a vertical or horizontal pair the substituted slope and
  // rounding can put the foot just outside the pair's empty interval.
  if (!WithinInterval(fx, a.x, b.x) && !WithinInterval(fy, a.y, b.y)) return result;
  // A click beside the segment (inside only the empty interval of a vertical or horizontal
  // pair, or outside both) has no measure: no candidate.
  if ((WithinInterval(p.x, a.x, b.x) && a.x != b.x) || (WithinInterval(p.y, a.y, b.y) && a.y != b.y)) {
    result.measure = (p.x - fx) * (p.x - fx) + (p.y - fy) * (p.y - fy);
    result.firstIsNearer = SquaredDistance(p, b) > SquaredDistance(p, a);
  }
  return result;
}

PinPair FindNearestPinPair(ProbePoint click, const std::vector<ProbePoint>& pins) {
  PinPair pair;
  if (pins.size() < 2) return pair;
  double left = pins[0].x, right = pins[0].x, top = pins[0].y, bottom = pins[0].y;
  for (const ProbePoint& pin : pins) {
    left = std::min(left, pin.x);
    right = std::max(right, pin.x);
    top = std::min(top, pin.y);
    bottom = std::max(bottom, pin.y);
  }
  double best = 1e30;
  for (size_t i = 0; i < pins.size(); ++i) {
    for (size_t j = i + 1; j < pins.size(); ++j) {
      const PinSegmentDistance d = PointToPinSegmentDistance(click, pins[i], pins[j]);
      // A pair that is no candidate measures 1e30, which is not below the starting value, so it is
      // never taken. Of equal measures the earlier pair stays.
      if (d.measure < best) {
        best = d.measure;
        pair.first = static_cast<int>(d.firstIsNearer ? i : j);
        pair.second = static_cast<int>(d.firstIsNearer ? j : i);
      }
    }
  }
  constexpr double kMargin = 4.0;
  const bool inside = click.x >= left - kMargin && click.x <= right + kMargin && click.y >= top - kMargin &&
                      click.y <= bottom + kMargin;
  if (pair.first < 0 || !inside) return {};
  return pair;
}

std::vector<std::string> ProbePowerChoices(bool on_part, uint32_t device_classes, const std::string& part_name) {
  // The device classes of the expression functions PG, PD and PS.
  constexpr uint32_t kGenerated = 0x25D00;
  // These two masks overlap in 0xF8 and together cover 0xFF: class 0x01 gives PD alone, 0x02 PS
  // alone, 0x08 both.
  constexpr uint32_t kDissipated = 0xF9;
  constexpr uint32_t kStored = 0xFE;
  if (!on_part) return {"PST", "PDT", "PGT"};
  const bool generated = (device_classes & kGenerated) != 0;
  const bool dissipated = (device_classes & kDissipated) != 0;
  const bool stored = (device_classes & kStored) != 0;
  if (!generated && !dissipated && !stored) return {};
  // PG is offered only when no low class bit is set; classes 0x101 fall through to the last line
  // and get PS and PD.
  if (generated && (device_classes & 0xFF) == 0) return {"PG(" + part_name + ")"};
  if (dissipated && !generated && !stored) return {"PD(" + part_name + ")"};
  if (stored && !generated && !dissipated) return {"PS(" + part_name + ")"};
  return {"PS(" + part_name + ")", "PD(" + part_name + ")"};
}
