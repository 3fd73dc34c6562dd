// The "Node Offsets" section of a circuit file: the user's displacement of node labels, kept
// by page and pin position so that the next numbering gives it back to the label found there.
#pragma once

class IOKEYS;
struct NodeNumberingState;

// Writing: the section header, then one "Offset=page,x,y,dx,dy" line per moved label; 0.
// Reading: each OFFSET key line of the section appends a label record (index 0 stays unused)
// and the label count becomes the last record's index; other keys are skipped. The stream's
// first error, or 15002 when memory runs out.
int NodeOffsetsSection(IOKEYS& file, NodeNumberingState& nodes);
