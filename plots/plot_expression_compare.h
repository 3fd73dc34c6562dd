// Whether two compiled plot expressions are the same expression, op for op.
#pragma once

struct CRPNHeader;

// True when both have the same number of ops and each pair of ops has the same opcode, the same
// value flag and the same 16 operand bytes (so the same constant or the same bound address), and
// their sub-expressions are equal alike.
bool TokenListsEqual(const CRPNHeader& a, const CRPNHeader& b);
