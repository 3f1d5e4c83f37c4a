#pragma once
// The print platform of both programs: Qt's print dialog over the program's current printer
// (kept from one job to the next), a silent dialog that takes the default printer, and the
// program's prompts. Printers come from CUPS where the machine has it; "Print to File (PDF)" is
// always offered, so printing works on a machine without printers as well.

#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <memory>

#include "graph/print/print_platform.h"

class QtPrompts;

// Qt's print dialog (QPrintDialog) over `printer`, honouring the dialog flags of its settings.
// The printer is the program's current printer and its copy count the program's device mode:
// when the dialog goes, the copy count its settings end with goes back to the printer, so the
// next job offers what this one left (one copy after a printed document).
class GQtPrintDialog final : public IPrintDialog {
 public:
  GQtPrintDialog(std::shared_ptr<QPrinter> printer, QWidget* parent);
  ~GQtPrintDialog() override;
  int DoModal() override;
  gprint::PrintDlg& Settings() override { return settings_; }

  // Fills `settings` with what `printer` is set to, and gives them a device over it.
  static void TakePrinter(gprint::PrintDlg& settings, std::shared_ptr<QPrinter> printer);

 private:
  std::shared_ptr<QPrinter> printer_;
  QPointer<QWidget> parent_;
  gprint::PrintDlg settings_;
};

// Takes the default printer without showing anything (no device when there is none).
class GBogusPrintDialog final : public IPrintDialog {
 public:
  static constexpr std::uint32_t kFlags = 0x0014000C;
  GBogusPrintDialog();
  int DoModal() override;
  gprint::PrintDlg& Settings() override { return settings_; }

 private:
  gprint::PrintDlg settings_;
};

class QtPrintPlatform final : public IPrintPlatform {
 public:
  // `parent` parents the dialogs; `prompts` shows the file chooser (Qt's own when null).
  explicit QtPrintPlatform(QWidget* parent, IPrompts* prompts = nullptr);
  ~QtPrintPlatform() override;

  std::unique_ptr<IPrintDialog> MakePrintDialog() override;
  std::unique_ptr<IPrintDialog> MakeDefaultPrinterDialog() override;
  int RunPrintDialog(IPrintDialog& dialog) override { return dialog.DoModal(); }
  IPrompts& Prompts() override;

 private:
  QPointer<QWidget> parent_;
  IPrompts* prompts_;
  std::unique_ptr<QtPrompts> ownPrompts_;
  std::shared_ptr<QPrinter> printer_;
};
