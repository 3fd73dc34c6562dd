// Circuit files of versions 4.00 and 5.00 to 5.03: a fixed sequence of comma records after the
// header, read into a circuit document (and written in 5.03 by the older writer), and the
// conversions a 4.00 circuit needs as a whole.
#pragma once

class CCirIO;
struct CircuitDocument;

// Reads everything after the header of a record-format file (the stream's version says which):
// components, then the rest. 0 or the error (reported unless the load is quiet).
int ReadOldCircuitBody(CircuitDocument& document, CCirIO& stream);

// The fix-ups of attributes that older files need; also run for sectioned files of 5.20.
void FixOldAttributes(CircuitDocument& document);
