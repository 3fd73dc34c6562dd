// The package editor: a modal dialog over the program-wide package list. Packages are filed
// under tabs by the first character of their display names; the current package shows its
// component, package name, footprint names of the three PCB formats, pin count, and fourteen
// rows of pins (pin number, gate for complex packages, component pin, PCB pin text) scrolled by
// a scroll bar. Closing after changes asks "Save changes?": Yes writes the package library,
// No reads it again.
#pragma once

#include <array>
#include <string>

#include "framework/ui/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QTabBar;
struct PackageEntry;

constexpr int kPackageEditorCommand = 20498;
constexpr int kPackageEditorTemplate = 20400;
constexpr int kPackageRows = 14;

// Control ids.
constexpr int kPackagePinCount = 20402;
constexpr int kPackageComponent = 20404;
constexpr int kPackageAdd = 20406;
constexpr int kPackageTotal = 20407;
constexpr int kPackageList = 20409;
constexpr int kPackageScroll = 20410;
constexpr int kPackageAddComplex = 20411;
constexpr int kPackageDelete = 20412;
constexpr int kPackageGateLabel = 20413;
constexpr int kPackageDuplicate = 20414;
constexpr int kPackageMerge = 20415;
constexpr int kPackageTabs = 20416;
constexpr int kPackageName = 20420;
constexpr int kPackageAccel = 20421;
constexpr int kPackageOrcad = 20422;
constexpr int kPackageProtel = 20423;
constexpr int kPackagePinLabel = 20430;
constexpr int kPackageGate = 20450;
constexpr int kPackagePin = 20470;
constexpr int kPackagePcb = 20484;
constexpr int kPackageFind = 20499;
constexpr int kPackageClose = 23;

class CPackageDlg : public CDialog2 {
 public:
  explicit CPackageDlg(QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

  void ShowPackage();
  bool Close();

  PackageEntry* CurrentPackage = nullptr;
  int CurrentTab = 0;
  bool Modified = false;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLetterTabs();
  void FillPackageList();
  void FillPackageNames();
  void SelectPackageLine();
  void OnTabChanged(int index);
  void OnListSelection();
  void ShowPinRows();
  void UpdatePackageControls();
  void ShowGates();
  void AddPackage(bool complex);
  void Duplicate();
  void Delete();
  void Find();
  // Merge: the packages of a package library file the user chooses join the list.
  void Merge();
  void SetPackageName();
  void OnFootprintEdited(int id);
  void OnPinCountEdited();
  void OnPinChosen(int row);
  void OnGateChosen(int row);
  void OnPcbEdited(int row);
  void CurrentTabFor();

  QTabBar* tabs_ = nullptr;
  QListWidget* list_ = nullptr;
  QComboBox* name_ = nullptr;
  QLineEdit* component_ = nullptr;
  QLineEdit* pin_count_ = nullptr;
  QLineEdit* footprints_[3] = {};
  QLabel* total_ = nullptr;
  QLabel* gate_label_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::array<QLabel*, kPackageRows> pin_labels_{};
  std::array<QComboBox*, kPackageRows> gates_{};
  std::array<QComboBox*, kPackageRows> pins_{};
  std::array<QLineEdit*, kPackageRows> pcbs_{};
  std::string last_component_;
  int scroll_position_ = 0;
  bool filling_ = false;
  bool closed_ = false;
};

// The command of the main window: reads the package library on its first use and runs the
// package editor modally.
void RunPackageEditor(QWidget* parent);
