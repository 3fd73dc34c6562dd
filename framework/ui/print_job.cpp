/*
 * Runs printing around one shared PrintJobState. PrinterSetup readies a QPrinter, native or PDF,
 * for measuring and printing alike. BeginPrintJob calls it, shows the "Printing" box and starts
 * the painter; between pages the caller uses PrintAbortProc and NewPrintPage, and EndPrintJob
 * closes the document and restores the owner. Cancel in the box merely sets a flag and frees the
 * owner, and the printing loop learns of it at its next check. The page measures at the end give
 * layouts and previews their pixel sizes.
 */
#include "framework/ui/print_job.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include "core/show_message.h"
#include "framework/print_settings.h"
#include "framework/ui/cursors.h"
#include "framework/ui/window_list.h"
#include "framework/ui/document_host.h"
#include "framework/ui/file_dialogs.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/modal_run.h"

namespace {

constexpr int kPrintWaitTemplate = 209;
constexpr int kIdPrintDocument = 11000;
constexpr int kIdPrintPrinter = 11001;
constexpr int kMessageUnableToStartJob = 14092;  // "%EUnable to start print job."
constexpr int kMessageNoPrinter = 14093;         // "%ENo Printer detected."
constexpr int kMessagePrintingToPdf = 30953;     // no printer installed: the pages go to a PDF file
constexpr int kPdfFileFilter = 30954;
constexpr double kLandscapePageShare = 0.98;

// A function-local static, so the path lasts for the whole run; a path that is not empty sends
// prints to PDF even where a printer is installed.
std::string& PrintFileOverride() {
  static std::string path;
  return path;
}

bool PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool BatchOrDemonstration() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && (host->BatchRunning() || host->DemonstrationPlaying());
}

void LoadPrintOrientation(QPrinter& printer) {
  printer.setPageOrientation(ProgramPrintSettings().orientation == kOrientationLandscape ? QPageLayout::Landscape
                                                                                           : QPageLayout::Portrait);
}

void StorePrintOrientation(const QPrinter& printer) {
  ProgramPrintSettings().orientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? kOrientationLandscape : kOrientationPortrait;
}

// The PDF file a print without a printer writes: the override, else the user's choice after
// being told why. Empty when the user cancelled.
std::string ChoosePdfFile(QWidget* owner) {
  if (!PrintFileOverride().empty()) return PrintFileOverride();
  // Nobody is there to answer a file dialog in a batch run or demonstration; the empty name makes
  // PrinterSetup fail.
  if (BatchOrDemonstration()) return {};
  ShowMessage("E", kMessagePrintingToPdf);
  std::string directory;
  // Relies on BeginPrintJob having set the document name before the printer is set up: "amp"
  // proposes "amp.pdf".
  std::string name = PrintJob().documentName.empty() ? std::string("print.pdf") : PrintJob().documentName + ".pdf";
  ShowSaveFileDialog(owner, directory, name, kPdfFileFilter, "Print to PDF File", false);
  return name;
}

}  // namespace

PrintJobState& PrintJob() {
  static PrintJobState state;
  return state;
}

// ---- The "Printing" box.

CPreviewDlg::CPreviewDlg(int template_id, QWidget* parent) : CDialog2(template_id, nullptr, parent) {
  setWindowTitle("Printer Preview");
}

CPrintWaitDlg::CPrintWaitDlg(QWidget* owner) : CDialog2(kPrintWaitTemplate, nullptr, owner) {
  setWindowTitle("Printing");
  // Modeless, because the printing code goes on running while the box is up.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* now = new QLabel("Now Printing", this);
  now->setAlignment(Qt::AlignHCenter);
  layout->addWidget(now);
  auto* document = new QLabel(this);
  SetControlId(*document, kIdPrintDocument);
  document->setAlignment(Qt::AlignHCenter);
  layout->addWidget(document);
  auto* printer = new QLabel(this);
  SetControlId(*printer, kIdPrintPrinter);
  printer->setAlignment(Qt::AlignHCenter);
  layout->addWidget(printer);
  layout->addLayout(MakeButtonRow(*this, {{kIdCancel, "Cancel"}}));
}

bool CPrintWaitDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (QWidget* cancel = Control(kIdCancel)) cancel->setFocus();
  return false;
}

void CPrintWaitDlg::SetDocumentText(const std::string& document_name) {
  if (QWidget* label = Control(kIdPrintDocument)) SetControlText(*label, "'" + document_name + "' on the");
}

void CPrintWaitDlg::SetPrinterText(const std::string& printer_name) {
  if (QWidget* label = Control(kIdPrintPrinter)) SetControlText(*label, printer_name);
}

