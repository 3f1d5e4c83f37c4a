// Orbitrace (Brenmoth), the signature analyser.

#include <QApplication>
#include <QStringList>
#include <cstddef>
#include <string_view>

#include "analyzer/orbitrace_app.h"
#include "platform/controls/qt_prompts.h"
#include "platform/controls/qt_translations.h"
#include "platform/winapi/string_table.h"

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

int main(int argc, char** argv) {
  QApplication application(argc, argv);  // takes Qt's own options out of argv
  InstallStringTable(std::string_view(kOrbitraceStrings, kOrbitraceStringsSize));
  SetLanguage(LanguageFromLocale());
  InstallQtTranslations(CurrentLanguage());

  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QtPrompts prompts;
  COrbitraceApp app;
  app.InitInstance(arguments, prompts);
  return 0;
}
