/*
 * Runs the modal print preview: a button column on the left and a control on the right that draws
 * one page over the sheets it needs. The scale lives in the document's window data while the
 * dialog is open, and its sign bit tells Auto (set) from User (clear). Every edit writes it there
 * at once and repaints, so the painting code reads it as a print would. The scale found at opening
 * is kept to detect a change on OK and to undo it on Cancel. Each paint recomputes the sheet count
 * and sheet scale, and the sheet rectangles depend on those values.
 */
#include "editors/schematic/ui/schematic_preview_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/preferences.h"
#include "core/show_message.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/schematic_print.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_list.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kScaleRangeMessage = 14091;  // "Scale Range Must be in the range of 1 to 600."
// The color slot that fills the control when the option to print the background is off.
constexpr int kSheetPaperSlot = 15;
constexpr int kControlInset = 2;  // the sheets stand this far inside the preview control

// The preview control: it paints the dialog's current page over its sheets.
class SheetPreview : public QWidget {
 public:
  SheetPreview(CCirPreviewDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // While a print job runs the control paints nothing, so measuring and drawing for the preview
    // do not mix with the job.
    if (PrintJob().printing) return;
    QPainter painter(this);
    dialog_.PaintPreview(painter);
  }

 private:
  CCirPreviewDlg& dialog_;
};

// The percentage a scale shows: 100 / |scale|, truncated.
int PercentOfScale(double scale) {
  // The sign only marks Auto, so it is dropped: -2.0 shows as 50 and 0.3 as 333. A scale of zero
  // shows as 100 instead of dividing by it.
  const double magnitude = std::fabs(scale);
  return magnitude > 0.0 ? static_cast<int>(100.0 / magnitude) : 100;
}

}  // namespace

CCirPreviewDlg::CCirPreviewDlg(CCirDraw& view, QWidget* parent)
    : CDialog2(kSchematicPreviewTemplate, nullptr, parent), view_(view) {
  setWindowTitle("Print Preview");
  buttons_ = new QWidget(this);
  auto* column = new QVBoxLayout(buttons_);
  column->setContentsMargins(6, 6, 6, 6);
  const auto add_button = [&](int id, const char* text) {
    auto* button = new QPushButton(text, buttons_);
    SetControlId(*button, id);
    // Only OK takes the default role; otherwise Enter could press whichever other button has the
    // focus.
    button->setAutoDefault(id == kIdOk);
    button->setDefault(id == kIdOk);
    column->addWidget(button);
    return button;
  };
  connect(add_button(kIdOk, "&OK"), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(add_button(kIdCancel, "&Cancel"), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(add_button(kIdSchematicPreviewNextPage, "&Next Page"), &QPushButton::clicked, this,
          [this] { SetCurrentPage(page_ + 1); });
  connect(add_button(kIdSchematicPreviewPriorPage, "&Prior Page"), &QPushButton::clicked, this,
          [this] { SetCurrentPage(page_ - 1); });
  column->addWidget(new QLabel("Page", buttons_));
  pages_ = new QComboBox(buttons_);
  SetControlId(*pages_, kIdSchematicPreviewPages);
  column->addWidget(pages_);
  // The signal comes from a user's choice only, so setting the index in code does not call back
  // here. The box is set again afterwards so that it shows page_ even when the change was refused.
  connect(pages_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index != page_) SetCurrentPage(index);
    pages_->setCurrentIndex(page_);
  });
  connect(add_button(kCommandPrint, "&Print..."), &QPushButton::clicked, this, [this] {
    if (!PrintJob().printing) PrintSchematicPages(view_);
  });
  connect(add_button(kCommandPrintSetup, "&Setup..."), &QPushButton::clicked, this, [this] {
    if (PrintJob().printing) return;
    PrintSetupDialog(this);
    // This makes OnOK end with a nonzero result, so the document windows are redrawn although the
    // scale stayed the same.
    setup_changed_ = true;
    FitPreviewControl();
  });
  connect(add_button(kIdSchematicPreviewProperties, "Properties..."), &QPushButton::clicked, this, [this] {
    ShowCircuitProperties(view_);
    preview_->update();
  });
  connect(add_button(kIdHelp, "&Help..."), &QPushButton::clicked, this, [this] { OnHelp(); });
  auto_ = new QRadioButton("Auto", buttons_);
  SetControlId(*auto_, kIdSchematicPreviewAuto);
  user_ = new QRadioButton("User", buttons_);
  SetControlId(*user_, kIdSchematicPreviewUser);
  auto* scale_grid = new QGridLayout();
  scale_grid->addWidget(auto_, 0, 0);
  auto_percent_ = new QLabel(buttons_);
  SetControlId(*auto_percent_, kIdSchematicPreviewAutoPercent);
  scale_grid->addWidget(auto_percent_, 0, 1);
  scale_grid->addWidget(user_, 1, 0);
  percent_ = new QLineEdit(buttons_);
  SetControlId(*percent_, kIdSchematicPreviewScale);
  percent_->setMaxLength(3);
  percent_->setMaximumWidth(percent_->fontMetrics().horizontalAdvance("0000") + 12);
  // The dialog watches the field for the loss of focus, which is the moment a typed scale is taken
  // over.
  percent_->installEventFilter(this);
  scale_grid->addWidget(percent_, 1, 1);
  column->addLayout(scale_grid);
  // Apply has no command of its own: pressing it takes the focus from the scale field, which
  // applies the scale.
  QPushButton* apply = add_button(kIdApplyNow, "&Apply");
  connect(apply, &QPushButton::clicked, this, [apply] { apply->setFocus(Qt::MouseFocusReason); });
  column->addStretch(1);
  // The clicked signal is not sent by setChecked, so the choice made in OnInitDialog does not
  // rewrite the stored scale.
  connect(auto_, &QRadioButton::clicked, this, [this] { ScaleChoiceChanged(); });
  connect(user_, &QRadioButton::clicked, this, [this] { ScaleChoiceChanged(); });
  preview_ = new SheetPreview(*this, this);
  SetControlId(*preview_, kIdSchematicPreviewControl);
}

