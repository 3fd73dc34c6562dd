/*
 * Defines the single shared copy of the prototype table and run values, and hands a function that
 * zeroes them all to a static ProgramStateJoin object.
 */
#include "filter/design_state.h"

#include "core/program_state.h"

PrototypeTableColumns PrototypeTable;
int DesignOrder = 0;
double DesignFrequency = 0;
double BandLowFrequency = 0;
double BandHighFrequency = 0;

void ClearPrototypeTable() { PrototypeTable = PrototypeTableColumns{}; }

namespace {

void ResetFilterDesignState() {
  ClearPrototypeTable();
  DesignOrder = 0;
  DesignFrequency = 0;
  BandLowFrequency = 0;
  BandHighFrequency = 0;
}

const ProgramStateJoin kDesignStateReset(ResetFilterDesignState);

}  // namespace
