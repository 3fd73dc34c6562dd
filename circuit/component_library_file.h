// The component library file: a binary file behind the library file header (tag "CMP",
// version 15) holding a library's group tree and its components with their pins, shape names
// and AutoMacro outlines. Older raw files without the header (versions 13 and 14, any
// extension other than .CMP) are still read; their components named shapes by number in an
// old shape file.
//
// Every count and length is checked against what is left of the file, so a damaged or hostile
// file is refused with a message and the library being read keeps what it held.
#pragma once

#include <array>
#include <string>

struct ComponentLibrary;
class CIOBase;
class ConvertedLibraryName;
struct ComponentGroup;

constexpr int kComponentLibraryVersion = 15;
// A library file counts its components in a signed 16-bit number when read.
constexpr int kMaxLibraryComponents = 32767;

// The titles an old raw file gives the first eight component palettes (empty: keep the
// palette's own title).
using ComponentPaletteTitles = std::array<std::string, 8>;

// Reads the file into the library: its file time, version, group tree and components; rebuilds
// its name index and links each component to its loaded shape. 0; the stream's open error (not
// shown); 15002 when memory runs out; or 15055 after a message for a file that is not a
// component library, has another version or is damaged. On any failure the library keeps what it
// held. An old raw file gives its palette titles to `palette_titles` when one is passed; the
// shapes it names by number are not linked.
int ReadComponentLibrary(ComponentLibrary& library, const std::string& path,
                         ComponentPaletteTitles* palette_titles = nullptr);

// Writes the library to its file name in the current format, through a temporary file that
// replaces the file only when everything was written. A file changed on disk since the library
// was read or written is overwritten only after the user answers Yes (No gives 0 and writes
// nothing). A library of more than 32,767 components is refused with a message (15055).
// 0, or the stream's error code.
int WriteComponentLibrary(ComponentLibrary& library);

// Reads library `index` of the loaded list from its file. An old raw file is offered for
// conversion: the user is told it must be saved under a new name (OK or Cancel); on OK the
// chooser gives the name (proposed: the data directory, the old file's title and .CMP; without
// a chooser the proposed one) and the library is written at once in the current format. On any
// failure (a read error, Cancel, no name chosen) the library is removed from the list and the
// error shown; 0 or 15055.
int ReloadComponentLibrary(int index, ConvertedLibraryName* chooser = nullptr);

// One group and its subtree. Reading refuses (15009 held in the stream) a tree nested deeper
// than groups can be, or child counts the rest of the file cannot hold.
int ReadComponentGroups(CIOBase& stream, ComponentGroup& group);
int WriteComponentGroups(CIOBase& stream, const ComponentGroup& group);
