// The transmission-line examples (examples/tline_*.ckt) run here and in ngspice: ideal lines as
// ngspice's T elements, lossy lines (T parts bound to a TRN model with LEN) as its O elements with
// an LTRA model of the same values. Every printed node's transient stays within 1 % of its range
// of ngspice's, read at the program's time points from ngspice's run at a finer step (ngspice
// does not land on the corners of an ideal line's delayed wave; the program does).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/text_format.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"

namespace {

std::string ReadLineExample(const std::string& name) {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LineExampleUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The example's circuit lines: without its analyses, prints and .END.
std::string CircuitLines(const std::string& deck) {
  std::istringstream in(deck);
  std::string out, line;
  while (std::getline(in, line)) {
    const std::string upper = LineExampleUpper(line);
    if (upper.rfind(".TRAN", 0) == 0 || upper.rfind(".AC", 0) == 0 || upper.rfind(".PRINT", 0) == 0 ||
        upper.rfind(".END", 0) == 0) {
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// The circuit in ngspice's words: a TRN model with LEN becomes an LTRA model and its T parts O.
std::string NgspiceLines(const std::string& circuit) {
  std::istringstream in(circuit);
  std::vector<std::string> lines;
  std::vector<std::string> lossy;
  for (std::string line; std::getline(in, line);) {
    const std::string upper = LineExampleUpper(line);
    if (upper.rfind(".MODEL", 0) == 0 && upper.find(" TRN") != std::string::npos &&
        upper.find("LEN") != std::string::npos) {
      std::istringstream words(upper);
      std::string dot, name;
      words >> dot >> name;
      lossy.push_back(name);
      line.replace(upper.find(" TRN"), 4, " LTRA");
    }
    lines.push_back(line);
  }
  std::string out;
  for (std::string& line : lines) {
    std::istringstream words(LineExampleUpper(line));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty() && w[0][0] == 'T' && w.size() >= 6 && std::find(lossy.begin(), lossy.end(), w[5]) != lossy.end()) {
      line[0] = 'O';
    }
    out += line + "\n";
  }
  return out;
}

// The value of the rows' column at x, linear between rows.
double ReferenceAt(const std::vector<std::vector<double>>& rows, size_t column, double x) {
  const auto after = std::lower_bound(rows.begin(), rows.end(), x,
                                      [](const std::vector<double>& row, double t) { return row[0] < t; });
  if (after == rows.begin()) return rows.front()[column];
  if (after == rows.end()) return rows.back()[column];
  const auto& b = *after;
  const auto& a = *(after - 1);
  const double f = b[0] == a[0] ? 0.0 : (x - a[0]) / (b[0] - a[0]);
  return a[column] + f * (b[column] - a[column]);
}

class TransmissionLineNgspiceTest : public TextCircuitTest {};

TEST_F(TransmissionLineNgspiceTest, ExamplesFollowNgspiceWithinOnePercent) {
  if (!NgspiceAvailable()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  struct Case {
    const char* example;
    const char* stop;
    const char* max_step;
    double ngspice_max_step;
  };
  const Case cases[] = {
      {"tline_matched.ckt", "20N", "0.01N", 1e-12},
      {"tline_mismatched.ckt", "30N", "0.01N", 1e-12},
      {"tline_rc.ckt", "20N", "0.01N", 5e-12},
      {"tline_rlc.ckt", "40N", "0.005N", 2.5e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    const std::string deck = ReadLineExample(c.example);
    ASSERT_FALSE(deck.empty());
    const std::string circuit = CircuitLines(deck);
    const auto reference = NgspicePrintedColumns(NgspiceLines(circuit) +
                                                 StrSprintf(".TRAN %.4g %s 0 %.4g\n", 10 * c.ngspice_max_step, c.stop,
                                                            c.ngspice_max_step) +
                                                 ".PRINT TRAN V(A) V(B)\n.END\n");
    ASSERT_GT(reference.size(), 100u);
    ASSERT_EQ(BuildText(circuit + ".END\n"), kOk) << LastMessageText();
    ASSERT_EQ(RunTransient(c.stop, c.max_step), kOk) << LastMessageText();
    for (const auto& [node, column] : {std::pair<const char*, size_t>{"A", 1}, std::pair<const char*, size_t>{"B", 2}}) {
      double low = 1e300, high = -1e300;
      for (const auto& row : reference) {
        low = std::min(low, row[column]);
        high = std::max(high, row[column]);
      }
      const double range = std::max(high - low, 1e-12);
      double worst = 0.0, worst_time = 0.0;
      for (const auto& [t, v] : NodeWaveform(node)) {
        const double error = std::fabs(v - ReferenceAt(reference, column, t)) / range;
        if (error > worst) {
          worst = error;
          worst_time = t;
        }
      }
      EXPECT_LT(worst, 0.01) << "V(" << node << ") at " << worst_time;
      RecordProperty(std::string(c.example) + "_V" + node + "_percent", std::to_string(100.0 * worst));
    }
  }
}

}  // namespace
