#include "platform/controls/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The installed translator is a child of the application object, found again by this name.
constexpr const char* kTranslatorName = "qt-translations";

}  // namespace

bool InstallQtTranslations(Language language) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return false;
  if (auto* previous =
          application->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(previous);
    delete previous;
  }
  if (language != Language::German) return true;
  auto* translator = new QTranslator(application);
  translator->setObjectName(kTranslatorName);
  // "qt_de" gathers the catalogues of Qt's modules (qtbase_de and the others installed).
  if (!translator->load(QStringLiteral("qt_de"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
