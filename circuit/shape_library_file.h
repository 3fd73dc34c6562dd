// The shape library file: a binary file behind the library file header (tag "SHP", version 10)
// holding a count and, per shape, its name (16 bytes), rectangle, data length and data block.
// Version 9 is the same without face names in TEXT objects. Older raw files without the header
// (versions 7 and 8, any extension other than .SHP) number their shapes and include shapes by
// number; they are read and converted to the current form in memory.
//
// Every count, length and stored object is checked against what holds it, and a file in which a
// shape includes itself (directly or through others) is refused, so a damaged or hostile file is
// refused with a message and the shape file being read keeps what it held.
#pragma once

#include <string>

struct ShapeFile;

constexpr int kShapeLibraryVersion = 10;

// Reads the file at `path` into the shape file: its shapes, time stamp, version and, for an old
// raw file, its number table; then links every loaded component to its shape again. 0; the
// stream's open error (not shown); 15002 when memory runs out; or 15055 after a message for a
// file that is not a shape library, has another version, is damaged or has a shape that
// includes itself. On any failure the shape file keeps what it held.
int ReadShapeFile(ShapeFile& file, const std::string& path);

// Writes the shape file to its path in the current version, through a temporary file that
// replaces the file only when everything was written. A file changed on disk since it was read
// or written is overwritten only after the user answers Yes (No gives 0 and writes nothing).
// 0; 15055 after a message when the file cannot be created; or the stream's error code.
int WriteShapeFile(ShapeFile& file);
