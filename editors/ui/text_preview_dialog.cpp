/*
 * Runs a modal preview that draws one page of a circuit view's text on a sheet shaped like the
 * printer's page. Painting drives the state: the sheet's paint event calls PaintPage, where
 * RenderTextPages draws the page and returns the page count that the label and the page buttons
 * depend on. A button changes the page, the printer, the font or the header texts and then calls
 * Refresh, which asks for a new paint. While a print job runs, both clicks and paints are ignored.
 */
#include "editors/ui/text_preview_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include "editors/ui/text_print.h"
#include "framework/print_settings.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_list.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"

namespace {

constexpr int kPaperSlot = 15;  // the sheet is painted white

// The preview control: it paints the dialog's current page.
class PreviewSheet : public QWidget {
 public:
  PreviewSheet(CTextPreviewDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // Painting would enter RenderTextPages in the middle of the running job.
    if (PrintJob().printing) return;
    QPainter painter(this);
    dialog_.PaintPage(painter);
  }

 private:
  CTextPreviewDlg& dialog_;
};

// A rectangle's measure scaled from the printer's page to the control: MulDiv rounding down.
int Scaled(int value, int control, int page) { return page > 0 ? static_cast<int>(static_cast<long long>(value) * control / page) : 0; }

// Header and footer texts as the user edits them: escapes become line breaks, and back.
std::string DecodeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by "n" is an escape; another backslash, or one at the very end, is
    // copied unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string EncodeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts as one break: the CR is skipped and the LF writes the escape. A lone CR
    // or a lone LF writes one too.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

CTextPreviewDlg::CTextPreviewDlg(CCTDraw& view, QWidget* parent)
    : CPreviewDlg(kTextPreviewTemplate, parent), view_(view) {
  buttons_ = new QWidget(this);
  auto* band = new QVBoxLayout(buttons_);
  band->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout();
  band->addLayout(row);
  const std::pair<int, const char*> kButtons[] = {
      {kIdPreviewNextPage, "&Next Page"}, {kIdPreviewPriorPage, "&Prior Page"}, {kCommandPrint, "&Print..."},
      {kCommandPrintSetup, "&Setup..."},  {kIdPreviewFont, "&Font..."},         {kIdPreviewHeader, "&Header..."},
      {kIdPreviewClose, "&Close"},        {kIdHelp, "&Help..."}};
  for (const auto& [id, text] : kButtons) {
    auto* button = new QPushButton(text, buttons_);
    SetControlId(*button, id);
    // Push buttons in a Qt dialog are auto-default, so without this Enter could press one of them.
    button->setAutoDefault(false);
    row->addWidget(button);
    // The id is copied by name because C++17 lambdas cannot capture a structured binding directly,
    // and the loop variable is gone when the click comes.
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (PrintJob().printing) return;
      switch (id) {
        case kIdPreviewNextPage:
          // The count is the one from the last paint; with 3 pages page_ stops at 2.
          if (page_ < page_count_ - 1) ++page_;
          break;
        case kIdPreviewPriorPage:
          if (page_ > 0) --page_;
          break;
        case kCommandPrint:
          // No painter and a final true make this the real print run; PaintPage passes its
          // painter, rectangle and page with false.
          RenderTextPages(view_, nullptr, nullptr, 0, true);
          break;
        case kCommandPrintSetup:
          PrintSetupDialog(this);
          // Another paper size or orientation changes the shape of the sheet.
          FitPreviewControl();
          break;
        case kIdPreviewFont: {
          // The font dialog works on a copy, so cancelling leaves the view alone; accepting
          // changes the window's own font, not just the preview's.
          FontSpec spec = view_.textFontSpec;
          if (ChooseFontForSpec(this, spec, kChooseFontFixedPitchOnly)) view_.ChangeTextFont(spec, true);
          break;
        }
        case kIdPreviewHeader:
          EditHeaderFooter();
          break;
        case kIdPreviewClose:
          EndDialog(0);
          // The dialog is ending, so the Refresh below is skipped.
          return;
        case kIdHelp:
          OnHelp();
          return;
        default:
          break;
      }
      Refresh();
    });
  }
  row->addStretch(1);
  page_number_ = new QLabel(buttons_);
  SetControlId(*page_number_, kIdPreviewPageNumber);
  band->addWidget(page_number_);
  sheet_ = new PreviewSheet(*this, this);
  SetControlId(*sheet_, kIdPreviewPage);
}

bool CTextPreviewDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  page_ = 0;
  // The preview fills the work area: maximized, so that its title bar counts inside the area
  // and the page's foot stays on the screen.
  setGeometry(GetWorkArea());
  setWindowState(windowState() | Qt::WindowMaximized);
  FitPreviewControl();
  return true;
}

void CTextPreviewDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  FitPreviewControl();
}

