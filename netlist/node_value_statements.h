// The .IC and .NODESET statements of a circuit and the .NUMDGT output formats: collected after
// expansion, read once the nodes are known. Stages of the netlist build.
#pragma once

class Circuit;

void CollectNodeValueStatements(Circuit& circuit);
void ApplyNumdgtFormats(Circuit& circuit);
// The .IC and .NODESET values collected before. 0 or an error code (reported).
int ParseNodeValueStatements(Circuit& circuit);
