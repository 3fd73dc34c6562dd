// CTitleBlockPage, the "Title Block" page: the five texts of the title block printed on a
// schematic's pages (Field 1 to Field 5) and "One Title". The page edits a title block it is
// pointed at; OK writes the controls into it and Cancel puts back what it held when the page
// opened (undoing an Apply).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/ui/dialog_base.h"

class QCheckBox;

constexpr int kTitleBlockPageTemplate = 12800;
constexpr int kTitleBlockOneTitle = 12801;
constexpr int kTitleBlockFirstField = 12802;  // to 12806
constexpr int kTitleBlockFieldCount = 5;

// The title block a page edits: its five texts and the one-title flag.
struct TitleBlockTarget {
  std::array<std::string, kTitleBlockFieldCount>* fields = nullptr;
  int32_t* oneTitle = nullptr;
};

class CTitleBlockPage : public CPropertyPage2 {
 public:
  CTitleBlockPage();

  void SetTarget(TitleBlockTarget target) { target_ = target; }
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  TitleBlockTarget target_;
  std::array<std::string, kTitleBlockFieldCount> kept_fields_;
  int32_t kept_one_title_ = 0;
  QCheckBox* one_title_;
};
