/*
 * Checks a singly linked list that owns its nodes and keeps a head, a tail and a count. The node
 * type used here records each destruction in the shared vector destroyed, which lets the tests
 * tell a node that was only unlinked from one that was deleted, and notice a node destroyed twice.
 * New nodes go to the end that the global ListInsertOrder selects.
 */
#include "core/item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/allocation_limit.h"

namespace {

// What the nodes' destructors saw: each node's name and its tag at that moment.
std::vector<std::string> destroyed;

struct Part : ItemNode<Part> {
  std::string name;  // owned data, released by the destructor
  int value;         // value-initialised to 0
  // The list is expected to set tag to -1 before it destroys a node. If it does not, the recorded
  // name gets a suffix, so each comparison of destroyed with plain names checks the tag as well.
  ~Part() { destroyed.push_back(name + (tag == -1 ? "" : " (tag not cleared)")); }
};

constexpr int32_t kPartTag = 14;

class ItemListTest : public ::testing::Test {
 protected:
  // The record is cleared before a test and not after it, because the list member is destroyed
  // later than TearDown and its remaining nodes may still add their names.
  void SetUp() override { destroyed.clear(); }
  // The order is a global, so a changed value would carry over into later tests.
  void TearDown() override { ListInsertOrder = kListInsertAtTail; }

  Part* Add(const char* name) {
    Part* p = list.NewItem(kPartTag);
    p->name = name;
    return p;
  }

  std::string Walk() const {
    std::string names;
    for (const Part* p = list.head; p != nullptr; p = p->next) names += p->name;
    return names;
  }

  ItemList<Part> list;
};

TEST_F(ItemListTest, NewItemsAreValueInitialisedAndTagged) {
  Part* p = list.NewItem(kPartTag);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag, kPartTag);
  EXPECT_EQ(p->value, 0);
  EXPECT_EQ(p->next, nullptr);
}

TEST_F(ItemListTest, InsertionOrderFollowsTheFlag) {
  EXPECT_EQ(ListInsertOrder, kListInsertAtTail);
  struct Case {
    int32_t flag;
    const char* walked;
  };
  // Of these flags only 1 puts new nodes at the head, so adding A, B, C walks as CBA; 2 and 0 both
  // append.
  for (const Case c : {Case{1, "CBA"}, Case{2, "ABC"}, Case{0, "ABC"}}) {
    ListInsertOrder = c.flag;
    Add("A");
    EXPECT_EQ(list.head, list.tail) << "first node, flag " << c.flag;
    Add("B");
    Add("C");
    EXPECT_EQ(Walk(), c.walked) << "flag " << c.flag;
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.tail->next, nullptr);
    list.FreeAll();
  }
}

TEST_F(ItemListTest, DeleteUnlinksDestroysOnceAndReturnsTheSuccessor) {
  Part* a = Add("A");
  Part* b = Add("B");
  Part* c = Add("C");
  EXPECT_EQ(list.Delete(b), c);
  EXPECT_EQ(Walk(), "AC");
  EXPECT_EQ(list.Delete(c), nullptr);  // the tail: its predecessor becomes the tail
  EXPECT_EQ(list.tail, a);
  // The new tail must not keep its pointer to the node just destroyed.
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(list.Delete(a), nullptr);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(list.Delete(nullptr), nullptr);
}

TEST_F(ItemListTest, DeletingWhileWalking) {
  for (const char* name : {"R1", "C1", "R2", "L1"}) Add(name);
  // A deleted node must not be read again, so the walk goes on from the successor that Delete
  // returns: deleting R1 gives C1, and deleting R2 gives L1.
  for (Part* p = list.head; p != nullptr;) p = p->name[0] == 'R' ? list.Delete(p) : p->next;
  EXPECT_EQ(Walk(), "C1L1");
  EXPECT_EQ(list.count, 2);
}

TEST_F(ItemListTest, TruncateAtCutsBeforeTheNode) {
  Add("A");
  Part* b = Add("B");
  Add("C");
  // The given node goes too, along with those after it, and its predecessor becomes the tail.
  list.TruncateAt(b);
  EXPECT_EQ(Walk(), "A");
  EXPECT_EQ(list.tail, list.head);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "C"}));

  Add("D");
  // The list now holds A and D; cutting at the head destroys both, in list order.
  list.TruncateAt(list.head);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "C", "A", "D"}));
  list.TruncateAt(nullptr);
}

TEST_F(ItemListTest, FreeAllEmptiesAndTheListFillsAgain) {
  list.FreeAll();  // empty: nothing to destroy
  EXPECT_TRUE(destroyed.empty());
  Add("A");
  Add("B");
  list.FreeAll();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  Add("C");
  EXPECT_EQ(Walk(), "C");
  EXPECT_EQ(list.count, 1);
}

TEST_F(ItemListTest, NodeOfAnotherListChangesNothing) {
  Add("A");
  Add("B");
  ItemList<Part> other;
  Part* stranger = other.NewItem(kPartTag);
  stranger->name = "X";
  // A node that is not found here is neither unlinked nor destroyed, since the other list still
  // owns it.
  EXPECT_EQ(list.Unlink(stranger), nullptr);
  EXPECT_EQ(list.Delete(stranger), nullptr);
  list.TruncateAt(stranger);
  EXPECT_EQ(Walk(), "AB");
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(other.count, 1);
  EXPECT_TRUE(destroyed.empty());
}

TEST_F(ItemListTest, UnlinkedNodeMovesToAnotherList) {
  Part* a = Add("A");
  Add("B");
  ItemList<Part> other;
  // Unlink returns the successor, here B as the new head, and leaves the node alive with no owner
  // until Link hands it to another list.
  EXPECT_EQ(list.Unlink(a), list.head);
  EXPECT_EQ(list.count, 1);
  other.Link(a);
  EXPECT_EQ(other.head, a);
  EXPECT_EQ(other.count, 1);
  EXPECT_TRUE(destroyed.empty());
  other.Link(nullptr);
  EXPECT_EQ(other.count, 1);
}

TEST_F(ItemListTest, OutOfMemoryGivesNullAndLeavesTheListUnchanged) {
  Add("A");
  {
    ScopedAllocationLimit no_memory(0);
    EXPECT_EQ(list.NewItem(kPartTag), nullptr);
  }
  EXPECT_EQ(Walk(), "A");
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.tail, list.head);
}

TEST_F(ItemListTest, DestroyingOrMovingTheListDestroysEachNodeOnce) {
  {
    ItemList<Part> scoped;
    scoped.NewItem(kPartTag)->name = "A";
    scoped.NewItem(kPartTag)->name = "B";
    ItemList<Part> moved(std::move(scoped));
    EXPECT_EQ(scoped.head, nullptr);
    EXPECT_EQ(moved.count, 2);
    list = std::move(moved);
  }
  // Both inner lists have gone out of scope by now; the empty record shows that neither still
  // owned the nodes moved out of it.
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(Walk(), "AB");
  // Assigning over a filled list destroys the nodes it held, so they are not leaked.
  list = ItemList<Part>();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