bool CCirPreviewDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setup_changed_ = false;
  page_ = 0;
  setGeometry(GetWorkArea());
  scale_at_opening_ = view_.Document().windowData.printScale;
  // The sign bit is tested rather than "less than zero", the same test GetPrintScale uses, so both
  // agree on which scales are Auto.
  const bool automatic = std::signbit(scale_at_opening_);
  auto_->setChecked(automatic);
  user_->setChecked(!automatic);
  ShowUserPercent();
  percent_->setEnabled(!automatic);
  pages_->clear();
  for (int p = 0; p < view_.PageCount(); ++p) pages_->addItem(QString::fromStdString(view_.GetPageName(p + 1)));
  UpdatePageControls();
  FitPreviewControl();
  return true;
}

void CCirPreviewDlg::OnOK() {
  // The edits are already in the document, so OK only has to compare. A switch between Auto and
  // User counts as a change even at the same percentage, since 2.0 and -2.0 differ.
  if (view_.Document().windowData.printScale != scale_at_opening_) {
    view_.Edit(kEditSettings);
    EndDialog(1);
    return;
  }
  EndDialog(setup_changed_ ? kIdOk : 0);
}

void CCirPreviewDlg::OnCancel() {
  // Only the scale is put back; a printer setup or circuit properties changed from here are not
  // undone.
  view_.Document().windowData.printScale = scale_at_opening_;
  EndDialog(0);
}

void CCirPreviewDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  FitPreviewControl();
}

bool CCirPreviewDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == percent_ && event->type() == QEvent::FocusOut) {
    double scale = 0.0;
    // Read without a message: an unusable entry is simply replaced by the stored percentage below.
    // The User check keeps a loss of focus from changing an Auto scale.
    if (ReadPreviewScale(scale, false) && user_->isChecked()) {
      view_.Document().windowData.printScale = scale;
      preview_->update();
    }
    ShowUserPercent();
  }
  // The event still goes on to the base class, so the field sees its own loss of focus.
  return CDialog2::eventFilter(watched, event);
}

bool CCirPreviewDlg::ReadPreviewScale(double& target, bool with_message) {
  bool ok = false;
  const double percent = percent_->text().left(30).trimmed().toDouble(&ok);
  if (!ok || percent < 1.0 || percent > 600.0) {
    if (user_->isChecked() && with_message) ShowMessage("E", kScaleRangeMessage);
    return false;
  }
  // The stored value is the inverse of the percentage: 50 gives 2.0, or -2.0 when Auto is chosen.
  // `target` is written only on success.
  target = 100.0 / percent;
  if (auto_->isChecked()) target = -target;
  return true;
}

void CCirPreviewDlg::ShowUserPercent() {
  percent_->setText(QString::number(PercentOfScale(view_.Document().windowData.printScale)));
}

void CCirPreviewDlg::ScaleChoiceChanged() {
  double scale = 0.0;
  // The radio buttons have already switched here, so the sign that ReadPreviewScale gives belongs
  // to the new choice.
  if (ReadPreviewScale(scale, true)) {
    view_.Document().windowData.printScale = scale;
  } else if (auto_->isChecked()) {
    // The field held no valid percentage: Auto keeps the magnitude it had.
    view_.Document().windowData.printScale = -std::fabs(view_.Document().windowData.printScale);
  }
  percent_->setEnabled(user_->isChecked());
  ShowUserPercent();
  preview_->update();
}

