// Pattern stimuli: a STIM device drives its outputs with the pattern of its COMMAND text, read
// against its FORMAT (one digit per group of outputs: 1 a bit, 3 an octal digit, 4 a
// hexadecimal digit). A pattern is a list of commands, each a time (absolute, or relative when
// it begins with "+"; a C suffix counts TIMESTEP clock cycles) and what happens then: a value,
// INCR BY / DECR BY a value, or GOTO a LABEL n TIMES or UNTIL a comparison holds; REPEAT n TIMES
// (or FOREVER) ... ENDREPEAT repeats the commands between them.
//
// A pattern is read when the digital tables are built, and expanded once at the start of every
// transient run: every change of the run is queued as a digital event before the time loop
// starts, so nothing of a stimulus is evaluated while the run goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DigitalEngine;

struct StimulusCommand {
  uint16_t flags = 0;
  int32_t link = -1;       // GOTO: the target; REPEAT: its ENDREPEAT; ENDREPEAT: its REPEAT
  double time = 0.0;       // seconds
  double lastTime = 0.0;   // the time the command was last executed at
  std::string value;       // one character per bit, most significant first
  int32_t count = 0;       // REPEAT and GOTO: the passes (-1 for ever)
  int32_t remaining = 0;
};

// Flag bits of a command.
constexpr uint16_t kStimRelative = 0x0001;
constexpr uint16_t kStimAbsolute = 0x0002;
constexpr uint16_t kStimGoto = 0x0004;
constexpr uint16_t kStimUntilLe = 0x0008;
constexpr uint16_t kStimUntilLt = 0x0010;
constexpr uint16_t kStimUntilGt = 0x0020;
constexpr uint16_t kStimUntilGe = 0x0040;
constexpr uint16_t kStimDecrement = 0x0080;
constexpr uint16_t kStimIncrement = 0x0100;
constexpr uint16_t kStimRepeat = 0x0200;
constexpr uint16_t kStimEndRepeat = 0x0400;

struct StimulusGenerator {
  int32_t device = 0;  // the digital device whose outputs it drives
  std::string format;
  int32_t width = 0;   // bits
  std::vector<StimulusCommand> commands;
};

// The bits of a format of the digits 1, 3 and 4; 0 for an empty text, -1 for any other
// character.
int StimulusFormatBitCount(std::string_view format);

// Reads a pattern for a device with `pins` outputs. 0, or the id of the message to show (with
// `argument` for its "%s").
int ParseStimulusPattern(std::string_view text, std::string_view format, int pins, double timestep,
                         StimulusGenerator& generator, std::string& argument);

// Queues the changes of the generator's device from the start of the run to its stop time: the
// first value of each output at tick 0 (it holds from the start), every later change at its tick.
// With `first_values_only` (an AC or DC analysis) the expansion ends after the first command that
// gives a value, whatever its time. 0, or 13194 when the times do not ascend.
int ExpandStimulus(DigitalEngine& engine, StimulusGenerator& generator, double stop_time,
                   bool first_values_only = false);
