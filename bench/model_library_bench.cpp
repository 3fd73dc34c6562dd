// Finding one model in a library of 20,000 models (the model sought is the last): through the
// library's index file, as every build after the first finds it (the index read, then the one
// statement), against reading the whole library text for it (what every lookup would cost
// without an index), and against making the index anew (what the first lookup after a change of
// the library costs).
//
// Run from an optimised build: build-rel/bench/model_library_bench
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/library_index.h"
#include "netlist/model_libraries.h"
#include "netlist/model_statement.h"

namespace {

constexpr int kModels = 20000;

struct LibraryFixture {
  LibraryFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qntr-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    ::setenv("QUANTEREL_CACHE_DIR", (folder + "/cache").c_str(), 1);
    path = folder + "/big.lib";
    std::ofstream out(path);
    out << "* a large model library\n";
    for (int i = 0; i < kModels; ++i) {
      out << "* part " << i << "\n";
      if (i % 2 == 0) {
        out << ".MODEL D" << i << " D (IS=" << 1 + i % 7 << "n N=1.8 RS=0.5 CJO=2p VJ=0.7 M=0.33 TT=5n BV=100)\n";
      } else {
        out << ".MODEL Q" << i << " NPN (IS=14f BF=" << 100 + i % 50
            << " VAF=74 IKF=0.3 ISE=14f NE=1.5 BR=4\n+ RB=10 RC=1 CJE=22p CJC=7p TF=0.4n TR=50n)\n";
      }
    }
    ProgramMessageRoutes().sink = &sink;
  }
  ~LibraryFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  std::string path;
  RecordingMessageSink sink{nullptr, false};
};

LibraryFixture& Library() {
  static LibraryFixture fixture;
  return fixture;
}

void NewDefinitions(NetlistDefinitions& defs) {
  defs.scopes.assign(2, SubcircuitScope());
  defs.scopes[0].scopeName = kGlobalIncludeScopeName;
}

const std::string kSought = "Q" + std::to_string(kModels - 1);

void BM_FindModelThroughIndex(benchmark::State& state) {
  LibraryFixture& library = Library();
  {
    NetlistDefinitions defs;
    NewDefinitions(defs);
    FindLibraryFileIndex(defs, library.path);
    FindLibraryModel(defs, kModelNpn, kSought);  // makes the index once
  }
  for (auto _ : state) {
    NetlistDefinitions defs;
    NewDefinitions(defs);
    FindLibraryFileIndex(defs, library.path);
    const int row = FindLibraryModel(defs, kModelNpn, kSought);
    if (row < 0) state.SkipWithError("the model was not found");
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(BM_FindModelThroughIndex)->Unit(benchmark::kMillisecond);

// Without an index: the library text read and scanned statement by statement up to the model.
void BM_FindModelReadingTheWholeLibrary(benchmark::State& state) {
  LibraryFixture& library = Library();
  for (auto _ : state) {
    NetlistDefinitions defs;
    NewDefinitions(defs);
    std::ifstream in(library.path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<LibraryIndexRecord> records;
    std::vector<std::string> includes;
    std::string bad;
    uint32_t line = 0;
    IndexLibraryText(text, records, includes, bad, line);
    int row = -1;
    for (const LibraryIndexRecord& r : records) {
      if (r.kind != kIndexModel || r.name != kSought) continue;
      ParseModelStatement(defs, ReadLogicalLineAt(text, r.position), kCircuitScope, StatementSource());
      row = static_cast<int>(defs.modelStatements.size()) - 1;
    }
    if (row < 0) state.SkipWithError("the model was not found");
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(BM_FindModelReadingTheWholeLibrary)->Unit(benchmark::kMillisecond);

// The first lookup after the library changed: the index made and written anew.
void BM_MakeLibraryIndex(benchmark::State& state) {
  LibraryFixture& library = Library();
  for (auto _ : state) {
    NetlistDefinitions defs;
    NewDefinitions(defs);
    std::vector<LibraryIndexRecord> records;
    GenerateLibraryIndex(defs, library.path, records);
    benchmark::DoNotOptimize(records.size());
  }
}
BENCHMARK(BM_MakeLibraryIndex)->Unit(benchmark::kMillisecond);

}  // namespace