void CTextPreviewDlg::FitPreviewControl() {
  buttons_->setGeometry(0, 0, width(), buttons_->sizeHint().height());
  // The height of the button band also serves as the side margin. With a band 60 high, bottom() is
  // 59: in a dialog of 1000 by 800 the area starts at 63, 63 and measures 874 by 727. The lower
  // limit of 1 keeps it from going empty in a tiny dialog.
  const int band = buttons_->geometry().bottom();
  sheet_->setGeometry(FitPageInArea(QRect(band + 4, band + 4, std::max(1, width() - 2 * band - 8),
                                           std::max(1, height() - band - 14)),
                                     this));
  sheet_->update();
}

QRect CTextPreviewDlg::SheetRect() const { return sheet_->rect(); }

QRect CTextPreviewDlg::TextRect() const {
  QPrinter printer(QPrinter::HighResolution);
  // Without a usable printer the rectangle is empty, which PaintPage takes as zero pages.
  if (!PrinterSetup(printer, PrinterUse::kMeasure, nullptr)) return {};
  const QSize physical = GetPhysicalPageSize(printer);
  const QSize offset = GetPrintableOffset(printer);
  const int extra = static_cast<int>(PrinterDotsPerInch(printer) * kPrintedTextMarginInches);
  const int w = sheet_->width();
  const int h = sheet_->height();
  // Printer dots become sheet pixels, rounded down: 510 dots on a page 5100 wide, with a sheet 600
  // wide, give 510 * 601 / 5100 = 60. The extra text margin is added on the left only.
  const int left = Scaled(offset.width() + extra, w + 1, physical.width());
  const int right_margin = Scaled(offset.width(), w + 1, physical.width());
  const int top = Scaled(offset.height(), h + 1, physical.height());
  return QRect(QPoint(left, top), QPoint(w - right_margin, h - top));
}

void CTextPreviewDlg::PaintPage(QPainter& painter) {
  painter.fillRect(sheet_->rect().adjusted(0, 0, -1, -1), ColorSlotColor(kPaperSlot));
  const QRect text = TextRect();
  if (text.isEmpty()) {
    page_count_ = 0;
  } else {
    // The printable area as a dotted frame.
    painter.save();
    painter.setPen(QPen(ColorSlotColor(0), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(text);
    painter.restore();
    page_count_ = RenderTextPages(view_, &painter, &text, page_, false);
    // A smaller font or larger paper can leave page_ past the end: at page_ 4 with 3 pages left,
    // it becomes 2. The text area is wiped one pixel inside the dotted frame, which stays, and the
    // last page is drawn.
    if (page_ >= page_count_ && page_count_ > 0) {
      page_ = std::max(page_count_ - 1, 0);
      painter.fillRect(text.adjusted(1, 1, -1, -1), ColorSlotColor(kPaperSlot));
      page_count_ = RenderTextPages(view_, &painter, &text, page_, false);
    }
  }
  ShowPageNumber();
  UpdatePageButtons();
}

void CTextPreviewDlg::ShowPageNumber() {
  // page_ counts from 0, so page_ 1 of 5 pages reads "Page 2 of 5".
  page_number_->setText(QString::asprintf("Page %d of %d", page_ + 1, page_count_));
}

void CTextPreviewDlg::UpdatePageButtons() {
  Control(kIdPreviewNextPage)->setEnabled(page_ < page_count_ - 1);
  Control(kIdPreviewPriorPage)->setEnabled(page_ > 0);
}

void CTextPreviewDlg::EditHeaderFooter() {
  PrintSettings& settings = ProgramPrintSettings();
  // Static, so the position outlives this call and is handed to the next run of the dialog.
  static DialogPosition position;
  TEXTEDIT edit;
  edit.text = DecodeLineBreaks(settings.header);
  edit.secondText = DecodeLineBreaks(settings.footer);
  edit.caption = "Header/Footer";
  edit.flags = kInputSecondFieldFlag;
  edit.moreFlags = kInputSetCaption;
  edit.parent = this;
  edit.templateId = kIdPreviewHeader;
  edit.position = &position;
  // Any other result leaves the program-wide settings untouched. They hold breaks as escapes,
  // hence the decoding before and the encoding after.
  if (RunInputDialog(edit) != 1) return;
  settings.header = EncodeLineBreaks(edit.text);
  settings.footer = EncodeLineBreaks(edit.secondText);
}

void CTextPreviewDlg::Refresh() {
  // update() only schedules the paint, so the label and buttons below still use the old page
  // count; PaintPage sets them again once the new one is known.
  sheet_->update();
  ShowPageNumber();
  UpdatePageButtons();
}

void ShowTextPrintPreview(CCTDraw& view) {
  CTextPreviewDlg dialog(view, &view);
  dialog.DoModal();
  UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}
