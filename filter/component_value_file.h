// Lists of allowed component values (a series of preferred values) read from value files
// (.res, .cap, .ind), and the choice of the nearest allowed value for a computed one.
//
// A value file is plain text. A line that is, without regard to case, exactly "Tolerance",
// "Digits", "Multipliers", "Add" or "Remove" starts that section; every other non-empty line
// belongs to the current section: the tolerance text, a mantissa, a decade factor, a value added
// unchanged, or a product to leave out. The list is every mantissa times every multiplier, in
// file order, less the removed products, followed by the added values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ComponentValueKind { Resistor, Capacitor, Inductor };

// At most this many values come from one file; a file that would give more is refused.
constexpr int kMaxComponentValues = 100000;
// A line longer than this is not a value.
constexpr std::size_t kMaxValueLineLength = 256;
// Values outside this range are not component values (the circuit build reads values beyond
// them as open or short).
constexpr double kSmallestComponentValue = 1e-50;
constexpr double kLargestComponentValue = 1e50;

class ComponentValueFile {
 public:
  explicit ComponentValueFile(ComponentValueKind kind);

  int Exact = 1;             // 1: values are used exactly, no file
  std::string FileName;      // path of the value file
  std::string Tolerance = "1%";
  std::string ComponentKind;  // "Resistor", "Capacitor" or "Inductor"
  int FilterTextId = 0;       // string id of the open dialog's file filter
  int ValueCount = 0;
  std::vector<double> Values;  // the allowed values, in the order built
};

// What one value file gives.
struct ValueFileContents {
  std::string Tolerance = "1%";
  std::vector<double> Values;
};

// Reads the text of a value file. 0, or 15055 after a message naming the file and the first line
// that does not hold a usable value (or saying that the file gives too many values); `out` is
// filled only on success.
int ReadValueFileText(std::string_view text, const std::string& file_name, ValueFileContents& out);

// Loads the list of FileName unless Exact is set. An empty name sets Exact. A file that cannot be
// opened changes nothing and shows nothing; a file with a bad line shows its message, keeps the
// previous list and gives 15055. A file that gives no value at all sets Exact.
int LoadValueFile(ComponentValueFile& file);

// The allowed value nearest to `target` in `value` (the earlier of two equally near ones). Exact
// lists, empty lists and targets outside 1e-50 .. 1e50 give the target unchanged. 0, or 15055
// after message 13649 when the nearest value is more than 10 % away.
int NearestValue(const ComponentValueFile& file, double& value, double target);
