#include "analyzer/shot_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "platform/controls/qt_translations.h"
#include "platform/winapi/string_table.h"

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

namespace analyzer_shots {

std::optional<QDir> StartShots(int argc, char** argv, const char* program, int files) {
  if (argc != 2 + files) {
    std::string names;
    for (int i = 1; i <= files; ++i) {
      names += files == 1 ? std::string(" FILE.sdb") : " FILE" + std::to_string(i) + ".sdb";
    }
    std::fprintf(stderr, "usage: %s OUTDIR%s\n", program, names.c_str());
    return std::nullopt;
  }
  InstallStringTable(std::string_view(kOrbitraceStrings, kOrbitraceStringsSize));
  SetLanguage(LanguageFromLocale());
  InstallQtTranslations(CurrentLanguage());
  QDir out(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(out.absolutePath());
  return out;
}

bool GrabScreen(const QString& file, const QRect& area) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // An empty area is the whole screen: -1 for the size grabs to the screen's edges.
  const QRect part = area.isEmpty() ? QRect(0, 0, -1, -1) : area;
  if (!screen ||
      !screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).save(file)) {
    std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

MessageBoxShot::MessageBoxShot(QString file, bool& ok) : file_(std::move(file)), ok_(ok) {
  poll_.setInterval(100);
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen_ = true;
    poll_.stop();
    QTimer::singleShot(700, box, [this, box] {
      ok_ &= GrabScreen(file_);
      box->accept();
    });
  });
  poll_.start();
}

}  // namespace analyzer_shots
