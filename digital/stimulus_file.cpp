#include "digital/stimulus_file.h"

#include <cctype>
#include <new>

#include "core/error_codes.h"
#include "core/number_parse.h"

namespace {

constexpr int kExpectingToFollowId = 11901;  // "%EExpecting '%s' to follow '%s'."
constexpr int kInvalidFileValueId = 13192;   // "%EInvalid value '%s'."
constexpr int kMissingGroupNameId = 13252;   // "%EMissing %s signal name."
constexpr int kTimescaleExtraId = 13253;     // "%EExtra text after TIMESCALE value."
constexpr int kValueCountId = 13254;         // "%ENumber of signal names not equal to number of values %s."
constexpr int kSignalNotFoundId = 13255;     // "%ENode %s not found in STIM file %s."
constexpr int kTooManySignalsId = 13256;     // "%EToo many signals in header, exceeded %d max."
constexpr int kTimescaleEqualsId = 13257;    // "%EExpecting '=' after TIMESCALE."
constexpr int kNoDataId = 13261;             // "Either the required blank line ... is missing ..."

constexpr size_t kLongestStimulusLine = 500;
constexpr size_t kMostSignals = 256;

// One header group: its format digit (1, 3 or 4) and the position of its first bit.
struct SignalGroup {
  char digit;
  size_t firstBit;
};

// The words of a line: blanks and commas separate, "(", ")" and "=" stand alone.
std::vector<std::string> StimulusFileWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (const char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      flush();
    } else if (c == '(' || c == ')' || c == '=') {
      flush();
      words.emplace_back(1, c);
    } else {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  flush();
  return words;
}

// The characters a value may hold in a group of each digit.
std::string_view AllowedCharacters(char digit) {
  return digit == '1' ? "?01ZXRF" : digit == '3' ? "?01234567ZXRF" : "?0123456789ABCDEFZX";
}

// The bits of one group's character, most significant first.
std::string ExpandGroup(char digit, char c) {
  const int bits = digit - '0';
  if (bits == 1) return std::string(1, c);
  const int value = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
  if (value < 0) return std::string(static_cast<size_t>(bits), c);
  std::string out;
  for (int b = bits - 1; b >= 0; --b) out += ((value >> b) & 1) != 0 ? '1' : '0';
  return out;
}

class StimulusFileReader {
 public:
  StimulusFileReader(const std::string& file, StimulusFileError& error) : file_(file), error_(error) {}

  int Read(std::string_view text, const std::vector<std::string>& pin_signals, StimulusGenerator& generator);

 private:
  int Fail(int id, std::vector<std::string> args = {}) {
    error_.id = id;
    error_.args = std::move(args);
    error_.line = line_;
    return id;
  }
  int HeaderLine(const std::vector<std::string>& words);
  int DataLine(std::string_view line, const std::vector<size_t>& pin_bits, StimulusGenerator& generator);

  const std::string& file_;
  StimulusFileError& error_;
  int line_ = 0;
  double timescale_ = 1.0;
  std::vector<std::string> names_;  // one per bit
  std::vector<SignalGroup> groups_;
};

int StimulusFileReader::HeaderLine(const std::vector<std::string>& words) {
  if (words[0] == "TIMESCALE") {
    if (words.size() < 2 || words[1] != "=") return Fail(kTimescaleEqualsId);
    if (words.size() != 3) return Fail(kTimescaleExtraId);
    timescale_ = ParseNumber(words[2]);
    return kOk;
  }
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    char digit = '1';
    size_t count = 1;
    if (word == "HEX" || word == "OCT") {
      digit = word == "HEX" ? '4' : '3';
      count = word == "HEX" ? 4 : 3;
      if (at + 1 >= words.size() || words[at + 1] != "(") return Fail(kExpectingToFollowId, {"(", word});
      at += 2;
      const size_t first = at;
      while (at < words.size() && words[at] != ")" && at - first < count) ++at;
      if (at - first < count) {
        if (at < words.size() && words[at] == ")") return Fail(kMissingGroupNameId, {word});
        return Fail(kExpectingToFollowId, {")", at > first ? words[at - 1] : word});
      }
      if (at >= words.size() || words[at] != ")") return Fail(kExpectingToFollowId, {")", words[at - 1]});
      groups_.push_back({digit, names_.size()});
      for (size_t k = first; k < first + count; ++k) names_.push_back(words[k]);
    } else {
      if (word == "(" || word == ")" || word == "=") return Fail(kExpectingToFollowId, {"(", word});
      groups_.push_back({digit, names_.size()});
      names_.push_back(word);
    }
    if (names_.size() > kMostSignals) {
      error_.number = static_cast<int>(kMostSignals);
      return Fail(kTooManySignalsId);
    }
  }
  return kOk;
}

