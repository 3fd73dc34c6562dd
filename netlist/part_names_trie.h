// A character trie from names to values, one step per character. Names are made of the 44
// characters "$", "%", "*", "+", "-", ".", "/", the digits, the upper-case letters and "_"; a
// name holding any other character is neither stored nor found. The value of a name lies in the
// entry of its last character, inside the node reached through its earlier characters; the root
// is part of the trie, so a trie holding only one-character names has no node beyond it.
#pragma once

#include <array>
#include <memory>
#include <new>
#include <string_view>

constexpr int kNameTrieSlots = 44;

// The slot of a character, or -1 for a character that no name may hold.
int NameTrieSlot(unsigned char c);

template <class Value>
class NameTrie {
 public:
  explicit NameTrie(Value none) : none_(none) { ResetNode(root_); }

  // Stores the value under the name. Throws std::bad_alloc when a node cannot be made (nodes
  // made before stay).
  void Insert(std::string_view name, Value value) {
    Node* node = &root_;
    for (size_t i = 0; i < name.size(); ++i) {
      const int slot = NameTrieSlot(static_cast<unsigned char>(name[i]));
      if (slot < 0) return;
      Entry& entry = node->entries[static_cast<size_t>(slot)];
      if (i + 1 == name.size()) {
        entry.value = value;
        return;
      }
      if (!entry.child) {
        entry.child = std::make_unique<Node>();
        ResetNode(*entry.child);
        ++nodeCount_;
      }
      node = entry.child.get();
    }
  }

  // The value stored under the name; `none` when there is none.
  Value Find(std::string_view name) const {
    const Node* node = &root_;
    for (size_t i = 0; i < name.size(); ++i) {
      const int slot = NameTrieSlot(static_cast<unsigned char>(name[i]));
      if (slot < 0) return none_;
      const Entry& entry = node->entries[static_cast<size_t>(slot)];
      if (i + 1 == name.size()) return entry.value;
      if (!entry.child) return none_;
      node = entry.child.get();
    }
    return none_;
  }

  void Clear() {
    ResetNode(root_);
    nodeCount_ = 0;
  }

  // Nodes made beyond the root: 0 while the trie is not in use.
  int NodeCount() const { return nodeCount_; }

 private:
  struct Node;
  struct Entry {
    std::unique_ptr<Node> child;
    Value value;
  };
  struct Node {
    std::array<Entry, kNameTrieSlots> entries;
  };

  void ResetNode(Node& node) {
    for (Entry& entry : node.entries) {
      entry.child.reset();
      entry.value = none_;
    }
  }

  Value none_;
  Node root_;
  int nodeCount_ = 0;
};
