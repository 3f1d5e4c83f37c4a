// Dokmora, the verifier of signed PDF and TIFF documents.

#include <QApplication>

#include "verifier/dokmora_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dokmora");
  QApplication::setOrganizationName("ondrevik");
  dokmora::CDokmoraApp dokmora(QApplication::arguments());
  dokmora.InitInstance();
  return 0;
}
