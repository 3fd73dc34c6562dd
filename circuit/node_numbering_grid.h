// The grid point table of one node numbering: every position on the schematic where a wire end
// or a component pin lies (a contact), with the number of contacts there and the label the
// numbering has given it so far. Positions are keyed by (page, x, y), so any coordinates work,
// and points are numbered page by page, row by row (y ascending), cell by cell (x ascending).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Circuit;

// A position on one page.
struct PagePoint {
  int32_t page = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PagePoint&) const = default;
};

struct PagePointHash {
  size_t operator()(const PagePoint& p) const {
    uint64_t h = static_cast<uint32_t>(p.page);
    h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(p.x);
    h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(p.y);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// Labels a point can hold: a node number (0 ground), kUnjoined, or a temporary label below it
// for points joined before any node number was given.
constexpr int32_t kUnjoined = -1;

class GridPointTable {
 public:
  // Collects the contacts of the circuit's live items: both ends of each wire (a wire whose ends
  // coincide counts twice) and every pin of each component. 0, or 15002 when memory runs out.
  int BuildGridPointTable(const Circuit& circuit);

  // Points 1 .. PointCount(), in page, row, cell order.
  int PointCount() const { return static_cast<int>(points_.size()) - 1; }
  const PagePoint& PointAt(int index) const { return points_[index]; }
  int ContactsAt(int index) const { return contacts_[index]; }

  // The label of the point at a position; kUnjoined when no contact lies there.
  int32_t PointNodeChecked(const PagePoint& p) const;
  // Whether a contact lies at the position.
  bool IsPoint(const PagePoint& p) const { return index_.count(p) != 0; }
  // Stores a label at a point; nothing when no contact lies there.
  void SetPointNode(const PagePoint& p, int32_t label);
  // Replaces a label by another at every point.
  void RelabelNodes(int32_t from, int32_t to);

  // Joins two points: two unjoined points get a new temporary label, an unjoined point takes
  // the other's label, and two labels merge: ground always wins, otherwise the second point's
  // label.
  void ConnectPoints(const PagePoint& first, const PagePoint& second);

 private:
  std::unordered_map<PagePoint, int32_t, PagePointHash> index_;  // position -> point index
  std::vector<PagePoint> points_;   // point index -> position; entry 0 unused
  std::vector<int32_t> contacts_;   // point index -> contacts there
  std::vector<int32_t> labels_;     // point index -> label
  int32_t next_temporary_ = kUnjoined;
};
