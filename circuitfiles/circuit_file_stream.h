// The stream of a schematic circuit file (.CIR, .MAC): the sectioned key=value stream with what
// the section handlers share while one file is read or written - the document, the item the
// next Attr section applies to, the owners of the graphic objects and cursor tools that AObject
// and Tools sections fill, the caller's open flags and the analysis kind of the plot sections.
// One lives on the stack for one read or write.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/key_value_file.h"

struct CircuitDocument;
struct SchematicItem;
struct GridTextItem;
struct PerformanceWindowRecord;
class RunStatus;

// Open flags of a load.
constexpr int kOpenNoChecks = 0x2;             // grid points and rotations taken as read
constexpr int kOpenMaximized = 0x40;
constexpr int kOpenQuiet = 0x80;               // no message; the error is the pending text
constexpr int kOpenNoRenumber = 0x100;
constexpr int kOpenNoRecentFile = 0x200;
constexpr int kOpenMaximizedWhenNew = 0x400;
constexpr int kOpenNoRecentFile2 = 0x800;
constexpr int kOpenHidden = 0x2000;            // read into a circuit that is never shown
constexpr int kOpenNamesAsPendingText = 0x60A2;

// What one load gathers while it reads, reported or acted on when it ends.
struct CircuitLoadState {
  bool illegalCoordinates = false;  // a grid point had to be replaced
  std::string notFound;             // the components not found: "'a', 'b'"
  bool screenDiffers = false;       // the file was written on a screen of another size
  bool redrawNeeded = false;
  bool sectioned = false;           // the file began with its Main section
  bool fileTypeSeen = false;        // the Main section named a circuit file
  std::string lastShapeWarning;     // the last component warned about having no shape
  // Older files: the description line and the face names their fonts are numbered by.
  std::string oldDescription;
  std::vector<std::string> oldFaceNames;
};

class CCirIO : public IOKEYS {
 public:
  CCirIO() = default;
  ~CCirIO() override = default;

  SchematicItem* currentItem = nullptr;      // the item being written or just read
  GridTextItem* currentGridText = nullptr;   // the grid text being written or just read
  CircuitDocument* document = nullptr;       // the circuit read or written
  int32_t openFlags = 0;
  // The status a read shows its work on (an old file's conversion builds its definitions); the
  // program's when none is given.
  RunStatus* status = nullptr;
  int32_t analysisKind = -1;  // the kind the current WaveForm, AObject or plot section belongs to
  // The owners of the graphic objects an AObject section reads into and of the cursor-tool
  // settings a Tools section reads; set by the sections that own them.
  void* objectOwner = nullptr;
  void* toolsOwner = nullptr;
  // The performance window the Performance WaveForm sections that follow its section fill; none
  // once another plot window's section was read.
  PerformanceWindowRecord* performanceOwner = nullptr;

  CircuitLoadState load;

  int32_t version() const { return version_; }
  void set_version(int32_t version) { version_ = version; }

 private:
  int32_t version_ = 0;
};

// A row of the section table: a section name and its handler. In write mode a handler writes
// its section(s) for the stream's document; in read mode it is called after the section's
// header line, reads the section's key lines and returns 0 or the error that ends the reading.
using CircuitSectionHandler = int (*)(CCirIO& stream);
struct CircuitSectionRow {
  const char* name;
  CircuitSectionHandler handler;
};

// The 30 sections a circuit file may hold, in table order.
std::span<const CircuitSectionRow> CircuitSectionTable();

// Reads the rest of the section whose header was just read and keeps it whole, as one block of
// the document, so that it is written back unchanged (after the sections the writer knows); a
// section that is not read is kept this way. In write mode it does nothing. The stream's error.
int KeepCircuitSection(CCirIO& stream);
