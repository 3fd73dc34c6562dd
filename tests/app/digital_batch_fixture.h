// Digital circuits run as the batch runs them: a text's numeric output table, its digital
// columns compared with event lists worked out by hand, one row per nanosecond.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "core/program_state.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "tests/support/temporary_folder.h"

// One change of a printed column: the time in ns and the state letter it takes.
struct DigitalColumnEvent {
  double ns;
  char state;
};
// A column's state at time 0 and its changes in time order.
struct DigitalColumn {
  std::string expression;
  char initial;
  std::vector<DigitalColumnEvent> events;
};

inline std::string ExampleCircuitText(const std::string& name) {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cells of a numeric output's table: the rows after the heading that names the first
// column's expression (and the units line under it), up to the first empty line.
inline std::vector<std::vector<std::string>> NumericTableCells(const std::string& output,
                                                               const std::string& first_column) {
  std::istringstream lines(output);
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;
  int skip = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!in_table) {
      in_table = line.find(first_column) != std::string::npos;
      skip = 1;  // the units line
      continue;
    }
    if (skip-- > 0) continue;
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; cells >> cell;) row.push_back(cell);
    if (row.empty()) break;
    rows.push_back(row);
  }
  return rows;
}

class DigitalBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitDeviceLists(ThreadRun().deviceLists);
  }
  void TearDown() override { ResetProgramState(); }

  // Runs the text as a batch transient and gives the cells of its numeric output's table: the
  // rows after the heading that names the first column's expression.
  std::vector<std::vector<std::string>> RunTable(const std::string& text, const std::string& first_column) {
    const std::string circuit = folder_.Write("circuit.ckt", text);
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(circuit));
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    return NumericTableCells(folder_.Read("circuit.TNO"), first_column);
  }

  // Compares the table's columns (after the time) with the event lists, row k at k ns.
  void ExpectColumns(const std::vector<std::vector<std::string>>& rows, const std::vector<DigitalColumn>& columns, int last_ns) {
    ASSERT_EQ(static_cast<int>(rows.size()), last_ns + 1) << Messages();
    for (size_t c = 0; c < columns.size(); ++c) {
      SCOPED_TRACE(columns[c].expression);
      std::string expected, got;
      for (int k = 0; k <= last_ns; ++k) {
        char state = columns[c].initial;
        for (const DigitalColumnEvent& e : columns[c].events) {
          if (e.ns <= k) state = e.state;
        }
        expected += state;
        const std::vector<std::string>& row = rows[static_cast<size_t>(k)];
        got += row.size() > c + 1 && !row[c + 1].empty() ? row[c + 1][0] : '-';
      }
      EXPECT_EQ(got, expected);
    }
  }

  std::string Messages() const {
    std::string text;
    for (const RecordedMessage& m : sink_.Messages()) text += m.text + "\n";
    return text;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
  ScopedOverride<MessageSink*> route_{ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink_)};
};