// Does its share of the clean-up at once: the owner is enabled and the box goes away before the
// printing loop has stopped. EndPrintJob sees `cancelled` and leaves both alone. The box is
// deleted later, since this runs inside one of its own event handlers.
void CPrintWaitDlg::OnCancel() {
  PrintJobState& job = PrintJob();
  job.cancelled = true;
  if (job.owner != nullptr) job.owner->setEnabled(true);
  hide();
  deleteLater();
}

// ---- Printers and their dialogs.

bool PrinterSetup(QPrinter& printer, PrinterUse use, QWidget* owner) {
  LoadPrintOrientation(printer);
  if (!PrintFileOverride().empty() || !PrinterInstalled()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrintJob().printerName = "PDF file";
    // Measuring needs no file name, so previews get by without a question to the user.
    if (use == PrinterUse::kMeasure) return true;
    const std::string path = ChoosePdfFile(owner);
    if (path.empty()) return false;
    printer.setOutputFileName(QString::fromStdString(path));
    PrintJob().printerName = "PDF file " + path;
    return true;
  }
  printer.setOutputFormat(QPrinter::NativeFormat);
  // This also drops the "PDF file" label that an earlier PDF setup left here, as no installed
  // printer has that name.
  if (!PrintJob().printerName.empty() && QPrinterInfo::printerInfo(QString::fromStdString(PrintJob().printerName)).isNull()) {
    PrintJob().printerName.clear();  // the printer chosen last is gone
  }
  if (!PrintJob().printerName.empty()) printer.setPrinterName(QString::fromStdString(PrintJob().printerName));
  // Read back so that the state names the actual printer when the system's default was taken.
  PrintJob().printerName = printer.printerName().toStdString();
  return printer.isValid();
}

void PrintSetupDialog(QWidget* parent) {
  if (!PrinterInstalled()) {
    ShowMessage("E", kMessagePrintingToPdf);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  // Loads the saved orientation and the printer chosen last into `printer`, so the dialog opens
  // with them.
  PrinterSetup(printer, PrinterUse::kMeasure, parent);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setWindowTitle("Print Setup");
  const int result = RunModalDialog(dialog);
  // The orientation is read back whatever the button: the dialog left it as it was on Cancel.
  StorePrintOrientation(printer);
  if (result != QDialog::Accepted) return;
  PrintJob().printerName = printer.printerName().toStdString();
  UpdateDocumentWindows(nullptr, kUpdateInvalidate);
}

bool RunPrintRangeDialog(int& from_page, int& to_page, int page_count, QWidget* owner) {
  // The whole document is the answer unless the dialog below narrows it, so the early return
  // leaves a usable range.
  from_page = 1;
  to_page = std::max(page_count, 1);
  if (BatchOrDemonstration() || !PrintFileOverride().empty() || !PrinterInstalled()) return true;
  QPrinter printer(QPrinter::HighResolution);
  PrinterSetup(printer, PrinterUse::kMeasure, owner);
  printer.setFromTo(1, to_page);
  QPrintDialog dialog(&printer, owner != nullptr ? owner : QApplication::activeWindow());
  dialog.setMinMax(1, to_page);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (RunModalDialog(dialog) != QDialog::Accepted) return false;
  StorePrintOrientation(printer);
  PrintJob().printerName = printer.printerName().toStdString();
  // Other choices in the dialog, such as all pages, keep the full range set above.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from_page = std::max(printer.fromPage(), 1);
    // Cuts the end to the document: with 5 pages, a range of 3 to 9 becomes 3 to 5. std::clamp
    // needs from_page to be no greater than to_page, which rests on the dialog's limits.
    to_page = std::clamp(printer.toPage(), from_page, to_page);
  }
  return true;
}

void ReportNoPrinter(QWidget*) {
  const DocumentHost* host = CurrentDocumentHost();
  if (host != nullptr && host->DemonstrationPlaying()) return;
  ShowMessage("E", kMessageNoPrinter);
}

// ---- The job.

