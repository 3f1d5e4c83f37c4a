#include "verifier/shot_support.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

#include "platform/controls/qt_translations.h"
#include "platform/crypto/providers.h"
#include "platform/winapi/string_table.h"
#include "verify/dokmora_strings.h"

namespace verifier_shots {

bool ArgumentsFit(int argc, int least, int most, const char* usage) {
  if (argc - 1 >= least && argc - 1 <= most) return true;
  std::fprintf(stderr, "%s\n", usage);
  return false;
}

QDir StartShots(const char* outDir) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  SetLanguage(LanguageFromLocale());
  InstallQtTranslations(CurrentLanguage());
  crypto::InitializeProviders();
  QDir out(QString::fromLocal8Bit(outDir));
  QDir().mkpath(out.path());
  return out;
}

bool SavePicture(const QPixmap& picture, const QString& file) {
  if (!picture.save(file)) {
    std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

bool GrabScreen(const QString& file) {
  QApplication::processEvents();
  QScreen* screen = QGuiApplication::primaryScreen();
  return SavePicture(screen ? screen->grabWindow(0) : QPixmap(), file);
}

}  // namespace verifier_shots
