// The Translate to SPICE dialog: the dialect, the analyses whose statements the netlist carries,
// the Report, .Options and Expand SUBCKT choices, and the output file. It shows and stores
// SpiceExportSettings; the schematic window's command runs it and then writes the netlist.
#pragma once

#include <string>

#include "framework/ui/dialog_base.h"

constexpr int kTospiceTemplate = 19600;
constexpr int kTospiceFileId = 10;
constexpr int kTospice2GId = 19601;
constexpr int kTospicePSpiceId = 19602;
constexpr int kTospice3Id = 19603;
constexpr int kTospiceTransientId = 19605;
constexpr int kTospiceAcId = 19606;
constexpr int kTospiceDcId = 19607;
constexpr int kTospiceTfId = 19608;
constexpr int kTospiceSensId = 19609;
constexpr int kTospiceExpandId = 19610;
constexpr int kTospiceBrowseId = 19611;
constexpr int kTospiceReportId = 19612;
constexpr int kTospiceOptionsId = 19613;

class CTospiceDlg : public CDialog2 {
 public:
  // `fileName` is the proposed output file (the window's title); `title` the circuit's title.
  CTospiceDlg(QWidget* parent, std::string fileName, std::string title);

  bool OnInitDialog() override;
  void OnOK() override;

  std::string fileName;  // the chosen output file
  std::string title;

 private:
  void OnBrowse();
};
