// Operating points from ngspice as a reference: a test writes the same circuit as a SPICE deck,
// runs `ngspice -b` on it and reads the printed values back. Where ngspice is not installed the
// caller skips, except on CI (CI=true), where a missing reference is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

inline bool NgspiceRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

inline bool NgspiceAvailable() { return std::system("ngspice --version >/dev/null 2>&1") == 0; }

// Runs `.op` on the deck (its element and model lines, without control block) with tight
// tolerances and prints the named vectors; returns name -> value, or nothing when ngspice did not
// run or did not print them all. (ngspice's batch mode may exit with 1 after a control block
// that ran; the values printed decide.)
inline std::optional<std::map<std::string, double>> NgspiceOperatingPoint(
    const std::string& elements, const std::vector<std::string>& names, double temperature) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string stem = "quanterel_ref_" + std::to_string(::testing::UnitTest::GetInstance()
                                                                 ->random_seed()) +
                           "_" + std::to_string(reinterpret_cast<uintptr_t>(&names));
  const std::filesystem::path deck = dir / (stem + ".cir");
  const std::filesystem::path out = dir / (stem + ".out");
  {
    std::ofstream f(deck);
    f << "reference\n" << elements;
    f << ".options reltol=1e-9 vntol=1e-12 abstol=1e-18 gmin=1e-12\n";
    f << ".temp " << temperature << "\n.control\nop\n";
    for (const std::string& n : names) f << "print " << n << "\n";
    f << ".endc\n.end\n";
  }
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
