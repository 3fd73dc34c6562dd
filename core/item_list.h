// ItemList<T>: the program's singly linked list of owned records (circuit items, attributes,
// library components, shapes, packages, model objects, device lists, the time event queue).
//
// The pattern:
//
//   struct Attribute : ItemNode<Attribute> {   // next and tag come first
//     std::string name;
//     std::string value;
//   };
//   ItemList<Attribute> attributes;
//   Attribute* a = attributes.NewItem(kAttributeTag);   // null when memory runs out
//   if (a == nullptr) return kErrorOutOfMemory;
//   for (Attribute* p = attributes.head; p; p = p->next) ...
//
// The list owns its nodes: NewItem makes a value-initialised T (plain fields are zero), and a
// node's destructor releases what it owns, so records may hold std::string and vectors. Every
// node gets the tag -1 just before it is destroyed. Tags are kinds of record, small positive
// numbers below 65536. Whether new nodes go to the head or the tail is decided by the
// program-wide ListInsertOrder. Walking is the users' own, along `next` until null.
#pragma once

#include <concepts>
#include <cstdint>
#include <new>

#include "core/memory.h"

// The insertion order of new nodes: 1 links them at the head, any other value at the tail.
// 2 by default; code that builds a list in reverse sets 1 and restores 2 before any other list
// is touched. Each thread has its own.
extern thread_local int32_t ListInsertOrder;
constexpr int32_t kListInsertAtHead = 1;
constexpr int32_t kListInsertAtTail = 2;

// The two fields every node begins with.
template <typename T>
struct ItemNode {
  T* next = nullptr;
  int32_t tag = 0;
};

template <typename T>
concept ListNode = requires(T node) {
  { node.next } -> std::convertible_to<T*>;
  { node.tag } -> std::convertible_to<int32_t>;
};

template <ListNode T>
class ItemList {
 public:
  T* head = nullptr;
  T* tail = nullptr;
  int32_t count = 0;

  ItemList() = default;
  ~ItemList() { FreeAll(); }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ItemList(ItemList&& other) noexcept { TakeFrom(other); }
  ItemList& operator=(ItemList&& other) noexcept {
    if (this != &other) {
      FreeAll();
      TakeFrom(other);
    }
    return *this;
  }

  // Forgets the nodes without destroying them: head and tail null, count 0. Only for a list
  // whose nodes another owner has taken over.
  void Init() {
    head = nullptr;
    tail = nullptr;
    count = 0;
  }

  // A new value-initialised node with the tag, linked by the insertion order; null, with the
  // list unchanged, when memory runs out.
  T* NewItem(int32_t tag) {
    if (AllocationRefused()) return nullptr;
    T* node = nullptr;
    try {
      node = new T();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    node->tag = tag;
    Link(node);
    return node;
  }

  // Links a node the list is to own (made with new, or unlinked from another list): an empty
  // list gets it as head and tail; otherwise it goes to the head (ListInsertOrder 1) or after
  // the tail. A null node does nothing.
  void Link(T* node) {
    if (node == nullptr) return;
    if (head == nullptr) {
      node->next = nullptr;
      head = tail = node;
    } else if (ListInsertOrder == kListInsertAtHead) {
      node->next = head;
      head = node;
    } else {
      node->next = nullptr;
      tail->next = node;
      tail = node;
    }
    ++count;
  }

  // Takes the node out of the list without destroying it (the caller owns it then) and returns
  // its successor, so that a caller can delete while walking. A null node, or one that is not in
  // this list, changes nothing and gives null.
  T* Unlink(T* node) {
    T* before = nullptr;
    if (!Find(node, &before)) return nullptr;
    T* after = Detach(node, before);
    --count;
    return after;
  }

  // Unlinks and destroys the node; returns its successor. A null node, or one that is not in
  // this list, changes nothing and gives null.
  T* Delete(T* node) {
    T* before = nullptr;
    if (!Find(node, &before)) return nullptr;
    T* after = Detach(node, before);
    Destroy(node);
    --count;
    return after;
  }

  // Cuts the list before the node (its predecessor becomes the tail, or the list becomes empty
  // when the node was the head) and destroys the node and every node after it. A null node, or
  // one that is not in this list, changes nothing.
  void TruncateAt(T* node) {
    T* before = nullptr;
    if (!Find(node, &before)) return;
    if (before == nullptr) {
      head = nullptr;
    } else {
      before->next = nullptr;
    }
    tail = before;
    DestroyFrom(node);
  }

  // Destroys every node from the head on and leaves the list empty, ready to be filled again.
  void FreeAll() {
    T* first = head;
    head = tail = nullptr;
    DestroyFrom(first);
  }

 private:
  // True when the node is in this list; `before` gets its predecessor (null for the head).
  bool Find(const T* node, T** before) const {
    if (node == nullptr) return false;
    *before = nullptr;
    for (T* p = head; p != nullptr; p = p->next) {
      if (p == node) return true;
      *before = p;
    }
    return false;
  }

  // Takes a node of this list out of the chain (without counting it off) and returns its
  // successor.
  T* Detach(T* node, T* before) {
    T* after = node->next;
    if (before == nullptr) {
      head = after;
    } else {
      before->next = after;
    }
    if (tail == node) tail = before;
    node->next = nullptr;
    return after;
  }

  void Destroy(T* node) {
    node->tag = -1;
    delete node;
  }

  // Destroys a chain of nodes that is already cut off from the list, counting each off.
  void DestroyFrom(T* node) {
    while (node != nullptr) {
      T* after = node->next;
      Destroy(node);
      --count;
      node = after;
    }
  }

  void TakeFrom(ItemList& other) {
    head = other.head;
    tail = other.tail;
    count = other.count;
    other.Init();
  }
};