void CCirPreviewDlg::SetCurrentPage(int page) {
  // Pages count from 0. The callers pass page_ + 1 or page_ - 1 unchecked and rely on this refusal
  // at both ends.
  if (page < 0 || page >= view_.PageCount() || page == page_) return;
  page_ = page;
  UpdatePageControls();
  preview_->update();
}

void CCirPreviewDlg::UpdatePageControls() {
  Control(kIdSchematicPreviewNextPage)->setEnabled(page_ < view_.PageCount() - 1);
  Control(kIdSchematicPreviewPriorPage)->setEnabled(page_ > 0);
  pages_->setCurrentIndex(page_);
}

void CCirPreviewDlg::FitPreviewControl() {
  // The button column takes its preferred width and the preview gets the rest. With a band of 120
  // in a dialog 800 wide, the preview starts at 126 and is 668 wide. The lower limit of 1 keeps
  // its size positive in a very small dialog.
  const int band = buttons_->sizeHint().width();
  buttons_->setGeometry(0, 0, band, height());
  const int margin = 6;
  preview_->setGeometry(band + margin, margin, std::max(1, width() - band - 2 * margin),
                        std::max(1, height() - 2 * margin));
  preview_->update();
}

QRect CCirPreviewDlg::SheetRect(int row, int column) const {
  // Empty until a paint has found sheets, since the size and scale below come from that paint.
  if (across_ == 0 || down_ == 0 || printable_.isEmpty()) return {};
  // The size is truncated once and then multiplied, so neighboring sheets touch without gaps or
  // overlap. At a sheet scale of 0.125 a 4800 by 6400 page becomes 600 by 800, and column 1 starts
  // at 602.
  const int w = static_cast<int>(printable_.width() * sheet_scale_);
  const int h = static_cast<int>(printable_.height() * sheet_scale_);
  return QRect(kControlInset + column * w, kControlInset + row * h, w, h);
}

void CCirPreviewDlg::PaintPreview(QPainter& painter) {
  const bool print_background = (OperationalOptions() & kOptionPrintBackground) != 0;
  painter.fillRect(preview_->rect().adjusted(1, 1, -1, -1),
                   ColorSlotColor(print_background ? view_.backgroundSlot : kSheetPaperSlot));
  // Cleared before the early returns, so that without a usable printer or contents SheetRect
  // reports no sheets rather than those of an earlier paint.
  across_ = down_ = 0;
  QPrinter printer(QPrinter::HighResolution);
  if (!PrinterSetup(printer, PrinterUse::kMeasure, nullptr)) return;
  const double scale = GetPrintScale(view_, printer);
  // The percentage is shown for Auto only; a scale of 0 means that no page has contents to fit.
  if (auto_->isChecked() && scale > 0.0) {
    auto_percent_->setText(QString::number(static_cast<unsigned>(100.0 / scale)) + "%");
  } else {
    auto_percent_->clear();
  }
  const QSize contents = PrintedPageContents(view_, page_);
  if (contents.width() == 0 || contents.height() == 0) return;
  PrintSheetCount(view_, printer, page_, across_, down_);
  printable_ = PrintablePageSize(printer);
  // The whole sheets the page prints on, as large as the control's inside holds them.
  const double u = std::max(1, preview_->width() - 2 * kControlInset);
  const double v = std::max(1, preview_->height() - 2 * kControlInset);
  // The tighter direction wins. Two sheets across of 4800 in 960 pixels give 0.1, one sheet down
  // of 6400 in 960 gives 0.15, so 0.1 is used.
  sheet_scale_ = std::min(u / (across_ * static_cast<double>(printable_.width())),
                          v / (down_ * static_cast<double>(printable_.height())));
  for (int row = 0; row < down_; ++row) {
    for (int column = 0; column < across_; ++column) {
      const QRect sheet = SheetRect(row, column);
      painter.save();
      // The clip is set before the transform because the rectangle is in control pixels. After the
      // translation and scaling, PaintSchematicSheet can draw in printer pixels from (0, 0), as it
      // does on paper.
      painter.setClipRect(sheet);
      painter.translate(sheet.topLeft());
      painter.scale(sheet_scale_, sheet_scale_);
      PaintSchematicSheet(view_, printer, painter, page_, row, column);
      painter.restore();
      // The sheet's edges, dotted.
      painter.save();
      painter.setPen(QPen(ColorSlotColor(0), 1, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is shortened to
      // stay inside the sheet.
      painter.drawRect(sheet.adjusted(0, 0, -1, -1));
      painter.restore();
    }
  }
}

void ShowSchematicPrintPreview(CCirDraw& view) {
  CCirPreviewDlg dialog(view, &view);
  // A zero result means that neither the scale nor the setup was kept as changed, and no window
  // needs a redraw.
  if (dialog.DoModal() != 0) UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}
