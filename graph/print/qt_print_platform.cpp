#include "graph/print/qt_print_platform.h"

#include <QPrintDialog>
#include <QPrinterInfo>
#include <algorithm>

#include "graph/print/qt_printer_device.h"
#include "platform/controls/qt_prompts.h"

using namespace gprint;

GQtPrintDialog::GQtPrintDialog(std::shared_ptr<QPrinter> printer, QWidget* parent)
    : printer_(std::move(printer)), parent_(parent) {
  // As the framework's own print information sets it up: all pages, copies by the device mode,
  // no selection, pages 1 to 65535.
  settings_.flags = PD_USEDEVMODECOPIES | PD_NOSELECTION;
  settings_.minPage = 1;
  settings_.maxPage = 0xFFFF;
}

GQtPrintDialog::~GQtPrintDialog() {
  // Only a confirmed dialog has a device mode; a cancelled one leaves the printer as it was.
  if (printer_ && settings_.devMode) {
    printer_->setCopyCount(std::max<int>(settings_.devMode->copies, 1));
  }
}

int GQtPrintDialog::DoModal() {
  if (!printer_) return kIdCancel;
  QPrintDialog dialog(printer_.get(), parent_);
  QAbstractPrintDialog::PrintDialogOptions options =
      QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
  if (!(settings_.flags & PD_HIDEPRINTTOFILE)) options |= QAbstractPrintDialog::PrintToFile;
  if (!(settings_.flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (!(settings_.flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  dialog.setOptions(options);
  if (settings_.maxPage >= settings_.minPage && settings_.maxPage > 0) {
    dialog.setMinMax(settings_.minPage, settings_.maxPage);
  }
  if (dialog.exec() != QDialog::Accepted) return kIdCancel;
  TakePrinter(settings_, printer_);
  if (printer_->printRange() == QPrinter::PageRange) {
    settings_.flags |= PD_PAGENUMS;
    settings_.fromPage = static_cast<std::uint16_t>(printer_->fromPage());
    settings_.toPage = static_cast<std::uint16_t>(printer_->toPage());
  }
  return kIdOk;
}

void GQtPrintDialog::TakePrinter(PrintDlg& settings, std::shared_ptr<QPrinter> printer) {
  bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
  if (toFile) {
    settings.flags |= PD_PRINTTOFILE;
    settings.outputFileName = printer->outputFileName().toStdString();
  } else {
    settings.flags &= ~PD_PRINTTOFILE;
    settings.outputFileName.clear();
  }
  settings.copies = static_cast<std::uint16_t>(std::clamp(printer->copyCount(), 1, 0xFFFF));
  settings.devMode =
      DevMode{static_cast<std::int16_t>(std::clamp(printer->copyCount(), 1, 0x7FFF))};
  settings.devNames = DevNames{"Qt", toFile ? "PDF" : printer->printerName().toStdString(),
                               printer->outputFileName().toStdString()};
  settings.device = std::make_unique<QPrinterDevice>(std::move(printer));
}

GBogusPrintDialog::GBogusPrintDialog() {
  settings_.flags = kFlags;
}

int GBogusPrintDialog::DoModal() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull()) {
    GQtPrintDialog::TakePrinter(settings_, QPrinterDevice::MakePrinter(false, info.printerName()));
  }
  return kIdOk;
}

QtPrintPlatform::QtPrintPlatform(QWidget* parent, IPrompts* prompts)
    : parent_(parent), prompts_(prompts) {}

QtPrintPlatform::~QtPrintPlatform() = default;

std::unique_ptr<IPrintDialog> QtPrintPlatform::MakePrintDialog() {
  if (!printer_) printer_ = QPrinterDevice::MakePrinter(QPrinterInfo::availablePrinters().empty());
  return std::make_unique<GQtPrintDialog>(printer_, parent_);
}

std::unique_ptr<IPrintDialog> QtPrintPlatform::MakeDefaultPrinterDialog() {
  return std::make_unique<GBogusPrintDialog>();
}

IPrompts& QtPrintPlatform::Prompts() {
  if (prompts_ != nullptr) return *prompts_;
  if (!ownPrompts_) ownPrompts_ = std::make_unique<QtPrompts>(parent_);
  return *ownPrompts_;
}
