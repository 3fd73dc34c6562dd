// The linear dependent sources E, F, G and H: a voltage-controlled current source (G, type 0),
// a current-controlled current source (F, type 1, sensing the current of a zero-volt branch
// between its controlling nodes), a voltage-controlled voltage source (E, type 2) and a
// current-controlled voltage source (H, type 3, with its sense branch and its output branch).
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

struct LinearControlledSource : DeviceRecord {
  int type = 0;  // 0 G, 1 F, 2 E, 3 H
  int controlPlus = 0;
  int controlMinus = 0;
  int outputPlus = 0;
  int outputMinus = 0;
  double gain = 0.0;
  // The second and third values of the part's value text, kept as read; the load uses the gain.
  double secondValue = 0.0;
  int thirdValue = 0;
  int branchRow = 0;  // the first branch row (F and E one, H two, G none)
  double current = 0.0;
  double power = 0.0;
  double acCurrent[2] = {0.0, 0.0};  // AC: the complex output current (re, im)

  int BranchRowCount() const override { return type == 0 ? 0 : (type == 3 ? 2 : 1); }
  void SetFirstBranchRow(int row) override { branchRow = row; }
};

// The type of a source letter: G 0, F 1, E 2, H 3; -1 for another letter.
int DependentSourceType(char letter);

int SetupDependentSources(EngineState& state, DeviceList& list);
int LoadDependentSources(EngineState& state, DeviceList& list);
// The small-signal stamps and the complex currents (models/dependent_source_ac.cpp).
int LoadDependentSourcesAc(EngineState& state, DeviceList& list);
int ComputeDependentSourceAcCurrents(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void DependentSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);