bool BeginPrintJob(QPrinter& printer, QPainter& painter, QWidget* owner, QWidget* title_frame) {
  PrintJobState& job = PrintJob();
  // Must come before PrinterSetup, which may propose this name for the PDF file. It is cut to 260
  // bytes.
  job.documentName = title_frame != nullptr ? ShownWindowTitle(*title_frame, false).toStdString().substr(0, 260) : std::string();
  BeginBusyCursor();
  if (!PrinterSetup(printer, PrinterUse::kPrint, owner)) {
    // A PDF file name the user declined to give is no missing printer.
    if (PrinterInstalled() || BatchOrDemonstration()) ReportNoPrinter(owner);
    // EndPrintJob is not called on this path, so the busy cursor is undone here.
    EndBusyCursor();
    return false;
  }
  job.jobActive = true;
  // The flag from an earlier job lasts until here, so callers can still read it after EndPrintJob.
  job.cancelled = false;
  job.owner = owner;
  auto* dialog = new CPrintWaitDlg(owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  job.waitDialog = dialog;
  dialog->SetDocumentText(job.documentName);
  dialog->SetPrinterText(job.printerName);
  // The box is shown with show() and not run as a modal dialog, so its set-up is called by hand.
  dialog->OnInitDialog();
  dialog->show();
  if (owner != nullptr) owner->setEnabled(false);
  if (!painter.begin(&printer)) {
    ShowMessage("E", kMessageUnableToStartJob);
    // The document never began. EndPrintJob then skips the printer and just closes the box,
    // enables the owner and restores the cursor.
    job.jobActive = false;
    EndPrintJob(printer, painter);
    return false;
  }
  job.printing = true;
  return true;
}

void EndPrintJob(QPrinter& printer, QPainter& painter) {
  PrintJobState& job = PrintJob();
  if (job.jobActive) {
    // Aborting comes before the painter ends, so a cancelled document is dropped and not finished
    // normally.
    if (job.cancelled) printer.abort();
    // The painter may already be inactive here, and ending it twice would draw a Qt warning.
    if (painter.isActive()) painter.end();
  } else if (painter.isActive()) {
    // An inactive job with a live painter is what a failed NewPrintPage leaves behind: the
    // document is given up.
    printer.abort();
    painter.end();
  }
  job.jobActive = false;
  job.printing = false;
  // After a cancel, OnCancel has already enabled the owner and removed the box.
  if (!job.cancelled) {
    if (job.owner != nullptr) job.owner->setEnabled(true);
    if (job.waitDialog != nullptr) {
      job.waitDialog->hide();
      job.waitDialog->deleteLater();
    }
  }
  job.waitDialog = nullptr;
  EndBusyCursor();
  job.owner = nullptr;
}

bool PrintAbortProc() {
  PrintJobState& job = PrintJob();
  // Without a box there is no Cancel to wait for, so no events are handled.
  if (job.waitDialog == nullptr) return !job.cancelled;
  // Handles pending events, a click on Cancel among them, so the flag read next is current. Other
  // windows' events run here too, so shared state may change during this call.
  QApplication::processEvents(QEventLoop::AllEvents);
  return !job.cancelled;
}

bool NewPrintPage(QPrinter& printer) {
  if (!PrintJob().jobActive || PrintJob().cancelled) return false;
  if (!printer.newPage()) {
    // Tells EndPrintJob to abort the document instead of ending it.
    PrintJob().jobActive = false;
    return false;
  }
  return true;
}

// ---- Page measures.

QRect FitPageInArea(const QRect& area, QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  // The area's own size stands in when the setup fails, which gives a scale of 1 and returns the
  // area itself.
  QSize page = area.size();
  if (PrinterSetup(printer, PrinterUse::kMeasure, owner)) page = GetPhysicalPageSize(printer);
  // The smaller ratio makes both sides fit. A 400 by 800 page in a 200 by 200 area gives min(0.5,
  // 0.25) = 0.25, so 100 by 200 with 50 pixels free left and right. The lower bound of 1 prevents
  // a division by zero.
  const double scale = std::min(static_cast<double>(area.width()) / std::max(1, page.width()),
                                static_cast<double>(area.height()) / std::max(1, page.height()));
  const int w = static_cast<int>(page.width() * scale);
  const int h = static_cast<int>(page.height() * scale);
  return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

QSize GetPhysicalPageSize(const QPrinter& printer) { return printer.pageLayout().fullRectPixels(printer.resolution()).size(); }

QSize PrintablePageSize(const QPrinter& printer) {
  QSize size = printer.pageLayout().paintRectPixels(printer.resolution()).size();
  if (printer.pageLayout().orientation() == QPageLayout::Landscape) {
    // A printable area of 3000 by 2000 becomes 2940 by 1960.
    size = QSize(static_cast<int>(size.width() * kLandscapePageShare), static_cast<int>(size.height() * kLandscapePageShare));
  }
  return size;
}

QSize GetPrintableOffset(const QPrinter& printer) {
  const QSize physical = GetPhysicalPageSize(printer);
  const QSize printable = printer.pageLayout().paintRectPixels(printer.resolution()).size();
  // Takes opposite margins as equal: a sheet 3000 wide with 2800 printable gives 100. The
  // landscape reduction of PrintablePageSize plays no part here.
  return {(physical.width() - printable.width()) / 2, (physical.height() - printable.height()) / 2};
}

int PrinterDotsPerInch(const QPrinter& printer) { return printer.resolution(); }

void SetPrintToFile(const std::string& pdf_path) { PrintFileOverride() = pdf_path; }

const std::string& PrintToFile() { return PrintFileOverride(); }
