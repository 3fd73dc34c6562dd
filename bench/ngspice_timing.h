// Timing a circuit beside `ngspice -b`: the reference's median wall-clock time over three runs of
// the same file (start-up included), and the counters that report both times and their ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ngspice's median wall-clock seconds over three runs of the deck file; 0 when it cannot be run.
inline double NgspiceSeconds(const std::filesystem::path& deck) {
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(("ngspice -b " + deck.string() + " >/dev/null 2>&1").c_str()) != 0) return 0.0;
    times.push_back(Seconds(start));
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// The same for a deck text, written to a private temporary file for the timing.
inline double NgspiceSecondsOfText(const std::string& text) {
  std::string name = (std::filesystem::temp_directory_path() / "qntr_bench_XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return 0.0;
  ::close(fd);
  std::ofstream(name) << text;
  const double seconds = NgspiceSeconds(name);
  std::filesystem::remove(name);
  return seconds;
}

// Quanterel's mean seconds per run beside ngspice's, and their ratio (nothing without both).
inline void SetNgspiceCounters(benchmark::State& bench, double seconds, long runs, double ngspice) {
  if (runs <= 0 || ngspice <= 0.0) return;
  bench.counters["ngspice_s"] = ngspice;
  bench.counters["quanterel_s"] = seconds / static_cast<double>(runs);
  bench.counters["ratio"] = seconds / static_cast<double>(runs) / ngspice;
}