int StimulusFileReader::DataLine(std::string_view line, const std::vector<size_t>& pin_bits,
                                 StimulusGenerator& generator) {
  const std::vector<std::string> words = StimulusFileWords(line);
  StimulusCommand command;
  std::string time = words[0];
  size_t next = 1;
  command.flags = kStimAbsolute;
  if (time[0] == '+') {
    command.flags = kStimRelative;
    time.erase(0, 1);
    if (time.empty() && next < words.size()) time = words[next++];
  }
  command.time = ParseNumber(time) * timescale_;
  std::string value;
  for (; next < words.size(); ++next) value += words[next];
  if (value.size() != groups_.size()) return Fail(kValueCountId, {value});
  std::string bits;
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (AllowedCharacters(groups_[g].digit).find(value[g]) == std::string_view::npos) {
      return Fail(kInvalidFileValueId, {value});
    }
    bits += ExpandGroup(groups_[g].digit, value[g]);
  }
  // The pins in pin order, each the bit of its signal.
  for (const size_t bit : pin_bits) command.value += bits[bit];
  generator.commands.push_back(std::move(command));
  return kOk;
}

int StimulusFileReader::Read(std::string_view text, const std::vector<std::string>& pin_signals,
                             StimulusGenerator& generator) {
  bool in_header = true;
  std::vector<size_t> pin_bits;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, std::min(end - at, kLongestStimulusLine));
    at = end + 1;
    ++line_;
    // A line of blanks ends the header; one that only holds a comment is passed over.
    const bool blank = StimulusFileWords(line).empty();
    line = line.substr(0, std::min(line.find(';'), line.find('*')));
    const std::vector<std::string> words = StimulusFileWords(line);
    if (in_header) {
      if (words.empty() && !blank) continue;
      if (words.empty()) {
        // The first empty line ends the header: each pin takes its signal.
        in_header = false;
        for (const std::string& signal : pin_signals) {
          size_t found = names_.size();
          for (size_t k = 0; k < names_.size() && found == names_.size(); ++k) {
            if (names_[k] == signal) found = k;
          }
          if (found == names_.size()) return Fail(kSignalNotFoundId, {signal, file_});
          pin_bits.push_back(found);
        }
        continue;
      }
      if (const int id = HeaderLine(words); id != kOk) return id;
      continue;
    }
    if (words.empty()) continue;
    if (const int id = DataLine(line, pin_bits, generator); id != kOk) return id;
  }
  line_ = 0;
  if (generator.commands.empty()) return Fail(kNoDataId);
  generator.format = std::string(pin_signals.size(), '1');
  generator.width = static_cast<int32_t>(pin_signals.size());
  return kOk;
}

}  // namespace

int ParseStimulusFile(std::string_view text, const std::vector<std::string>& pin_signals, const std::string& file,
                      StimulusGenerator& generator, StimulusFileError& error) {
  error = StimulusFileError();
  generator.commands.clear();
  StimulusFileReader reader(file, error);
  return reader.Read(text, pin_signals, generator);
}
