/*
 * Tests how packages are made for a component, resized, sorted into tabs and found by display
 * name. Packages go into the program-wide PackageLibrary and refer to their component, here one
 * with three pins, whose count decides how a complex package divides into gates.
 */
#include "libraries/components/package_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "core/program_state.h"

namespace {

class PackageEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    component_.name = "OPAMP3";
    component_.ResizePins(3);
  }
  // Packages refer to component_, so they are freed while the fixture still holds it.
  void TearDown() override {
    PackageLibrary().FreeAll();
    ResetProgramState();
  }
  LibraryComponent component_;
};

TEST_F(PackageEditingTest, APlainPackageMapsPinKToComponentPinKWithTheTextKPlusOne) {
  PackageEntry* p = AddPackage(component_, false);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->PinCount(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p->pins[static_cast<size_t>(k)].number, k);
    EXPECT_EQ(p->pins[static_cast<size_t>(k)].name, std::to_string(k + 1));
  }
}

TEST_F(PackageEditingTest, AComplexPackageOfSixPinsHasTwoGatesAndKeptPinsKeepTheirValues) {
  PackageEntry* p = AddPackage(component_, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PinCount(), 0);
  // Each gate takes as many pins as the component has. With three, pin index 4 falls in gate B as
  // its pin 1, and six pins make two gates.
  SetPackagePinCount(*p, 6);
  std::string gates;
  std::vector<int> numbers;
  for (const PackagePin& pin : p->pins) {
    gates += pin.gate;
    numbers.push_back(pin.number);
  }
  EXPECT_EQ(gates, "AAABBB");
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(p->gateCount, 2);
  p->pins[1].name = "X";
  // Shrinking to two pins drops the later ones but keeps X at index 1. Growing to four makes index
  // 3 anew, with the text 4 and gate B.
  SetPackagePinCount(*p, 2);
  SetPackagePinCount(*p, 4);
  EXPECT_EQ(p->pins[1].name, "X");
  EXPECT_EQ(p->pins[1].gate, 'A');
  EXPECT_EQ(p->pins[3].name, "4");
  EXPECT_EQ(p->pins[3].gate, 'B');
}

TEST_F(PackageEditingTest, TabsAndFindingByDisplayName) {
  PackageEntry* a = AddPackage(component_, false);
  a->master = "DIP8";
  LibraryComponent other;
  other.name = "_HIDDEN";
  other.ResizePins(1);
  PackageEntry* b = AddPackage(other, false);
  LibraryComponent digit;
  digit.name = "74LS00";
  digit.ResizePins(1);
  AddPackage(digit, false);
  // Digits come before letters, and a name starting with neither goes to the other tab, which
  // stands last.
  EXPECT_EQ(PackageTabs(), (std::vector<int>{'7', 'O', kOtherTab}));
  EXPECT_EQ(PackagesOfTab(kOtherTab), (std::vector<PackageEntry*>{b}));
  EXPECT_EQ(b->PackageDisplayName(), "_HIDDEN No name");
  EXPECT_EQ(FindPackageByDisplayName("opamp3 dip8"), a);
  EXPECT_EQ(PackagesMatching("OPAMP3"), (std::vector<std::string>{"OPAMP3 DIP8"}));
  EXPECT_EQ(PackagePinChoices(*a).back(), "NC#");
}

}  // namespace
