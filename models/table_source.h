// Table sources: a controlled source (G, F, E or H form) whose output is a piecewise-linear
// function of its input, given by (x, y) points in increasing x. Inputs beyond either end extend
// the first or last segment. Each load stamps the present segment's slope as the gain and the
// segment's offset on the right-hand side; the AC stamp takes the slope of the operating point.
#pragma once

#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

struct TableSource : DeviceRecord {
  int ctrlPlus = 0;
  int ctrlMinus = 0;
  int outPlus = 0;
  int outMinus = 0;
  int sourceKind = 39;  // 39 G, 40 F, 41 E, 42 H; the form is the code less 39
  int branch = 0;       // F: sensing branch; E: output branch; H: sensing, then output
  int segment = 0;
  int savedSegment = 0;
  double lastOutput = 0.0;
  double input = 0.0;
  double savedInput = 0.0;
  double slope = 0.0;
  double generatedPower = 0.0;
  // The points with a copy of the first before them and of the last after them.
  std::vector<double> xs;
  std::vector<double> ys;
  double acCurrent[2] = {0.0, 0.0};

  int Form() const { return sourceKind - 39; }
  int BranchRowCount() const override { return Form() == 0 ? 0 : (Form() == 3 ? 2 : 1); }
  void SetFirstBranchRow(int row) override { branch = row; }
};

// The segment of the table an input falls in: the first index from 1 with x <= x[i], at most the
// last index.
int TableSegment(const std::vector<double>& xs, double x);

int SetupTableSources(EngineState& state, DeviceList& list);
int LoadTableSources(EngineState& state, DeviceList& list);
int LoadTableSourcesAc(EngineState& state, DeviceList& list);
int ComputeTableSourceAcCurrents(EngineState& state, DeviceList& list);
// Copies each source's segment and input after an accepted time point.
void SaveTableSourceStates(DeviceList& list);
void TableSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);
