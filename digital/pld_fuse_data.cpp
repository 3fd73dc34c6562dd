#include "digital/pld_fuse_data.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/error_codes.h"

namespace {

constexpr int kRadixLetterId = 13234;         // "%ERadix flag must be 'B','O', or 'X'."
constexpr int kIllegalFuseValueId = 13235;    // "%EIllegal value '%c' in program data."
constexpr int kFuseCountMissingId = 13236;    // "%EHave not defined number of fuses."
constexpr int kIllegalDefaultId = 13237;      // "%EIllegal default fuse state field."
constexpr int kMissingAddressId = 13238;      // "%EMissing fuse address."
constexpr int kSecondFuseCountId = 13239;     // "%EOnly one QF allowed."
constexpr int kTooManyFusesId = 13240;        // "%EToo many fuses."
constexpr int kUndefinedFuseId = 13241;       // "%EAddress %d has not been defined.\n..."
constexpr int kNoFuseDataId = 13242;          // "%ENo data."
constexpr int kIllegalAddressId = 13249;      // "%EIllegal address %d."
constexpr int kTooMuchDataId = 13250;         // "PLA file has too much data."

// A fuse not yet given a state.
constexpr uint8_t kUndefinedFuse = 2;

bool IsFuseBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

char FuseLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The digits of a radix expanded to bits, the most significant first; a character that is no
// digit of the radix stands for as many bits of itself (so that the fill names it).
std::string ExpandDigits(std::string_view digits, char radix) {
  const int width = radix == 'O' ? 3 : radix == 'X' ? 4 : 1;
  std::string bits;
  for (const char raw : digits) {
    const char c = FuseLetter(raw);
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (width == 1 || value < 0 || value >= (1 << width)) {
      bits.append(static_cast<size_t>(width), c);
      continue;
    }
    for (int b = width - 1; b >= 0; --b) bits += ((value >> b) & 1) != 0 ? '1' : '0';
  }
  return bits;
}

// One field of a JEDEC file: its text from its letter up to its "*" (not included) and the line
// it starts on.
struct JedecField {
  std::string_view text;
  int line = 1;
};

class JedecReader {
 public:
  JedecReader(std::string_view text, PldFuseMap& map, PldFuseError& error) : text_(text), map_(map), error_(error) {}
  int Run();

 private:
  int Fail(int id, const JedecField& field) {
    error_.id = id;
    error_.line = field.line;
    return id;
  }
  // The next field from `at`: false when no field with its "*" is left.
  bool NextField(size_t& at, int& line, JedecField& field);
  int FuseCount(const JedecField& field);
  int Default(const JedecField& field);
  int Fuses(const JedecField& field, bool hexadecimal);

  std::string_view text_;
  PldFuseMap& map_;
  PldFuseError& error_;
  int64_t count_ = -1;                // QF, -1 before it
  uint8_t default_ = kUndefinedFuse;  // the state F gives the fuses no field sets
  bool made_ = false;                 // an L or K field made the map
};

bool JedecReader::NextField(size_t& at, int& line, JedecField& field) {
  while (at < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at])) == 0) {
    if (text_[at] == '\n') ++line;
    ++at;
  }
  if (at >= text_.size()) return false;
  const size_t end = text_.find('*', at);
  if (end == std::string_view::npos) return false;
  field.text = text_.substr(at, end - at);
  field.line = line;
  for (size_t i = at; i < end; ++i) {
    if (text_[i] == '\n') ++line;
  }
  at = end + 1;
  return true;
}

int JedecReader::FuseCount(const JedecField& field) {
  if (count_ >= 0) return Fail(kSecondFuseCountId, field);
  size_t at = 2;
  while (at < field.text.size() && IsFuseBlank(field.text[at])) ++at;
  int64_t count = 0;
  for (; at < field.text.size() && std::isdigit(static_cast<unsigned char>(field.text[at])) != 0; ++at) {
    count = count * 10 + (field.text[at] - '0');
    // A map larger than any device's is refused before it is made.
    if (count > kMostPldFuses) return Fail(kTooManyFusesId, field);
  }
  count_ = count;
  return kOk;
}

int JedecReader::Default(const JedecField& field) {
  size_t at = 1;
  while (at < field.text.size() && IsFuseBlank(field.text[at])) ++at;
  if (at >= field.text.size() || (field.text[at] != '0' && field.text[at] != '1')) return Fail(kIllegalDefaultId, field);
  // A fuse written 0 is intact: connected.
  default_ = field.text[at] == '0' ? 1 : 0;
  return kOk;
}

int JedecReader::Fuses(const JedecField& field, bool hexadecimal) {
  if (count_ < 0) return Fail(kFuseCountMissingId, field);
  if (!made_) {
    map_.fuses.assign(static_cast<size_t>(count_), default_);
    made_ = true;
  }
  // The address: the characters after the letter up to the first blank.
  size_t at = 1;
  const size_t address_end = std::min(field.text.find_first_of(" \t\r\n\f\v", at), field.text.size());
  if (address_end == at) return Fail(kMissingAddressId, field);
  const std::string address_text(field.text.substr(at, address_end - at));
  char* parsed_end = nullptr;
  const long long parsed = std::strtoll(address_text.c_str(), &parsed_end, 10);
  if (parsed < 0) {
    error_.number = static_cast<int32_t>(std::max<long long>(parsed, INT32_MIN));
    return Fail(kIllegalAddressId, field);
  }
  int64_t address = std::min<long long>(parsed, INT64_MAX / 2);
  std::string data;
  for (at = address_end; at < field.text.size(); ++at) {
    if (!IsFuseBlank(field.text[at])) data += field.text[at];
  }
  if (hexadecimal) data = ExpandDigits(data, 'X');
  for (const char c : data) {
    if (c != '0' && c != '1') {
      error_.letter = c;
      return Fail(kIllegalFuseValueId, field);
    }
    if (address >= count_) return Fail(kTooManyFusesId, field);
    map_.fuses[static_cast<size_t>(address++)] = c == '0' ? 1 : 0;
  }
  return kOk;
}

