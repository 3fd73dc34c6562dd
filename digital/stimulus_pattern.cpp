/*
 * Turns the words of a stimulus pattern into a flat command list, then runs that list once to
 * queue the output changes. Parsing works on upper-cased words and resolves GOTO, REPEAT and
 * ENDREPEAT to command indexes held in `link`, so the list must not be reordered afterwards.
 * Expansion acts as a small interpreter: a position in the list, a running time and the current
 * bit text carry over from command to command, and changed bits become queue events. The parser
 * hands back a generator without setting its device, which must be set before expansion.
 */
#include "digital/stimulus_pattern.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "digital/digital_engine.h"
#include "engine/time_event_queue.h"
#include "expr/digital_expr_levels.h"

namespace {

// These ids are returned to the caller as they are, with kOk meaning success, so each value has to
// match the message it selects.
constexpr int kExtraTextId = 11903;
constexpr int kPinCountMismatchId = 13181;
constexpr int kEmptyLoopId = 13182;
constexpr int kNoLabelId = 13183;
constexpr int kUntilComparisonId = 13184;
constexpr int kExpectingAfterTimeId = 13185;
constexpr int kIllegalGotoId = 13186;
constexpr int kIllegalFormatDigitId = 13190;
constexpr int kTooManyLabelsId = 13191;
constexpr int kInvalidValueId = 13192;
constexpr int kWidthTooLargeId = 13193;
constexpr int kTimesNotAscendingId = 13194;
constexpr int kRepeatTooDeepId = 13195;
constexpr int kExpectingRepeatCountId = 13196;
constexpr int kIllegalRepeatId = 13197;
constexpr int kEndRepeatAloneId = 13198;
constexpr int kRepeatNotClosedId = 13199;
constexpr int kMissingFormatId = 13200;
constexpr int kMissingById = 13201;
constexpr int kMissingTimeId = 13202;
constexpr int kMissingLabelNameId = 13203;
constexpr int kMissingTimesId = 13204;
constexpr int kLabelInRepeatId = 13206;
constexpr int kTimestepNotPositiveId = 13207;

constexpr int kMostLabels = 50;
constexpr size_t kDeepestRepeat = 20;
// Commands executed in one expansion before a pattern that never advances its time is given up.
constexpr int64_t kMostSteps = 1'000'000;

// A label holds the index that the next command will get, so it may equal the size of the command
// list while nothing follows it yet.
struct StimulusLabel {
  std::string name;
  int32_t command = 0;
};

// The equals sign separates words just as white space does, so "label=loop" gives LABEL and LOOP.
// Upper-casing here is what makes keywords, label names and digits match in either case.
std::vector<std::string> StimulusWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '=') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// One leading minus is accepted, so -1 can ask for an endless GOTO; a lone "-" is refused because
// no digit follows it.
bool IsInteger(const std::string& word) {
  if (word.empty()) return false;
  const size_t first = word[0] == '-' ? 1 : 0;
  return first < word.size() && std::all_of(word.begin() + static_cast<std::ptrdiff_t>(first), word.end(),
                                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The value expanded to one character per bit; empty when a character is not allowed for its
// format digit.
std::string ExpandStimulusValue(const std::string& value, const std::string& format) {
  // RND gives one "?" per bit rather than random bits, so the drawing is left to the expansion and
  // happens again at every execution.
  if (value == "RND") return std::string(static_cast<size_t>(StimulusFormatBitCount(format)), '?');
  // The value needs one character per format digit, not one per bit: format "14" takes two
  // characters and gives five bits, so 1A becomes 11010.
  if (value.size() != format.size()) return {};
  std::string bits;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const int digit = format[i] - '0';
    const std::string_view allowed = digit == 1 ? "?01ZXRF" : digit == 3 ? "?01234567ZXRF" : "?0123456789ABCDEFZX";
    if (allowed.find(c) == std::string_view::npos) return {};
    const bool numeral = std::isxdigit(static_cast<unsigned char>(c)) != 0;
    if (digit == 1) {
      bits += c;
    } else if (numeral) {
      const int number = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0' : c - 'A' + 10;
      for (int b = digit - 1; b >= 0; --b) bits += ((number >> b) & 1) != 0 ? '1' : '0';
    } else {
      // A level character stands for the whole group, so X in a hexadecimal group becomes XXXX.
      bits.append(static_cast<size_t>(digit), c);
    }
  }
  return bits;
}

// Tells whether the text can be used as a number; "?" passes because BitsValue draws a bit for it.
bool BinaryText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1' || c == '?'; });
}

