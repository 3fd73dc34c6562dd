// "Print Preview" of a schematic window: one page at a time, over the sheets it prints on at the
// print scale, each sheet drawn as it will print (objects and title block). The scale is chosen
// here: Auto (the largest page fits one sheet) or a User percentage (100 % prints at the
// screen's physical size). OK keeps a changed scale and marks the circuit changed; Cancel puts
// the scale of the opening back.
#pragma once

#include "framework/ui/dialog_base.h"

class CCirDraw;
class QComboBox;
class QLabel;
class QPainter;
class QRadioButton;

constexpr int kSchematicPreviewTemplate = 12511;
constexpr int kIdSchematicPreviewScale = 10;
constexpr int kIdSchematicPreviewAutoPercent = 100;
constexpr int kIdSchematicPreviewAuto = 150;
constexpr int kIdSchematicPreviewUser = 151;
constexpr int kIdSchematicPreviewNextPage = 152;
constexpr int kIdSchematicPreviewPriorPage = 153;
constexpr int kIdSchematicPreviewPages = 155;
constexpr int kIdSchematicPreviewControl = 159;
constexpr int kIdSchematicPreviewProperties = 15678;

class CCirPreviewDlg : public CDialog2 {
 public:
  CCirPreviewDlg(CCirDraw& view, QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  int CurrentPage() const { return page_; }
  // The sheets the current page was last drawn on, across and down (0 before a paint or for an
  // empty page), and one sheet's rectangle in the preview control.
  int SheetsAcross() const { return across_; }
  int SheetsDown() const { return down_; }
  QRect SheetRect(int row, int column) const;
  // Draws the current page into the painter of the preview control.
  void PaintPreview(QPainter& painter);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The scale field read as a percentage into `target`; false (after message 14091 when asked
  // and User is chosen) when it is not in 1 to 600.
  bool ReadPreviewScale(double& target, bool with_message);
  void ShowUserPercent();
  void ScaleChoiceChanged();
  void SetCurrentPage(int page);
  void UpdatePageControls();
  void FitPreviewControl();

  CCirDraw& view_;
  double scale_at_opening_ = 1.0;
  bool setup_changed_ = false;
  int page_ = 0;
  int across_ = 0;
  int down_ = 0;
  double sheet_scale_ = 0.0;  // control pixels per printer pixel in the last paint
  QSize printable_;
  QWidget* buttons_ = nullptr;
  QWidget* preview_ = nullptr;
  QComboBox* pages_ = nullptr;
  QRadioButton* auto_ = nullptr;
  QRadioButton* user_ = nullptr;
  QLineEdit* percent_ = nullptr;
  QLabel* auto_percent_ = nullptr;
};

// The schematic's Print Preview, modally; a nonzero end redraws every document window.
void ShowSchematicPrintPreview(CCirDraw& view);
