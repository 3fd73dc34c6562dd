// ngspice as a reference: a test writes the same circuit as a SPICE deck, runs `ngspice -b` on
// it and reads the printed values back (an operating point's named values, or a transient
// run's printed rows). Where ngspice is not installed the
// caller skips, except on CI (CI=true), where a missing reference is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

inline bool NgspiceRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// A deck file of a private, unique name in the temporary folder (tests run in parallel), holding
// the text; empty when it cannot be made. The caller removes it.
inline std::string WriteNgspiceDeck(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / "quanterel_ref_XXXXXX.cir").string();
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path) << text;
  return path;
}

// The rows `ngspice -b` prints for the deck's first .print column: (time, value). Empty when
// ngspice cannot be run.
inline std::vector<std::pair<double, double>> NgspicePrintedRows(const std::string& deck_text) {
  std::vector<std::pair<double, double>> rows;
  const std::string deck = WriteNgspiceDeck(deck_text);
  if (deck.empty()) return rows;
  const std::string command = "ngspice -b " + deck + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      int index = 0;
      double t = 0.0;
      double v = 0.0;
      if (std::sscanf(line, "%d %lf %lf", &index, &t, &v) == 3) rows.emplace_back(t, v);
    }
    pclose(pipe);
  }
  std::filesystem::remove(deck);
  return rows;
}

// Every row `ngspice -b` prints for the deck's .print columns: the independent value (time,
// frequency) and then each printed column. Empty when ngspice cannot be run.
inline std::vector<std::vector<double>> NgspicePrintedColumns(const std::string& deck_text) {
  std::vector<std::vector<double>> rows;
  const std::string deck = WriteNgspiceDeck(deck_text);
  if (deck.empty()) return rows;
  const std::string command = "ngspice -b " + deck + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[1024];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      std::istringstream in(line);
      int index = 0;
      if (!(in >> index)) continue;
      std::vector<double> row;
      double value = 0.0;
      while (in >> value) row.push_back(value);
      if (row.size() >= 2) rows.push_back(std::move(row));
    }
    pclose(pipe);
  }
  std::filesystem::remove(deck);
  return rows;
}

// The Newton iterations and the time points of ngspice's transient run of the deck (its
// ".options acct" figures "Transient iterations" and "Transient timepoints"); zeros when ngspice
// cannot be run or does not print them.
inline std::pair<long, long> NgspiceTransientIterations(const std::string& deck_text) {
  std::pair<long, long> figures{0, 0};
  const std::string deck = WriteNgspiceDeck(deck_text);
  if (deck.empty()) return figures;
  const std::string command = "ngspice -b " + deck + " 2>&1";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      long value = 0;
      if (std::sscanf(line, "Transient iterations = %ld", &value) == 1) figures.first = value;
      if (std::sscanf(line, "Transient timepoints = %ld", &value) == 1) figures.second = value;
    }
    pclose(pipe);
  }
  std::filesystem::remove(deck);
  return figures;
}

inline bool NgspiceAvailable() { return std::system("ngspice --version >/dev/null 2>&1") == 0; }

// Runs `.op` on the deck (its element and model lines, without control block) with tight
// tolerances and prints the named vectors; returns name -> value, or nothing when ngspice did not
// run or did not print them all. (ngspice's batch mode may exit with 1 after a control block
// that ran; the values printed decide.)
inline std::optional<std::map<std::string, double>> NgspiceOperatingPoint(
    const std::string& elements, const std::vector<std::string>& names, double temperature) {
  std::ostringstream text;
  text << "reference\n" << elements;
  text << ".options reltol=1e-9 vntol=1e-12 abstol=1e-18 gmin=1e-12\n";
  text << ".temp " << temperature << "\n.control\nset numdgt=12\nop\n";
  for (const std::string& n : names) text << "print " << n << "\n";
  text << ".endc\n.end\n";
  const std::filesystem::path deck = WriteNgspiceDeck(text.str());
  if (deck.empty()) {
    ADD_FAILURE() << "no temporary deck file could be made";
    return std::nullopt;
  }
  const std::filesystem::path out = std::filesystem::path(deck).replace_extension(".out");
  const std::string command = "ngspice -b " + deck.string() + " >" + out.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::map<std::string, double> values;
  {
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      for (const std::string& n : names) {
        const std::string key = n + " = ";
        if (line.rfind(key, 0) == 0) values[n] = std::strtod(line.c_str() + key.size(), nullptr);
      }
    }
  }
  std::filesystem::remove(deck);
  if (values.size() != names.size()) {
    std::ifstream again(out);
    std::stringstream text;
    text << again.rdbuf();
    ADD_FAILURE() << "ngspice status " << status << ":\n" << text.str();
    return std::nullopt;
  }
  std::filesystem::remove(out);
  return values;
}

// Skips (or, on CI, fails) the test when ngspice is missing.
#define REQUIRE_NGSPICE()                                                   \
  do {                                                                      \
    if (!NgspiceAvailable()) {                                              \
      if (NgspiceRequired()) FAIL() << "ngspice is needed as a reference";  \
      GTEST_SKIP() << "ngspice is not installed";                           \
    }                                                                       \
  } while (false)

// ngspice's transient rows of a deck into `var`, or a skip (on CI a failure) where ngspice is
// missing.
#define NGSPICE_ROWS(var, deck)                                               \
  const auto var = NgspicePrintedRows(deck);                                  \
  if (var.empty()) {                                                          \
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison"; \
    GTEST_SKIP() << "ngspice not available";                                  \
  }