// A small fixed-seed generator for the random bits of "?" values, so that a run repeats.
struct RandomBits {
  // The state must start nonzero: shifts and exclusive-ors would keep a zero state at zero and
  // make every bit "0".
  uint32_t state = 0x2545F491u;
  char Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 1) != 0 ? '1' : '0';
  }
};

// Reads the text from its most significant bit. Characters other than "1" and "?" count as 0, so X
// or Z must be ruled out with BinaryText beforehand where that matters. Each "?" advances the
// random sequence.
uint64_t BitsValue(const std::string& text, RandomBits& random) {
  uint64_t value = 0;
  for (const char c : text) value = value << 1 | ((c == '?' ? random.Next() : c) == '1' ? 1 : 0);
  return value;
}

std::string BitsText(uint64_t value, int width) {
  std::string text(static_cast<size_t>(width), '0');
  for (int b = 0; b < width; ++b) {
    if (((value >> b) & 1) != 0) text[static_cast<size_t>(width - 1 - b)] = '1';
  }
  return text;
}

}  // namespace

int StimulusFormatBitCount(std::string_view format) {
  int bits = 0;
  for (const char c : format) {
    if (c != '1' && c != '3' && c != '4') return -1;
    bits += c - '0';
  }
  return bits;
}

// Reads the words in one pass, and each command takes as many words as it needs. An error returns
// at once and leaves the commands read so far in the generator, so the list is usable only after
// kOk.
int ParseStimulusPattern(std::string_view text, std::string_view format, int pins, double timestep,
                         StimulusGenerator& generator, std::string& argument) {
  generator.format = std::string(format);
  if (format.empty()) return kMissingFormatId;
  const int width = StimulusFormatBitCount(format);
  if (width < 0) return kIllegalFormatDigitId;
  if (width > 32) return kWidthTooLargeId;
  if (width != pins) return kPinCountMismatchId;
  generator.width = width;
  generator.commands.clear();
  const std::vector<std::string> words = StimulusWords(text);
  std::vector<StimulusLabel> labels;
  std::vector<int32_t> open_repeats;
  // Beyond the last word this gives an empty string, so a missing word fails the checks as a wrong
  // one does, and `i` may run past the end. The static string keeps the returned reference valid.
  auto word = [&](size_t i) -> const std::string& {
    static const std::string kNone;
    return i < words.size() ? words[i] : kNone;
  };
  // An empty expansion can mean refusal because the format has been checked to hold at least one
  // digit.
  auto value_of = [&](const std::string& w, std::string& bits) {
    bits = ExpandStimulusValue(w, generator.format);
    if (bits.empty()) {
      argument = w;
      return kInvalidValueId;
    }
    return kOk;
  };
  for (size_t i = 0; i < words.size();) {
    const std::string& first = words[i++];
    // The index that the next command pushed will take; labels and repeat links are built on it.
    const auto index = static_cast<int32_t>(generator.commands.size());
    if (first == "LABEL") {
      if (!open_repeats.empty()) return kLabelInRepeatId;
      if (word(i).empty()) return kMissingLabelNameId;
      if (static_cast<int>(labels.size()) >= kMostLabels) return kTooManyLabelsId;
      labels.push_back({word(i++), index});
      continue;
    }
    StimulusCommand command;
    if (first == "REPEAT") {
      if (open_repeats.size() >= kDeepestRepeat) return kRepeatTooDeepId;
      const std::string& count = word(i++);
      if (count.empty()) return kExpectingRepeatCountId;
      if (count == "FOREVER") {
        command.count = -1;
      } else {
        if (count[0] != '-' && std::isdigit(static_cast<unsigned char>(count[0])) == 0) return kIllegalRepeatId;
        command.count = ParseInt(count);
        if (word(i++) != "TIMES") return kMissingTimesId;
      }
      command.flags = kStimRepeat;
      open_repeats.push_back(index);
      generator.commands.push_back(command);
      continue;
    }
    if (first == "ENDREPEAT") {
      if (open_repeats.empty()) return kEndRepeatAloneId;
      command.flags = kStimEndRepeat;
      // The two ends are linked to each other: ENDREPEAT goes back to its REPEAT, and an exhausted
      // REPEAT goes on behind its ENDREPEAT. The innermost open REPEAT is the one closed.
      command.link = open_repeats.back();
      generator.commands[static_cast<size_t>(open_repeats.back())].link = index;
      open_repeats.pop_back();
      generator.commands.push_back(command);
      continue;
    }
    // A time, then what happens at it.
    std::string time_text;
    // The sign may stand apart from its number, so "+5NS" and "+ 5NS" read alike.
    if (first[0] == '+') {
      command.flags = kStimRelative;
      time_text = first.substr(1);
      if (time_text.empty()) time_text = word(i++);
      if (time_text.empty()) return kMissingTimeId;
    } else if (std::isdigit(static_cast<unsigned char>(first[0])) != 0 || first[0] == '.') {
      command.flags = kStimAbsolute;
      time_text = first;
    } else {
      argument = first;
      return kExtraTextId;
    }
    command.time = ParseNumber(time_text);
    // The flags describe the number just parsed, so they must be read before another one is. An
    // error is let pass when the cycle flag is set, since the text was then a count of clock
    // cycles.
    if (ParseErrorFlag != 0 && ParseCycleFlag == 0) {
      argument = time_text;
      return kExtraTextId;
    }
    if (ParseCycleFlag != 0) {
      // Written as a negation so that a NaN timestep is refused too. With a timestep of 20 ns, 5C
      // becomes 100 ns.
      if (!(timestep > 0.0)) return kTimestepNotPositiveId;
      command.time *= timestep;
    }
    const std::string& what = word(i++);
    if (what.empty()) return kExpectingAfterTimeId;
    if (what == "GOTO") {
      command.flags |= kStimGoto;
      const std::string& label = word(i++);
      // The search covers only labels already read, so a GOTO can only go backwards. If a name was
      // given twice, the first one is found.
      const auto found = std::find_if(labels.begin(), labels.end(), [&](const StimulusLabel& l) { return l.name == label; });
      if (found == labels.end()) return kNoLabelId;
      // The label stands directly before this GOTO, so jumping there would execute nothing but the
      // GOTO itself.
      if (found->command == index) return kEmptyLoopId;
      command.link = found->command;
      const std::string& next = word(i++);
      if (IsInteger(next)) {
        // The count is the number of jumps, not of passes: with 3 TIMES the commands after the
        // label run once and then three times more.
        command.count = ParseInt(next);
        if (word(i++) != "TIMES") return kIllegalGotoId;
      } else if (next == "UNTIL") {
        const std::string& comparison = word(i++);
        if (comparison == "GT") {
          command.flags |= kStimUntilGt;
        } else if (comparison == "GE") {
          command.flags |= kStimUntilGe;
        } else if (comparison == "LT") {
          command.flags |= kStimUntilLt;
        } else if (comparison == "LE") {
          command.flags |= kStimUntilLe;
        } else {
          return kUntilComparisonId;
        }
        if (const int id = value_of(word(i++), command.value); id != kOk) return id;
      } else {
        return kIllegalGotoId;
      }
    } else if (what == "INCR" || what == "DECR") {
      command.flags |= what == "INCR" ? kStimIncrement : kStimDecrement;
      if (word(i++) != "BY") return kMissingById;
      if (const int id = value_of(word(i++), command.value); id != kOk) return id;
    } else {
      const char c = what[0];
      // Looks at the first character to choose the message: HELLO is extra text, while 12G begins
      // like a value and is refused later as an invalid one.
      if (!(std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '?' || c == 'R' || c == 'X' || c == 'Z' ||
            what == "RND")) {
        argument = what;
        return kExtraTextId;
      }
      if (const int id = value_of(what, command.value); id != kOk) return id;
    }
    command.remaining = command.count;
    generator.commands.push_back(command);
  }
  if (!open_repeats.empty()) return kRepeatNotClosedId;
  return kOk;
}

