// The results node numbering leaves in a schematic, made from the numbered pins: the node
// label table and the connection marks.
#pragma once

class Circuit;
class GridPointTable;

// One label per node at its first pin in list order (analog labels first, then digital ones),
// plus one interface label where digital pins meet an analog node; the user's displacement of
// a label carries over to the new label at the same pin. 0 or 15002.
int BuildNodeLabelTable(Circuit& circuit);

// One mark per grid point (a junction where three or more contacts meet), then the node-name
// grid texts on a point get that point's node and an anchor mark. 0 or 15002.
int BuildConnectionMarks(Circuit& circuit, const GridPointTable& grid);
