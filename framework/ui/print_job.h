// Print jobs: the printer a print goes to, the page range question, the modeless "Printing" box
// with its Cancel, and the page geometry printed pages are laid out in.
//
// Prints go through Qt's print support. With a printer installed, a print goes to the printer
// chosen last (the system's default at first; Print Setup chooses another). With none installed,
// a print says so and writes a PDF file whose name the user gives. One job runs at a time; while
// it runs, its owner window takes no input and the "Printing" box keeps the program responsive.
#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QRect>
#include <QSize>

#include "framework/ui/dialog_base.h"

class QPainter;
class QPrinter;

constexpr int kCommandPrint = 57607;
constexpr int kCommandPrintPreview = 57609;
constexpr int kCommandPrintSetup = 57606;

// The modeless box shown while a job prints: the document, the printer and a Cancel button.
class CPrintWaitDlg : public CDialog2 {
 public:
  explicit CPrintWaitDlg(QWidget* owner);
  bool OnInitDialog() override;
  void SetDocumentText(const std::string& document_name);
  void SetPrinterText(const std::string& printer_name);

 protected:
  // Cancel, Esc and the close box all cancel the job.
  void OnCancel() override;
  void OnOK() override { OnCancel(); }
};

// The base of the print previews (a text window's pages, several windows on one page): a dialog
// of the preview's template, titled "Printer Preview".
class CPreviewDlg : public CDialog2 {
 public:
  CPreviewDlg(int template_id, QWidget* parent);
};

// The state of the one print job.
struct PrintJobState {
  bool jobActive = false;  // set up; the job's end ends or aborts the document
  bool cancelled = false;  // the user cancelled in the "Printing" box
  bool printing = false;   // pages are being made: previews neither paint nor act meanwhile
  QPointer<QWidget> owner;
  std::string documentName;
  std::string printerName;  // the printer chosen last; empty for the system's default
  QPointer<CPrintWaitDlg> waitDialog;
};
PrintJobState& PrintJob();

// What a printer is asked for: its pages' measures only (previews), or a print.
enum class PrinterUse { kMeasure, kPrint };

// Sets the printer up: the printer chosen last (or the default) in the saved orientation; with
// no printer installed, PDF output. For a print without a printer the user is told and asked for
// the PDF file's name. False when there is no printer to measure with, or the user cancelled.
bool PrinterSetup(QPrinter& printer, PrinterUse use, QWidget* owner);

// Print Setup: the print dialog in setup mode chooses the printer and the orientation. With no
// printer installed it says so (pages then go to PDF files) and changes nothing. After an OK
// every document window is redrawn.
void PrintSetupDialog(QWidget* parent);

// The page range of a print of `page_count` pages: the print dialog's range, or every page in a
// batch run and without a printer. False when the user cancelled.
bool RunPrintRangeDialog(int& from_page, int& to_page, int page_count, QWidget* owner);

// "No Printer detected." (not while a demonstration plays).
void ReportNoPrinter(QWidget* owner);

// Begins a job on the printer: the "Printing" box shows, the owner is disabled, and the painter
// begins the document. `title_frame`'s title names the document. False (after saying why) when
// no printer was chosen or the document could not be started; the job is then over.
bool BeginPrintJob(QPrinter& printer, QPainter& painter, QWidget* owner, QWidget* title_frame);
// Ends the document, or aborts it when the user cancelled; closes the box and enables the owner.
// Called after every successful BeginPrintJob, whatever happened to the pages.
void EndPrintJob(QPrinter& printer, QPainter& painter);
// Between pages and bands: lets the "Printing" box take the user's Cancel. True to go on.
bool PrintAbortProc();
// Starts the next page of a running job; false (the job is then inactive) when it cannot.
bool NewPrintPage(QPrinter& printer);

// Page measures in the printer's pixels: the whole sheet, the printable area (98 % of it both
// ways in landscape), the unprintable margin on each side and the printer's resolution.
QSize GetPhysicalPageSize(const QPrinter& printer);
QSize PrintablePageSize(const QPrinter& printer);
QSize GetPrintableOffset(const QPrinter& printer);
int PrinterDotsPerInch(const QPrinter& printer);

// Where a preview shows the page: the largest rectangle of the page's shape (the chosen
// printer's sheet; without a printer the area's own shape) centred in `area`.
QRect FitPageInArea(const QRect& area, QWidget* owner);

// Tests and batch prints: the file the next prints are written to as PDF, with no questions
// (empty: ask as usual).
void SetPrintToFile(const std::string& pdf_path);
const std::string& PrintToFile();
