// File stimuli: an FSTIM device drives its outputs from a stimulus file. The file's header (up to
// its first empty line) names the signals: a plain name is one bit, HEX(a b c d) four bits read
// as one hexadecimal digit, OCT(a b c) three bits as one octal digit; a line TIMESCALE=x scales
// every time of the file. Each later line is a time (relative when it begins with "+") and one
// value per header group. Text after ";" or "*" is a comment (a line holding only a comment does
// not end the header); words are separated by blanks or commas; a line is read up to its 500th
// character.
//
// Each output pin takes the header signal of its name (the device's SIGNAMES, else its node's
// name), so the generator drives the pins in pin order and is expanded like a pattern stimulus
// (digital/stimulus_pattern.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "digital/stimulus_pattern.h"

// Where a file stimulus was refused: the message id, its arguments and the line (1-based; 0 when
// the file as a whole is at fault).
struct StimulusFileError {
  int id = 0;
  std::vector<std::string> args;
  int number = 0;  // the number a message shows in place of the arguments (13256); 0 none
  int line = 0;
};

// Reads the text of a stimulus file for a device whose output pins have the signal names given,
// in pin order. `file` names the file in messages. 0 with the generator filled (its format one
// "1" per pin), or the id of the message in `error`.
int ParseStimulusFile(std::string_view text, const std::vector<std::string>& pin_signals, const std::string& file,
                      StimulusGenerator& generator, StimulusFileError& error);
