// The build of the designed filter as a circuit or macro from the stage templates.
#pragma once

class CFilter;

// Builds the circuit of the designed filter. 0, or the code of a failure after its message.
// Until the circuit generation exists it shows that the build is not available and gives 15055.
int BuildFilterCircuit(CFilter& filter, int sectionCount, int N);
