#include "verifier/dokmora_app.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

#include "platform/controls/qt_prompts.h"
#include "platform/controls/qt_translations.h"
#include "platform/crypto/providers.h"
#include "platform/winapi/string_table.h"
#include "verifier/dokmora_dlg.h"
#include "verify/dokmora_strings.h"

namespace dokmora {

void CCustomCommandLineInfo::ParseParam(const QString& argument) {
  documentPath_ = argument.startsWith('-') ? argument.mid(1) : argument;
}

CDokmoraApp::CDokmoraApp(const QStringList& arguments) {
  programName_ =
      arguments.isEmpty() ? QStringLiteral("dokmora") : QFileInfo(arguments.front()).baseName();
  for (qsizetype i = 1; i < arguments.size(); ++i) commandLine_.ParseParam(arguments[i]);
}

QString CDokmoraApp::ProfileFile() const {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/ondrevik/Dokmora/8.0/" + programName_ + ".ini";
}

bool CDokmoraApp::InitInstance(IPrompts* prompts) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  SetLanguage(LanguageFromLocale());
  InstallQtTranslations(CurrentLanguage());
  crypto::InitializeProviders();

  QtPrompts qtPrompts;
  IPrompts& shown = prompts ? *prompts : qtPrompts;
  auto dialog = std::make_unique<CDokmoraDlg>(shown, ProfileFile(), commandLine_.documentPath());
  qtPrompts.setOwner(dialog.get());
  dialog->DoModal();
  return false;
}

}  // namespace dokmora
