// "Printer Preview" of a text circuit window: one page at a time, drawn as it will print, on a
// sheet of the printer's page shape; the page buttons, Print, the printer's Setup, the window's
// Font and the Header/Footer texts.
#pragma once

#include "framework/ui/dialog_base.h"
#include "framework/ui/print_job.h"

class CCTDraw;
class QLabel;

constexpr int kTextPreviewTemplate = 12514;
constexpr int kIdPreviewNextPage = 152;
constexpr int kIdPreviewPriorPage = 153;
constexpr int kIdPreviewFont = 18022;
constexpr int kIdPreviewHeader = 158;
constexpr int kIdPreviewClose = 23;
constexpr int kIdPreviewPageNumber = 100;
constexpr int kIdPreviewPage = 159;

class CTextPreviewDlg : public CPreviewDlg {
 public:
  CTextPreviewDlg(CCTDraw& view, QWidget* parent);

  bool OnInitDialog() override;
  int CurrentPage() const { return page_; }
  int PageCount() const { return page_count_; }
  // The sheet's rectangle in the preview control, and within it the text's (the printable area
  // less the text's left margin), in the control's coordinates.
  QRect SheetRect() const;
  QRect TextRect() const;
  // Draws the current page into the painter of the preview control.
  void PaintPage(QPainter& painter);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitPreviewControl();
  void ShowPageNumber();
  void UpdatePageButtons();
  void EditHeaderFooter();
  void Refresh();

  CCTDraw& view_;
  QWidget* sheet_ = nullptr;
  QWidget* buttons_ = nullptr;
  QLabel* page_number_ = nullptr;
  int page_ = 0;
  int page_count_ = 0;
};

// File Print Preview of a text circuit window; afterwards every window is redrawn, as the font or
// the printer may have changed.
void ShowTextPrintPreview(CCTDraw& view);