int JedecReader::Run() {
  map_ = PldFuseMap{};
  size_t at = 0;
  int line = 1;
  JedecField field;
  // The first field is the design specification.
  if (!NextField(at, line, field)) return Fail(kNoFuseDataId, {{}, line});
  while (NextField(at, line, field)) {
    const char letter = FuseLetter(field.text[0]);
    int result = kOk;
    if (letter == 'F') {
      result = Default(field);
    } else if (letter == 'Q' && field.text.size() > 1 && FuseLetter(field.text[1]) == 'F') {
      result = FuseCount(field);
    } else if (letter == 'L' || letter == 'K') {
      result = Fuses(field, letter == 'K');
    }
    if (result != kOk) return result;
  }
  if (!made_) return Fail(kNoFuseDataId, {{}, line});
  for (size_t i = 0; i < map_.fuses.size(); ++i) {
    if (map_.fuses[i] > 1) {
      error_.number = static_cast<int32_t>(i);
      error_.line = 0;
      return error_.id = kUndefinedFuseId;
    }
  }
  map_.fromFile = true;
  return kOk;
}

int32_t LayoutValue(double value, int32_t fallback) {
  if (!std::isfinite(value)) return fallback;
  return static_cast<int32_t>(std::clamp(value, -2.0e9, 2.0e9));
}

}  // namespace

int ReadPldDataText(std::string_view text, int32_t fuse_count, PldFuseMap& map, PldFuseError& error) {
  map = PldFuseMap{};
  map.fuses.assign(static_cast<size_t>(std::max(fuse_count, 0)), 0);
  size_t first = 0;
  while (first < text.size() && IsFuseBlank(text[first])) ++first;
  if (first >= text.size()) return kOk;
  const char radix = FuseLetter(text[first]);
  if (radix != 'B' && radix != 'O' && radix != 'X') return error.id = kRadixLetterId;
  const size_t open = text.find('$', first + 1);
  if (open == std::string_view::npos) return kOk;
  const size_t close = text.find('$', open + 1);
  const std::string_view between = text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
  std::string digits;
  for (const char c : between) {
    if (!IsFuseBlank(c)) digits += c;
  }
  const std::string bits = ExpandDigits(digits, radix);
  for (size_t i = 0; i < bits.size() && i < map.fuses.size(); ++i) {
    if (bits[i] != '0' && bits[i] != '1') {
      error.letter = bits[i];
      return error.id = kIllegalFuseValueId;
    }
    map.fuses[i] = bits[i] == '1' ? 1 : 0;
  }
  return kOk;
}

int ReadJedecText(std::string_view text, PldFuseMap& map, PldFuseError& error) {
  JedecReader reader(text, map, error);
  return reader.Run();
}

PldFuseLayout DefaultPldLayout(int inputs, bool complement) {
  PldFuseLayout layout;
  layout.inputStep = complement ? 2 : 1;
  layout.outputStep = inputs * layout.inputStep;
  return layout;
}

PldFuseLayout FilePldLayout(int inputs, bool complement, double offset, double complement_offset, double in_scale,
                            double out_scale) {
  PldFuseLayout layout = DefaultPldLayout(inputs, complement);
  layout.trueOrigin = LayoutValue(offset, layout.trueOrigin);
  layout.complementOrigin = LayoutValue(complement_offset, layout.complementOrigin);
  if (in_scale > 0.0) {
    layout.inputStep = LayoutValue(in_scale, layout.inputStep);
    layout.outputStep = LayoutValue(static_cast<double>(inputs) * in_scale, layout.outputStep);
  }
  if (out_scale > 0.0) layout.outputStep = LayoutValue(out_scale, layout.outputStep);
  return layout;
}

int PldOutputInputs(const PldFuseMap& map, const PldFuseLayout& layout, const std::vector<int32_t>& input_nodes,
                    int outputs, bool complement, std::vector<std::vector<int32_t>>& reads) {
  reads.assign(static_cast<size_t>(std::max(outputs, 0)), {});
  const int64_t count = static_cast<int64_t>(map.fuses.size());
  auto fuse = [&](int64_t at, bool& set) {
    if (at < 0 || at >= count) return false;
    set = map.fuses[static_cast<size_t>(at)] == 1;
    return true;
  };
  int64_t true_origin = layout.trueOrigin;
  int64_t complement_origin = layout.complementOrigin;
  for (int k = 0; k < outputs; ++k) {
    int64_t t = true_origin;
    int64_t c = complement_origin;
    for (const int32_t node : input_nodes) {
      bool connected = false;
      if (!fuse(t, connected)) return kTooMuchDataId;
      if (connected) {
        reads[static_cast<size_t>(k)].push_back(node);
      } else if (complement) {
        bool inverted = false;
        if (!fuse(c, inverted)) return kTooMuchDataId;
        if (inverted) reads[static_cast<size_t>(k)].push_back(-node);
      }
      t += layout.inputStep;
      c += layout.inputStep;
    }
    true_origin += layout.outputStep;
    complement_origin += layout.outputStep;
  }
  return kOk;
}