// Executes the commands in order with `at` as the position, and queues an event for each output
// whose level changes. Events already queued stay queued when it returns an error or reaches the
// step limit.
int ExpandStimulus(DigitalEngine& engine, StimulusGenerator& generator, double stop_time, bool first_values_only) {
  DigitalTables& t = engine.tables;
  const int32_t device = generator.device;
  if (device < 1 || device > t.deviceCount || engine.queue == nullptr) return kOk;
  const DigitalDevice& d = engine.Device(device);
  const int outputs = t.OutputCount(device);
  const int32_t first_output = t.CountIndex(device) - outputs;
  // The last level given to each output; -1 means none yet, which sends the first one to tick 0.
  std::vector<int> remembered(static_cast<size_t>(outputs), -1);
  std::vector<int32_t> passes(generator.commands.size(), 0);
  // Loop counters are restored from the parsed counts, so the same generator can be expanded again
  // for another run.
  for (StimulusCommand& c : generator.commands) c.remaining = c.count;
  RandomBits random;
  double time = 0.0;
  // The time from which absolute times are counted; loops and jumps move it so that the same
  // commands can recur later.
  double base = 0.0;
  bool first_command = true;
  bool new_base = false;
  bool jumped = false;
  int64_t last_tick = -1;
  std::string v;
  int64_t steps = 0;
  for (size_t at = 0; at < generator.commands.size() && steps < kMostSteps; ++steps) {
    StimulusCommand& command = generator.commands[at];
    if (jumped) {
      // A jump target executes at the GOTO's time and keeps its earlier `lastTime`. With a target
      // at 10 and a GOTO at 30, the base becomes 20, so a following absolute 20 falls at 40. The
      // next GOTO falls at 50, the base becomes 40, and the spacing holds.
      base = time - command.lastTime;
    } else if ((command.flags & (kStimRepeat | kStimEndRepeat)) == 0) {
      if (new_base) {
        base = time;
      } else if (first_command) {
        base = 0.0;
      }
      time = (command.flags & kStimRelative) != 0 ? time + command.time : base + command.time;
      command.lastTime = time;
      first_command = false;
      new_base = false;
    }
    const bool reached_by_jump = jumped;
    jumped = false;
    // First values are wanted whatever their time, so the stop time does not apply to them.
    if (time > stop_time && !first_values_only) break;

    if ((command.flags & kStimRepeat) != 0) {
      if (command.remaining != 0) {
        // From the second pass on, absolute times count from the end of the previous pass:
        // commands at 10 and 20 recur at 30 and 40. An endless loop keeps `remaining` at -1, so
        // `passes` tells its first pass from later ones.
        if (command.remaining != command.count || (command.count == -1 && passes[at] > 0)) new_base = true;
        ++passes[at];
        if (command.remaining != -1) --command.remaining;
        ++at;
      } else {
        // The counter is restored so that an enclosing loop can run this one afresh. Absolute
        // times then count from zero again, unless an enclosing REPEAT starts another pass first.
        // A count of 0 comes here directly and skips the body.
        command.remaining = command.count;
        passes[at] = 0;
        first_command = true;
        at = static_cast<size_t>(command.link) + 1;
      }
      continue;
    }
    if ((command.flags & kStimEndRepeat) != 0) {
      at = static_cast<size_t>(command.link);
      continue;
    }
    if ((command.flags & kStimGoto) != 0) {
      bool jump = false;
      if ((command.flags & (kStimUntilGt | kStimUntilGe | kStimUntilLt | kStimUntilLe)) != 0) {
        const uint64_t x = BitsValue(v, random);
        const uint64_t y = BitsValue(command.value, random);
        // UNTIL names the condition that ends the loop, so the jump is taken on its opposite: with
        // GE 4, a current value of 3 jumps back and 4 goes on.
        if ((command.flags & kStimUntilGt) != 0) jump = y >= x;
        if ((command.flags & kStimUntilGe) != 0) jump = x < y;
        if ((command.flags & kStimUntilLt) != 0) jump = x >= y;
        if ((command.flags & kStimUntilLe) != 0) jump = y < x;
      } else if (command.remaining != 0) {
        if (command.remaining != -1) --command.remaining;
        jump = true;
      } else {
        // The restored counter lets the GOTO jump its full count again if an outer loop comes back
        // to it.
        command.remaining = command.count;
        first_command = true;
      }
      if (jump) {
        jumped = true;
        at = static_cast<size_t>(command.link);
      } else {
        ++at;
      }
      continue;
    }
    (void)reached_by_jump;
    if ((command.flags & (kStimIncrement | kStimDecrement)) != 0) {
      // Arithmetic needs a known number on both sides; otherwise, or before the first value, the
      // outputs stay as they are.
      if (BinaryText(v) && BinaryText(command.value) && !v.empty()) {
        const uint64_t x = BitsValue(v, random);
        const uint64_t y = BitsValue(command.value, random);
        // The mask makes the result wrap at the width: with four bits, 1111 plus 1 gives 0000, and
        // 0000 minus 1 gives 1111. The separate case avoids a shift by 64 or more, which C++
        // leaves undefined.
        const uint64_t mask = generator.width >= 64 ? ~uint64_t{0} : (uint64_t{1} << generator.width) - 1;
        v = BitsText(((command.flags & kStimIncrement) != 0 ? x + y : x - y) & mask, generator.width);
      }
    } else {
      v = command.value;
      // Random bits are settled in the copy, so later INCR or UNTIL commands see the bits really
      // driven, while the command keeps its "?" for the next pass.
      for (char& c : v) {
        if (c == '?') c = random.Next();
      }
    }

    // Times summed from relative steps carry rounding: a millionth of a tick short of a whole
    // tick is that tick.
    const double ticks = std::trunc((time - engine.origin) / engine.tickUnit + 1e-6);
    // Times before the origin go to tick 0, and huge ones are capped before the cast, which would
    // be undefined outside the range of int64_t.
    const int64_t p = ticks > 0.0 ? (ticks >= 4e18 ? INT64_MAX : static_cast<int64_t>(ticks)) : 0;
    // A relative step may stay on the same tick, but an absolute time must move on by at least
    // one.
    if (last_tick >= 0 && (p < last_tick || (p == last_tick && (command.flags & kStimAbsolute) != 0))) {
      return kTimesNotAscendingId;
    }
    last_tick = p;
    if (p > engine.tickLimit) break;
    for (int k = 0; k < outputs && static_cast<size_t>(k) < v.size(); ++k) {
      const int level = DigitalStateIndex(v[static_cast<size_t>(k)]);
      // Only changed bits are queued: going from 0101 to 0111 makes one event, for the third
      // output.
      if (level < 0 || level == remembered[static_cast<size_t>(k)]) continue;
      const int32_t node = t.pool[static_cast<size_t>(first_output + k)];
      const bool floating = level == kLevelZ;
      const int strength = floating ? 0 : FinalLevelNonzero(level) ? d.high : d.low;
      const DigitalState state = MakeState(level, strength);
      int64_t tick = 0;
      // An output's first level, and any change at tick 0, is queued at tick 0 without the extra
      // delay; later ones add the rise or fall delay of their slot.
      if (remembered[static_cast<size_t>(k)] >= 0 && p > 0) {
        tick = p;
        const DigitalOutputSlot& slot = t.outputs[static_cast<size_t>(d.outputBase - (outputs - k))];
        tick += FinalLevelNonzero(level) ? slot.extraRise : slot.extraFall;
      }
      remembered[static_cast<size_t>(k)] = level;
      if (node <= 0) continue;
      engine.Node(node).next = state;
      const uint8_t low = floating ? 0 : d.low;
      const uint8_t high = floating ? 0 : d.high;
      // The queue takes 32-bit ticks, so a tick beyond that range after adding the delay is capped
      // instead of wrapping to an early time.
      if (const int rc = engine.queue->ScheduleTimeEvent(static_cast<uint32_t>(std::min<int64_t>(tick, UINT32_MAX)), low,
                                                         high, true, node, device, state);
          rc != kOk) {
        return rc;
      }
    }
    if (first_values_only) break;
    ++at;
  }
  return kOk;
}
