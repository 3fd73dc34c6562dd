/*
 * Collects the contact positions of a circuit into a sorted table, then joins them by giving them
 * equal labels. BuildGridPointTable has to run first: the other methods look up or change labels
 * but add no points. A merge rewrites the label throughout the table, so points sharing a label
 * other than kUnjoined belong to one net.
 */
#include "circuit/node_numbering_grid.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "circuit/circuit.h"
#include "circuit/component_pins.h"
#include "core/error_codes.h"
#include "core/memory.h"

int GridPointTable::BuildGridPointTable(const Circuit& circuit) {
  // The table is the numbering's one large block: it counts against the memory limit that tests
  // set to simulate running out of memory.
  if (AllocationRefused()) return kErrorOutOfMemory;
  try {
    index_.clear();
    points_.assign(1, PagePoint{});
    contacts_.assign(1, 0);
    labels_.assign(1, kUnjoined);
    next_temporary_ = kUnjoined;

    std::vector<PagePoint> contacts;
    for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live != 1) continue;
      if (item->kind == kItemWire) {
        contacts.push_back({item->page, item->x1, item->y1});
        contacts.push_back({item->page, item->x2, item->y2});
      } else if (item->kind == kItemComponent && item->component != nullptr) {
        const int pins = static_cast<int>(item->PinTable().size());
        for (int i = 0; i < pins; ++i) {
          const GridPoint p = PinPosition(item, i);
          contacts.push_back({item->page, p.x, p.y});
        }
      }
    }
    // The numbering order of points: page, then row, then cell.
    std::sort(contacts.begin(), contacts.end(), [](const PagePoint& a, const PagePoint& b) {
      return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
    index_.reserve(contacts.size());
    for (const PagePoint& p : contacts) {
      // Sorting has put equal positions side by side, so comparing with the last point finds every
      // repeat. The size test keeps a contact at page 0, x 0, y 0 from matching the unused entry
      // 0, which has the same position.
      if (points_.size() > 1 && points_.back() == p) {
        ++contacts_.back();
        continue;
      }
      index_.emplace(p, static_cast<int32_t>(points_.size()));
      points_.push_back(p);
      contacts_.push_back(1);
      labels_.push_back(kUnjoined);
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int32_t GridPointTable::PointNodeChecked(const PagePoint& p) const {
  const auto found = index_.find(p);
  return found == index_.end() ? kUnjoined : labels_[found->second];
}

void GridPointTable::SetPointNode(const PagePoint& p, int32_t label) {
  const auto found = index_.find(p);
  if (found != index_.end()) labels_[found->second] = label;
}

void GridPointTable::RelabelNodes(int32_t from, int32_t to) {
  // Passing kUnjoined as the old label would join all loose points, so callers test for it first.
  std::replace(labels_.begin(), labels_.end(), from, to);
}

void GridPointTable::ConnectPoints(const PagePoint& first, const PagePoint& second) {
  int32_t a = PointNodeChecked(first);
  int32_t b = PointNodeChecked(second);
  if (a == kUnjoined && b == kUnjoined) {
    // Temporary labels run -2, -3 and so on, clear of kUnjoined and of node numbers.
    --next_temporary_;
    SetPointNode(first, next_temporary_);
    SetPointNode(second, next_temporary_);
  } else if (a == kUnjoined) {
    SetPointNode(first, b);
  } else if (b == kUnjoined) {
    SetPointNode(second, a);
  } else {
    // RelabelNodes keeps b, so ground is moved there. Joining labels -2 and -3 leaves -3; joining
    // 0 and -2 leaves 0.
    if (a == 0) std::swap(a, b);
    if (a != b) RelabelNodes(a, b);
  }
}
